/*
 * Builds a combo box from three child components, an input, a button and a list, and keeps their
 * text, look and place in step. The list's items and selected index hold the value; the input
 * shows it, or the text being typed until typing ends and that text is written back into the
 * selected row. While the box is edited on the canvas the list opens inside it and the box grows;
 * in the preview the list is moved to the top group to open there, and returns to the box when
 * closed. Presses and keys outside the box's own mouse handling come through an event filter on
 * the scene's views, so a method that changes the editing, open or typing state must call
 * UpdateSceneWatch afterwards.
 */
#include "components/kinds/UWireComboBox.h"

#include "Tavren/Tavren.SystemUtils.h"
#include "components/kinds/UWireAtomComs.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/kinds/UWireButtons.h"
#include "components/kinds/UWireLabels.h"
#include "components/kinds/UWireListMenus.h"
#include "components/kinds/UWirePopupPlacement.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWorkerCanvas.h"
#include "editor/interaction/UWireInteractiveData.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QKeyEvent>
#include <cmath>

namespace {
constexpr TAlphaColor kComboArrowColor = 0xFF666666;
constexpr float kComboButtonWidth = 24;

// Makes a child inert, so that presses go to the box and only Layout sizes and places it. The list
// gets its hit test back in doSetIsEditing and SetDropDownOpen while it is shown.
void LockChild(TWireComponent* ACom)
{
    ACom->SetSizeModes(TComSizeModes());
    ACom->SetCanMove(false);
    ACom->SetHitTest(false);
    ACom->SetCanEdited(false);
    ACom->SetIsIgnorenalHitTestCheckInPreview(true);
    ACom->SetIsSupportSetAsTarget(false);
}
} // namespace

TCompositeComboBox::TCompositeComboBox()
    : FRowCount(std::make_unique<TRange>(5.f, 1.f, 20.f, 1.f)), FFontStylesEnum(std::make_unique<TFontStylesEnum>())
{
}

TCompositeComboBox::~TCompositeComboBox()
{
    StopWatching();
}

void TCompositeComboBox::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                    int AZOrder)
{
    TWirePanelGroupBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // The closed height without the list. It must be known before SetSize below, which uses it.
    FBaseHeight = GetDefaultInputHeight();
    FTextSize = GetDefaultTextSize();
    FTextFontFamily = TWireComModelManager::Instance().FontFamily();
    SetBackgroundVisible(false);
    SetSizeModes(TDirection::SmHori | TDirection::SmVert);
    SetSize(QSizeF(200, FBaseHeight));
    // Clipping hides what lies below the closed box, where Layout puts the list. It is lifted
    // while the box is edited or previewed.
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    SetChildrenCoordinateMode(TGroupChildCoordinateMode::cmRelative);
    EnablePropertyInInspector(QStringLiteral("Text"), false);
}

QString TCompositeComboBox::Text() const
{
    return FInput ? FInput->Text() : QString();
}

// Gives the list's whole text with its items, whereas Text() gives the one value shown in the
// input.
QString TCompositeComboBox::GetInputText()
{
    return FDropDown ? FDropDown->Text() : QString();
}

// ---- children ----

TWireComponent* TCompositeComboBox::CreateNewCom(const QString& ATypeID, const QPointF& APos, const QString& AAlias)
{
    // SetupChildren clears FCanCreate once all three children exist; from then on a caller gets
    // null here.
    if (!FCanCreate)
        return nullptr;
    return TWirePanelGroupBase::CreateNewCom(ATypeID, APos, AAlias);
}

void TCompositeComboBox::doCreateNewComChildren()
{
    SetIsForceCreateChild(true);
    CreateNewCom(QStringLiteral("TextInput"), QPointF(0, 0), QStringLiteral("input"));
    CreateNewCom(QStringLiteral("Button"), QPointF(0, 0), QStringLiteral("button"));
    CreateNewCom(QStringLiteral("List"), QPointF(0, 0), QStringLiteral("dropDown"));
    SetIsForceCreateChild(false);
    // The child pointers are looked up in doAfterNewComCreated, so SetupChildren tests each one
    // before using it.
    SetupChildren();
}

void TCompositeComboBox::doAfterNewComCreated()
{
    TWirePanelGroupBase::doAfterNewComCreated();
    // The aliases must match those given in doCreateNewComChildren. The cast gives null for a
    // child that is absent or of another type, and the other methods test for that.
    FInput = qobject_cast<TWireTextInput*>(GetComByAlias(QStringLiteral("input")));
    FBtn = qobject_cast<TWireButton*>(GetComByAlias(QStringLiteral("button")));
    FDropDown = qobject_cast<TWireList*>(GetComByAlias(QStringLiteral("dropDown")));
    SetupChildren();
    ApplyFont();
    SetEditMode(TModeGroupEditMode::emCreateDeleteChildDeny);
}

void TCompositeComboBox::SetupChildren()
{
    if (FInput) {
        LockChild(FInput);
        FInput->SetPlaceHolder(QString());
        FInput->SetColor(GetColor());
        FInput->SetBorderColor(BorderColor());
        FInput->SetBorderVisible(BorderVisible());
        FInput->SetTextFontStyles(FFontStyles);
        FInput->SetIsPreview(IsPreview());
        FInput->SetCanInput(false);
    }
    if (FBtn) {
        LockChild(FBtn);
        FBtn->SetMultilineText(QStringLiteral(" "));
        FBtn->SetBorderColor(BorderColor());
        FBtn->SetColor(GetColor());
        FBtn->SetBorderVisible(BorderVisible());
        FBtn->SetIsPreview(IsPreview());
        // The value is 0 within a range of 0 to 100, so the button has no rounding.
        TRange square(0, 0, 100, 1);
        FBtn->SetRadius(&square);
        // This method is called more than once, so the arrow is made only the first time. The
        // button is its parent item, so it moves with the button.
        if (!FArrow) {
            FArrow = CreateDownTriangleShape(FBtn);
            FArrow->setParentItem(FBtn);
            FArrow->SetColor(kComboArrowColor);
            FArrow->SetBounds(QRectF(0, 0, 7, 6));
            // With no accepted buttons, a press on the arrow passes to the item beneath it.
            FArrow->setAcceptedMouseButtons(Qt::NoButton);
        }
        FArrow->setVisible(FBtn->IsShowInParent());
    }
    if (FDropDown) {
        LockChild(FDropDown);
        FDropDown->SetBorderVisible(BorderVisible());
        FDropDown->SetBorderColor(BorderColor());
        FDropDown->SetTextFontStyles(FFontStyles);
        FDropDown->setVisible(false);
        FDropDown->SetInterlaceColor(0xFFFFFFFF);
        FDropDown->SetIsPreview(IsPreview());
        FDropDown->SetIsInComboBoxChild(true);
        connect(FDropDown, &TWireList::ListChanged, this, [this] { OnDropDownChange(); });
    }
    // The input takes the selected row's text; with no valid selection it keeps what it has.
    if (FInput && FDropDown && FDropDown->SelectedIndex() >= 0
        && FDropDown->SelectedIndex() < FDropDown->ItemList().size())
        FInput->SetMultilineText(FDropDown->ItemList().at(FDropDown->SelectedIndex()));
    // The input and the button hold no items: no selection, as they read back from the page.
    for (TWireTextComponent* c : {static_cast<TWireTextComponent*>(FInput), static_cast<TWireTextComponent*>(FBtn)})
        if (c)
            c->SetSelectedIndex(-1);
    if (FInput && FBtn && FDropDown)
        FCanCreate = false;
    Layout();
}

// Pushes the stored font settings to the children, so each text setter only has to store its value
// and call this. The button has no text of its own to style.
void TCompositeComboBox::ApplyFont()
{
    if (FInput) {
        FInput->SetTextFontFamily(FTextFontFamily);
        FInput->SetTextColor(FTextColor);
        FInput->SetTextSize(FTextSize);
        FInput->SetTextFontStyles(FFontStyles);
    }
    if (FDropDown) {
        FDropDown->SetTextFontFamily(FTextFontFamily);
        FDropDown->SetTextSize(FTextSize);
        FDropDown->SetTextFontStyles(FFontStyles);
        // The rows keep a fixed color; FTextColor goes to the input alone.
        FDropDown->SetTextColor(0xFF000000);
    }
}

// ---- layout ----

bool TCompositeComboBox::IsListInBox() const
{
    // False while SetDropDownOpen has the list in the top group. Its position is then in that
    // group's coordinates, so Layout must leave it alone.
    return FDropDown && FDropDown->ParentGroup() == this;
}

void TCompositeComboBox::DoSizeChanged()
{
    TWirePanelGroupBase::DoSizeChanged();
    Layout();
}

// Places the children for the current state. It reads FPopupDirection and the list's height, so
// while editing, PlaceForEditing and UpdateEditingHeight have to run first.
void TCompositeComboBox::Layout()
{
    // Only at rest is the box's height the closed height. While editing it includes the list, and
    // storing it then would make the closed box too tall.
    if (!GetIsPreview() && !IsEditing()) {
        FBaseHeight = Height();
        if (FInput) {
            // The input and the button overlap by one unit so that their borders share a line. At
            // a width of 200 the input is 177 wide, and the button starts at 176 and ends at 200.
            FInput->SetSize(QSizeF(std::max(0.f, Width() - 23), FBaseHeight));
            FInput->SetPoisition(0, 0);
        }
        if (FBtn) {
            FBtn->SetSize(QSizeF(kComboButtonWidth, FBaseHeight));
            FBtn->SetPoisition(FInput ? FInput->Width() - 1 : Width() - kComboButtonWidth, 0);
        }
    }
    // Centers the 8 by 6 arrow: on a button 24 wide and 30 high it lands at (8, 12).
    if (FArrow && FBtn)
        FArrow->SetBounds(QRectF(std::trunc(FBtn->Width() / 2 - 4), std::trunc(FBtn->Height() / 2 - 3), 8, 6));
    if (!FDropDown)
        return;
    FDropDown->SetWidth(Width());
    if (IsListInBox()) {
        float y = FInput ? FInput->Height() : FBaseHeight;
        // When the list opens upwards it takes the top of the box, and the input and button move
        // below it. The resting branch above puts them back at 0 once editing ends.
        if (IsEditing() && FPopupDirection == TPopupDirection::pdUp) {
            y = 0;
            if (FInput)
                FInput->SetY(FDropDown->Height());
            if (FBtn)
                FBtn->SetY(FDropDown->Height());
        }
        FDropDown->SetPoisition(0, y);
        if (!GetIsPreview() && !IsEditing())
            FitItemHeight();
    }
}

// Sets the row height to the largest of the range's minimum, the font's line height rounded up and
// the closed height, capped at the range's maximum. With a line height of 17.2, a minimum of 20
// and a closed height of 30, rows become 30 high.
void TCompositeComboBox::FitItemHeight()
{
    if (!FDropDown)
        return;
    const QFontMetricsF fm(FDropDown->CanvasFont());
    TRange* h = FDropDown->ItemHeight();
    const float value = std::max({h->Min(), float(std::ceil(fm.height())), FBaseHeight});
    if (value == h->Value())
        return;
    TRange r(std::min(value, h->Max()), h->Min(), h->Max(), 1);
    FDropDown->SetItemHeight(&r);
}

// Makes the list tall enough for all its items, plus 2 for the border if it is shown: five rows of
// 30 with a border give 152.
void TCompositeComboBox::FitDropDownHeight()
{
    if (!FDropDown)
        return;
    const auto height = [this] {
        return FDropDown->ItemList().size() * FDropDown->ItemHeight()->Value() + (FDropDown->BorderVisible() ? 2 : 0);
    };
    // The row height is fitted only if the list's height does not already match. The sum is then
    // done again, because FitItemHeight may have changed the row height.
    float h = height();
    if (h != FDropDown->Height()) {
        FitItemHeight();
        h = height();
    }
    FDropDown->SetHeight(h);
}

// Goes by whether the list is visible, so visibility must be set before the call. A closed height
// of 30 and a list of 152 give a box of 182.
void TCompositeComboBox::UpdateEditingHeight()
{
    if (FDropDown && FDropDown->isVisible()) {
        FitDropDownHeight();
        SetHeight(FDropDown->Height() + FBaseHeight);
    } else {
        SetHeight(FBaseHeight);
    }
}

// Chooses whether the list opens down or up while editing, and moves the box to suit. It runs
// before the box grows, because it measures from the closed position.
void TCompositeComboBox::PlaceForEditing()
{
    FPopupDirection = TPopupDirection::pdDown;
    TWireGroup* top = WireTopGroupOf(this);
    if (!IsEditing() || !FInput || !FDropDown || !top) {
        // When editing ends, the box returns to the vertical place it had before. A null
        // FEditingPlace means that no place is held.
        if (!IsEditing() && FEditingPlace != QPointF())
            SetY(float(FEditingPlace.y()));
        FEditingPlace = QPointF();
        return;
    }
    // The input and the part of the page the user sees (the whole page where no view
    // shows it), in scene coordinates.
    const QRectF input = FInput->mapRectToScene(FInput->LocalRect());
    QRectF seen = top->mapRectToScene(top->LocalRect());
    if (QGraphicsScene* s = scene())
        for (QGraphicsView* v : s->views())
            if (v->isVisible()) {
                seen = seen.intersected(v->mapToScene(v->viewport()->rect()).boundingRect());
                break;
            }
    const double listH = FDropDown->ItemList().size() * FInput->Height();
    // The list's height is mapped to the scene so that it compares rightly with the visible area
    // when the box is scaled.
    const double listSceneH = FInput->mapRectToScene(QRectF(0, 0, 1, listH)).height();
    FEditingPlace = pos();
    // With the visible area ending at 600 and the input at 500, a list of 90 reaches 590 and opens
    // down. One of 150 does not fit, so the test below decides.
    if (seen.bottom() >= input.bottom() + listSceneH)
        return;
    // Opening up is chosen only when the input lies in the lower half of the visible area; in the
    // upper half the list stays below even if it is cut off.
    if (input.center().y() > seen.center().y()) {
        // The box goes up by the list's height because Layout will push the input down inside it,
        // which keeps the input near its old place on the page.
        SetY(float(pos().y() - listH));
        FPopupDirection = TPopupDirection::pdUp;
    }
}

// ---- editing on the canvas ----

void TCompositeComboBox::doSetIsEditing(bool AValue)
{
    TWirePanelGroupBase::doSetIsEditing(AValue);
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, !AValue);
    if (FDropDown) {
        FDropDown->setVisible(AValue);
        // A locked list is shown but takes no hits, and the deferred selection below is then
        // skipped too.
        FDropDown->SetHitTest(AValue && !FDropDown->Locked());
        FDropDown->SetIsChangePropInspector(AValue);
    }
    for (TWireComponent* c : {static_cast<TWireComponent*>(FInput), static_cast<TWireComponent*>(FBtn)}) {
        if (!c)
            continue;
        c->SetHitTest(false);
        c->SetIsLocked(true, false);
        c->setVisible(AValue || IsShowInParent());
    }
    if (FArrow)
        FArrow->setVisible(true);
    // The order matters: the direction is chosen from the closed box, then the height grows for
    // the visible list, then Layout uses both. The watch comes last because it depends on the
    // list's visibility.
    PlaceForEditing();
    UpdateEditingHeight();
    Layout();
    UpdateSceneWatch();
    if (AValue && FDropDown && FDropDown->HitTest()) {
        // The box may be destroyed or leave editing before the deferred call runs, so the guarded
        // pointer and the editing state are both tested then.
        QPointer<TCompositeComboBox> self(this);
        CallWireDeferred(1, [self] {
            if (self && self->IsEditing() && self->FDropDown)
                self->SelOneItem(self->FDropDown.data());
        }, this);
    }
}

void TCompositeComboBox::OnDropDownChange()
{
    if (!FDropDown || !FInput)
        return;
    const int index = FDropDown->SelectedIndex();
    // An index outside the items, such as -1 for no selection, gives an empty text.
    const QString text = index >= 0 && index < FDropDown->ItemList().size() ? FDropDown->ItemList().at(index) : QString();
    if (GetIsPreview() && FIsOpen) {
        FInput->SetMultilineText(text);
        // The list is closed once the release that picked the row is over.
        QPointer<TCompositeComboBox> self(this);
        CallWireDeferred(1, [self] {
            if (self)
                self->SetDropDownOpen(false);
        }, this);
    } else if (IsEditing()) {
        // The number of rows may have changed, so the box is sized and laid out again along with
        // the new text.
        FInput->SetMultilineText(text);
        UpdateEditingHeight();
        Layout();
    }
}

// AOffset is measured from the top of the list in its own coordinates. With rows of 30, an offset
// of 65 selects row 2; with only three rows, an offset of 95 gives 3 and is clamped to 2.
void TCompositeComboBox::SelectItemAt(float AOffset)
{
    if (!FDropDown || !FDropDown->isVisible() || FDropDown->ItemList().isEmpty())
        return;
    const float itemH = FDropDown->ItemHeight()->Value();
    const int last = int(FDropDown->ItemList().size()) - 1;
    const int index = std::clamp(int(std::trunc(AOffset / itemH)), 0, last);
    FDropDown->SetSelectedIndex(index);
    if (FInput)
        FInput->SetMultilineText(FDropDown->ItemList().at(index));
}

// ---- preview ----

void TCompositeComboBox::DoSetIsPreview(bool AValue)
{
    if (AValue && FDropDown)
        FitDropDownHeight();
    // Typing ends before the list's text is saved or restored below, so no pending edit can be
    // written into the list afterwards.
    EndTextInput();
    TWirePanelGroupBase::DoSetIsPreview(AValue);
    SetHitTest(true);
    SetDropDownOpen(false);
    FIsOpen = false;
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, !AValue);
    for (TWireComponent* c : {static_cast<TWireComponent*>(FInput), static_cast<TWireComponent*>(FBtn),
                              static_cast<TWireComponent*>(FDropDown.data())})
        if (c)
            c->SetIsPreview(AValue);
    if (AValue) {
        // The input and button take no hits in the preview, so a press on them reaches the box's
        // own MouseDown.
        if (FInput)
            FInput->SetHitTest(false);
        if (FBtn)
            FBtn->SetHitTest(false);
        if (FDropDown) {
            // The list's text and selection are kept so that picks and typed values from the
            // preview can be undone on leaving it.
            FOriginalText = FDropDown->Text();
            FOriginalSelIndex = FDropDown->SelectedIndex();
        }
    } else {
        if (FDropDown && !FOriginalText.isEmpty()) {
            // The items go back before the index, which counts within them.
            FDropDown->SetMultilineText(FOriginalText);
            FDropDown->SetSelectedIndex(FOriginalSelIndex);
        }
        if (FInput && FDropDown) {
            const int i = FDropDown->SelectedIndex();
            FInput->SetMultilineText(i >= 0 && i < FDropDown->ItemList().size() ? FDropDown->ItemList().at(i) : QString());
        }
        SetHeight(FBaseHeight);
        Layout();
    }
    UpdateSceneWatch();
}

void TCompositeComboBox::DoSetIsShowInParent(bool AValue)
{
    TWirePanelGroupBase::DoSetIsShowInParent(AValue);
    // The group passes the state to the input and the button; the arrow follows it.
    const bool shown = IsShowInParent();
    if (FArrow)
        FArrow->setVisible(shown);
    // An open list sits in the top group and would not disappear with the box, so it has to be
    // closed here.
    if (GetIsPreview() && !shown) {
        SetDropDownOpen(false);
        EndTextInput();
    }
}

// Moves the list between the box and the top group. Opening works only in the preview and while
// the box is shown; any other request counts as closing.
void TCompositeComboBox::SetDropDownOpen(bool AValue)
{
    if (!FDropDown)
        return;
    const bool open = GetIsPreview() && AValue && IsShowInParent();
    // A repeated close is skipped only if the list is already back in the box; otherwise the move
    // home still runs.
    if (open == FIsOpen && (open || IsListInBox()))
        return;
    FIsOpen = open;
    TWireGroup* top = WireTopGroupOf(this);
    if (open && top) {
        // The list needs its final height before the placement is worked out from it. The anchor
        // is the box's corner in the top group's coordinates, which the list will use after the
        // move.
        FitDropDownHeight();
        const QPointF anchor = mapToItem(top, QPointF(0, 0));
        const QPointF at = WireDropDownPlacement(anchor, FBaseHeight, FDropDown->Height(), top->Size());
        MoveWireComponentTo(FDropDown.data(), top, at);
        FDropDown->setVisible(true);
        FDropDown->SetHitTest(true);
        // Outside the box the list no longer inherits its opacity, so it copies it. On return it
        // goes back to 1, or a box at 0.5 would draw its list at 0.25.
        FDropDown->setOpacity(opacity());
    } else {
        MoveWireComponentTo(FDropDown.data(), this, QPointF(0, FBaseHeight));
        FDropDown->setVisible(IsEditing());
        FDropDown->SetHitTest(IsEditing());
        FDropDown->setOpacity(1);
    }
    UpdateSceneWatch();
}

void TCompositeComboBox::MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    TWirePanelGroupBase::MouseDown(AButton, AShift, AX, AY);
    if (!GetIsPreview() || !IsShowInParent() || AButton != Qt::LeftButton)
        return;
    bool typing = false;
    // If typing is allowed, a press on the input starts typing and leaves a closed list closed. A
    // press on the button ends typing and opens the list. Either press closes a list that is open.
    if (FCanInput && FInput && FInput->mapRectToParent(FInput->LocalRect()).contains(QPointF(AX, AY))) {
        StartTextInput();
        typing = FIsInput;
    } else {
        EndTextInput();
    }
    if (FIsOpen)
        SetDropDownOpen(false);
    else if (!typing)
        SetDropDownOpen(true);
}

void TCompositeComboBox::StartTextInput()
{
    if (!FCanInput || !FInput || FIsInput)
        return;
    FIsInput = true;
    // Typing starts from the shown text. FEditText holds the value until EndTextInput writes it to
    // the list.
    FEditText = FInput->Text();
    UpdateSceneWatch();
}

void TCompositeComboBox::EndTextInput()
{
    if (!FIsInput)
        return;
    // Cleared first, so that a nested call caused by the changes below returns at once.
    FIsInput = false;
    if (FInput)
        FInput->SetMultilineText(FEditText);
    if (FDropDown) {
        const int i = FDropDown->SelectedIndex();
        QStringList items = FDropDown->ItemList();
        // The typed text replaces the selected row: with Red and Green, row 1 selected and Blue
        // typed, the list becomes Red and Blue with row 1 selected again. With no selection or an
        // empty text the items stay as they were.
        if (i >= 0 && i < items.size() && !FEditText.isEmpty()) {
            items[i] = FEditText;
            FDropDown->SetMultilineText(items.join(QStringLiteral("\r\n")));
            FDropDown->SetSelectedIndex(i);
        }
    }
    UpdateSceneWatch();
}

// The two calls before StopWatching can renew the watch, so the filter is removed last.
void TCompositeComboBox::DelayReleaseNotify()
{
    SetDropDownOpen(false);
    EndTextInput();
    StopWatching();
}

// A null component gives an empty rectangle, which contains no point, so callers can test a press
// without a check of their own.
QRectF TCompositeComboBox::SceneRectOf(const TWireComponent* ACom) const
{
    return ACom ? ACom->mapRectToScene(ACom->LocalRect()) : QRectF();
}

void TCompositeComboBox::StopWatching()
{
    // A view destroyed in the meantime leaves a null pointer here and is skipped.
    for (const QPointer<QObject>& o : FWatched)
        if (o)
            o->removeEventFilter(this);
    FWatched.clear();
}

void TCompositeComboBox::UpdateSceneWatch()
{
    QGraphicsScene* s = scene();
    // Watching is needed only while the list is open, text is being typed or the list is shown for
    // editing.
    const bool want = s && (FIsOpen || FIsInput || (IsEditing() && FDropDown && FDropDown->isVisible()));
    // The old filters are dropped every time, so the list of watched objects matches the scene's
    // present views.
    StopWatching();
    if (!want)
        return;
    // The canvas routes the pointer itself, so the views' own widgets are watched, not the
    // scene: the view takes the keys, its viewport the pointer.
    for (QGraphicsView* v : s->views())
        for (QObject* o : {static_cast<QObject*>(v), static_cast<QObject*>(v->viewport())}) {
            o->installEventFilter(this);
            FWatched << QPointer<QObject>(o);
        }
}

bool TCompositeComboBox::HandleWatchedPress(const QPointF& AScenePos)
{
    if (IsEditing() && FDropDown && FDropDown->isVisible() && SceneRectOf(FDropDown.data()).contains(AScenePos)) {
        // A press on the shown list while the box is edited picks that row.
        SelectItemAt(float(FDropDown->mapFromScene(AScenePos).y()));
    } else if (GetIsPreview() && !SceneRectOf(this).contains(AScenePos)
               && !(FIsOpen && SceneRectOf(FDropDown.data()).contains(AScenePos))) {
        // A press anywhere else on the page closes the list and ends typing.
        SetDropDownOpen(false);
        // EndTextInput does nothing if no text is being typed. Presses on the box itself are left
        // to MouseDown; closing the list here would make MouseDown open it again.
        EndTextInput();
    }
    // The press is not consumed, so the canvas still handles it.
    return false;
}

bool TCompositeComboBox::HandleWatchedKey(QKeyEvent* AEvent)
{
    if (!FIsInput)
        return false;
    const int key = AEvent->key();
    // These three keys end typing alike, and the text is kept.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
        EndTextInput();
    else if (key == Qt::Key_Backspace)
        FEditText.chop(1);
    else if (!AEvent->text().isEmpty() && AEvent->text().at(0).isPrint())
        FEditText += AEvent->text();
    // EndTextInput has already updated the input if typing has just ended.
    if (FIsInput && FInput)
        FInput->SetMultilineText(FEditText);
    // While typing, every key is consumed, even one that adds nothing, so that it does not reach
    // the canvas.
    return true;
}

bool TCompositeComboBox::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The view is found before a handler runs, because the handlers can rebuild FWatched. The
    // watched object is either the view itself or its viewport, whose parent is the view.
    QGraphicsView* view = nullptr;
    for (const QPointer<QObject>& o : FWatched)
        if (o == AWatched) {
            view = qobject_cast<QGraphicsView*>(AWatched);
            if (!view && AWatched->parent())
                view = qobject_cast<QGraphicsView*>(AWatched->parent());
        }
    if (!view)
        return TWirePanelGroupBase::eventFilter(AWatched, AEvent);
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The position is in viewport coordinates, which mapToScene expects, so presses seen on
        // the view itself are passed over.
        if (AWatched == view->viewport())
            return HandleWatchedPress(view->mapToScene(static_cast<QMouseEvent*>(AEvent)->position().toPoint()));
        break;
    case QEvent::Wheel:
        if (GetIsPreview()) {
            EndTextInput();
            SetDropDownOpen(false);
        }
        break;
    case QEvent::ShortcutOverride:
        // While typing, keys are the value's, not the window's commands.
        if (FIsInput) {
            // Once this event is accepted, Qt sends the key on as a KeyPress, which
            // HandleWatchedKey takes.
            AEvent->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        return HandleWatchedKey(static_cast<QKeyEvent*>(AEvent));
    default:
        break;
    }
    return false;
}

// ---- properties ----

void TCompositeComboBox::SetColor(TAlphaColor AValue)
{
    // The color goes to the input and the button; the list is left as it is.
    TWirePanelGroupBase::SetColor(AValue);
    if (FInput)
        FInput->SetColor(AValue);
    if (FBtn)
        FBtn->SetColor(AValue);
}

void TCompositeComboBox::SetBorderColor(TAlphaColor AValue)
{
    TWirePanelGroupBase::SetBorderColor(AValue);
    for (TWireComponent* c : {static_cast<TWireComponent*>(FInput), static_cast<TWireComponent*>(FBtn),
                              static_cast<TWireComponent*>(FDropDown.data())})
        if (c)
            c->SetBorderColor(AValue);
}

void TCompositeComboBox::DoSetBorderVisible(bool AValue)
{
    TWirePanelGroupBase::DoSetBorderVisible(AValue);
    for (TWireComponent* c : {static_cast<TWireComponent*>(FInput), static_cast<TWireComponent*>(FBtn),
                              static_cast<TWireComponent*>(FDropDown.data())})
        if (c)
            c->SetBorderVisible(AValue);
}

void TCompositeComboBox::SetTextColor(TAlphaColor AValue)
{
    FTextColor = AValue;
    ApplyFont();
}

void TCompositeComboBox::SetTextSize(int AValue)
{
    FTextSize = AValue;
    ApplyFont();
}

void TCompositeComboBox::SetTextFontFamily(const QString& AValue)
{
    FTextFontFamily = AValue;
    ApplyFont();
}

void TCompositeComboBox::SetStylesEnum(TFontStylesEnum* AValue)
{
    // The styles are copied and AValue is not kept. FFontStylesEnum must always match FFontStyles.
    // A null changes no style.
    if (AValue) {
        FFontStyles = AValue->FontStyles();
        FFontStylesEnum->SetFontStyles(FFontStyles);
    }
    ApplyFont();
}

void TCompositeComboBox::SetRowCount(const TRange* AValue)
{
    if (!AValue)
        return;
    FRowCount->CopyFrom(AValue);
    if (FDropDown)
        FDropDown->SetHeight(FDropDown->ItemList().size() * FDropDown->ItemHeight()->Value() + 2);
}

void TCompositeComboBox::DoSetPropInitiaToInspector()
{
    TWirePanelGroupBase::DoSetPropInitiaToInspector();
    DisplayPropertyInInspector(QStringLiteral("Text"), false, true);
}

void TCompositeComboBox::InitInteractiveCmdsSupported()
{
    TInteractiveCommandList* cmds = InteractiveCmdsSupported();
    InitWirePlacementCmds(cmds);
    cmds->InitSetColorCmd(GetColor());
    cmds->InitSetTextColorCmd(FTextColor);
}

// ---- stored form ----

void TCompositeComboBox::PropertyToXML(pugi::xml_node AComNode)
{
    TWirePanelGroupBase::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    // The reader writes to its current node, so this must come before the writes below.
    r.SetComXmlNode(AComNode);
    r.WriteXmlInteger(QStringLiteral("rowCount"), qint64(std::trunc(FRowCount->Value())));
    r.WriteXmlBoolean(QStringLiteral("canInput"), FCanInput);
    r.WriteXmlFloat(QStringLiteral("baseHeight"), FBaseHeight);
    // An existing font node and attribute are used again, so writing twice to one node adds no
    // duplicates.
    pugi::xml_node font = AComNode.child("font");
    if (!font)
        font = AComNode.append_child("font");
    pugi::xml_attribute family = font.attribute("family");
    if (!family)
        family = font.append_attribute("family");
    family.set_value(UrlEncodeSafe(FTextFontFamily).toUtf8().constData());
    r.WriteXmlColor(QStringLiteral("textColor"), FTextColor);
    r.WriteXmlInteger(QStringLiteral("textSize"), FTextSize);
    r.WriteXmlString(QStringLiteral("textStyles"), FontStylesToStr(FFontStyles));
}

void TCompositeComboBox::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWirePanelGroupBase::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // The stored row count is taken as it is; only its step and limits are fixed.
    const qint64 rows = r.ReadXmlInteger(QStringLiteral("rowCount"));
    FRowCount = std::make_unique<TRange>(float(rows), 1.f, 20.f, 1.f);
    FCanInput = r.ReadXmlBoolean(QStringLiteral("canInput"));
    const float base = r.ReadXmlFloat(QStringLiteral("baseHeight"));
    // A height that is not finite or not above zero is ignored, and the present closed height
    // stays.
    if (std::isfinite(base) && base > 0)
        FBaseHeight = base;
    FTextFontFamily = UrlDecodeSafe(QString::fromUtf8(AComNode.child("font").attribute("family").value()));
    const qint64 size = r.ReadXmlInteger(QStringLiteral("textSize"));
    // Only sizes from 1 to 1000 are taken; for 0 or 5000 the present size stays.
    if (size > 0 && size <= 1000)
        FTextSize = int(size);
    FTextColor = r.ReadXmlColor(QStringLiteral("textColor"));
    try {
        FFontStyles = StrToFontStyles(r.ReadXmlString(QStringLiteral("textStyles")));
    } catch (const std::exception&) {
        // Style text that cannot be parsed leaves the font plain and does not stop the page from
        // loading.
        FFontStyles = TFontStyles();
    }
    FFontStylesEnum->SetFontStyles(FFontStyles);
    ApplyFont();
}

#include "moc_UWireComboBox.cpp"
