#pragma once
// The accordion: section headers one below the other with the lines of the open section
// between them. Every line is an item with its own page link and interaction entry; a
// press in the preview opens the pressed item's section.
#include <QRectF>
#include <QString>

#include "Tavren/UWireTypes.h"
#include "components/model/UWireTextComponent.h"

class TWireAccordion : public TWireMultiLinksTextComponent {
    Q_OBJECT
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TRange* VScrollProgress READ VScrollProgress WRITE SetVScrollProgress)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(TTextHAlignEnum* TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(quint32 SeparatorColor READ SeparatorColor WRITE SetSeparatorColor)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE SetShowSeparator)
public:
    // How the lines divide into sections for the current selection.
    struct TSectionLayout {
        int HeaderCount = 0;
        int OpenSection = 0; // numbered from 1; 0 when none is open
        int VisibleRows = 0;
    };

    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;

    float ItemHeight() const { return FItemHeight; }
    TAlphaColor SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(TAlphaColor AValue);
    bool ShowSeparator() const { return FShowSeparator; }
    void SetShowSeparator(bool AValue);
    float Indentation() const { return FIndentation; }
    TSectionLayout GetSectionLayout() const;
    // A line that starts with "-" belongs to the header above it.
    static bool IsSubItem(const QString& ALine) { return ALine.startsWith(QLatin1Char('-')); }

    void MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY) override;
    void MouseUp(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY) override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    void DoMeasureText() override;
    void DoSetBorderVisible(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void DoPreviewItemMouseDown(int AIndex) override;
    // The open section follows the selection, and with it the auto size.
    void DoSetSelectedIndex() override;
    void DrawComponent(QPainter& ACanvas) override;
    // The drawing sets the rows' hot areas.
    void UpdateDefaultLinkArea() override {}

private:
    // The item under the point: through its page link, else through its interaction entry.
    int ItemAt(const QPointF& APoint, bool* AByEntry = nullptr) const;

    float FItemHeight = 29;
    TAlphaColor FSeparatorColor = 0xFF666666;
    bool FShowSeparator = true;
    float FIndentation = 0;
    float FDefaultWidth = 0;
    float FDefaultHeight = 0;
    int FDownIndex = -1;
    bool FDownPosHasTrigger = false;
};
