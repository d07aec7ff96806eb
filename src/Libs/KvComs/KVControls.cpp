/*
 * Gives behaviour to a flat speed button, a row of such buttons, and extended Qt check, radio,
 * combo and spin boxes. A mouse release inside a speed button goes to SetIsChecked if it is
 * checkable and then to Click, while each step sets the tint that paintEvent fills in. Speed
 * buttons find their group among the parent's children by index; radio buttons find theirs in one
 * process-wide list by name and window. In both cases the released buttons signal before the newly
 * checked one. A row's mode must be chosen before its buttons are created, because group indices
 * are handed out at creation.
 */
#include "Libs/KvComs/KVControls.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWheelEvent>

#include "Libs/KvLib/UGlobalTypes.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "Tavren/Tavren.Error.h"

QString ControlTagString(const QWidget* AControl)
{
    return AControl ? AControl->property("TagString").toString() : QString();
}

void SetControlTagString(QWidget* AControl, const QString& AText)
{
    if (AControl)
        AControl->setProperty("TagString", AText);
}

// ---------------------------------------------------------------- speed button

TKVSpeedButton::TKVSpeedButton(QWidget* AParent) : QWidget(AParent)
{
    setAttribute(Qt::WA_Hover);
    resize(24, 24);
}

void TKVSpeedButton::SetBitmap(const QImage& AValue)
{
    // A deep copy, so the button stays valid when the caller's image wraps a pixel buffer that is
    // later changed or freed.
    FBitmap = AValue.copy();
    update();
}

void TKVSpeedButton::SetCheckBitmap(const QImage& AValue)
{
    if (AValue.isNull())
        return;
    FCheckBitmap = AValue.copy();
    update();
}

void TKVSpeedButton::SetBitmapSize(int AValue) { FBitmapSize = AValue; update(); }
void TKVSpeedButton::SetArrowColor(TAlphaColor AValue) { FArrowColor = AValue; update(); }
void TKVSpeedButton::SetArrowVisible(bool AValue) { FArrowVisible = AValue; update(); }
void TKVSpeedButton::SetBackgroundColor(TAlphaColor AValue) { FBackgroundColor = AValue; update(); }
void TKVSpeedButton::SetCheckedColor(TAlphaColor AValue) { FCheckedColor = AValue; update(); }
void TKVSpeedButton::SetBorderColor(TAlphaColor AValue) { FBorderColor = AValue; update(); }
void TKVSpeedButton::SetBorderVisible(bool AValue) { FBorderVisible = AValue; update(); }
void TKVSpeedButton::SetCheckedBorderVisible(bool AValue) { FCheckedBorderVisible = AValue; update(); }
void TKVSpeedButton::SetHoverAlpha(double AValue) { FHoverAlpha = AValue; update(); }
void TKVSpeedButton::SetDropDownMenu(QMenu* AValue) { FDropDownMenu = AValue; update(); }

void TKVSpeedButton::SetDropDownPopup(QWidget* AValue)
{
    FDropDownPopup = AValue;
}

void TKVSpeedButton::SetCanChecked(bool AValue)
{
    FCanChecked = AValue;
    FIsChecked = false;
}

void TKVSpeedButton::SetCalloutPanel(ICalloutPanel* AValue)
{
    FCalloutPanel = AValue;
    if (FCalloutPanel)
        RefreshPanelCalloutOffset();
}

// Points the panel's callout at the middle of this button. The centre is mapped through global
// coordinates into the panel, then half the callout's width is taken off to get its leading edge:
// a centre at x = 112 and a width of 20 give an offset of 102. For a callout on the left or right
// side the same is done with y.
void TKVSpeedButton::RefreshPanelCalloutOffset()
{
    if (!FCalloutPanel || !FCalloutPanel->CalloutWidget())
        return;
    QWidget* panel = FCalloutPanel->CalloutWidget();
    const TCalloutSide side = FCalloutPanel->CalloutSide();
    double offset;
    if (side == TCalloutSide::Top || side == TCalloutSide::Bottom) {
        const QPointF p = panel->mapFromGlobal(mapToGlobal(QPointF(width() / 2.0, 0)));
        offset = p.x() - FCalloutPanel->CalloutWidth() / 2;
    } else {
        const QPointF p = panel->mapFromGlobal(mapToGlobal(QPointF(0, height() / 2.0)));
        offset = p.y() - FCalloutPanel->CalloutWidth() / 2;
    }
    FCalloutPanel->SetCalloutOffset(offset);
}

bool TKVSpeedButton::GetCanCheck() const
{
    return FCanChecked && isSignalConnected(QMetaMethod::fromSignal(&TKVSpeedButton::CheckChanged));
}

void TKVSpeedButton::SetTint(double AOpacity)
{
    FDrawBackgroundColor = ColorWithOpacity(AlphaColorToColorRef(FBackgroundColor), AOpacity);
    update();
}

void TKVSpeedButton::LeaveTint()
{
    if (FIsChecked)
        SetTint(0.1);
    else {
        FDrawBackgroundColor = 0;
        update();
    }
}

void TKVSpeedButton::SetIsChecked(bool AValue)
{
    if (!FCanChecked)
        return;
    bool allowed = true;
    // A grouped button accepts false only when ForceFalseChecked was raised or some sibling has a
    // different group index. In a multi-select row with indices 0, 1 and 2, unchecking button 1
    // finds button 0 with another index and is let through. Where all buttons of the parent share
    // one index the request is refused, so a click cannot leave that group without a choice.
    if (FGroupIndex != -1 && !AValue) {
        allowed = false;
        if (ForceFalseChecked) {
            ForceFalseChecked = false;
            allowed = true;
        } else if (QWidget* parent = parentWidget()) {
            for (QObject* o : parent->children()) {
                auto* b = qobject_cast<TKVSpeedButton*>(o);
                if (b && b != this && b->FGroupIndex != FGroupIndex) {
                    allowed = true;
                    break;
                }
            }
        }
    }
    if (allowed) {
        FIsChecked = AValue;
        LeaveTint();
    }
    if (FGroupIndex != -1 && FIsChecked) {
        if (QWidget* parent = parentWidget()) {
            for (QObject* o : parent->children()) {
                auto* b = qobject_cast<TKVSpeedButton*>(o);
                if (b && b != this && b->FGroupIndex == FGroupIndex && b->FIsChecked) {
                    // Without the flag the sibling could refuse false by the rule above, and two
                    // buttons of one group would stay checked. The nested call goes no deeper,
                    // since the sibling ends up unchecked and skips this loop.
                    b->ForceFalseChecked = true;
                    b->SetIsChecked(false);
                }
            }
        }
    }
    Q_EMIT CheckChanged(this);
}

void TKVSpeedButton::enterEvent(QEnterEvent* AEvent)
{
    QWidget::enterEvent(AEvent);
    SetTint(FHoverAlpha);
}

void TKVSpeedButton::leaveEvent(QEvent* AEvent)
{
    QWidget::leaveEvent(AEvent);
    LeaveTint();
}

void TKVSpeedButton::mousePressEvent(QMouseEvent* AEvent)
{
    QWidget::mousePressEvent(AEvent);
    SetTint(0.2);
}

void TKVSpeedButton::mouseReleaseEvent(QMouseEvent* AEvent)
{
    QWidget::mouseReleaseEvent(AEvent);
    if (!FCanChecked) {
        if (FDropDownPopup) {
            // The bottom-left corner of the button, in the coordinates of the popup's parent if it
            // has one, since a child widget is moved relative to its parent, and in screen
            // coordinates otherwise.
            FDropDownPopup->move(FDropDownPopup->parentWidget()
                                     ? FDropDownPopup->parentWidget()->mapFromGlobal(mapToGlobal(QPoint(0, height())))
                                     : mapToGlobal(QPoint(0, height())));
            FDropDownPopup->show();
            FDropDownPopup->raise();
        } else if (FDropDownMenu) {
            FDropDownMenu->popup(mapToGlobal(QPoint(0, height())));
        }
    }
    const bool inside = rect().contains(AEvent->position().toPoint());
    if (inside) {
        // This tint comes first because SetIsChecked may replace it through LeaveTint; the other
        // way round, a button just unchecked would be left tinted.
        SetTint(0.1);
        if (FCanChecked)
            SetIsChecked(!FIsChecked);
    } else {
        LeaveTint();
    }
    update();
    if (inside)
        Click();
}

void TKVSpeedButton::Click()
{
    // A Clicked handler may delete this button. The guarded pointer is null then, and FAction, a
    // member of the deleted object, is not read.
    QPointer<TKVSpeedButton> alive(this);
    Q_EMIT Clicked(this);
    if (alive && FAction)
        FAction->trigger();
}

const QImage& TKVSpeedButton::ShownPicture() const
{
    return (FIsChecked && !FCheckBitmap.isNull()) ? FCheckBitmap : FBitmap;
}

// Scales the shown picture to FBitmapSize wide, keeps its proportions and centres it together with
// the arrow's share of 15 pixels (8 gap, 7 arrow). A 32 x 32 image at size 16 in a 39 x 24 button
// with an arrow gets left (39 - 16 - 15) / 2 = 4 and top (24 - 16) / 2 = 4.
QRectF TKVSpeedButton::PictureRect() const
{
    const QImage& pic = ShownPicture();
    if (FBitmap.isNull() || pic.width() == 0)
        return QRectF();
    const int drawnHeight = RoundEven(double(pic.height()) * FBitmapSize / pic.width());
    const int extra = FArrowVisible ? 7 + 8 : 0;
    const int left = RoundEven((width() - FBitmapSize - extra) / 2.0);
    const int top = RoundEven((height() - drawnHeight) / 2.0);
    return QRectF(left, top, FBitmapSize, drawnHeight);
}

QRectF TKVSpeedButton::ArrowRect() const
{
    const QRectF pic = PictureRect();
    if (pic.isNull() || !FArrowVisible)
        return QRectF();
    // In the example of PictureRect the picture ends at x = 20, so the arrow starts at x = 28, y =
    // 10 and ends at 35, leaving 4 pixels on the right as on the left.
    return QRectF(pic.right() + 8, RoundEven((height() - 4) / 2.0), 7, 4);
}

void TKVSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillRect(r, ToQColor(FDrawBackgroundColor));
    if (FBorderVisible || (FIsChecked && FCheckedBorderVisible)) {
        p.setPen(QPen(ToQColor(FBorderColor), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
    const QRectF pic = PictureRect();
    if (pic.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(pic, ShownPicture());
    const QRectF a = ArrowRect();
    if (!a.isNull()) {
        QPolygonF tri;
        tri << a.topLeft() << QPointF(a.left() + 7, a.top()) << QPointF(a.left() + 3.5, a.top() + 4);
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(FArrowColor));
        p.drawPolygon(tri);
    }
}

void TKVSpeedButton::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    if (FCalloutPanel)
        RefreshPanelCalloutOffset();
}

void TKVSpeedButton::moveEvent(QMoveEvent* AEvent)
{
    QWidget::moveEvent(AEvent);
    if (FCalloutPanel)
        RefreshPanelCalloutOffset();
}

// ---------------------------------------------------------------- button row

TKvButtonGroup::TKvButtonGroup(QWidget* AParent) : QWidget(AParent) {}

TKvButtonGroup::~TKvButtonGroup()
{
    qDeleteAll(FItems);
    FItems.clear();
}

void TKvButtonGroup::SetItemCount(int AValue)
{
    if (AValue == FItemCount)
        return;
    while (FItems.size() < AValue) {
        auto* b = new TKVSpeedButton(this);
        b->SetCanChecked(true);
        connect(b, &TKVSpeedButton::CheckChanged, this, [this] { Q_EMIT Change(this); });
        b->resize(int(ButtonSize), int(ButtonSize));
        b->SetBitmapSize(ButtonBitmapSize);
        // The size before the append gives indices 0, 1, 2 and so on. As no two are equal,
        // checking one button releases no other.
        if (FIsMultiSelect)
            b->SetGroupIndex(int(FItems.size()));
        FItems.append(b);
    }
    while (FItems.size() > AValue) {
        TKVSpeedButton* b = FItems.takeLast();
        b->setParent(nullptr);
        delete b;
    }
    FItemCount = AValue;
}

int TKvButtonGroup::SelectedIndex() const
{
    if (FIsMultiSelect)
        return -1;
    for (TKVSpeedButton* b : FItems)
        if (b->IsChecked())
            return int(children().indexOf(b));
    return -1;
}

void TKvButtonGroup::SetSelectedIndex(int AValue)
{
    if (FIsMultiSelect)
        return;
    for (TKVSpeedButton* b : FItems)
        if (children().indexOf(b) == AValue) {
            b->SetIsChecked(true);
            return;
        }
}

void TKvButtonGroup::SetIsMultiSelect(bool AValue)
{
    // The first call fixes the mode even when it passes the value already held: after
    // SetIsMultiSelect(false) a later true throws, while a repeated false is accepted.
    if (FIsMultiSelectChanged && AValue != FIsMultiSelect)
        throw Exception(QStringLiteral("IsMultiSelect property can change once only."));
    FIsMultiSelect = AValue;
    FIsMultiSelectChanged = true;
}

// ---------------------------------------------------------------- check box

TKvCheckBox::TKvCheckBox(QWidget* AParent) : QCheckBox(AParent) {}

void TKvCheckBox::SetIsAutoSize(bool AValue)
{
    if (AValue == FIsAutoSize)
        return;
    FIsAutoSize = AValue;
    AutoSize();
}

void TKvCheckBox::SetText(const QString& AText)
{
    setText(AText);
    AutoSize();
}

void TKvCheckBox::AutoSize()
{
    if (FIsAutoSize) {
        QStyleOptionButton opt;
        initStyleOption(&opt);
        // The contents rectangle starts where the style puts the caption, after the indicator.
        // With x = 20 and a caption 45.3 wide the box becomes ceil(65.3) + 1 = 67 wide.
        const QRect textRect = style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, this);
        const double textWidth = QFontMetricsF(font()).horizontalAdvance(text());
        resize(int(std::ceil(textRect.x() + textWidth)) + 1, height());
    }
    update();
}

// ---------------------------------------------------------------- radio button

namespace {
QList<TKvRadioButton*>& RadioButtons()
{
    static QList<TKvRadioButton*> list;
    return list;
}
} // namespace

TKvRadioButton::TKvRadioButton(QWidget* AParent) : QRadioButton(AParent)
{
    // Qt's own exclusivity works by parent widget; it is off so that it does not compete with the
    // name and window rule of GroupMessage.
    setAutoExclusive(false);
    RadioButtons().append(this);
}

TKvRadioButton::~TKvRadioButton()
{
    RadioButtons().removeOne(this);
}

QSize TKvRadioButton::sizeHint() const
{
    return QSize(120, 19);
}

void TKvRadioButton::SetIsChecked(bool AValue)
{
    if (AValue == isChecked())
        return;
    if (FAction && FAction->isCheckable()) {
        // Linked: the field and the action's state only; the action's group does the rest.
        setChecked(AValue);
        // The button already holds AValue here, so when this call makes the action report a
        // change, ActionChanged finds no difference and Change is emitted just once.
        FAction->setChecked(AValue);
        Q_EMIT Change(this);
        return;
    }
    setChecked(AValue);
    if (AValue) {
        // The group notice: every other button of the same name in the same window lets go.
        const QList<TKvRadioButton*> all = RadioButtons();
        // Walks a copy, because a Change handler run by GroupMessage may create or delete radio
        // buttons and so alter the shared list. The contains test skips a button deleted on the
        // way before its pointer is used.
        for (TKvRadioButton* b : all)
            if (b != this && RadioButtons().contains(b))
                b->GroupMessage(this, FGroupName);
    }
    Q_EMIT Change(this);
}

void TKvRadioButton::GroupMessage(QObject* ASender, const QString& AGroupName)
{
    if (QString::compare(AGroupName, FGroupName, Qt::CaseInsensitive) != 0)
        return;
    if (auto* sender = qobject_cast<QWidget*>(ASender)) {
        if (sender->window() != window())
            return;
    }
    SetIsChecked(false);
}

void TKvRadioButton::SetData(const QVariant& AValue)
{
    SetIsChecked(AValue.typeId() == QMetaType::Bool && AValue.toBool());
}

void TKvRadioButton::SetAction(QAction* AAction)
{
    // Dropping the old connections first keeps a replaced action from steering this button.
    if (FAction)
        FAction->disconnect(this);
    FAction = AAction;
    if (AAction) {
        connect(AAction, &QAction::changed, this, &TKvRadioButton::ActionChanged);
        // The changed signal reports later changes only, so the present state is taken over here;
        // Change is emitted if the two differed.
        ActionChanged();
    }
}

void TKvRadioButton::ActionChanged()
{
    if (FAction && FAction->isCheckable() && FAction->isChecked() != isChecked()) {
        setChecked(FAction->isChecked());
        Q_EMIT Change(this);
    }
}

void TKvRadioButton::SetGroupName(const QString& AValue)
{
    if (AValue != FGroupName)
        FGroupName = AValue;
}

void TKvRadioButton::SetIsAutoSize(bool AValue)
{
    FIsAutoSize = AValue;
    if (AValue)
        AutoSize();
}

void TKvRadioButton::SetText(const QString& AText)
{
    setText(AText);
    AutoSize();
}

// Qt calls this for a click. Going through SetIsChecked makes a click release the group and emit
// Change just as a call from code does.
void TKvRadioButton::nextCheckState()
{
    // A click checks; a checked button stays checked.
    if (!isChecked())
        SetIsChecked(true);
}

void TKvRadioButton::resizeEvent(QResizeEvent* AEvent)
{
    QRadioButton::resizeEvent(AEvent);
    AutoSize();
}

void TKvRadioButton::AutoSize()
{
    if (FIsAutoSize) {
        QStyleOptionButton opt;
        initStyleOption(&opt);
        const QRect textRect = style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, this);
        const int w = int(std::ceil(textRect.x() + QFontMetricsF(font()).horizontalAdvance(text()))) + 1;
        // A resize leads to resizeEvent, which calls AutoSize again; this comparison ends the loop
        // once the width fits.
        if (w != width())
            resize(w, height());
    }
    update();
}

// ---------------------------------------------------------------- combo and spin box

void TKvComboBox::wheelEvent(QWheelEvent* AEvent)
{
    // The wheel scrolls what holds the box, never its selection.
    AEvent->ignore();
}

void TKvSpinBox::SetValue(float AValue)
{
    // A valueChanged handler run by this call still sees the old PreValue, since that is replaced
    // only afterwards.
    setValue(AValue);
    SetPreValue(AValue);
}

void TKvSpinBox::SetPreValue(float AValue)
{
    FPrevValue = AValue;
    for (float& v : FPrevList)
        v = AValue;
}

void TKvSpinBox::wheelEvent(QWheelEvent* AEvent)
{
    AEvent->ignore();
}

#include "moc_KVControls.cpp"
