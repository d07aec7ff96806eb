/*
 * Builds a small floating bar of tools for the one selected component and places it beside that
 * component in the canvas view. The bar makes its controls once from a fixed table; Refresh then
 * asks the component which kinds it supports, shows those, fills them with its values, measures
 * the bar and places it. A click, a choice, an edited name or a colour goes through PassValue to
 * the component, which is followed by a new Refresh. FCanShow carries the outcome of the last
 * Refresh over to later moves and to ShowSelf. The drop-down with its popup list and the tool
 * pictures are drawn and handled here too.
 */
#include "editor/canvas/UComAssistToolbar.h"
#include "Libs/KvLib/UKvGraphics.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/WireColorboxs.h"
#include "PCommon/Language/UMessageID.h"
#include "components/model/UWireAssistToolbarCom.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {
constexpr int kPadding = 2;
constexpr int kBarHeight = 22;
// 22 less 2 above and 2 below leaves 18 for a control.
constexpr int kControlHeight = kBarHeight - 2 * kPadding;

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
double HalfUp(double AValue) { return std::floor(AValue + 0.5); }

QString KindName(TWireComAssistActionKind AKind)
{
    // A value without an enum key yields a null pointer here, which becomes an empty string.
    return QString::fromLatin1(QMetaEnum::fromType<TWireComAssistActionKind>().valueToKey(int(AKind)));
}

// The tools' pictures, drawn here in one stroke style.
QImage AssistIcon(const QString& AName)
{
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before drawing. A name without a
    // branch below returns this empty picture.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QString n = AName;
    if (n == QLatin1String("play_s")) {
        p.setBrush(QColor(0x33, 0x33, 0x33));
        p.drawPolygon(QPolygonF({QPointF(10, 7), QPointF(25, 16), QPointF(10, 25)}));
    } else if (n == QLatin1String("image")) {
        p.drawRect(QRectF(5, 7, 22, 18));
        p.drawPolyline(QPolygonF({QPointF(6, 23), QPointF(13, 15), QPointF(18, 20), QPointF(21, 17), QPointF(26, 23)}));
    } else if (n == QLatin1String("plus")) {
        p.drawLine(16, 6, 16, 26);
        p.drawLine(6, 16, 26, 16);
    } else if (n == QLatin1String("delete_prop")) {
        p.drawLine(8, 8, 24, 24);
        p.drawLine(24, 8, 8, 24);
    } else if (n == QLatin1String("crop")) {
        p.drawPolyline(QPolygonF({QPointF(9, 3), QPointF(9, 23), QPointF(29, 23)}));
        p.drawPolyline(QPolygonF({QPointF(3, 9), QPointF(23, 9), QPointF(23, 29)}));
    } else if (n == QLatin1String("break")) {
        p.drawRect(QRectF(5, 5, 22, 22));
        p.drawLine(16, 5, 16, 27);
        p.drawLine(5, 16, 27, 16);
    } else if (n == QLatin1String("rotation")) {
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock: this one
        // starts at the top and runs 270 degrees, leaving the upper right quarter open for the
        // arrow head.
        p.drawArc(QRectF(7, 7, 18, 18), 90 * 16, 270 * 16);
        p.drawPolyline(QPolygonF({QPointF(16, 3), QPointF(20, 7), QPointF(16, 11)}));
    } else if (n == QLatin1String("vflip")) {
        p.drawLine(4, 16, 28, 16);
        p.drawPolygon(QPolygonF({QPointF(10, 12), QPointF(16, 5), QPointF(22, 12)}));
        p.drawPolygon(QPolygonF({QPointF(10, 20), QPointF(16, 27), QPointF(22, 20)}));
    } else if (n == QLatin1String("hflip")) {
        p.drawLine(16, 4, 16, 28);
        p.drawPolygon(QPolygonF({QPointF(12, 10), QPointF(5, 16), QPointF(12, 22)}));
        p.drawPolygon(QPolygonF({QPointF(20, 10), QPointF(27, 16), QPointF(20, 22)}));
    } else if (n == QLatin1String("tofront") || n == QLatin1String("toback")) {
        const bool up = n == QLatin1String("tofront");
        // Both pictures use the same two squares of 15, which overlap from 12 to 20; the name
        // decides which corner gets the filled one. It is drawn last and covers the overlap.
        p.drawRect(QRectF(up ? 12 : 5, up ? 5 : 12, 15, 15));
        p.setBrush(QColor(0x33, 0x33, 0x33));
        p.drawRect(QRectF(up ? 5 : 12, up ? 12 : 5, 15, 15));
    }
    return img;
}
} // namespace

// ---- configuration ----

const QList<TWireComAssistItem>& TWireComAssistConfig::Items()
{
    using K = TWireComAssistActionKind;
    using C = TWireAssistControlType;
    // The order here is the order of the controls in the bar. A tooltip of -1 means none, and an
    // empty icon name leaves the control without a picture.
    static const QList<TWireComAssistItem> items = {
        {K::asList, C::actComboEdit, QString(), -1},
        {K::asPlay, C::actButton, QStringLiteral("play_s"), msgPreview},
        {K::asMultiImage, C::actButton, QStringLiteral("image"), msgInsertImage},
        {K::asImg, C::actButton, QStringLiteral("image"), msgInsertImage},
        {K::asAdd, C::actButton, QStringLiteral("plus"), msgAdd},
        {K::asDelete, C::actButton, QStringLiteral("delete_prop"), msgDelete},
        {K::asColor, C::actColorBox, QString(), msgPropTitleColor},
        {K::asCrop, C::actButton, QStringLiteral("crop"), msgCropImage},
        {K::asBreak, C::actButton, QStringLiteral("break"), msgSliceImage},
        {K::asRotation, C::actButton, QStringLiteral("rotation"), msgRotation},
        {K::asVFlip, C::actButton, QStringLiteral("vflip"), msgPropTitleFlipVertical},
        {K::asHFlip, C::actButton, QStringLiteral("hflip"), msgPropTitleFlipHorizontal},
        {K::asUp, C::actButton, QStringLiteral("tofront"), msgBringUp},
        {K::asDown, C::actButton, QStringLiteral("toback"), msgSendBack},
    };
    return items;
}

// ---- generic tool bar ----

TCustomToolBar::TCustomToolBar(QWidget* AParent) : QWidget(AParent)
{
    setFixedHeight(kBarHeight);
    // Presses on the bar are the bar's: none reaches the canvas below it.
    setAttribute(Qt::WA_NoMousePropagation);
}

// Takes the control as a child and appends it to the layout order. Nothing is measured here, so a
// caller can add several and call MeasureSize once.
void TCustomToolBar::AddControl(QWidget* AControl)
{
    AControl->setParent(this);
    FControlList.append(AControl);
}

void TCustomToolBar::SetChildLayout(TChildLayout AValue)
{
    FChildLayout = AValue;
    MeasureSize();
}

void TCustomToolBar::SetItemGap(float AValue)
{
    FItemGap = AValue;
    MeasureSize();
}

// Lines up the controls that are not hidden and fixes the bar to their length. Two buttons 18 wide
// with a gap of 4 stand at 2 and 24; the second ends at 42, so the bar is 44 long. With no control
// to show the length is 0.
void TCustomToolBar::MeasureSize()
{
    const bool hori = FChildLayout == TChildLayout::Horizontal;
    float at = kPadding;
    float end = 0;
    for (QWidget* c : FControlList) {
        // isHidden looks at the control's own state. isVisible would be false for every control
        // while the bar itself is hidden, and Refresh measures before it shows the bar.
        if (c->isHidden())
            continue;
        if (hori) {
            c->move(qRound(at), kPadding);
            c->setFixedHeight(kControlHeight);
            // The end is taken before the gap is added, so no gap trails the last control.
            end = at + c->width();
            at += c->width() + FItemGap;
        } else {
            c->move(kPadding, qRound(at));
            c->setFixedWidth(kControlHeight);
            end = at + c->height();
            at += c->height() + FItemGap;
        }
    }
    const int length = end > 0 ? qRound(end) + kPadding : 0;
    const QSize size = hori ? QSize(length, kBarHeight) : QSize(kBarHeight, length);
    if (size != this->size()) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setFixedSize(size);
    }
}

void TCustomToolBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor::fromRgba(0xFF666666));
    // A one pixel outline reaches one pixel past the rectangle's width and height; without the -1
    // its right and bottom lines would fall outside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- drop-down ----

namespace {
// Paints the drop-down's triangle, 7 wide and 6 high around the centre. It handles no presses
// itself: the combo box watches it through an event filter.
class TComboArrow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(0xFFFAFAFA));
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        QPainterPath arrow;
        arrow.moveTo(c.x() - 3.5, c.y() - 3);
        arrow.lineTo(c.x() + 3.5, c.y() - 3);
        arrow.lineTo(c.x(), c.y() + 3);
        arrow.closeSubpath();
        p.fillPath(arrow, Qt::black);
    }
};
} // namespace

TCustomEditComboBox::TCustomEditComboBox(QWidget* AParent) : QWidget(AParent)
{
    // A plain QWidget subclass paints a style sheet's border and background only with this
    // attribute. The selector below goes by class name, so renaming the class would lose the
    // frame.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("TCustomEditComboBox { border: 1px solid #999999; background: white; }"));
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("ComboEdit"));
    FEdit->setFrame(false);
    FEdit->setReadOnly(true);
    FEdit->setFocusPolicy(Qt::NoFocus);
    FEdit->setCursor(Qt::ArrowCursor);
    FEdit->installEventFilter(this);
    FBtn = new TComboArrow(this);
    FBtn->setObjectName(QStringLiteral("ComboArrow"));
    FBtn->installEventFilter(this);
    // As a Qt::Popup it is a window of its own, so the bar's small height does not clip it, and a
    // press outside closes it.
    FPopup = new QFrame(this, Qt::Popup);
    FPopup->setObjectName(QStringLiteral("ComboPopup"));
    FPopup->setFrameShape(QFrame::Box);
    auto* l = new QVBoxLayout(FPopup);
    l->setContentsMargins(1, 0, 1, 1);
    FList = new QListWidget(FPopup);
    FList->setFrameShape(QFrame::NoFrame);
    FList->setUniformItemSizes(true);
    l->addWidget(FList);
    connect(FList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* AItem) { ListClicked(FList->row(AItem)); });
}

// Keeps the chosen index and shows the text now at that place. The list in the popup is left as it
// is until TogglePopup finds it different.
void TCustomEditComboBox::SetItems(const QStringList& AValue)
{
    FItems = AValue;
    ShowChosen();
}

void TCustomEditComboBox::SetItemText(const QString& AValue)
{
    // Splitting an empty text would give one empty item, so that case is turned into no items.
    SetItems(AValue.isEmpty() ? QStringList() : AValue.split(FDelimiter));
}

void TCustomEditComboBox::SetDelimiter(QChar AValue)
{
    // The text must be read before the delimiter changes; it is then split anew by the new one.
    const QString text = ItemText();
    FDelimiter = AValue;
    SetItemText(text);
}

// Sends no signal, unlike a click in the list, so Refresh can set the index without the value
// going back to the component.
void TCustomEditComboBox::SetItemIndex(int AValue)
{
    FItemIndex = AValue;
    ShowChosen();
    if (AValue > FItems.size())
        throw std::out_of_range("Index out of bounds");
}

void TCustomEditComboBox::SetItemHeight(int AValue)
{
    FItemHeight = AValue;
    // Reaches the rows already in the list; rows made later take the height from FItemHeight in
    // TogglePopup.
    for (int i = 0; i < FList->count(); ++i)
        FList->item(i)->setSizeHint(QSize(0, AValue));
}

void TCustomEditComboBox::SetCanEdit(bool AValue)
{
    FCanEdit = AValue;
    FEdit->setReadOnly(!AValue);
    FEdit->setFocusPolicy(AValue ? Qt::StrongFocus : Qt::NoFocus);
    FEdit->setCursor(AValue ? Qt::IBeamCursor : Qt::ArrowCursor);
}

QString TCustomEditComboBox::GetText() const
{
    return FEdit ? FEdit->text() : QString();
}

bool TCustomEditComboBox::IsPopup() const
{
    return FPopup->isVisible();
}

// An index outside the items, such as -1, shows an empty text. FOldText follows, so a text set by
// code does not count as an edit in EditLeft.
void TCustomEditComboBox::ShowChosen()
{
    const QString text = FItemIndex >= 0 && FItemIndex < FItems.size() ? FItems.at(FItemIndex) : QString();
    FEdit->setText(text);
    FOldText = text;
}

void TCustomEditComboBox::TogglePopup()
{
    if (FPopup->isVisible()) {
        FPopup->hide();
        return;
    }
    QStringList shown;
    for (int i = 0; i < FList->count(); ++i)
        shown << FList->item(i)->text();
    // The rows are rebuilt only when the items have changed since the last opening.
    if (shown != FItems) {
        FList->clear();
        for (const QString& t : FItems) {
            auto* item = new QListWidgetItem(t, FList);
            item->setSizeHint(QSize(0, FItemHeight));
        }
        int at = FItems.indexOf(FEdit->text());
        if (at < 0 && !FItems.isEmpty()) {
            at = int(FItems.size()) - 1;
            FEdit->setText(FItems.at(at));
        }
        FList->setCurrentRow(at);
        // FRowCount caps the height and further rows scroll. Three items of 24 under that cap give
        // 3 * 24 + 3 = 75.
        const int rows = int(std::min<qsizetype>(FRowCount, FItems.size()));
        FPopup->resize(width(), FItemHeight * rows + 1 + 2);
    }
    PlacePopupOnScreen(FPopup, GlobalRect(this));
    FPopup->show();
}

// A click on the item already chosen just closes the popup, without a signal.
void TCustomEditComboBox::ListClicked(int AIndex)
{
    if (AIndex != FItemIndex && AIndex >= 0 && AIndex < FItems.size()) {
        FEdit->setText(FItems.at(AIndex));
        FOldText = FEdit->text();
        // Must be set before the signal, because the tool bar's handler reads ItemIndex() from it.
        // The popup is closed after the signal, so a handler must not destroy this combo box.
        FItemIndex = AIndex;
        emit ItemIndexChanged(this);
    }
    FPopup->hide();
}

// Ends an edit when the keyboard focus goes: the text replaces the chosen item, and TextEdited is
// sent only if it differs from FOldText. Without a valid choice there is no item to rename, and
// nothing is stored or sent.
void TCustomEditComboBox::EditLeft()
{
    if (!FCanEdit || FItemIndex < 0 || FItemIndex >= FItems.size())
        return;
    FItems[FItemIndex] = FEdit->text();
    if (FEdit->text() != FOldText) {
        FOldText = FEdit->text();
        emit TextEdited(this);
    }
    // Locked again until the next press on the edit, which eventFilter answers by unlocking it.
    FEdit->setReadOnly(true);
}

bool TCustomEditComboBox::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton) {
        // The arrow opens or closes the list, and so does the text field while editing is off.
        // Returning true keeps the press from the watched widget.
        if (AWatched == FBtn || (AWatched == FEdit && !FCanEdit)) {
            TogglePopup();
            return true;
        }
        if (AWatched == FEdit) {
            // The press is not consumed here, so the line edit still gets it and can place its
            // cursor.
            FEdit->setReadOnly(false);
            FEdit->setFocus();
        }
    }
    if (AWatched == FEdit && AEvent->type() == QEvent::FocusOut)
        EditLeft();
    return QWidget::eventFilter(AWatched, AEvent);
}

void TCustomEditComboBox::resizeEvent(QResizeEvent*)
{
    // The arrow is a square inside the one pixel border. At 160 by 18 it is 16 wide and starts at
    // 143, and the edit gets the 142 left of it.
    const int b = std::max(0, height() - 2);
    FBtn->setGeometry(width() - 1 - b, 1, b, std::max(0, height() - 2));
    FEdit->setGeometry(1, 1, std::max(0, width() - 2 - b), std::max(0, height() - 2));
}

// ---- the assist tool bar ----

TAssistToolbar::TAssistToolbar(QWidget* AParent, TWirePageWorker* APageWorker)
    : TCustomToolBar(AParent), FPageWorker(APageWorker)
{
    setObjectName(QStringLiteral("AssistToolbar"));
    // Every tool is created once, whatever is selected; Refresh later only shows or hides them.
    for (const TWireComAssistItem& item : TWireComAssistConfig::Items()) {
        const TWireComAssistActionKind kind = item.Kind;
        const QString hint = item.Tooltip >= 0 ? MessageTexts[TWireMessageID(item.Tooltip)] : QString();
        QWidget* control = nullptr;
        // A new control type needs its own case, since control stays null otherwise and is used
        // right after the switch.
        switch (item.ControlType) {
        case TWireAssistControlType::actButton: {
            auto* button = new TKVSpeedButton(this);
            button->SetBitmapSize(16);
            button->SetHoverAlpha(0.1);
            if (!item.IconAssets.isEmpty())
                button->SetBitmap(AssistIcon(item.IconAssets));
            button->setFixedSize(kControlHeight, kControlHeight);
            connect(button, &TKVSpeedButton::Clicked, this, [this, button, kind](QObject*) {
                // The button is back on even when the action fails.
                button->setEnabled(false);
                // Running the action can take the button away; the pointer is null then and the
                // scope guard leaves it alone.
                QPointer<TKVSpeedButton> guard(button);
                auto enable = qScopeGuard([guard] {
                    if (guard)
                        guard->setEnabled(true);
                });
                PassValue(kind, QVariant());
            });
            control = button;
            break;
        }
        case TWireAssistControlType::actComboEdit: {
            auto* combo = new TCustomEditComboBox(this);
            combo->setFixedSize(160, kControlHeight);
            combo->SetItemHeight(24);
            // Both signals pass the same kind, so the value's type tells them apart: a number for
            // a choice, a string for an edited name.
            connect(combo, &TCustomEditComboBox::ItemIndexChanged, this,
                    [this, kind](TCustomEditComboBox* C) { PassValue(kind, C->ItemIndex()); });
            connect(combo, &TCustomEditComboBox::TextEdited, this,
                    [this, kind](TCustomEditComboBox* C) { PassValue(kind, C->GetText()); });
            control = combo;
            break;
        }
        case TWireAssistControlType::actColorBox: {
            auto* box = new TKvComboColorBox(this);
            box->SetIsUseAlpha(false);
            box->SetIsUseGradient(false);
            box->ShowRecentColors = false;
            box->ShowFavoriteolors = false;
            box->SetShowArrow(false);
            box->setFixedSize(kControlHeight, kControlHeight);
            // Serves both colour signals. PrevColor holds the last colour passed on, so a closing
            // Changed that repeats the last Changing is not sent twice.
            const auto changed = [this, box, kind](QObject*) {
                if (box->Color() == box->PrevColor)
                    return;
                box->PrevColor = box->Color();
                PassValue(kind, QVariant::fromValue<quint32>(box->Color()));
            };
            connect(box, &TKvComboColorBox::Changing, this, changed);
            connect(box, &TKvComboColorBox::Changed, this, changed);
            control = box;
            break;
        }
        }
        control->setObjectName(QStringLiteral("Assist_") + KindName(kind));
        control->setToolTip(hint);
        // This property ties a control to its kind; ToolOf and Refresh read it back.
        control->setProperty("assistKind", int(kind));
        AddControl(control);
    }
    // Hidden explicitly, or the bar would appear together with its parent before any Refresh.
    hide();
}

QWidget* TAssistToolbar::ToolOf(TWireComAssistActionKind AKind) const
{
    for (QWidget* c : FControlList)
        if (c->property("assistKind").toInt() == int(AKind))
            return c;
    return nullptr;
}

// Gives a component only when exactly one is selected in the active group; with none or several
// the result is null and Refresh hides the bar.
TWireComponent* TAssistToolbar::SelectedCom() const
{
    TWireGroup* g = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    return g && g->SelItems().size() == 1 ? g->SelItems().first() : nullptr;
}

// Call this when the selection or the values of the component change. Visibility of the tools
// comes first, then the measuring that counts them, then the placing that needs the bar's size.
void TAssistToolbar::Refresh()
{
    raise();
    TWireComponent* com = SelectedCom();
    auto* assist = dynamic_cast<IAssistToolbarCom*>(com);
    const QList<TWireComAssistActionKind> kinds = assist ? assist->GetAssistActionKinds() : QList<TWireComAssistActionKind>();
    // The test for assist must stay first: without a page worker there is no selected component,
    // so the later use of FPageWorker is not reached.
    if (!assist || kinds.isEmpty() || FPageWorker->IsPreview()) {
        hide();
    } else {
        for (QWidget* c : FControlList) {
            const auto kind = TWireComAssistActionKind(c->property("assistKind").toInt());
            const bool on = kinds.contains(kind);
            c->setVisible(on);
            if (!on)
                continue;
            if (auto* combo = qobject_cast<TCustomEditComboBox*>(c)) {
                QStringList names;
                if (auto* group = qobject_cast<TWireGroup*>(com))
                    for (TWireComponent* child : group->Items())
                        names << (child->Alias().isEmpty() ? child->Caption() : child->Alias());
                combo->SetItems(names);
                const int index = assist->GetAssistValue(kind).toInt();
                // An index outside the list becomes -1, which leaves the text empty.
                combo->SetItemIndex(index >= 0 && index < names.size() ? index : -1);
            } else if (auto* box = qobject_cast<TKvComboColorBox*>(c)) {
                const TAlphaColor color = TAlphaColor(assist->GetAssistValue(kind).toULongLong());
                box->SetColor(color);
                // Records the loaded colour as already passed on, so loading it does not send it
                // back to the component.
                box->PrevColor = color;
            }
        }
        MeasureSize();
        // UpdatePos shows the bar according to this flag, so it must be true before the call.
        FCanShow = true;
        UpdatePos();
        if (FCanShow)
            show();
    }
    // Remembers whether the bar ended up visible, for later calls of UpdatePos and ShowSelf.
    FCanShow = isVisible();
}

// Places the bar from the component's rectangle in view pixels. Changes of scroll position or zoom
// need a new call, because the bar belongs to the viewport and not to the scene.
void TAssistToolbar::UpdatePos()
{
    // A bar made without a parent joins the viewport here. Changing the parent hides a widget,
    // which setVisible below makes good.
    if (!parentWidget() && FPageWorker->ScrollArea())
        setParent(FPageWorker->ScrollArea()->viewport());
    TWireComponent* com = SelectedCom();
    TWirePageWorkScrollArea* area = FPageWorker->ScrollArea();
    if (!com || !area)
        return;
    const QRectF scene = com->mapRectToScene(com->LocalRect());
    const QPointF tl = area->SceneToView(scene.topLeft());
    const QPointF br = area->SceneToView(scene.bottomRight());
    const QRectF R(QPointF(std::round(tl.x()), std::round(tl.y())),
                   QSizeF(std::round(br.x() - tl.x()), std::round(br.y() - tl.y())));
    QPointF P(HalfUp(R.left()), HalfUp(R.top()));
    const QRectF V = QRectF(area->viewport()->rect());
    // Hidden when no corner of the component is in view (the view grown by 2).
    const QRectF grown = V.adjusted(-2, -2, 2, 2);
    // Left and top limits count as inside, right and bottom ones do not: in a view 800 wide a
    // corner at -2 or 801 is in, one at 802 is out.
    const auto inside = [&](const QPointF& C) {
        return C.x() >= grown.left() && C.x() < grown.right() && C.y() >= grown.top() && C.y() < grown.bottom();
    };
    if (!inside(R.topLeft()) && !inside(R.topRight()) && !inside(R.bottomLeft()) && !inside(R.bottomRight())) {
        hide();
        return;
    }
    setVisible(FCanShow);
    if (!FCanShow)
        return;
    const double H = height();
    // Above the component if there is room for the bar and a gap of 4: with a height of 22, a top
    // at 100 puts the bar at 74. Otherwise it goes below a component lower than 44, and inside the
    // top edge of a taller one.
    if (V.top() <= R.top() - (H + 4))
        P.ry() -= H + 4;
    else if (2 * H > R.height())
        P.ry() += R.height() + 4;
    else
        P.ry() += 4;
    if (P.y() < 0)
        P.setY(V.bottom() > R.bottom() + H + 4 ? R.bottom() + 4 - V.top() : 0);
    if (R.left() < V.left())
        P.rx() += R.width() - width();
    move(int(HalfUp(P.x())), int(HalfUp(P.y())));
}

// Leaves FCanShow untouched, so ShowSelf can bring the bar back where it was.
void TAssistToolbar::HideSelf()
{
    hide();
}

void TAssistToolbar::ShowSelf()
{
    if (FCanShow)
        show();
}

void TAssistToolbar::PassValue(TWireComAssistActionKind AKind, const QVariant& AValue)
{
    TWireComponent* com = SelectedCom();
    auto* assist = dynamic_cast<IAssistToolbarCom*>(com);
    if (!assist)
        return;
    // The action may delete the component. Listeners then receive null instead of a dangling
    // pointer, and Refresh looks up the selection afresh.
    QPointer<TWireComponent> guard(com);
    assist->SetAssistValue(AKind, AValue);
    emit ActionExecuted(this, guard, AKind);
    // What the component shows now (items, the chosen one, its colour).
    Refresh();
}
