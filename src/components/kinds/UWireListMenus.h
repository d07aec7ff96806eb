/*
 * Declares two row-based text components on a shared multi-link base, and a plain struct that
 * holds one parsed menu line. Both classes publish their settings as Qt properties, so code that
 * works by property name goes through the same getters and setters as C++ callers. Each overrides
 * the base's hooks for set-up, text, drawing and XML, and adds state of its own such as a row
 * height range and colours. The list also carries two flags and a signal for a composite combo box
 * that contains it, while the menu draws from rows already split into flags, label and shortcut.
 */
#pragma once
// The list and the drop-down menu: multi-line texts shown as a stack of rows, each row with
// its own page link and interaction entry.
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/model/UWireTextComponent.h"

class TWireList : public TWireMultiLinksTextComponent {
    Q_OBJECT
    Q_PROPERTY(TRange* ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(bool IsInterlace READ IsInterlace WRITE SetIsInterlace)
    Q_PROPERTY(quint32 InterlaceColor READ InterlaceColor WRITE SetInterlaceColor)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE SetShowSeparator)
    Q_PROPERTY(quint32 SeparatorColor READ SeparatorColor WRITE SetSeparatorColor)
    Q_PROPERTY(quint32 SelectedTextColor READ SelectedTextColor WRITE SetSelectedTextColor)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(int TextPadding READ TextPadding WRITE SetTextPadding)
    Q_PROPERTY(TTextHAlignEnum* TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange* VScrollProgress READ VScrollProgress WRITE SetVScrollProgress)
public:
    // Constructor and destructor are defined out of line, so the code that deletes the owned
    // TRange is generated there and not in each file that includes this header.
    TWireList();
    ~TWireList() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;

    // The list keeps ownership of the range: the pointer is borrowed, must not be deleted and must
    // not outlive the list.
    TRange* ItemHeight() const { return FItemHeight.get(); }
    void SetItemHeight(TRange* AValue);
    bool IsInterlace() const { return FIsInterlace; }
    void SetIsInterlace(bool AValue);
    TAlphaColor InterlaceColor() const { return FInterlaceColor; }
    void SetInterlaceColor(TAlphaColor AValue);
    bool ShowSeparator() const { return FShowSeparator; }
    void SetShowSeparator(bool AValue);
    TAlphaColor SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(TAlphaColor AValue);
    TAlphaColor SelectedTextColor() const { return FSelectedTextColor; }
    void SetSelectedTextColor(TAlphaColor AValue);

    // What the composite combo box drives.
    bool IsInComboBoxChild() const { return FIsInComboBoxChild; }
    // This flag and the next are not among the Qt properties above, so they are set from C++ and
    // not by property name.
    void SetIsInComboBoxChild(bool AValue);
    bool IsChangePropInspector() const { return FIsChangePropInspector; }
    void SetIsChangePropInspector(bool AValue);

signals:
    // The chosen item changed (the composite combo box follows it).
    void ListChanged(QObject* ASender);

public:
    // The list handles the mouse release itself; the menu has no such override and keeps the
    // base's.
    void MouseUp(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY) override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    // The hook receives no index, so an override has to read the current one from the component.
    void DoSetSelectedIndex() override;
    void DoSetBorderVisible(bool AValue) override;
    void DoSetPropInitiaToInspector() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    void Changed();
    void UpdateInspectorForComboBox();

    std::unique_ptr<TRange> FItemHeight;
    bool FIsInterlace = false;
    // Colours are 0xAARRGGBB, so this is an opaque light grey. Without the top byte, 0xEEEEEE
    // would be fully transparent.
    TAlphaColor FInterlaceColor = 0xFFEEEEEE;
    bool FShowSeparator = false;
    TAlphaColor FSeparatorColor = 0xFF666666;
    TAlphaColor FSelectedTextColor = 0xFF000000;
    bool FIsInComboBoxChild = false;
    bool FIsChangePropInspector = false;
};

// One row of a menu, as its line of text reads.
struct TWireMenuRow {
    // The flags are independent, so one row can be both disabled and checked. A default row has
    // none set and both texts empty.
    bool Separator = false;
    bool Disabled = false;
    bool Radio = false;
    bool Check = false;
    bool Submenu = false;
    QString Label;
    QString Shortcut;
};
TWireMenuRow ParseWireMenuRow(const QString& ALine);

class TWireMenu : public TWireMultiLinksTextComponent {
    Q_OBJECT
    Q_PROPERTY(TRange* ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(quint32 SeparatorColor READ SeparatorColor WRITE SetSeparatorColor)
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
public:
    TWireMenu();
    ~TWireMenu() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;

    TRange* ItemHeight() const { return FItemHeight.get(); }
    void SetItemHeight(TRange* AValue);
    TAlphaColor SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(TAlphaColor AValue);
    // Keeps the selection band clear of the border.
    int BorderWeigh = 1;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    // The menu replaces the measuring; the list does not override it.
    void DoMeasureText() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    // Takes a row already parsed and its rectangle, so splitting the text and stacking the rows
    // must be done before the call.
    void DrawItem(QPainter& ACanvas, const QRectF& ARect, const TWireMenuRow& ARow);

    std::unique_ptr<TRange> FItemHeight;
    TAlphaColor FSeparatorColor = 0xFF666666;
    // Null until a picture is assigned. QImage shares its pixels between copies, so a menu holding
    // its own three costs little.
    QImage FDisabledArrow, FDisabledCheck, FDisabledDot;
};
