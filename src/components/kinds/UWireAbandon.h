#pragma once
// Text kinds that older projects hold and the catalogue no longer offers: a big title, a
// subtitle, a whole form drawn from a text, and the old drop-down box. They open, draw, save
// and carry page links as before.
#include <QList>
#include <QStringList>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/model/UWireTextComponent.h"

// A one-line text that sizes itself to its text.
class TWireTitleBase : public TWireTextComponent {
    Q_OBJECT
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TTextHAlignEnum* TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void InitModelProperties() override;
    void DoMeasureText() override;
    void DoSetIsAutoSize(bool AValue) override;
    // The text on one line, vertically centred, aligned in ARect.
    void DrawLine(QPainter& ACanvas, const QRectF& ARect);
};

class TWireTitle : public TWireTitleBase {
    Q_OBJECT
public:
    void SetDefaultText() override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
};

class TWireSubtitle : public TWireTitleBase {
    Q_OBJECT
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
public:
    void SetDefaultText() override;

protected:
    void DoSetText(const QString& AValue) override;
    void DrawComponent(QPainter& ACanvas) override;
};

class TWireFormComponent : public TWireTextComponent {
    Q_OBJECT
    Q_PROPERTY(TRange* GAP READ GAP WRITE SetGAP)
    Q_PROPERTY(TTextHAlignEnum* TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
public:
    enum TFormType { FmNone, FmInput, FmArea, FmCheck, FmCheckSelect, FmRadio, FmRadioSelect, FmCombo };
    Q_ENUM(TFormType)
    // One row of the form text.
    struct TFormRow {
        QString Label;
        QString Value;
        int Width = 0; // percent of the room right of the labels
        TFormType Type = FmNone;
    };

    TWireFormComponent();
    ~TWireFormComponent() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    TRange* GAP() const { return FGap.get(); }
    void SetGAP(TRange* AValue);
    void SetBorderColor(TAlphaColor AValue) override;
    // The rows of a form text; AMinWidth is the least width of a sized box ("AAA").
    static QList<TFormRow> ParseRows(const QString& AText, int AMinWidth);
    const QList<TFormRow>& Rows() const { return FRows; }
    int RowHeight() const { return FRowHeight; }
    // The rows' heights (a text area three rows) and the gaps between them.
    float FormHeight() const;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    void DoMeasureText() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    void Reparse();

    QList<TFormRow> FRows;
    int FLabelWidth = 0;
    int FRowHeight = 24;
    std::unique_ptr<TRange> FGap;
};

class TWireComboBox : public TWireTextComponent {
    Q_OBJECT
    Q_PROPERTY(TWireComStatus2 Status READ Status WRITE SetStatus)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(bool IsUnfolded READ IsUnfolded WRITE SetIsUnfolded)
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    bool IsUnfolded() const { return FDropDown; }
    void SetIsUnfolded(bool AValue);
    float BaseHeight() const { return FBaseHeight; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    void DoSetSelectedIndex() override;
    void DoMeasureText() override;
    void DoSetSizeLocked(bool AValue) override;
    void DoSizeChanged() override;
    void DoSetPropInitiaToInspector() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    void UpdateLinkStates();
    float RowTextHeight(const QString& AText) const;

    bool FDropDown = false;
    float FBaseHeight = 24;
    bool FSettingText = false;
};
