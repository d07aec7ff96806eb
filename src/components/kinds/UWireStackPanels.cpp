/*
 * Implements a panel that stacks its children and raises one of them, and an image slider built on
 * it that plays, swipes and shows marks and arrows. A switch stores the wanted index, fills
 * interactive entry 0 with commands for the new and old item, and starts that entry; the index
 * moves when the interaction starts and is confirmed when it finishes. The slider's timer runs
 * once per step and is started again after each finish. FItemIndex and FItemCount are shared by
 * all of this, and the count has to be right before the index is set.
 */
#include "components/kinds/UWireStackPanels.h"
#include "components/model/UEditSession.h"

#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/kinds/UWireScrollView.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWorkerCanvas.h"
#include "Tavren/UWireNotices.h"
#include "editor/interaction/UWireInteractiveData.h"

#include <QCoreApplication>
#include <QPainter>
#include <QScopeGuard>
#include <QTextOption>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace {
// The switch commands are stored under this event name and started by it, so both uses must agree.
const QString kStackFire = QStringLiteral("atFire");
// A play interval read from a page is not clamped; the timer never runs faster than this.
constexpr int kMinPlayIntervalMs = 1000;

// Also false when there is no application object. The slider asks this before it makes a timer or
// listens to the notices.
bool StackOnMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

// Rebuilds the entry from scratch, so an empty command list leaves an empty entry and not the
// previous switch. Rows whose target is no longer in the group are skipped. The owner has to be a
// group, since the targets are looked up in it by ID.
void FillSwitchEntry(TWireComponent* AOwner, const QList<TStackSwitchCommand>& ACommands, TInteractiveEntry* AEntry)
{
    auto* group = qobject_cast<TWireGroup*>(AOwner);
    if (!group || !AEntry)
        return;
    AEntry->Clear();
    for (const TStackSwitchCommand& row : ACommands) {
        TWireComponent* target = group->GetComByID(row.TargetID, false);
        if (!target)
            continue;
        TInteractiveRecord rec = AOwner->AddInteractiveCmd(AEntry, kStackFire, target, row.CmdName, true);
        // The standard defaults are used only for a command that arrives without parameters. They
        // go in before the row's own values, which would otherwise be overwritten by them.
        if (rec.Command->FParams.Items.empty())
            if (const TInteractiveCommand* d = StandardCommandDefaults(row.CmdName)) {
                rec.Command->Assign(*d);
                rec.Command->FIsChecked = true;
            }
        for (const auto& [name, value] : row.Params)
            rec.Command->PutValue(name, value);
        if (rec.Target)
            rec.Target->FExecMode = TInteractiveExecuteMode::emSequence;
    }
}

// Centres the marks along one side, 10 from the edge and 10 apart, and returns an empty list for a
// count of zero or less. Three marks of 16 at the bottom of 400 by 100 take 48 + 20 = 68, so they
// start at left 166, 192 and 218 with top 74.
QList<QRectF> IndicatorMarkRects(int ACount, const QSizeF& ASize, TImageSliderIndicatorDirection ADirection,
                                 double AMark)
{
    QList<QRectF> rects;
    if (ACount <= 0)
        return rects;
    double len = ACount * AMark;
    if (len > 10)
        len += 10.0 * (ACount - 1);
    const bool row = ADirection == TImageSliderIndicatorDirection::sidTop
        || ADirection == TImageSliderIndicatorDirection::sidBottom;
    double left = 0, top = 0;
    switch (ADirection) {
    case TImageSliderIndicatorDirection::sidTop: left = (ASize.width() - len) / 2; top = 10; break;
    case TImageSliderIndicatorDirection::sidBottom: left = (ASize.width() - len) / 2; top = ASize.height() - 10 - AMark; break;
    case TImageSliderIndicatorDirection::sidLeft: left = 10; top = (ASize.height() - len) / 2; break;
    case TImageSliderIndicatorDirection::sidRight: left = ASize.width() - 10 - AMark; top = (ASize.height() - len) / 2; break;
    }
    for (int i = 0; i < ACount; ++i) {
        rects << QRectF(left, top, AMark, AMark);
        if (row)
            left += AMark + 10;
        else
            top += AMark + 10;
    }
    return rects;
}

// A square of 48 at the left edge, centred vertically: a height of 100 puts its top at 26.
// PointerMove works out the same rectangle, so the two must be changed together.
QRectF IndicatorBackRect(const QSizeF& ASize)
{
    return QRectF(0, (ASize.height() - 48) / 2, 48, 48);
}

QRectF IndicatorNextRect(const QSizeF& ASize)
{
    return QRectF(ASize.width() - 48, (ASize.height() - 48) / 2, 48, 48);
}

void DrawIndicatorChevron(QPainter& APainter, const QRectF& AArea, bool ABack, TAlphaColor AColor)
{
    APainter.save();
    APainter.setRenderHint(QPainter::Antialiasing, true);
    APainter.setPen(QPen(QColor::fromRgba(AColor), 5));
    APainter.setBrush(Qt::NoBrush);
    APainter.setOpacity(0.5);
    // Cuts a 48 square down to an area 16 wide and 38 high. The polyline runs from one corner to
    // the middle of the opposite side and back to the other corner.
    const QRectF c = AArea.adjusted(16, 5, -16, -5);
    if (ABack)
        APainter.drawPolyline(QPolygonF{c.topRight(), QPointF(c.left(), c.center().y()), c.bottomRight()});
    else
        APainter.drawPolyline(QPolygonF{c.topLeft(), QPointF(c.right(), c.center().y()), c.bottomLeft()});
    APainter.restore();
}

// ---- stack panel ----

TWireStackPanel::TWireStackPanel() = default;
TWireStackPanel::~TWireStackPanel() = default;

void TWireStackPanel::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                 int AZOrder)
{
    TWirePanelGroupBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    FItemIndex = 0;
    FAddStatus = false;
    FAssistActionKinds = {TWireComAssistActionKind::asList, TWireComAssistActionKind::asAdd,
                          TWireComAssistActionKind::asColor, TWireComAssistActionKind::asDelete,
                          TWireComAssistActionKind::asUp, TWireComAssistActionKind::asDown};
    FCurrentCmdParamValue = 0;
    SetIsSupportSetAsSource(false);
    SetIsSupportSetAsTarget(true);
}

// Copies the value into the panel's own range and does nothing while no range has been created.
void TWireStackPanel::SetPlayInterval(const TRange* AValue)
{
    if (AValue && FPlayInterval)
        FPlayInterval->SetValue(AValue->Value());
}

// Gives null for an index out of range and also for a child that is not a group, so callers have
// to test the result.
TWireGroup* TWireStackPanel::GetItem(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    return qobject_cast<TWireGroup*>(Items()[AIndex]);
}

TWireGroup* TWireStackPanel::VisibleItem() const
{
    return GetItem(FItemIndex);
}

QStringList TWireStackPanel::ChildTags() const
{
    QStringList tags;
    for (TWireComponent* c : Items())
        tags << c->Caption();
    return tags;
}

// Children get their list position as z value and the shown one gets Count(), which is above them
// all. With three children and index 1 the values are 0, 3 and 2.
void TWireStackPanel::RaiseShownItem()
{
    for (int i = 0; i < Count(); ++i)
        Items()[i]->setZValue(i);
    if (TWireGroup* shown = VisibleItem())
        shown->setZValue(Count());
}

// Limits the index by FItemCount, not by the real number of children, and ignores the call while
// that count is zero. Code that adds or removes children therefore updates FItemCount first. The
// index is capped only from above, so callers keep it from going negative. The change is announced
// even when the index stays the same.
void TWireStackPanel::SetItemIndex(int AValue)
{
    if (FItemCount <= 0)
        return;
    FItemIndex = std::min(AValue, FItemCount - 1);
    RaiseShownItem();
    Repaint();
    DoItemIndexChanged();
}

// Lowering the count changes the number alone; the children stay in the panel. Raising it adds
// items through the virtual AppendItem, so an image slider gets items of its own kind.
void TWireStackPanel::SetItemCount(int AValue)
{
    if (AValue == FItemCount)
        return;
    if (AValue < FItemCount) {
        FItemCount = AValue;
        return;
    }
    // Counting the children an item addition made; otherwise adding until enough.
    while (Count() < AValue) {
        const int before = Count();
        AppendItem();
        // Without this test an addition that keeps failing would loop for ever.
        if (Count() == before)
            break; // nothing could be added
    }
    FItemCount = std::min(AValue, Count());
}

// The signal is sent in the preview only. Image sliders nested in this panel listen to it to start
// or pause their play.
void TWireStackPanel::DoItemIndexChanged()
{
    if (GetIsPreview())
        emit PreviewItemIndexChanged(this);
}

// Creates one scroll view that takes its size, colour and border from the panel, and makes it the
// shown item. FAddStatus is raised during the creation so that doAfterNewComCreated leaves the
// index alone. Both flags are taken back on an exception too, or later creations would be treated
// as additions. Returns null when no group came out.
TWireGroup* TWireStackPanel::AppendItem()
{
    FAddStatus = true;
    SetIsForceCreateChild(true);
    TWireComponent* created = nullptr;
    try {
        created = CreateNewCom(QStringLiteral("ScrollView"), QPointF(0, 0), QString());
    } catch (...) {
        FAddStatus = false;
        SetIsForceCreateChild(false);
        throw;
    }
    SetIsForceCreateChild(false);
    FAddStatus = false;
    auto* item = qobject_cast<TWireGroup*>(created);
    if (!item)
        return nullptr;
    // The child has already been added, so the first item is named "Panel 1".
    item->SetCaption(QStringLiteral("Panel ") + QString::number(Count()));
    item->SetPoisition(0, 0);
    item->SetSize(Size());
    item->SetColor(GetColor());
    item->SetBorderVisible(BorderVisible());
    item->SetBorderColor(BorderColor());
    item->SetHitTest(false);
    item->SetEditMode(TModeGroupEditMode::emNormal);
    item->SetIsIgnoreParentGroupEdit(true);
    item->SetIsSupportSetAsSource(false);
    item->SetIsSupportSetAsTarget(false);
    // Has to come before SetItemIndex, which caps by this count. With an old count of 2, the new
    // index 2 would be cut to 1 and the wrong item raised.
    FItemCount = Count();
    SetItemIndex(FItemCount - 1);
    Repaint();
    return item;
}

void TWireStackPanel::doCreateNewComChildren()
{
    TWirePanelGroupBase::doCreateNewComChildren();
    // A newly created panel starts with one item, so there is something to show.
    if (Count() == 0)
        AppendItem();
}

void TWireStackPanel::doAfterNewComCreated()
{
    TWirePanelGroupBase::doAfterNewComCreated();
    for (TWireComponent* c : Items())
        if (auto* g = qobject_cast<TWireGroup*>(c)) {
            g->SetIsIgnoreParentGroupEdit(true);
            g->SetEditMode(TModeGroupEditMode::emNormal);
        }
    // The item that lies on top of a page read back is the last child; count first so
    // that it is the one shown (and the one the switch command compares against).
    if (!FAddStatus) {
        FItemCount = Count();
        SetItemIndex(Count() - 1);
    } else {
        // FItemCount still holds the old count here, so the present item stays on top until
        // AppendItem selects the new one.
        SetItemIndex(FItemIndex);
    }
    FItemCount = Count();
}

// Brings the count and index back in line with the real children. With no children the minimum is
// -1, which is raised to 0, and SetItemIndex then ignores the call.
void TWireStackPanel::RefreshPanels()
{
    FItemCount = Count();
    SetItemIndex(std::max(0, std::min(FItemIndex, FItemCount - 1)));
}

// Deletes the shown item and shows the one before it. Removing index 2 of three shows index 1;
// removing index 0 keeps 0, which is now the former second item. OnBeforeDeleteCom has to run
// while the item still exists.
void TWireStackPanel::RemoveCurrentItem()
{
    if (FItemIndex < 0)
        return;
    TWireGroup* shown = VisibleItem();
    if (shown) {
        if (OnBeforeDeleteCom)
            OnBeforeDeleteCom(shown, true);
        DeleteCom2(shown, false, true);
    }
    FItemCount = Count();
    if (FItemIndex - 1 >= 0)
        SetItemIndex(FItemIndex - 1);
    else
        SetItemIndex(0);
    // SetItemIndex does nothing at a count of zero, so the fields are reset by hand, and a new
    // item is added so that the panel does not stay empty.
    if (Count() == 0) {
        FItemCount = 0;
        FItemIndex = 0;
        AppendItem();
    }
}

// Targets outside the list are ignored, so moving the last item forward or the first one back does
// nothing. The index is set after the move, so that it names the item that was moved.
void TWireStackPanel::MoveToIndex(int AIndex)
{
    if (AIndex < 0 || AIndex >= FItemCount)
        return;
    if (TWireGroup* shown = VisibleItem())
        MoveComToZOrder(shown, AIndex);
    SetItemIndex(AIndex);
}

void TWireStackPanel::ToFrontward()
{
    MoveToIndex(FItemIndex + 1);
}

void TWireStackPanel::ToBackward()
{
    // One step down the list; the shown item keeps being the moved one.
    MoveToIndex(FItemIndex - 1);
}

// The saved index must be the one from before the first hover. The guard keeps a repeated call
// from replacing it with an item shown only for picking a target.
void TWireStackPanel::BeginWhenSnifferLinkTarget()
{
    if (FIsBeginSniffer)
        return;
    FOldItemIndex = FItemIndex;
    FIsBeginSniffer = true;
}

void TWireStackPanel::EndWhenSnifferLinkTarget()
{
    SetItemIndex(FOldItemIndex);
    FIsBeginSniffer = false;
}

// Lays out one 24 square per item in steps of 34 and wraps when the next would not fit. In a width
// of 120 the squares start at 10, 44 and 78; the next left is 112, and 112 + 34 exceeds 120, so
// the fourth begins a new row.
QList<QRectF> TWireStackPanel::ChildLaySniffRects() const
{
    QList<QRectF> rects;
    double left = 10, top = 10;
    for (int i = 0; i < FItemCount; ++i) {
        rects << QRectF(left, top, 24, 24);
        left += 34;
        if (left + 34 > Width()) {
            left = 10;
            top += 34;
        }
    }
    return rects;
}

// Only describes the switch; nothing moves or changes here. A bad new index gives an empty list.
// For "Change Visibility" the item coming in gets Value 0 and the one going out gets Value 1.
QList<TStackSwitchCommand> TWireStackPanel::SwitchCommands(int ANewIndex, int AOldIndex, TStackPanelAniType AAni) const
{
    QList<TStackSwitchCommand> result;
    TWireGroup* newItem = GetItem(ANewIndex);
    TWireGroup* oldItem = ANewIndex == AOldIndex ? nullptr : GetItem(AOldIndex);
    if (!newItem)
        return result;
    // Without an old item, or when old and new are the same, there is nothing to animate away
    // from. Falling back to spaNone also protects the fade and push cases below, which use oldItem
    // without a test.
    if (!oldItem)
        AAni = TStackPanelAniType::spaNone;
    auto row = [](TWireComponent* ATarget, const char* ACmd, std::vector<std::pair<QString, QVariant>> AParams) {
        return TStackSwitchCommand{ATarget->ID(), QString::fromLatin1(ACmd), std::move(AParams)};
    };
    switch (AAni) {
    case TStackPanelAniType::spaNone:
        result << row(newItem, "Change Visibility", {{QStringLiteral("Value"), 0}, {QStringLiteral("AniInterpolation"), 0}});
        if (oldItem)
            result << row(oldItem, "Change Visibility",
                          {{QStringLiteral("Value"), 1}, {QStringLiteral("AniInterpolation"), 0}});
        break;
    case TStackPanelAniType::spaFade:
        result << row(newItem, "Change Visibility",
                      {{QStringLiteral("ForceFromInitValue"), true}, {QStringLiteral("Value"), 0},
                       {QStringLiteral("AniInterpolation"), 1}});
        result << row(oldItem, "Change Visibility",
                      {{QStringLiteral("ForceFromInitValue"), true}, {QStringLiteral("Value"), 1},
                       {QStringLiteral("AniInterpolation"), 1}});
        break;
    case TStackPanelAniType::spaPush:
    // The new item comes in from the right whichever way the index moves. At width 400 it goes
    // from 400 to 0. A push also moves the old item from 0 to -400, while a slide leaves it in
    // place under the new one.
    case TStackPanelAniType::spaSlide:
        result << row(newItem, "Move",
                      {{QStringLiteral("MoveMode"), 1}, {QStringLiteral("ValueFromCurrent"), false},
                       {QStringLiteral("FromX"), double(newItem->Width())}, {QStringLiteral("ToX"), 0},
                       {QStringLiteral("AniInterpolation"), 1}});
        if (AAni == TStackPanelAniType::spaPush)
            result << row(oldItem, "Move",
                          {{QStringLiteral("MoveMode"), 1}, {QStringLiteral("ValueFromCurrent"), false},
                           {QStringLiteral("FromX"), 0}, {QStringLiteral("ToX"), -double(oldItem->Width())},
                           {QStringLiteral("AniInterpolation"), 1}, {QStringLiteral("AniAutoReverse"), false}});
        break;
    }
    return result;
}

void TWireStackPanel::BuildSwitchCommands(int ANewIndex, int AOldIndex, TStackPanelAniType AAni,
                                          TInteractiveEntry* AEntry)
{
    FillSwitchEntry(this, SwitchCommands(ANewIndex, AOldIndex, AAni), AEntry);
}

// Relies on FItemIndex still being the old index, so it has to run before the interaction moves
// it. A value that is no number or no valid index leaves entry 0 as it was.
void TWireStackPanel::ApplyCmdParamValue(const QVariant& AValue)
{
    bool ok = false;
    const int value = AValue.toInt(&ok);
    if (!ok || value < 0 || value >= Count())
        return;
    BuildSwitchCommands(value, FItemIndex, FAniType, InteractiveEntries()->Item(0));
}

void TWireStackPanel::SetCurrentCmdParamValue(const QVariant& AValue)
{
    FCurrentCmdParamValue = AValue;
    ApplyCmdParamValue(AValue);
}

// Takes the new index just before the commands run, which raises the new item above the old one
// for the animation. The commands were built earlier from the old index, so they still know which
// item goes out.
void TWireStackPanel::DoBeforeStartInteraction()
{
    TWirePanelGroupBase::DoBeforeStartInteraction();
    bool ok = false;
    const int value = FCurrentCmdParamValue.toInt(&ok);
    if (ok && value >= 0)
        SetItemIndex(value);
}

void InitSwitchStackPanelCmd(TWireComponent* APanel)
{
    TInteractiveCommandList* list = APanel->InteractiveCmdsSupported();
    const QString name = QStringLiteral("Switch Stack Panel");
    list->doCreateCommandInit(name);
    list->AssignParam(name, QStringLiteral("SelecedIndex"), QString(), 0);
    list->AssignParam(name, QStringLiteral("AniInterpolation"), QString(), 0);
}

void TWireStackPanel::InitInteractiveCmdsSupported()
{
    InitSwitchStackPanelCmd(this);
}

void TWireStackPanel::DoSetIsPreview(bool AValue)
{
    TWirePanelGroupBase::DoSetIsPreview(AValue);
    if (AValue)
        return;
    // Undoes what switching did in the preview. A push, for instance, leaves the old item a full
    // width to the left, and it would be out of reach in the editor.
    for (TWireComponent* c : Items()) {
        c->SetPoisition(0, 0);
        c->setVisible(true);
        c->SetIsShow(true);
        c->setOpacity(1);
    }
    ClearInteractiveDatas();
}

void TWireStackPanel::DoSetPropInitiaToInspector()
{
    TWirePanelGroupBase::DoSetPropInitiaToInspector();
    for (const char* name : {"IsCommentCom", "ExternalURL", "Color"})
        EnablePropertyInInspector(QString::fromLatin1(name), false);
}

TWireComponent* TWireStackPanel::DoFindTopInteractiveTargetCom(TWireComponent* ASelCom, const QPointF& AAbsolutePos)
{
    // Targets are looked for in the item on top only.
    if (TWireGroup* shown = VisibleItem())
        if (shown->ContainSelectionPoints(shown->mapFromScene(AAbsolutePos)))
            return shown->DoFindTopInteractiveTargetCom(ASelCom, AAbsolutePos);
    return TWirePanelGroupBase::DoFindTopInteractiveTargetCom(ASelCom, AAbsolutePos);
}

// Colours only the shown item, so items can keep colours of their own, whereas the border setters
// below reach each item. AppendItem copies the panel's colour into items added later.
void TWireStackPanel::SetColor(TAlphaColor AValue)
{
    TWirePanelGroupBase::SetColor(AValue);
    if (TWireGroup* shown = VisibleItem())
        shown->SetColor(AValue);
}

void TWireStackPanel::SetBorderColor(TAlphaColor AValue)
{
    TWirePanelGroupBase::SetBorderColor(AValue);
    for (TWireComponent* c : Items())
        c->SetBorderColor(AValue);
}

void TWireStackPanel::DoSetBorderVisible(bool AValue)
{
    TWirePanelGroupBase::DoSetBorderVisible(AValue);
    for (TWireComponent* c : Items())
        c->SetBorderVisible(AValue);
}

// Items always cover the whole panel, so each change of the panel's size is passed on to all of
// them.
void TWireStackPanel::FitItems()
{
    for (TWireComponent* c : Items())
        c->SetSize(Size());
}

void TWireStackPanel::DoSizeChanged()
{
    TWirePanelGroupBase::DoSizeChanged();
    FitItems();
}

QList<TWireComAssistActionKind> TWireStackPanel::GetAssistActionKinds() const
{
    return {TWireComAssistActionKind::asList, TWireComAssistActionKind::asUp, TWireComAssistActionKind::asDown};
}

QVariant TWireStackPanel::GetAssistValue(TWireComAssistActionKind AKind) const
{
    if (AKind == TWireComAssistActionKind::asList)
        return FItemIndex;
    if (AKind == TWireComAssistActionKind::asColor)
        if (TWireGroup* shown = VisibleItem())
            return QVariant::fromValue<quint32>(shown->GetColor());
    return QVariant();
}

void TWireStackPanel::SetAssistValue(TWireComAssistActionKind AKind, const QVariant& AValue)
{
    // Each tool is one step of the history.
    switch (AKind) {
    case TWireComAssistActionKind::asList: {
        // The index the panel would take (it keeps the last item for one past the end).
        if (FItemCount > 0)
            ChangeProperties(this, {{QStringLiteral("ItemIndex"), std::min(std::max(0, AValue.toInt()), FItemCount - 1)}});
        break;
    }
    case TWireComAssistActionKind::asColor:
        if (TWireGroup* shown = VisibleItem()) {
            // Goes through ChangeColor rather than the setter, so that the colour becomes a step
            // of the history.
            ChangeColor(shown, quint32(AValue.toUInt()));
        }
        break;
    case TWireComAssistActionKind::asUp: ToFrontward(); break;
    case TWireComAssistActionKind::asDown: ToBackward(); break;
    case TWireComAssistActionKind::asAdd: return;
    default: break;
    }
    if (IPageWorkerCanvas* canvas = WorkerCanvas(this))
        canvas->RefreshSelFrame();
}

void TWireStackPanel::PropertyToXML(pugi::xml_node AComNode)
{
    TWirePanelGroupBase::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("aniType"), WireEnumName(FAniType));
}

void TWireStackPanel::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWirePanelGroupBase::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    FAniType = r.ReadXmlEnum<TStackPanelAniType>(QStringLiteral("aniType"), TStackPanelAniType::spaNone);
}

// ---- slider indicator ----

TSliderIndicator::TSliderIndicator(TWireImageSlider* ASlider) : TPageDrawnItem(ASlider), FSlider(ASlider)
{
    // The indicator takes no mouse input itself. Presses reach the slider, which asks the
    // indicator what lies under the point.
    setAcceptedMouseButtons(Qt::NoButton);
    // Far above the z values the items get, which go no higher than their count, so the marks stay
    // visible over the shown item.
    setZValue(1e6);
}

QRectF TSliderIndicator::boundingRect() const
{
    return FSlider->LocalRect();
}

void TSliderIndicator::SetCount(int AValue)
{
    FCount = AValue;
    update();
}

void TSliderIndicator::SetItemIndex(int AValue)
{
    FItemIndex = AValue;
    update();
}

void TSliderIndicator::SetIndicatorType(TImageSliderIndicatorType AValue)
{
    FIndicatorType = AValue;
    update();
}

void TSliderIndicator::SetIndicatorColor(TAlphaColor AValue)
{
    FIndicatorColor = AValue;
    update();
}

void TSliderIndicator::SetIndicatorDirection(TImageSliderIndicatorDirection AValue)
{
    FIndicatorDirection = AValue;
    update();
}

// Paint, PressMayStartSwipe and PointerUp all take their rectangles from here, so what is drawn is
// also what can be hit. Four marks in a width of 401 take 94 and would start at 153.5; all four
// move by -0.5, which keeps the spacing even.
QList<QRectF> TSliderIndicator::MarkRects(int ACount, const QSizeF& ASize, TImageSliderIndicatorDirection ADirection)
{
    // The slider's marks are 16 wide and start on whole pixels.
    QList<QRectF> rects = IndicatorMarkRects(ACount, ASize, ADirection, 16);
    if (rects.isEmpty())
        return rects;
    const QPointF shift = QPointF(std::trunc(rects.first().left()), std::trunc(rects.first().top())) - rects.first().topLeft();
    for (QRectF& r : rects)
        r.translate(shift);
    return rects;
}

void TSliderIndicator::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    QPainter& p = *APainter;
    const QList<QRectF> rects = MarkRects(FCount, FSlider->Size(), FIndicatorDirection);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < rects.size(); ++i) {
        const bool current = i == FItemIndex;
        // The current mark grows by 1 on each side and is drawn with twice the opacity of the
        // others. Its hit area stays the plain rectangle.
        const QRectF r = current ? rects[i].adjusted(-1, -1, 1, 1) : rects[i];
        p.setOpacity(current ? 0.8 : 0.4);
        p.setBrush(QColor::fromRgba(FIndicatorColor));
        // 8 is half of a mark's 16, which makes the rounded square a circle.
        const double radius = FIndicatorType == TImageSliderIndicatorType::SiCircle ? 8 : 0;
        p.drawRoundedRect(r, radius, radius);
        if (FIndicatorType == TImageSliderIndicatorType::SiNumber) {
            p.setOpacity(0.8);
            p.setPen(Qt::black);
            QFont f = p.font();
            f.setPixelSize(12);
            p.setFont(f);
            p.drawText(rects[i], Qt::AlignCenter, QString::number(i + 1));
            // The number needed a pen. Left on, it would draw a black outline around the next
            // mark.
            p.setPen(Qt::NoPen);
        }
    }
    const bool row = FIndicatorDirection == TImageSliderIndicatorDirection::sidTop
        || FIndicatorDirection == TImageSliderIndicatorDirection::sidBottom;
    // Emptied first so that an arrow that is not drawn cannot be hit. Arrows belong only to marks
    // in a row at the top or bottom.
    FBackRect = FNextRect = QRectF();
    if (row) {
        if (FIsShowLeftSkip) {
            FBackRect = IndicatorBackRect(FSlider->Size());
            DrawIndicatorChevron(p, FBackRect, true, 0xFFFFFFFFu);
        }
        if (FIsShowRightSkip) {
            FNextRect = IndicatorNextRect(FSlider->Size());
            DrawIndicatorChevron(p, FNextRect, false, 0xFFFFFFFFu);
        }
    }
    p.restore();
}

// Shows an arrow while the pointer is within 48 of the left or right edge; at width 400 that means
// x below 48 or above 352. Nothing changes while the left button is down, so arrows do not appear
// in the middle of a swipe. In a slider too narrow for both zones the left one wins.
void TSliderIndicator::PointerMove(const QPointF& APos, bool ALeftDown)
{
    if (ALeftDown)
        return;
    FIsShowLeftSkip = APos.x() < 48;
    FIsShowRightSkip = !FIsShowLeftSkip && APos.x() > FSlider->Width() - 48;
    const bool row = FIndicatorDirection == TImageSliderIndicatorDirection::sidTop
        || FIndicatorDirection == TImageSliderIndicatorDirection::sidBottom;
    const double h = FSlider->Height();
    // The arrows' rectangles follow what is shown (paint may not run before the next press).
    FBackRect = row && FIsShowLeftSkip ? QRectF(0, (h - 48) / 2, 48, 48) : QRectF();
    FNextRect = row && FIsShowRightSkip ? QRectF(FSlider->Width() - 48, (h - 48) / 2, 48, 48) : QRectF();
    update();
}

void TSliderIndicator::PointerLeave()
{
    FIsShowLeftSkip = FIsShowRightSkip = false;
    FBackRect = FNextRect = QRectF();
    update();
}

// A press on an arrow or a mark is a choice to be settled on release. Only presses elsewhere can
// become a swipe or go on to the item's content.
bool TSliderIndicator::PressMayStartSwipe(const QPointF& APos) const
{
    if (FBackRect.contains(APos) || FNextRect.contains(APos))
        return false;
    for (const QRectF& r : MarkRects(FCount, FSlider->Size(), FIndicatorDirection))
        if (r.contains(APos))
            return false;
    return true;
}

// Returns the index chosen by a release, or -1 when it hits neither an arrow nor a mark. Arrows
// are tested before marks and stop at the ends: back at index 0 returns 0, which the slider
// ignores because that item is already shown.
int TSliderIndicator::PointerUp(const QPointF& APos, bool AWasSwipe)
{
    Q_UNUSED(AWasSwipe);
    if (FBackRect.contains(APos))
        return std::max(0, FItemIndex - 1);
    if (FNextRect.contains(APos))
        return std::min(FCount - 1, FItemIndex + 1);
    const QList<QRectF> rects = MarkRects(FCount, FSlider->Size(), FIndicatorDirection);
    for (int i = 0; i < rects.size(); ++i)
        if (rects[i].contains(APos))
            return i;
    return -1;
}

// ---- image slider ----

TWireImageSlider::TWireImageSlider() = default;

TWireImageSlider::~TWireImageSlider()
{
    if (FSubscribed)
        QObject::disconnect(WireNotices(), &TWireNotices::PageWorkerClearing, this, nullptr);
    if (FPlayTimer)
        FPlayTimer->stop();
}

void TWireImageSlider::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                  int AZOrder)
{
    // Created before the base Initialize so that the range exists by the time anything there could
    // ask for it. It holds a default of 3000 within 1000 to 1000000.
    FPlayInterval = std::make_unique<TRange>(3000, 1000, 1000000, 500);
    TWireStackPanel::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(400, 100));
    SetIsAutoPlay(true);
    FIndicatorType = TImageSliderIndicatorType::SiCircle;
    FIndicatorColor = 0xFFFFFFFFu;
    FIndicatorDirection = TImageSliderIndicatorDirection::sidBottom;
    FAssistActionKinds = {TWireComAssistActionKind::asList, TWireComAssistActionKind::asMultiImage,
                          TWireComAssistActionKind::asDelete};
    SetIsSupportSetAsTarget(false);
    // Clearing the canvas stops the play; the message list lives on the main thread only.
    if (StackOnMainThread()) {
        QObject::connect(WireNotices(), &TWireNotices::PageWorkerClearing, this, [this] { Stop(); });
        FSubscribed = true;
    }
}

// The interval matters only with automatic play, so its inspector row is enabled and disabled
// along with the flag.
void TWireImageSlider::SetIsAutoPlay(bool AValue)
{
    FIsAutoPlay = AValue;
    EnablePropertyInInspector(QStringLiteral("PlayInterval"), AValue);
}

// Prepares a scroll view to hold a picture: no sideways scrolling, content as large as the view,
// and images as large as the content, locked and out of hit testing. It can be called repeatedly
// on the same item. Groups that are not scroll views are left alone.
void TWireImageSlider::SetUpItem(TWireGroup* AItem)
{
    auto* view = qobject_cast<TWireScrollView*>(AItem);
    if (!view)
        return;
    view->SetCanHoriScroll(false);
    view->SetShowScrollBarInEditing(false);
    if (TWireScrollViewPanelContent* content = view->ContentPanelChild()) {
        content->SetIsSupportUsesScrollWhenEdit(false);
        // The content covers the item exactly, and each picture the content.
        content->SetPoisition(0, 0);
        content->SetSize(view->Size());
        for (TWireComponent* c : content->Items())
            if (c->TypeID() == QLatin1String("Image")) {
                c->SetSize(content->Size());
                c->SetSizeModes(TComSizeModes());
                c->SetHitTest(false);
                c->SetIsLocked(true, false);
            }
    }
    // Set up again (a reload), the item keeps one such listener.
    disconnect(view, &TWireScrollView::ContentComAdded, view, nullptr);
    // The view is also the context object, so the connection ends with the view and the captured
    // pointer cannot outlive it. Images added later are fitted to the view; other components are
    // selected instead.
    connect(view, &TWireScrollView::ContentComAdded, view, [view](TWireGroup* AGroup, TWireComponent* ACom) {
        if (ACom->TypeID() == QLatin1String("Image")) {
            ACom->SetPoisition(0, 0);
            ACom->SetSize(view->Size());
        } else if (AGroup) {
            AGroup->SelOneItem(ACom);
            if (IPageWorkerCanvas* canvas = WorkerCanvas(view))
                canvas->RefreshSelFrame();
        }
    });
}

TWireGroup* TWireImageSlider::AppendItem()
{
    TWireGroup* item = TWireStackPanel::AppendItem();
    if (auto* view = qobject_cast<TWireScrollView*>(item)) {
        view->SetCanHoriScroll(false);
        if (TWireScrollViewPanelContent* content = view->ContentPanelChild())
            content->SetIsSupportUsesScrollWhenEdit(false);
    }
    return item;
}

void TWireImageSlider::doAfterNewComCreated()
{
    TWireStackPanel::doAfterNewComCreated();
    for (TWireComponent* c : Items())
        if (auto* g = qobject_cast<TWireGroup*>(c))
            SetUpItem(g);
}

// Adds one item per file and empties the caller's list at the end. A slider whose only item has no
// content takes the first picture into that item, so no blank item is left in front. A file for
// which no item can be made is skipped and the rest go on.
void TWireImageSlider::AppendImage(QStringList& AFiles)
{
    TWorkedOutStep step(this);
    // What was made is one step, also when a picture failed on the way: the step's redo
    // makes the change that stands (the items are made anew from their sheets).
    const auto handOver = qScopeGuard([&step] { step.Commit(); });
    auto addPicture = [this](TWireGroup* AItem, const QString& AFile) -> TWireComponent* {
        auto* view = qobject_cast<TWireScrollView*>(AItem);
        if (!view)
            return nullptr;
        // PressTarget later finds the picture by this alias, so the two names must stay the same.
        TWireComponent* img =
            view->CreateNewContextCom(QStringLiteral("Image"), QPointF(0, 0), QStringLiteral("backgroundImage"));
        if (!img)
            return nullptr;
        img->SetComponentPropValue(QStringLiteral("URL"), AFile);
        img->SetPoisition(0, 0);
        img->SetSize(view->Size());
        img->SetIsAutoSize(false);
        img->SetHitTest(false);
        img->SetIsSupportSetAsTarget(false);
        return img;
    };
    for (int i = 0; i < AFiles.size(); ++i) {
        TWireGroup* only = Count() == 1 ? GetItem(0) : nullptr;
        auto* onlyView = qobject_cast<TWireScrollView*>(only);
        const bool emptyOnly = i == 0 && onlyView && onlyView->ContentPanelChild()
            && onlyView->ContentPanelChild()->Items().isEmpty();
        if (emptyOnly) {
            if (TWireComponent* img = addPicture(only, AFiles[i])) {
                SetUpItem(only);
                // Here only the picture is new, so it alone is recorded in the step. In the other
                // branch the whole item is recorded.
                step.PanelItemAdded(this, img);
            }
        } else {
            TWireGroup* item = AppendItem();
            if (!item)
                continue;
            addPicture(item, AFiles[i]);
            SetUpItem(item);
            step.PanelItemAdded(this, item);
        }
    }
    AFiles.clear();
}

// Walks up the parents and returns the nearest enclosing stack panel, or null for a slider that is
// in none.
TWireStackPanel* TWireImageSlider::OuterStackPanel() const
{
    for (TWireGroup* g = ParentGroup(); g; g = g->ParentGroup())
        if (auto* s = qobject_cast<TWireStackPanel*>(g))
            return s;
    return nullptr;
}

// Entering the preview shows the first item, builds a new indicator and starts the play if
// allowed; leaving it stops the timer, deletes the indicator and goes back to the first item. A
// slider inside another stack panel may start only if the outer panel's shown item is among its
// ancestors, as it would otherwise play out of sight.
void TWireImageSlider::DoSetIsPreview(bool AValue)
{
    TWireStackPanel::DoSetIsPreview(AValue);
    TWireStackPanel* outer = OuterStackPanel();
    // Every slider inside the outer panel follows its items, not only the last one started.
    if (outer)
        disconnect(outer, &TWireStackPanel::PreviewItemIndexChanged, this, nullptr);
    if (AValue) {
        if (outer) {
            connect(outer, &TWireStackPanel::PreviewItemIndexChanged, this, &TWireImageSlider::OnOuterItemIndexChange);
            TWireGroup* shown = outer->VisibleItem();
            FIsCanStart = false;
            for (TWireGroup* p = ParentGroup(); p; p = p->ParentGroup())
                if (p == shown)
                    FIsCanStart = true;
        } else {
            FIsCanStart = true;
        }
        SetIsForceHitTestInPreview(true);
        SetHitTest(true);
        SetItemIndex(0);
        // Entering the preview twice would otherwise leave the earlier indicator lying over the
        // slider.
        delete FSliderIndicator.data();
        FSliderIndicator = new TSliderIndicator(this);
        FSliderIndicator->SetCount(ItemCount());
        FSliderIndicator->SetItemIndex(ItemIndex());
        FSliderIndicator->SetIndicatorType(FIndicatorType);
        FSliderIndicator->SetIndicatorColor(FIndicatorColor);
        FSliderIndicator->SetIndicatorDirection(FIndicatorDirection);
        connect(FSliderIndicator, &TSliderIndicator::IndexChosen, this, &TWireImageSlider::OnIndicatorIndexChange);
        if (FIsCanStart && FIsAutoPlay)
            Start();
    } else {
        Stop();
        FIsCanStart = false;
        SetItemIndex(0);
        if (TWireGroup* first = GetItem(0))
            first->SetPoisition(0, 0);
        delete FSliderIndicator.data();
        FSliderIndicator = nullptr;
        FPressed = nullptr;
    }
}

// Runs when the outer panel changes its item. The outer panel's requested index is preferred over
// its current one, and if that item does not contain this slider, or there are fewer than two
// pictures, the play pauses and returns to the first. Otherwise it starts again when automatic
// play is on.
void TWireImageSlider::OnOuterItemIndexChange(TWireStackPanel* AOuter)
{
    FIsCanStart = false;
    bool inside = false;
    bool ok = false;
    const int requested = AOuter->CurrentCmdParamValue().toInt(&ok);
    TWireGroup* item = AOuter->GetItem(ok ? requested : AOuter->ItemIndex());
    for (TWireGroup* p = ParentGroup(); p; p = p->ParentGroup())
        if (p == item)
            inside = true;
    if (!inside || ItemCount() < 2) {
        Pause();
        SetItemIndex(0);
        if (FSliderIndicator)
            FSliderIndicator->SetItemIndex(0);
        return;
    }
    if (FIsAutoPlay) {
        FIsCanStart = true;
        Start();
    }
}

// Needs at least two items and the main thread. The timer fires once; doAfterInteractionFinish
// starts it again, so the wait is counted from the end of an animation and not from its start.
void TWireImageSlider::Start()
{
    if (ItemCount() < 2 || !StackOnMainThread())
        return;
    if (!FPlayTimer) {
        FPlayTimer = new QTimer(this);
        FPlayTimer->setSingleShot(true);
        // Read only when the timer is created: 3000 stays 3000, and a stored 200 becomes 1000.
        // Pause keeps the timer, so a changed interval takes effect only after Stop and a new
        // Start.
        FPlayTimer->setInterval(std::max(kMinPlayIntervalMs, int(std::nearbyint(FPlayInterval->Value()))));
        connect(FPlayTimer, &QTimer::timeout, this, [this] { OnPlayTimer(); });
    }
    FPlayTimer->start();
}

void TWireImageSlider::Pause()
{
    if (FPlayTimer)
        FPlayTimer->stop();
}

void TWireImageSlider::Stop()
{
    Pause();
    if (FPlayTimer) {
        FPlayTimer->disconnect(this);
        // Stop can be reached while the timer's own timeout is still being handled, through a
        // slide that finishes at once. Deleting it later lets that call return first.
        FPlayTimer->deleteLater();
        FPlayTimer = nullptr;
    }
}

void TWireImageSlider::OnPlayTimer()
{
    Pause();
    // Automatic play wraps round: with three items, index 2 is followed by 0. Swipes and arrows
    // stop at the ends instead.
    const int next = ItemIndex() + 1 >= ItemCount() ? 0 : ItemIndex() + 1;
    SlideTo(next);
}

void TWireImageSlider::SlideTo(int AIndex)
{
    if (ItemCount() <= 1)
        return;
    // Must come before the start: it fills entry 0 with commands from the present item to AIndex,
    // and StartInteraction then runs that entry.
    SetCurrentCmdParamValue(AIndex);
    StartInteraction(kStackFire, InteractiveEntries()->Item(0), nullptr);
    if (FSliderIndicator)
        FSliderIndicator->setZValue(1e6);
}

// Takes the requested index as the shown one and moves the indicator's mark to it. A terminated
// interaction stops the play for good; a normal finish starts the timer for the next picture. This
// restart is what keeps automatic play going, also after a swipe or a click on a mark.
void TWireImageSlider::doAfterInteractionFinish(bool AIsByTerminate)
{
    TWireStackPanel::doAfterInteractionFinish(AIsByTerminate);
    bool ok = false;
    const int value = CurrentCmdParamValue().toInt(&ok);
    if (ok) {
        SetItemIndex(value);
        if (FSliderIndicator)
            FSliderIndicator->SetItemIndex(ItemIndex());
    }
    if (AIsByTerminate) {
        Stop();
        return;
    }
    if (FIsAutoPlay && FIsCanStart)
        Start();
}

void TWireImageSlider::OnIndicatorIndexChange(int AIndex)
{
    // Ignores "nothing chosen" and the item already shown, which is what the arrows give at either
    // end, so no empty slide is started.
    if (AIndex == -1 || AIndex == ItemIndex())
        return;
    // Keeps the timer from starting another slide while this one runs; the finish starts it again.
    Pause();
    SlideTo(AIndex);
}

// Finds what a press inside the shown item should reach. The slider, the item and its content
// panel do not count as targets. If nothing else is found, the press goes to the item's background
// picture, and the result is null when there is none.
TWireComponent* TWireImageSlider::PressTarget(const QPointF& ALocal) const
{
    TWireGroup* shown = VisibleItem();
    if (!shown)
        return nullptr;
    const QPointF scene = mapToScene(ALocal);
    TWireComponent* found = shown->DoFindTopInteractiveTargetCom(nullptr, scene);
    if (found && found != this && found != shown && !qobject_cast<TWireScrollViewPanelContent*>(found))
        return found;
    if (auto* view = qobject_cast<TWireScrollView*>(shown))
        if (TWireScrollViewPanelContent* content = view->ContentPanelChild())
            return content->GetComByAlias(QStringLiteral("backgroundImage"));
    return nullptr;
}

// In the preview the slider claims each hit within its shape, so that a swipe can begin anywhere
// on a picture. Components inside get their presses through MouseDown and MouseUp instead.
TWireComponent* TWireImageSlider::HitTestComponent(const QPointF& AScenePos)
{
    if (!GetIsPreview() || !FSliderIndicator)
        return TWireStackPanel::HitTestComponent(AScenePos);
    return isVisible() && HitTest() && contains(mapFromScene(AScenePos)) ? this : nullptr;
}

void TWireImageSlider::MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    if (!GetIsPreview() || !FSliderIndicator) {
        TWireStackPanel::MouseDown(AButton, AShift, AX, AY);
        return;
    }
    if (AButton != Qt::LeftButton)
        return;
    const QPointF p(AX, AY);
    FCanGest = FSliderIndicator->PressMayStartSwipe(p);
    FPressed = nullptr;
    if (FCanGest) {
        FPressed = PressTarget(p);
        if (FPressed) {
            // The target expects points in its own coordinates, so the press is mapped from the
            // slider to it. MouseUp does the same.
            const QPointF local = FPressed->mapFromItem(this, p);
            FPressed->MouseDown(AButton, AShift, float(local.x()), float(local.y()));
        }
        FDownPosition = p;
    }
}

void TWireImageSlider::MouseMove(TShiftState AShift, float AX, float AY)
{
    if (!GetIsPreview() || !FSliderIndicator) {
        TWireStackPanel::MouseMove(AShift, AX, AY);
        return;
    }
    // A swipe is not tracked here; it is judged on release from the distance to FDownPosition.
    FSliderIndicator->PointerMove(QPointF(AX, AY), AShift.testFlag(TShiftStateFlag::ssLeft));
}

void TWireImageSlider::DoMouseLeave()
{
    TWireStackPanel::DoMouseLeave();
    if (FSliderIndicator)
        FSliderIndicator->PointerLeave();
    // A press that leaves the slider can no longer end as a swipe. The later release asks the
    // indicator instead, whose arrow rectangles have just been emptied.
    FCanGest = false;
}

// Decides between a swipe, a choice on the indicator and a plain click. The pressed component gets
// its release only when no index was chosen.
void TWireImageSlider::MouseUp(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    if (!GetIsPreview() || !FSliderIndicator) {
        TWireStackPanel::MouseUp(AButton, AShift, AX, AY);
        return;
    }
    if (AButton != Qt::LeftButton)
        return;
    const QPointF p(AX, AY);
    int choice = -1;
    if (FCanGest) {
        const double dx = p.x() - FDownPosition.x();
        // More than 20 sideways counts as a swipe. Pressing at 200 and releasing at 170 gives -30
        // and the next item; releasing at 215 gives 15, which stays a click. The minimum and
        // maximum stop at the last and first item.
        if (std::abs(dx) > 20)
            choice = dx < 0 ? std::min(ItemCount() - 1, ItemIndex() + 1) : std::max(0, ItemIndex() - 1);
    } else {
        choice = FSliderIndicator->PointerUp(p, false);
    }
    FCanGest = false;
    if (choice == -1) {
        if (TWireComponent* target = FPressed) {
            const QPointF local = target->mapFromItem(this, p);
            target->MouseUp(AButton, AShift, float(local.x()), float(local.y()));
        }
    } else {
        emit FSliderIndicator->IndexChosen(choice);
    }
    FPressed = nullptr;
    // Tested again because what ran above may have ended the preview, which deletes the indicator.
    // If it is still there it is put back on top.
    if (FSliderIndicator)
        FSliderIndicator->setZValue(1e6);
}

void TWireImageSlider::PropertyToXML(pugi::xml_node AComNode)
{
    TWireStackPanel::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Stored as a whole number of milliseconds; a fraction is cut off, not rounded.
    r.WriteXmlInteger(QStringLiteral("playInterval"), qint64(std::trunc(FPlayInterval->Value())));
    r.WriteXmlString(QStringLiteral("indicatorType"), WireEnumName(FIndicatorType));
    r.WriteXmlString(QStringLiteral("indicatorDirection"), WireEnumName(FIndicatorDirection));
    r.WriteXmlString(QStringLiteral("animate"), WireEnumName(AniType()));
    r.WriteXmlBoolean(QStringLiteral("isAutoPlay"), FIsAutoPlay);
}

void TWireImageSlider::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireStackPanel::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // The stored interval is taken as it is, outside the range's limits too.
    FPlayInterval = std::make_unique<TRange>(1000, 1000, 1000000, 500);
    FPlayInterval->SetValue(float(r.ReadXmlInteger(QStringLiteral("playInterval"))));
    FIndicatorType = r.ReadXmlEnum<TImageSliderIndicatorType>(QStringLiteral("indicatorType"));
    FIndicatorDirection = r.ReadXmlEnum<TImageSliderIndicatorDirection>(QStringLiteral("indicatorDirection"));
    // The base class has already read an animation type from "aniType". The slider's own "animate"
    // value is read afterwards and takes its place.
    SetAniType(r.ReadXmlEnum<TStackPanelAniType>(QStringLiteral("animate")));
    // Goes through the setter so that the inspector's PlayInterval row matches the loaded flag.
    SetIsAutoPlay(r.ReadXmlBoolean(QStringLiteral("isAutoPlay")));
}

#include "moc_UWireStackPanels.cpp"
