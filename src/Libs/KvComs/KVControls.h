/*
 * Declares the kit's widgets with their settings, signals and cached look. Setters for painted
 * settings mostly end in a repaint, while some only store a value for later use, so check which
 * kind one is before relying on it. Menus, popups, actions, drawer content and the splitter's
 * neighbour are held in QPointer and turn null when destroyed elsewhere; the callout panel is a
 * plain pointer. A drawer group lists drawer items, and each item leaves its title text and open
 * state to its title widget.
 */
#pragma once
// The kit's own controls: the flat speed button and its row, check box, radio button,
// wheel-proof combo and spin boxes, the list box with item dragging, link label, line,
// progress bar, icon button, drawer (accordion) and splitter.
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QListWidget>
#include <QMenu>
#include <QPen>
#include <QPointF>
#include <QPointer>
#include <QRadioButton>
#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>

#include "Libs/KvComs/KvTypes.h"
#include "Tavren/UWireTypes.h"
#include "Libs/KvLib/UGlobalTypes.h"

class QAction;
class QVariantAnimation;

// The text the overflow panel and similar lists show for a control.
QString ControlTagString(const QWidget* AControl);
// The text is kept as a dynamic Qt property, so any widget can carry one without a special base
// class. A null widget is ignored, and reading from null or from an untagged widget gives an empty
// string.
void SetControlTagString(QWidget* AControl, const QString& AText);

// ---------------------------------------------------------------- speed button

class TKVSpeedButton : public QWidget, public IPanelChild, public TControlScreenshots<TKVSpeedButton> {
    Q_OBJECT
    Q_PROPERTY(QImage Bitmap READ Bitmap WRITE SetBitmap)
    Q_PROPERTY(QAction* Action READ Action WRITE SetAction)
public:
    explicit TKVSpeedButton(QWidget* AParent = nullptr);

    QImage Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage& AValue);
    QImage CheckBitmap() const { return FCheckBitmap; }
    // A null image is ignored, so a check picture once set can be replaced but not removed.
    void SetCheckBitmap(const QImage& AValue);
    int BitmapSize() const { return FBitmapSize; }
    void SetBitmapSize(int AValue);
    TAlphaColor ArrowColor() const { return FArrowColor; }
    void SetArrowColor(TAlphaColor AValue);
    bool ArrowVisible() const { return FArrowVisible; }
    void SetArrowVisible(bool AValue);
    TAlphaColor BackgroundColor() const { return FBackgroundColor; }
    // Changes the source colour only. The tint on screen was computed earlier and keeps its old
    // colour until the next mouse or check event computes it again.
    void SetBackgroundColor(TAlphaColor AValue);
    TAlphaColor CheckedColor() const { return FCheckedColor; }
    void SetCheckedColor(TAlphaColor AValue);
    TAlphaColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TAlphaColor AValue);
    bool BorderVisible() const { return FBorderVisible; }
    void SetBorderVisible(bool AValue);
    bool CheckedBorderVisible() const { return FCheckedBorderVisible; }
    void SetCheckedBorderVisible(bool AValue);
    double HoverAlpha() const { return FHoverAlpha; }
    // Read when the pointer enters, so a change made while it is already inside shows at the next
    // entry.
    void SetHoverAlpha(double AValue);
    QMenu* DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(QMenu* AValue);
    QWidget* DropDownPopup() const { return FDropDownPopup; }
    // The popup goes before the menu when both are set, and neither opens on a checkable button.
    // The button owns neither of them.
    void SetDropDownPopup(QWidget* AValue);
    bool CanChecked() const { return FCanChecked; }
    // Either value also unchecks the button, without a CheckChanged signal. This keeps the rule
    // that a checked button is a checkable one, on which the release of siblings relies.
    void SetCanChecked(bool AValue);
    int GroupIndex() const { return FGroupIndex; }
    // Equal values among buttons of one parent make an exclusive group, and -1 means no group.
    // Nothing is rechecked here, so set it before buttons get checked.
    void SetGroupIndex(int AValue) { FGroupIndex = AValue; }
    bool IsChecked() const { return FIsChecked; }
    // Does nothing while CanChecked is off. Checking a grouped button also unchecks the others
    // that share its parent and index.
    void SetIsChecked(bool AValue) override;
    ICalloutPanel* CalloutPanel() const { return FCalloutPanel; }
    // The panel is used again on each move and resize of the button, so pass null before the panel
    // is destroyed.
    void SetCalloutPanel(ICalloutPanel* AValue);
    // Runs by itself when the button moves within its parent or is resized. When the panel or an
    // ancestor moves, the button gets no such event and the caller has to call this.
    void RefreshPanelCalloutOffset();
    // Runs the click handlers as a click over the button does (without the tint and check).
    void Click();
    QAction* Action() const { return FAction; }
    void SetAction(QAction* AValue) { FAction = AValue; }

    // One-shot permission for a grouped button to accept false: a newly checked sibling raises it,
    // and SetIsChecked clears it as it is used.
    bool ForceFalseChecked = false;
    // The tint painted now (transparent when idle).
    TAlphaColor DrawBackgroundColor() const { return FDrawBackgroundColor; }

    // Being checkable is not enough: something must also be connected to CheckChanged. Buttons
    // made by TKvButtonGroup meet this through the connection made at their creation.
    bool GetCanCheck() const override;
    bool GetIsChecked() const override { return FIsChecked; }

    // Where the icon and the drop-down arrow go for the present size (empty without icon).
    QRectF PictureRect() const;
    // Also empty while the arrow is hidden. Otherwise it lies 8 pixels right of the picture, 7
    // wide and 4 high, and is painted as a triangle pointing down.
    QRectF ArrowRect() const;

    QSize sizeHint() const override { return QSize(24, 24); }

Q_SIGNALS:
    // Emitted even when SetIsChecked refused the request or changed nothing, so a handler has to
    // read IsChecked instead of assuming a flip.
    void CheckChanged(QObject* ASender);
    void Clicked(QObject* ASender);

protected:
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void moveEvent(QMoveEvent* AEvent) override;

private:
    // Computes the painted colour from FBackgroundColor at the given opacity: HoverAlpha on entry,
    // 0.2 while pressed, 0.1 after a release inside and for a checked button at rest.
    void SetTint(double AOpacity);
    void LeaveTint();
    const QImage& ShownPicture() const;

    TAlphaColor FBackgroundColor = 0xFF000000;
    TAlphaColor FCheckedColor = 0xFFE0E0E0;
    TAlphaColor FDrawBackgroundColor = 0;
    double FHoverAlpha = 0.1;
    TAlphaColor FBorderColor = 0xFF909090;
    QPointer<QMenu> FDropDownMenu;
    QPointer<QWidget> FDropDownPopup;
    QImage FBitmap;
    QImage FCheckBitmap;
    int FBitmapSize = 16;
    TAlphaColor FArrowColor = 0xFF41C7D6;
    bool FArrowVisible = false;
    bool FBorderVisible = false;
    bool FCheckedBorderVisible = true;
    bool FIsChecked = false;
    bool FCanChecked = false;
    int FGroupIndex = -1;
    ICalloutPanel* FCalloutPanel = nullptr;
    QPointer<QAction> FAction;
};

// Owns a row of checkable speed buttons and turns the CheckChanged of each into its own Change,
// which names the group and not the button.
class TKvButtonGroup : public QWidget {
    Q_OBJECT
public:
    explicit TKvButtonGroup(QWidget* AParent = nullptr);
    ~TKvButtonGroup() override;

    // Gives -1 in multi-select mode or when nothing is checked. The index is a position in
    // children(), as in SetSelectedIndex, and equals the place in Items as long as the buttons are
    // the only children and keep their stacking order.
    int SelectedIndex() const;
    void SetSelectedIndex(int AValue);
    const QList<TKVSpeedButton*>& Items() const { return FItems; }
    int ItemCount() const { return FItemCount; }
    // Adds or removes at the end, so the remaining buttons keep their check state. AValue must be
    // zero or more.
    void SetItemCount(int AValue);
    bool IsMultiSelect() const { return FIsMultiSelect; }
    // The mode may be chosen once; a later different choice raises.
    void SetIsMultiSelect(bool AValue);

    float ButtonSize = 22;
    float HoriGap = 2;
    float VertGap = 2;
    // Like ButtonSize, read only when a button is created. At 0 the picture rectangle is empty and
    // neither icon nor arrow is painted, so set it before SetItemCount.
    int ButtonBitmapSize = 0;

Q_SIGNALS:
    void Change(QObject* ASender);

private:
    // The buttons are children of the group too. One deleted from outside would leave a stale
    // pointer here, so removal goes through SetItemCount.
    QList<TKVSpeedButton*> FItems;
    bool FIsMultiSelect = false;
    int FItemCount = 0;
    bool FIsMultiSelectChanged = false;
};

// ---------------------------------------------------------------- check, radio, combo, spin

class TKvCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TKvCheckBox(QWidget* AParent = nullptr);
    bool IsAutoSize() const { return FIsAutoSize; }
    void SetIsAutoSize(bool AValue);
    // Sets the caption and sizes the box to it when asked to.
    void SetText(const QString& AText);

private:
    void AutoSize();
    bool FIsAutoSize = false;
};

// A radio button whose group is a name within one window instead of a parent widget, so members
// may sit in different containers.
class TKvRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit TKvRadioButton(QWidget* AParent = nullptr);
    ~TKvRadioButton() override;

    bool IsChecked() const { return isChecked(); }
    // A call with the present state does nothing and emits nothing. Without a checkable action,
    // true also unchecks the others of the group, whose Change comes before this button's.
    void SetIsChecked(bool AValue);
    QString GroupName() const { return FGroupName; }
    // Names are compared without regard to case, and buttons whose names were never set match one
    // another. Renaming a checked button releases no other.
    void SetGroupName(const QString& AValue);
    bool IsAutoSize() const { return FIsAutoSize; }
    // While this is on, each resize puts the width back to that of the caption; the height stays
    // free.
    void SetIsAutoSize(bool AValue);
    bool IsPressed() const { return isDown(); }
    void SetText(const QString& AText);
    QSize sizeHint() const override;
    // The data value: a Boolean checks or unchecks, anything else unchecks.
    QVariant Data() const { return isChecked(); }
    // The type is tested before the value, so an integer 1 unchecks too.
    void SetData(const QVariant& AValue);
    // A checkable action the check state is linked to: it follows the action, and a
    // check request only sets the action's state.
    QAction* Action() const { return FAction; }
    // The action is not owned, and null ends the link. One that is not checkable leaves the name
    // group in charge.
    void SetAction(QAction* AAction);

Q_SIGNALS:
    void Change(QObject* ASender);

protected:
    void nextCheckState() override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void AutoSize();
    // Receives the notice from a button just checked. A sender in another window is passed over,
    // so equal names in two dialogs stay apart.
    void GroupMessage(QObject* ASender, const QString& AGroupName);
    void ActionChanged();
    QString FGroupName;
    QPointer<QAction> FAction;
    bool FIsAutoSize = false;
};

class TKvComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent* AEvent) override;
};

// A spin box used in float that remembers a reference value beside the shown one. SetValue moves
// both, while typing or the arrows move the shown one, so comparing Value with PreValue reveals an
// edit.
class TKvSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    float Value() const { return float(value()); }
    void SetValue(float AValue);
    float PreValue() const { return FPrevValue; }
    // Leaves the shown value alone and writes AValue into each entry of PrevList, without adding
    // or removing any; their number is up to whoever holds that list.
    void SetPreValue(float AValue);
    QList<float>& PrevList() { return FPrevList; }
    // The text field, for owners that show an empty box or watch typing.
    QLineEdit* Edit() const { return lineEdit(); }

protected:
    void wheelEvent(QWheelEvent* AEvent) override;

private:
    float FPrevValue = 0;
    QList<float> FPrevList;
};

// ---------------------------------------------------------------- list box

enum class TDragThumbType { TbNone, TbCenter, TbLeft, TbLeftTop };

// Lets a caller supply the picture for a dragged item. The list box holds it by shared_ptr, so one
// supplier can serve several lists.
class IListBoxItemDragThumb {
public:
    virtual ~IListBoxItemDragThumb() = default;
    virtual QImage GetItemDragThumb(QListWidgetItem* AItem) = 0;
};

// Items may carry a data object (QObject*) in this role; it can be dragged instead.
constexpr int kListItemDataRole = Qt::UserRole + 1;

class TKVListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TKVListBox(QWidget* AParent = nullptr);

    bool AllowDrag() const { return FAllowDrag; }
    void SetAllowDrag(bool AValue) { FAllowDrag = AValue; }
    TDragThumbType DragThumbType = TDragThumbType::TbCenter;
    QPoint DragThumbOffset;
    QSize ThumbSize;
    bool IsUseItemDataToDragSource = false;
    bool IsShowSnapToGuide = false;

    int GetMultiCount() const;
    // Replaces an earlier supplier, and null removes it; the old one is freed when nobody else
    // holds it.
    void RegisterItemDragThumb(std::shared_ptr<IListBoxItemDragThumb> ADragThumb) { FItemDragThumb = std::move(ADragThumb); }
    // The thumbnail a drag of the item shows; null when it cannot be made.
    QImage MakeDragThumb(QListWidgetItem* AItem);
    bool IsDrag() const { return FIsDrag; }

Q_SIGNALS:
    void ContextMenuAt(const QPoint& APoint);

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void contextMenuEvent(QContextMenuEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dragMoveEvent(QDragMoveEvent* AEvent) override;

private:
    bool FStartDrag = false;
    bool FPressSelected = false;
    bool FIsDrag = false;
    QPoint FDragPoint;
    bool FAllowDrag = false;
    std::shared_ptr<IListBoxItemDragThumb> FItemDragThumb;
};

// A list of equal cells laid out in columns of one row height, dragged by their top-left
// thumbnail: the panels' catalogues of things to place on a page. Its columns are fixed,
// or follow the width (as many cells of a width as fit, plus one).
class TKVGridListBox : public TKVListBox {
    Q_OBJECT
public:
    TKVGridListBox(QWidget* AParent, int ARowHeight);
    int Columns() const { return FColumns; }
    void SetColumns(int AValue);
    // Columns follow the width from now on (0: they stay as set).
    void SetColumnsFollowWidth(int ACellWidth);
    int RowHeight() const { return FRowHeight; }
    // Rows needed for the items in the current columns.
    int RowsNeeded() const;
    // The release point lies within 4 pixels of the last press.
    bool ReleasedNearPress(const QPoint& APoint) const { return FPressRange.contains(APoint); }

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;

private:
    void ApplyGrid();
    int FColumns = 3;
    // Has no initial value here, so the constructor must set it from ARowHeight; no setter changes
    // it later.
    int FRowHeight;
    int FFollowCellWidth = 0;
    // A default QRect contains no point, so ReleasedNearPress answers false until this has been
    // filled.
    QRect FPressRange;
};

// ---------------------------------------------------------------- label, line, progress, icon button

class TKvlabel : public QLabel {
    Q_OBJECT
public:
    explicit TKvlabel(QWidget* AParent = nullptr);
    bool IsLink() const { return FIsLink; }
    void SetIsLink(bool AValue);
    bool IsUnderLine() const { return FIsUnderLine; }
    void SetIsUnderLine(bool AValue);
    bool IsUnderLineAlways() const { return FIsUnderLineAlways; }
    void SetIsUnderLineAlways(bool AValue);
    bool IsShowLinkColor() const { return FIsShowLinkColor; }
    void SetIsShowLinkColor(bool AValue);
    TAlphaColor LinkColor() const { return FLinkColor; }
    // Only stores the colour: a caption already shown in the link colour keeps its present look
    // after this call.
    void SetLinkColor(TAlphaColor AValue) { FLinkColor = AValue; }
    TAlphaColor FontNormalColor() const { return FFontNormalColor; }
    void SetFontNormalColor(TAlphaColor AValue);
    // The look now: font colour and underline.
    TAlphaColor FontColor() const { return FFontColor; }
    // Asks the font in use, so it tells the present look, whereas IsUnderLine and
    // IsUnderLineAlways return settings.
    bool IsUnderlined() const { return font().underline(); }

protected:
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;

private:
    void RefreshLook();
    void ApplyFontColor(TAlphaColor AColor);
    bool FIsLink = false;
    bool FIsUnderLineAlways = false;
    bool FIsHovered = false;
    TAlphaColor FFontNormalColor = 0xFF000000;
    TAlphaColor FLinkColor = 0xFFFE4066;
    bool FIsShowLinkColor = true;
    bool FIsUnderLine = true;
    TAlphaColor FFontColor = 0xFF000000;
};

enum class TLineType { Diagonal, Top, Left, Bottom, Right };

class TKvLine : public QWidget {
    Q_OBJECT
public:
    explicit TKvLine(QWidget* AParent = nullptr);
    TLineType LineType() const { return FLineType; }
    void SetLineType(TLineType AValue);
    QPen Stroke() const { return FStroke; }
    void SetStroke(const QPen& AValue) { FStroke = AValue; update(); }
    // The segment the line draws for the present size.
    QLineF LineSegment() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    TLineType FLineType = TLineType::Diagonal;
    QPen FStroke;
};

class TKvProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit TKvProgressBar(QWidget* AParent = nullptr);
    float Value() const { return FValue; }
    void SetValue(float AValue);
    float MinValue() const { return FMinValue; }
    void SetMinValue(float AValue);
    float MaxValue() const { return FMaxValue; }
    void SetMaxValue(float AValue);
    TAlphaColor TrackColor() const { return FTrackColor; }
    // The track and the border start with the same default colour. The flag records that the track
    // colour was given explicitly, and it is set even when AValue equals that default.
    void SetTrackColor(TAlphaColor AValue) { FTrackColor = AValue; FTrackColorSet = true; update(); }
    TAlphaColor ProgressColor() const { return FProgressColor; }
    void SetProgressColor(TAlphaColor AValue) { FProgressColor = AValue; update(); }
    TAlphaColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TAlphaColor AValue) { FBorderColor = AValue; update(); }
    bool BorderVisible() const { return FBorderVisible; }
    void SetBorderVisible(bool AValue) { FBorderVisible = AValue; update(); }
    bool ShowValue() const { return FShowValue; }
    void SetShowValue(bool AValue) { FShowValue = AValue; update(); }
    TAlphaColor ValueColor() const { return FValueColor; }
    void SetValueColor(TAlphaColor AValue) { FValueColor = AValue; update(); }

    // The bar's width inside the track and the caption as laid out now.
    int BarWidth() const { return FBarWidth; }
    QString Caption() const { return FCaption; }
    // Static, so the text for a value can be had without a widget. It takes the maximum but no
    // minimum, so the text cannot depend on MinValue.
    static QString CaptionFor(double AValue, double AMaxValue);
    QSize sizeHint() const override { return QSize(100, 20); }

Q_SIGNALS:
    void Change(QObject* ASender);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void Clamp();
    void Relayout();
    float FValue = 0, FMaxValue = 100, FMinValue = 0;
    TAlphaColor FBorderColor = 0xFF41C7D6, FProgressColor = 0xFFFACF4E;
    bool FBorderVisible = true;
    TAlphaColor FTrackColor = 0xFF41C7D6;
    bool FTrackColorSet = false;
    bool FShowValue = true;
    TAlphaColor FValueColor = 0xFFFFFFFF;
    int FBarWidth = 0;
    QString FCaption;
};

enum class TKvIconPostion { ipLeft, ipRight };

class TKvIconButton : public QWidget, public TControlScreenshots<TKvIconButton> {
    Q_OBJECT
public:
    explicit TKvIconButton(QWidget* AParent = nullptr);

    QImage Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage& AValue);
    float BitmapSize() const { return FBitmapSize; }
    void SetBitmapSize(float AValue);
    QString Text() const { return FText; }
    void SetText(const QString& AValue);
    float Radius() const { return FRadius; }
    void SetRadius(float AValue) { FRadius = AValue; update(); }
    TAlphaColor FillColor() const { return FFillColor; }
    void SetFillColor(TAlphaColor AValue);
    TAlphaColor HoverColor() const { return FHoverColor; }
    // Only stored: the painted colour is FBgColor, which this call does not touch.
    void SetHoverColor(TAlphaColor AValue) { FHoverColor = AValue; }
    QPen Stroke() const { return FStroke; }
    void SetStroke(const QPen& AValue) { FStroke = AValue; update(); }
    bool IsAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool AValue);
    bool IconVisible() const { return FIconVisible; }
    void SetIconVisible(bool AValue);
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int AValue) { FModalResult = AValue; }
    TKvIconPostion IconPosition() const { return FIconPosition; }
    void SetIconPosition(TKvIconPostion AValue);
    QFont TextFont() const { return FTextFont; }
    void SetTextFont(const QFont& AValue);

    // The background colour painted now (moves during the hover animation).
    TAlphaColor BackgroundColor() const { return FBgColor; }
    QVariantAnimation* Animation() const { return FAnimate; }
    QRectF IconRect() const;
    QRectF TextRect() const;
    QSize sizeHint() const override { return QSize(80, 28); }


Q_SIGNALS:
    void Clicked(QObject* ASender);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void Animate(bool ATowardsHover);
    void AutoSize();
    float FRadius = 0;
    QString FText = QStringLiteral("Button");
    QImage FBitmap;
    float FBitmapSize = 16;
    TAlphaColor FFillColor = 0x00F0F0F0;
    TAlphaColor FHoverColor = 0xFFF0F0F0;
    // Starts equal to FFillColor and is kept apart from it, so the resting colour is not lost
    // while the painted one moves.
    TAlphaColor FBgColor = 0x00F0F0F0;
    QPen FStroke;
    QVariantAnimation* FAnimate = nullptr;
    bool FAutoSize = false;
    bool FIconVisible = true;
    int FModalResult = 0;
    TKvIconPostion FIconPosition = TKvIconPostion::ipLeft;
    QFont FTextFont;
    bool FPressed = false;
};

// ---------------------------------------------------------------- drawer

class TWireDrawerTitle : public QWidget {
    Q_OBJECT
public:
    explicit TWireDrawerTitle(QWidget* AParent = nullptr);
    QString TitleText() const { return FText; }
    void SetTitleText(const QString& AValue) { FText = AValue; update(); }
    int TitleTextSize() const { return int(FTextSize); }
    void SetTitleTextSize(int AValue) { FTextSize = AValue; update(); }
    TAlphaColor TitleTextColor() const { return FTextColor; }
    void SetTitleTextColor(TAlphaColor AValue) { FTextColor = AValue; update(); }
    bool IsOpen() const { return FIsOpen; }
    void SetIsOpen(bool AValue);
    TAlphaColor ArrowColor() const { return FArrowColor; }
    void SetArrowColor(TAlphaColor AValue) { FArrowColor = AValue; update(); }
    // Writing a plain field like this one causes no repaint; call update() to show the change on a
    // visible title.
    TAlphaColor FillColor = 0xFFFFFFFF;
    TAlphaColor StrokeColor = 0xFFFC272A;
    // Sides of the frame drawn: any of Qt::TopEdge, LeftEdge, RightEdge, BottomEdge.
    Qt::Edges Sides = Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge;
    // The arrow's triangle in its 5 x 5 box.
    QPolygonF ArrowPath() const { return FArrow; }

Q_SIGNALS:
    void Clicked(QObject* ASender);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    void BuildArrow();
    QString FText = QStringLiteral("Title");
    double FTextSize = 12;
    TAlphaColor FTextColor = 0xFF000000;
    bool FIsOpen = false;
    TAlphaColor FArrowColor = 0xFF1A1A1A;
    QPolygonF FArrow;
};

// One drawer, made of a title bar and a content container. Title text and open state are held by
// the title widget alone, so item and title cannot disagree.
class TWireDrawerItem : public QWidget, public TControlScreenshots<TWireDrawerItem> {
    Q_OBJECT
public:
    explicit TWireDrawerItem(QWidget* AParent = nullptr);
    QString TitleText() const { return FDrawerTitle->TitleText(); }
    void SetTitleText(const QString& AValue);
    float TitleHeight() const { return FTitleHeight; }
    void SetTitleHeight(float AValue);
    bool IsOpen() const { return FDrawerTitle->IsOpen(); }
    void SetIsOpen(bool AValue);
    TWireDrawerTitle* Title() const { return FDrawerTitle; }
    QWidget* ContentTargetCtrl() const { return FContentTargetCtrl; }
    void SetContentTargetCtrl(QWidget* AValue);
    QWidget* ContentContainer() const { return FContentContainer; }


Q_SIGNALS:
    void TitleClick(QObject* ASender);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    // Used without a null check by TitleText and IsOpen, so the constructor has to create it
    // before either is called.
    TWireDrawerTitle* FDrawerTitle;
    QWidget* FContentContainer;
    // Guarded, since content can be destroyed independently of the drawer; the pointer then reads
    // as null.
    QPointer<QWidget> FContentTargetCtrl;
    float FTitleHeight = 20;
};

class TWireDrawerGroup : public QWidget, public TControlScreenshots<TWireDrawerGroup> {
    Q_OBJECT
public:
    explicit TWireDrawerGroup(QWidget* AParent = nullptr);
    ~TWireDrawerGroup() override;

    // Seconds.
    float AnimationDuration() const { return FAniDuration; }
    void SetAnimationDuration(float AValue) { FAniDuration = AValue; }
    int OpenItemIndex() const;
    void SetOpenItemIndex(int AValue);
    TWireDrawerItem* AddItem(const QString& ATitle, QWidget* AContent);
    void AddItem(TWireDrawerItem* AItem);
    void OpenItem(TWireDrawerItem* AItem);
    void OnItemClick(QObject* ASender);
    void UpdateItemsPosition();
    const QList<TWireDrawerItem*>& Items() const { return FDrawerList; }
    // Runs every running slide to its end (the animations' clock is the caller's).
    void FinishAnimations();
    // Counts the entries of FAnimations, so an animation has to be taken off that list when it
    // ends or it would still count as running.
    int RunningAnimations() const { return int(FAnimations.size()); }


Q_SIGNALS:
    void ItemOpened(QObject* AItem);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void AnimateLayout();
    void StartSlide(TWireDrawerItem* AItem, float AStop);
    void SlideStep(TWireDrawerItem* AItem);
    void SlideFinished(TWireDrawerItem* AItem, QVariantAnimation* AAnimation);
    void Realign();
    float NextTop(int AIndex) const;
    int FirstOpen() const;
    QList<TWireDrawerItem*> FDrawerList;
    QList<QVariantAnimation*> FAnimations;
    // 0.01 seconds is 10 milliseconds, the unit QVariantAnimation works in, so a slide with the
    // default is over almost at once.
    float FAniDuration = 0.01f;
};

// ---------------------------------------------------------------- splitter

// How a control sits against its parent's sides (the kit's own placing rules).
enum class TAlignLayout { None, Top, Left, Right, Bottom, MostTop, MostBottom, MostLeft, MostRight, Client };
TAlignLayout ControlAlign(const QWidget* AControl);
void SetControlAlign(QWidget* AControl, TAlignLayout AAlign);

enum class TSplitterArrow { None, Left, Right, Up, Down };

// Only declared here and held by pointer, which keeps its definition out of the header. Grip()
// cannot be inline for that reason: turning the pointer into a QWidget* needs the full type.
class TKVSplitterGrip;

class TKVSplitter : public QWidget {
    Q_OBJECT
public:
    explicit TKVSplitter(QWidget* AParent = nullptr);

    TAlignLayout Align() const { return FAlign; }
    void SetAlign(TAlignLayout AValue);
    int GripHeight() const { return FGripHeight; }
    void SetGripHeight(int AValue);
    int GripWidth() const { return FGripWidth; }
    void SetGripWidth(int AValue);
    TAlphaColor GripColor() const { return FGripColor; }
    void SetGripColor(TAlphaColor AValue) { FGripColor = AValue; update(); }
    TAlphaColor GripHoverColor() const { return FGripHoverColor; }
    void SetGripHoverColor(TAlphaColor AValue) { FGripHoverColor = AValue; update(); }
    bool DragAvailable() const { return FDragAvailable; }
    void SetDragAvailable(bool AValue);
    float MinSize() const { return FMinSize; }
    // Only stored, as in SetMaxSize: the call itself does not resize a neighbour that is now
    // outside the limits.
    void SetMinSize(float AValue) { FMinSize = AValue; }
    float MaxSize() const { return FMaxSize; }
    void SetMaxSize(float AValue) { FMaxSize = AValue; }
    bool ShowGrip() const { return FShowGrip; }
    void SetShowGrip(bool AValue);
    QWidget* Grip() const;
    bool GripHover() const { return FGripHover; }
    // Which way the grip's arrow points now.
    TSplitterArrow GripArrow() const;
    bool IsGripVerticallyCentred() const;
    // Null until a neighbour has been stored and again once that widget is destroyed, so test it
    // before use.
    QWidget* Neighbour() const { return FControl; }

Q_SIGNALS:
    void Change(QObject* ASender);
    void DblClick(QObject* ASender);

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;

private:
    friend class TKVSplitterGrip;
    void CursorRule();
    void PlaceGrip();
    void PaintGrip(QPainter& APainter, const QRectF& ARect);
    QWidget* FindNeighbour() const;
    // Gives two results, one returned and one through ASplit. Being const it does not write the
    // drag fields itself; the caller decides where the results go.
    float SplitStep(const QPointF& APoint, float& ASplit) const;
    bool IsVerticalBar() const;
    void FollowNeighbour();

    bool FPressed = false;
    QPointer<QWidget> FControl;
    QPointF FDownPos;
    float FMinSize = 20;
    float FMaxSize = 0;
    float FNewSize = 0;
    float FOldSize = 0;
    float FSplit = 0;
    bool FShowGrip = true;
    TKVSplitterGrip* FGripControl = nullptr;
    int FGripHeight = 40;
    int FGripWidth = 0;
    TAlphaColor FGripColor = 0xFF41C7D6;
    TAlphaColor FGripHoverColor = 0xFF41C7D6;
    bool FGripHover = false;
    bool FDragAvailable = true;
    TAlignLayout FAlign = TAlignLayout::Left;
};
