/*
 * Builds each pop-up from two children, a background panel and one content component, and turns
 * showing or hiding it into a freshly built list of commands. A request enters through
 * SetCurrentCmdParamValue, which stores the value, rebuilds the commands and updates the toggle
 * state. Open places the content in preview, and doAfterInteractionFinish then either hooks the
 * mouse for closing by click or calls Close, which puts the content back. Derived kinds supply the
 * content through CreateContentCom, and the drawer also replaces the commands and the free
 * position. Both children may be missing, so methods check them before use.
 */
#include "components/kinds/UWirePopupPanels.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptRoutines.h"
#include "Libs/KvComs/URootUI.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "components/kinds/UWireContainers.h"
#include "components/kinds/UWireHotSpots.h"
#include "components/kinds/UWireListMenus.h"
#include "components/kinds/UWireScrollView.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWirePageDocument_new.h"
#include "components/model/UWorkerCanvas.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTextOption>
#include <QThread>
#include <cmath>

namespace {
// Trigger name under which the generated commands are filed. Adding, finding, removing and
// starting them all use it, so a different name in one place would leave commands that never run.
const QString kFire = QStringLiteral("atFire");
// In this command a Value of 0 shows the target and 1 hides it, which is the reverse of what a
// boolean reading would suggest.
const QString kShowCmd = QStringLiteral("Change Visibility");
// Serves as a lookup key, so the text must stay exactly as it is; otherwise CalcFreePosition no
// longer finds the scroll view and ignores its scroll position.
const QString kClipAreaAlias =
    QStringLiteral("__________________________ClidArea_______________________0000000000000000000000");

// Rounds by the current floating-point mode, which by default sends halves to the even neighbour:
// 2.5 gives 2 and 3.5 gives 4. std::lround would give 3 for the first.
double PopupRound(double AValue)
{
    return std::nearbyint(AValue);
}

void SetPopupCmdParam(TInteractiveCommand* ACmd, const char* AName, const QVariant& AValue)
{
    ACmd->PutValue(QString::fromLatin1(AName), AValue);
}

// "Instant": no interpolation, 200 ms, no loop, no reverse.
void SetInstant(TInteractiveCommand* ACmd)
{
    SetPopupCmdParam(ACmd, "AniInterpolation", int(TAniInterpolationType::aiNone));
    SetPopupCmdParam(ACmd, "AniDuration", 200);
    SetPopupCmdParam(ACmd, "AniLoop", false);
    SetPopupCmdParam(ACmd, "AniAutoReverse", false);
}

// Sets interpolation and duration only, so loop and reverse keep what the command already holds.
// The duration is rounded to a whole number, 250.4 becoming 250, and ADuration must not be null.
void SetAnimated(TInteractiveCommand* ACmd, const TRange* ADuration)
{
    SetPopupCmdParam(ACmd, "AniInterpolation", int(TAniInterpolationType::aiLinear));
    SetPopupCmdParam(ACmd, "AniDuration", int(PopupRound(ADuration->Value())));
}

// Without an application object the answer is false, so code that runs then shows no dialog and
// installs no mouse hooks.
bool IsPopupOnMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace

// ---- content group ----

void TWirePopupPanelContent::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                        IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireCanEmptyGroup::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // CreateCentredContent reads this size back, so the content of pop-up and hover panels starts
    // at 300 by 200.
    SetEmptySize(QSizeF(300, 200));
    SetIsIgnoreParentGroupEdit(true);
    SetIsSupportSetAsTarget(false);
}

// Adds a hint on top of the normal drawing, but only outside preview and while the group has no
// children. In editing the hint is text alone; otherwise a dashed frame is drawn with it.
void TWirePopupPanelContent::DrawComponent(QPainter& ACanvas)
{
    TWireCanEmptyGroup::DrawComponent(ACanvas);
    if (GetIsPreview() || !Items().isEmpty())
        return;
    QString text;
    const bool editing = IsEditing();
    if (editing) {
        text = MessageTexts[msgComInteractiveDragComForEdit];
    } else {
        // A fill with any opacity already shows where the group is, so the frame and hint are kept
        // for fully transparent content, which is how new content starts.
        if (EditMode() == TModeGroupEditMode::emReadonly || qAlpha(GetColor()) != 0)
            return;
        ACanvas.save();
        QPen pen(QColor::fromRgba(0xFFC0C0C0u), 1, Qt::DashLine);
        ACanvas.setPen(pen);
        ACanvas.setBrush(Qt::NoBrush);
        // A pen one unit wide is centred on its path, so the half-unit inset keeps the whole
        // stroke inside: a 300 by 200 area gets a 299 by 199 path.
        ACanvas.drawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5));
        ACanvas.restore();
        text = MessageTexts[msgComInteractiveInfoDbClickToEdit];
    }
    ACanvas.save();
    // Multiplied into the painter's present opacity rather than replacing it, so 0.5 on top of 0.5
    // draws at 0.25.
    ACanvas.setOpacity(ACanvas.opacity() * Alpha()->Value());
    // Text is black on a light fill and white on a dark one. Full transparency is tested
    // separately because its colour bits say nothing about what lies behind the text.
    SetCanvasFont(ACanvas, IsLightColor(GetColor()) || qAlpha(GetColor()) == 0 ? 0xFF000000u : 0xFFFFFFFFu,
                  TFontStyles(), 12);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WordWrap);
    // The message holds the break as the four typed characters, backslash r backslash n, so it is
    // turned into a real line feed before drawing.
    ACanvas.drawText(LocalRect(), text.replace(QLatin1String("\\r\\n"), QLatin1String("\n")), option);
    ACanvas.restore();
}

// ---- pop-up base ----

TWirePopupPanelBase::TWirePopupPanelBase() = default;

// The root UI manager may still hold method pointers to this object; both hooks are removed so
// that no later mouse event calls into a destroyed pop-up.
TWirePopupPanelBase::~TWirePopupPanelBase()
{
    RemoveHooks(true);
}

void TWirePopupPanelBase::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                     IPageWorkerLayer* APageLayer, int AZOrder)
{
    // The ranges exist before the base Initialize runs, since most code here dereferences them
    // without a check. Arguments are value, minimum, maximum and frequency.
    FDelayBeforePopup = std::make_unique<TRange>(0, 0, 1000000, 100);
    FAniDuration = std::make_unique<TRange>(200, 0, 1000000, 100);
    FPositionMargin = std::make_unique<TRange>(0, 0, 10000, 1);
    TWireInvisualInteractiveCom::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetEditMode(TModeGroupEditMode::emCreateDeleteChildDeny);
    SetIsSupportSetAsSource(false);
    SetBorderVisible(false);
    SetColor(0x70000000u);
    // Must match the alpha of the colour set just above, 0x70 or 112, because
    // SetIsShowBackground(true) takes the alpha from this field and not from the colour.
    FOldBackgroundAlpha = 0x70;
}

TWirePanel* TWirePopupPanelBase::Background() const
{
    return FBackground;
}

QPointF TWirePopupPanelBase::RootCentre() const
{
    const QSizeF s = RootSize();
    return QPointF(s.width() / 2, s.height() / 2);
}

// RootGroup is not const, hence the cast. A pop-up that has no root yet answers with its own size.
QSizeF TWirePopupPanelBase::RootSize() const
{
    TWireGroup* root = const_cast<TWirePopupPanelBase*>(this)->RootGroup();
    return root ? root->Size() : Size();
}

// Prefers the page size of the document and falls back to the root's size when there is no layer,
// no document or an empty page size.
QSizeF TWirePopupPanelBase::DefaultPageSize() const
{
    if (TWirePageDocument* doc = PageLayer() ? PageLayer()->GetPageDocument() : nullptr)
        if (!doc->PageSize().isEmpty())
            return QSizeF(doc->PageSize());
    return RootSize();
}

// Runs from Initialize too, before the background child has been found. The colour is then kept on
// the pop-up and copied to the panel in doAfterNewComCreated.
void TWirePopupPanelBase::SetColor(TAlphaColor AValue)
{
    TWireInvisualInteractiveCom::SetColor(AValue);
    if (FBackground)
        FBackground->SetColor(AValue);
}

// Hides the background by taking its alpha to 0, leaving the pop-up's own colour alone. With
// 0x70000000, switching off saves 112 and gives the panel 0x00000000; switching on puts 112 back
// in the top byte. A repeated call with false saves the same alpha again, because it is read from
// the pop-up and not from the panel.
void TWirePopupPanelBase::SetIsShowBackground(bool AValue)
{
    // Stored before the check, so a choice made while there is no background is still known to
    // DoBeforeStartInteraction, which applies it.
    FIsShowBackground = AValue;
    if (!FBackground)
        return;
    const TAlphaColor rgb = GetColor() & 0x00FFFFFFu;
    if (AValue) {
        FBackground->SetColor(rgb | (TAlphaColor(std::lround(FOldBackgroundAlpha)) << 24));
    } else {
        FOldBackgroundAlpha = float(qAlpha(GetColor()));
        FBackground->SetColor(rgb);
    }
}

void TWirePopupPanelBase::SetAniInterpoationType(TAniInterpolationType AValue)
{
    FAniInterpolationType = AValue;
    InteractiveCmdsSupported()->SetCmdParamValue(kShowCmd, QStringLiteral("AniInterpolation"), int(AValue));
}

// Copies the value only and leaves the present limits alone; null is ignored. SetPositionMargin
// works the same way.
void TWirePopupPanelBase::SetDelayBeforePopup(const TRange* AValue)
{
    if (AValue)
        FDelayBeforePopup->SetValue(AValue->Value());
}

void TWirePopupPanelBase::SetAniDuration(const TRange* AValue)
{
    // Unlike the other two range setters this takes over the limits and frequency as well, by
    // building a new range. The caller keeps its own object, and a pointer to the former range is
    // invalid afterwards.
    if (AValue)
        FAniDuration = std::make_unique<TRange>(AValue->Value(), AValue->Min(), AValue->Max(), AValue->Frequency());
}

void TWirePopupPanelBase::SetPositionMargin(const TRange* AValue)
{
    if (AValue)
        FPositionMargin->SetValue(AValue->Value());
}

// Refuses a screen-relative position on a blank platform, which leaves the earlier policy in
// force. Every other combination is stored.
void TWirePopupPanelBase::SetPositionPolicy(TPopupPanelPositionPolicy AValue)
{
    if (PagePlatform() == TWirePlatform::WtBlank && AValue == TPopupPanelPositionPolicy::ppScreenFix) {
        // A page being read (possibly on a worker thread) keeps its policy without asking.
        if (FIsReadingXml || !IsPopupOnMainThread()) {
            TLogger::GetInstance()->Warn(QStringLiteral("A pop-up on a blank page cannot be placed relative to the screen."));
            return;
        }
        // The counter flips between 0 and 1, so the dialog appears on the first refusal, stays
        // away on the second and appears again on the third.
        if (FPopupTipsCount % 2 == 0)
            TAlert::Ok(MessageTexts[msgComPopupPanelPositionPolicyIsIllegal]);
        FPopupTipsCount = (FPopupTipsCount + 1) % 2;
        // Announced although the value did not change, so that a listener showing the refused
        // choice can read the kept one again.
        NotifyWorkerPropertyChanged(QStringLiteral("PositionPolicy"), true);
        return;
    }
    FPositionPolicy = AValue;
    // The set of enabled properties depends on the policy, so it is worked out again after each
    // accepted change.
    DoSetPropInitiaToInspector();
}

void TWirePopupPanelBase::doCreateNewComChildren()
{
    TWireInvisualInteractiveCom::doCreateNewComChildren();
    SetIsForceCreateChild(true);
    // Initialize denied creating children, so the force flag has to be up during creation. The
    // guard lowers it on every way out, including the exception that the drawer's CreateContentCom
    // throws on a platform that is not mobile.
    struct TClearFlag {
        TWireGroup* G;
        ~TClearFlag() { G->SetIsForceCreateChild(false); }
    } clear{this};
    // The alias matters: doAfterNewComCreated finds the panel by it, and the content likewise by
    // "content". A CreateContentCom that used another alias would leave the pop-up without
    // content.
    CreateNewCom(QStringLiteral("Panel"), QPointF(0, 0), QStringLiteral("background"));
    CreateContentCom();
}

void TWirePopupPanelBase::doAfterNewComCreated()
{
    TWireInvisualInteractiveCom::doAfterNewComCreated();
    // Pointers come from the aliases and not from the creation calls, so they do not depend on
    // what CreateContentCom returned. If either child is missing or the background is not a panel,
    // set-up stops and the checks elsewhere keep the pop-up idle.
    FBackground = qobject_cast<TWirePanel*>(GetComByAlias(QStringLiteral("background")));
    FContent = GetComByAlias(QStringLiteral("content"));
    if (!FBackground || !FContent)
        return;
    TWirePanel* bg = FBackground;
    bg->SetIsShowTip(false);
    // The background covers the whole root and is fixed there: it cannot be moved, edited or used
    // as a target, and it starts hidden until a show command reveals it.
    bg->SetSize(RootSize());
    bg->SetBorderVisible(false);
    bg->SetSizeModes(TComSizeModes());
    bg->SetCanMove(false);
    bg->SetEditMode(TModeGroupEditMode::emReadonly);
    bg->SetIsSupportSetAsTarget(false);
    bg->SetIsLocked(true, false);
    bg->SetCanEdited(false);
    bg->setVisible(false);
    bg->SetColor(GetColor());
    bg->SetIgnoreRestorePropName(QStringLiteral("Visible"));
    FContent->SetIgnoreRestorePropName(QStringLiteral("Visible"));
    FContent->SetCanEdited(false);
}

void TWirePopupPanelBase::InitInteractiveCmdsSupported()
{
    TInteractiveCommandList* list = InteractiveCmdsSupported();
    const QString name = QStringLiteral("Popup State Change");
    list->doCreateCommandInit(name);
    // The default 2 is neither show (0) nor hide (1), so SetCurrentCmdParamValue treats it as a
    // toggle.
    list->AssignParam(name, QStringLiteral("Value"), QString(), 2);
    list->AssignParam(name, QStringLiteral("AniType"), QString(), int(FAniType_Mobile));
    list->AssignParam(name, QStringLiteral("AniInterpolation"), QString(), int(FAniInterpolationType));
}

// Enables just the properties that count under the present policy. With ppFree on a mobile
// platform, for example, AniType_Mobile, AniDuration and DelayBeforePopup are on, while AniType,
// the margin and both position modes are off.
void TWirePopupPanelBase::DoSetPropInitiaToInspector()
{
    TWireInvisualInteractiveCom::DoSetPropInitiaToInspector();
    const bool mobile = IsMobilePlatform(PagePlatform());
    const bool free = FPositionPolicy == TPopupPanelPositionPolicy::ppFree;
    EnablePropertyInInspector(QStringLiteral("AniType"), !mobile && free);
    EnablePropertyInInspector(QStringLiteral("AniType_Mobile"), mobile && free);
    EnablePropertyInInspector(QStringLiteral("PositionMargin"), !free);
    EnablePropertyInInspector(QStringLiteral("PositionScreenMode"),
                              FPositionPolicy == TPopupPanelPositionPolicy::ppScreenFix);
    EnablePropertyInInspector(QStringLiteral("PositionComMode"),
                              FPositionPolicy == TPopupPanelPositionPolicy::ppSourceCom);
    EnablePropertyInInspector(QStringLiteral("AniDuration"), free);
    EnablePropertyInInspector(QStringLiteral("DelayBeforePopup"), free);
}

// Adds one command for the target and fills it in two layers, standard defaults first and the
// caller's pairs after them, so the caller's values win. Swapping the layers would let Assign
// overwrite what the caller asked for.
TInteractiveCommand* TWirePopupPanelBase::AddFireCmd(TInteractiveEntry* AEntry, TWireComponent* ATarget,
                                                     const QString& ACmdName,
                                                     std::initializer_list<std::pair<const char*, QVariant>> AParams)
{
    TInteractiveRecord rec = AddInteractiveCmd(AEntry, kFire, ATarget, ACmdName, true);
    TInteractiveCommand* cmd = rec.Command;
    // Defaults go only into a command without parameters, so values it already carries are kept.
    // The checked mark is set after Assign, which may have replaced it.
    if (cmd->FParams.Items.empty())
        if (const TInteractiveCommand* d = StandardCommandDefaults(ACmdName)) {
            cmd->Assign(*d);
            cmd->FIsChecked = true;
        }
    for (const auto& [name, value] : AParams)
        SetPopupCmdParam(cmd, name, value);
    return cmd;
}

// Entry point for a show, hide or toggle request. It only prepares: the commands are built and the
// toggle state is updated, but the caller has to start the interaction, as CloseByClick does.
void TWirePopupPanelBase::SetCurrentCmdParamValue(const QVariant& AValue)
{
    if (!FBackground || !FContent)
        return;
    // Kept for IsShowCommand, which later has to tell whether the interaction was a show or a
    // hide.
    FCurrentCmdnParamValue = AValue;
    TInteractiveEntry* entry = InteractiveEntries()->Item(0);
    entry->RemoveInteractiveCmd(kFire, FContent->ID(), kShowCmd);
    bool ok = false;
    const int value = AValue.toInt(&ok);
    if (ok && value == 0) {
        RebuildPopupCommands(0);
        SetIsToggled(true);
    } else if (ok && value == 1) {
        RebuildPopupCommands(1);
        SetIsToggled(false);
    } else {
        // The commands are built from the state before the flip: an open pop-up is toggled, gets
        // the hide commands (1) and is then marked closed. Text that is not a number also ends up
        // here.
        RebuildPopupCommands(IsToggled() ? 1 : 0);
        SetIsToggled(!IsToggled());
    }
}

// Relies on SetCurrentCmdParamValue having updated the toggle state already. For a toggle with
// value 2 on a closed pop-up, the state is true by now and the answer is show. Before the first
// request the stored value is invalid and the answer is false.
bool TWirePopupPanelBase::IsShowCommand() const
{
    bool ok = false;
    const int value = FCurrentCmdnParamValue.toInt(&ok);
    if (!FCurrentCmdnParamValue.isValid())
        return false;
    return (ok && value == 0) || (!(ok && value == 1) && IsToggled());
}

void TWirePopupPanelBase::RebuildPopupCommands(int AValue)
{
    if (!FBackground)
        return;
    // Commands of the previous direction are dropped first; otherwise hide and show steps would
    // pile up in the same entry.
    InteractiveEntries()->Item(0)->Clear();
    TInteractiveEntry* entry = InteractiveEntries()->Item(0);
    // Background and content get the same direction, but only the background's fade depends on
    // FIsBackgroundFade.
    AddFireCmd(entry, FBackground, kShowCmd,
               {{"ForceFromInitValue", true},
                {"ForceSetVisible", true},
                {"Value", AValue != 0 ? 1 : 0},
                {"AniInterpolation", FIsBackgroundFade ? 1 : 0}});
    if (TInteractiveTarget* t = entry->FindTarget(kFire, FBackground->ID()))
        t->FExecMode = TInteractiveExecuteMode::emParallel;
    BuildContentCommands(entry, AValue);
}

// Hiding is a single instant command whatever the animation type. Showing takes one command for
// none and fade, and otherwise three: bring the content to its starting state, make it visible,
// animate it to its final state.
void TWirePopupPanelBase::BuildContentCommands(TInteractiveEntry* AEntry, int AValue)
{
    if (!FBackground || !FContent)
        return;
    TWireComponent* c = FContent;
    const QVariant delay = double(FDelayBeforePopup->Value());
    if (AValue != 0) {
        TInteractiveCommand* hide = AddFireCmd(AEntry, c, kShowCmd, {{"ForceSetVisible", true}, {"Value", 1}});
        SetInstant(hide);
        return;
    }
    TPopupPanelAniType_Mobile ani = FAniType_Mobile;
    // The desktop setting is mapped onto the mobile enum, so one switch serves both platforms.
    // Values other than fade and zoom become none.
    if (!IsMobilePlatform(PagePlatform()))
        ani = FAniType == TPopupPanelAniType::dnFade     ? TPopupPanelAniType_Mobile::aniFade
            : FAniType == TPopupPanelAniType::dnZoomIn ? TPopupPanelAniType_Mobile::aniZoomIn
                                                       : TPopupPanelAniType_Mobile::aniNone;
    // The delay belongs to the first step only. Where a preparing step carries it, the show step
    // gets an explicit 0; with a delay of 500 the sequence would otherwise wait twice, 1000 in
    // all.
    auto show = [&](bool AWithDelay) {
        TInteractiveCommand* cmd =
            AddFireCmd(AEntry, c, kShowCmd, {{"ForceFromInitValue", true}, {"ForceSetVisible", true}, {"Value", 0}});
        SetPopupCmdParam(cmd, "Delay", AWithDelay ? delay : QVariant(0));
        return cmd;
    };
    const QSizeF page = RootSize();
    // Position and size are read now and written into the commands as numbers, so the commands
    // must be built again if the content is moved or resized before they run.
    const double cx = c->X(), cy = c->Y(), cw = c->Width(), ch = c->Height();
    switch (ani) {
    case TPopupPanelAniType_Mobile::aniNone:
        SetInstant(show(true));
        return;
    case TPopupPanelAniType_Mobile::aniFade:
        SetAnimated(show(true), FAniDuration.get());
        return;
    case TPopupPanelAniType_Mobile::aniZoomIn: {
        // Scales the still hidden content to 0 first. Without this step it would flash at full
        // size before growing.
        TInteractiveCommand* first = AddFireCmd(AEntry, c, QStringLiteral("Scale"),
                                                {{"ValueFromCurrent", true}, {"ValueMode", 1}, {"ScaleDirection", 0},
                                                 {"ToScaleX", 0}, {"ToScaleY", 0}, {"Delay", delay}});
        SetInstant(first);
        SetInstant(show(false));
        SetAnimated(AddFireCmd(AEntry, c, QStringLiteral("Scale"),
                               {{"ValueFromCurrent", true}, {"ValueMode", 1}, {"ScaleDirection", 0},
                                {"ToScaleX", 1}, {"ToScaleY", 1}}),
                    FAniDuration.get());
        break;
    }
    case TPopupPanelAniType_Mobile::aniMoveUp:
    case TPopupPanelAniType_Mobile::aniMoveDown:
    case TPopupPanelAniType_Mobile::aniMoveLeft:
    case TPopupPanelAniType_Mobile::aniMoveRight: {
        // Starting values are those of aniMoveUp, and the branches below replace them for the
        // other directions. On a 360 by 640 page, content 200 high starts at y 640 and moves by
        // -200, ending at 440 flush with the bottom. Moving down ends at y 0, moving left ends
        // flush with the right edge, and moving right ends at x 0.
        double toX = cx, toY = page.height(), byX = 0, byY = -ch;
        if (ani == TPopupPanelAniType_Mobile::aniMoveDown) {
            toY = -ch;
            byY = ch;
        } else if (ani == TPopupPanelAniType_Mobile::aniMoveLeft) {
            toX = page.width();
            toY = cy;
            byX = -cw;
            byY = 0;
        } else if (ani == TPopupPanelAniType_Mobile::aniMoveRight) {
            toX = -cw;
            toY = cy;
            byX = cw;
            byY = 0;
        }
        // The two Move commands differ in mode: 1 goes with the absolute ToX and ToY, 0 with the
        // relative ByX and ByY.
        SetInstant(AddFireCmd(AEntry, c, QStringLiteral("Move"),
                              {{"ValueFromCurrent", true}, {"MoveMode", 1}, {"ToX", toX}, {"ToY", toY}, {"Delay", delay}}));
        SetInstant(show(false));
        TInteractiveCommand* move = AddFireCmd(AEntry, c, QStringLiteral("Move"),
                                               {{"ValueFromCurrent", true}, {"MoveMode", 0}, {"ByX", byX}, {"ByY", byY}});
        SetAnimated(move, FAniDuration.get());
        SetPopupCmdParam(move, "AniInterpolation", 1);
        break;
    }
    case TPopupPanelAniType_Mobile::aniExpandDown:
    case TPopupPanelAniType_Mobile::aniExpandRight: {
        const bool down = ani == TPopupPanelAniType_Mobile::aniExpandDown;
        // Only one side grows. Expanding down keeps the full width and starts at the minimum
        // height, so 300 by 200 content with a minimum height of 10 goes from 300 by 10 to 300 by
        // 200.
        const QSizeF minSize = c->GetMinSize();
        SetInstant(AddFireCmd(AEntry, c, QStringLiteral("Resize"),
                              {{"ValueFromCurrent", true}, {"ValueMode", 1}, {"ResizeDirection", 0},
                               {"ToWidth", down ? cw : minSize.width()}, {"ToHeight", down ? minSize.height() : ch},
                               {"Delay", delay}}));
        SetInstant(show(false));
        SetAnimated(AddFireCmd(AEntry, c, QStringLiteral("Resize"),
                               {{"ValueFromCurrent", true}, {"ValueMode", 1}, {"ResizeDirection", 0}, {"ToWidth", cw},
                                {"ToHeight", ch}}),
                    FAniDuration.get());
        break;
    }
    }
    // The steps depend on each other, so they run one after another. In parallel the content could
    // become visible before it is shrunk or moved away.
    if (TInteractiveTarget* t = AEntry->FindTarget(kFire, c->ID()))
        t->FExecMode = TInteractiveExecuteMode::emSequence;
}

void TWirePopupPanelBase::DoBeforeStartInteraction()
{
    TWireInvisualInteractiveCom::DoBeforeStartInteraction();
    // Shown, the content lies above everything on the page (in preview it is a child of
    // the root group).
    if (IsShowCommand() && FContent)
        FContent->setZValue(1e6);
    // Applies the stored flag to the panel's colour just before it is shown, which also covers a
    // flag set directly by XMLToProperty or before the panel existed.
    SetIsShowBackground(FIsShowBackground);
}

// Outside preview only the base part runs, so the designed position of the content is never
// touched while a page is being edited.
void TWirePopupPanelBase::Open()
{
    TWireInvisualInteractiveCom::Open();
    if (!FBackground || !FContent || !GetIsPreview())
        return;
    SetHitTest(false);
    // With the pop-up itself out of hit testing, the background alone decides whether clicks reach
    // the page below: a shown one catches them, a hidden one lets them through.
    FBackground->SetHitTest(FIsShowBackground);
    float x = FContent->X(), y = FContent->Y();
    switch (FPositionPolicy) {
    case TPopupPanelPositionPolicy::ppFree: CalcFreePosition(x, y); break;
    case TPopupPanelPositionPolicy::ppScreenFix: CalcScreenFixPosition(x, y); break;
    case TPopupPanelPositionPolicy::ppSourceCom: CalcSourceComPosition(x, y); break;
    }
    // Has to be saved before the move below, because Close uses it to return the content to where
    // it was designed.
    FOldContentPosition = FContent->pos();
    FContent->SetPoisition(x, y);
    FContentPosChanged = true;
    FBackground->SetPoisition(0, 0);
    FBackground->SetSize(Size());
}

// Keeps the designed position on platforms that are not mobile. On mobile ones it corrects Y,
// either for the scroll position of the clip area or so that the content does not hang below the
// page.
void TWirePopupPanelBase::CalcFreePosition(float& AX, float& AY)
{
    AX = FContent->X();
    AY = FContent->Y();
    if (!IsMobilePlatform(PagePlatform()))
        return;
    const double h = DefaultPageSize().height();
    TWireGroup* root = RootGroup();
    if (auto* clip = root ? qobject_cast<TWireScrollView*>(root->GetComByAlias(kClipAreaAlias)) : nullptr) {
        TWireComponent* src = FInteractiveSourceCom;
        // Climbs from the component that opened the pop-up to see whether it sits inside the
        // scroll view. If so, the scroll offset is taken off and the page limit below is skipped:
        // y 900 scrolled by 400 gives 500. Without a source the loop does nothing.
        for (TWireComponent* p = src; p; p = p->ParentGroup())
            if (p == clip) {
                AY -= clip->VertPosition();
                return;
            }
    }
    // On a page 640 high, content 200 high at y 600 would end at 800, so it is moved up to 440.
    // Content taller than the page starts at 0.
    if (AY + FContent->Height() > h)
        AY = float(std::max(0.0, h - FContent->Height()));
}

// Top and bottom set Y alone and leave X as designed; only centring changes both. With a page
// height of 640, a margin of 10 and content 200 high, the bottom mode gives 430.
void TWirePopupPanelBase::CalcScreenFixPosition(float& AX, float& AY)
{
    AX = FContent->X();
    AY = FContent->Y();
    const QSizeF page = DefaultPageSize();
    const double margin = FPositionMargin->Value();
    switch (FPositionScreenMode) {
    case TPopupPositoinScreenMode::psTop: AY = float(margin); break;
    case TPopupPositoinScreenMode::psCenter:
        // The difference is rounded before it is halved, so the result can still end in .5: 640
        // less 201 gives 439 and then 219.5.
        AY = float(PopupRound(page.height() - FContent->Height()) / 2);
        AX = float(PopupRound(page.width() - FContent->Width()) / 2);
        break;
    case TPopupPositoinScreenMode::psBottom: AY = float(page.height() - margin - FContent->Height()); break;
    }
}

// Puts the content beside the component that opened it. One axis changes and the other stays as
// designed; without a source or root both stay.
void TWirePopupPanelBase::CalcSourceComPosition(float& AX, float& AY)
{
    AX = FContent->X();
    AY = FContent->Y();
    TWireComponent* src = FInteractiveSourceCom;
    TWireGroup* root = RootGroup();
    if (!src || !root)
        return;
    // The source may be nested in groups, so its rectangle goes through scene coordinates into
    // those of the root, which is the content's parent in preview.
    const QRectF r = root->mapRectFromScene(src->mapRectToScene(src->LocalRect()));
    const double m = FPositionMargin->Value();
    switch (FPositionComMode) {
    // For a source whose top is at 300, a margin of 8 and content 200 high, Y becomes 92.
    case TPopupPositoinComMode::pcTop: AY = float(r.top() - m - FContent->Height()); break;
    case TPopupPositoinComMode::pcBottom: AY = float(r.bottom() + m); break;
    case TPopupPositoinComMode::pcLeft: AX = float(r.left() - m - FContent->Width()); break;
    case TPopupPositoinComMode::pcRight: AX = float(r.right() + m); break;
    }
}

// A finished show leaves the pop-up open and starts listening for clicks. A finished hide, or an
// interaction that was cut short in either direction, closes it.
void TWirePopupPanelBase::doAfterInteractionFinish(bool AIsByTerminate)
{
    TWireInvisualInteractiveCom::doAfterInteractionFinish(AIsByTerminate);
    if (AIsByTerminate) {
        Close();
        return;
    }
    if (IsShowCommand()) {
        // Hooks go in only after the show has finished, so a click during the opening animation
        // does not reach the closing logic.
        InstallHooks();
        Repaint();
        return;
    }
    Close();
}

// FHooked keeps a repeated show from registering the handlers twice, and off the main thread
// nothing is hooked.
void TWirePopupPanelBase::InstallHooks()
{
    if (FHooked || !IsPopupOnMainThread())
        return;
    RootUI();
    TFormUIManager* ui = TRootUI::Manager();
    if (!ui)
        return;
    ui->HookMouseDown(true, false, false, MakeMethodPointer(this, &TWirePopupPanelBase::OnRootMouseDown));
    ui->HookMouseUp(false, false, false, MakeMethodPointer(this, &TWirePopupPanelBase::OnRootMouseUp));
    FHooked = true;
}

// Does not look at FHooked, because CloseByClick and OnRootMouseUp remove single hooks without
// changing that flag. Pass true when no mouse release is to be handled any more.
void TWirePopupPanelBase::RemoveHooks(bool AMouseUpToo)
{
    TFormUIManager* ui = TRootUI::Manager();
    if (!ui) {
        FHooked = false;
        return;
    }
    ui->UnHookMouseDown(MakeMethodPointer(this, &TWirePopupPanelBase::OnRootMouseDown));
    if (AMouseUpToo)
        ui->UnHookMouseUp(MakeMethodPointer(this, &TWirePopupPanelBase::OnRootMouseUp));
    FHooked = false;
}

QRectF TWirePopupPanelBase::SceneRectOf(const TWireComponent* ACom) const
{
    return ACom->mapRectToScene(ACom->LocalRect());
}

// Looks through all components under the root by rectangle, not by what lies on top, so a trigger
// covered by the background is still found. It counts when one of its entries has this pop-up as a
// target of "atClick".
bool TWirePopupPanelBase::IsOnPopupTriggerCom(const QPointF& AScenePos) const
{
    TWireGroup* root = const_cast<TWirePopupPanelBase*>(this)->RootGroup();
    if (!root)
        return false;
    TWireComList all;
    root->GetAllChildComs(all);
    for (TWireComponent* c : all) {
        if (c == this || !SceneRectOf(c).contains(AScenePos))
            continue;
        for (const auto& e : c->InteractiveEntries()->FItems)
            if (e->FindTarget(QStringLiteral("atClick"), ID()))
                return true;
    }
    return false;
}

// Decides in a fixed order: ignore the press while an interaction runs, follow a page link under
// it, leave a trigger component alone, and only then apply the closing mode.
void TWirePopupPanelBase::OnRootMouseDown(QObject*, Qt::MouseButton, TShiftState, float AX, float AY)
{
    if (IInteractionRunner* runner = InteractionRunner(); runner && runner->IsRunning())
        return;
    if (!FBackground || !FContent)
        return;
    const QPointF scene(AX, AY);
    TWireGroup* root = RootGroup();
    TWireComponent* top = root ? root->HitTestComponent(scene) : nullptr;
    QRectF clickRect;
    // The rectangle limits where page links are handled, and in the out-size mode it is also the
    // area that keeps the pop-up open. With cmNone it stays empty and contains no point, so
    // neither happens.
    switch (FCloseByClickMode) {
    case TPopupPanelCloseByClickMode::cmClickAllArea: clickRect = SceneRectOf(this); break;
    case TPopupPanelCloseByClickMode::cmClickOutSizeArea:
        // One unit is added on each side, so content from 100 to 300 also accepts a press at 99 or
        // 301. Parts of it beyond the root are cut off and count as outside.
        clickRect = SceneRectOf(FContent).adjusted(-1, -1, 1, 1);
        if (root)
            clickRect = clickRect.intersected(SceneRectOf(root));
        break;
    case TPopupPanelCloseByClickMode::cmNone: break;
    }
    if (top && top->IsSupportSetAsSource() && clickRect.contains(scene) && !dynamic_cast<IIncludePage*>(top)) {
        const QPointF local = top->mapFromScene(scene);
        if (TWireLink* link = top->GetPageLinkByPoint(local); link && link->IsValidPageLink()) {
            top->SetIsIgnoreLongPress(true);
            TTriggerRecord trigger;
            top->FillTrigger(trigger, local);
            TWirePage* current = PageLayer() ? PageLayer()->GetCurrentPage() : nullptr;
            // A link to another page leaves this one, so the hooks go before the jump is
            // triggered. They stay for a link to the same page, where the pop-up remains open.
            if (!current || link->TargetPageID() != current->ID())
                RemoveHooks(true);
            top->TriggerInteraction(QStringLiteral("atClick"), trigger, false);
            return;
        }
    }
    // The trigger's own click will act on the pop-up. Closing it here as well would make a toggle
    // find it closed and open it again.
    if (IsOnPopupTriggerCom(scene))
        return;
    switch (FCloseByClickMode) {
    case TPopupPanelCloseByClickMode::cmClickAllArea:
        // Remembers what was pressed, with the point in that component's own coordinates, so that
        // OnRootMouseUp can still deliver the click once the closing has begun.
        FDownComponent = top;
        if (top)
            FDownComponentMousePos = top->mapFromScene(scene);
        CloseByClick();
        break;
    case TPopupPanelCloseByClickMode::cmClickOutSizeArea:
        if (!clickRect.contains(scene))
            CloseByClick();
        break;
    case TPopupPanelCloseByClickMode::cmNone: break;
    }
}

// Removes only the mouse-down hook, so a second press cannot start closing again while the release
// of this one is still received.
void TWirePopupPanelBase::CloseByClick()
{
    if (TFormUIManager* ui = TRootUI::Manager())
        ui->UnHookMouseDown(MakeMethodPointer(this, &TWirePopupPanelBase::OnRootMouseDown));
    // The hide commands must be in the entry before it is started; otherwise the earlier show
    // commands would run again.
    SetCurrentCmdParamValue(1);
    StartInteraction(kFire, InteractiveEntries()->Item(0), nullptr);
}

// In the click-anywhere mode this passes the click on to the component under the press, so one
// click both closes the pop-up and works the page. Without a matching entry nothing is started.
void TWirePopupPanelBase::OnRootMouseUp(QObject*, Qt::MouseButton, TShiftState, float, float)
{
    if (FCloseByClickMode == TPopupPanelCloseByClickMode::cmClickAllArea && FDownComponent) {
        TWireComponent* down = FDownComponent;
        TTriggerRecord trigger;
        down->FillTrigger(trigger, FDownComponentMousePos);
        if (trigger.Entry)
            down->StartInteraction(QStringLiteral("atClick"), trigger.Entry, nullptr);
    }
    FDownComponent = nullptr;
    // The hook lasts for one release and then removes itself; InstallHooks adds it again after the
    // next show.
    if (TFormUIManager* ui = TRootUI::Manager())
        ui->UnHookMouseUp(MakeMethodPointer(this, &TWirePopupPanelBase::OnRootMouseUp));
    if (TFormUIManager* ui = TRootUI::Manager(); ui && FHooked) {
        // The mouse-down hook may still be there (the click kept the pop-up open).
        Q_UNUSED(ui);
    }
}

void TWirePopupPanelBase::Close()
{
    if (!FContent)
        return;
    if (TFormUIManager* ui = TRootUI::Manager()) {
        ui->UnHookMouseDown(MakeMethodPointer(this, &TWirePopupPanelBase::OnRootMouseDown));
        // In preview the mouse-up hook is left in place, because closing can finish between press
        // and release while OnRootMouseUp still has the click to deliver.
        if (!GetIsPreview())
            ui->UnHookMouseUp(MakeMethodPointer(this, &TWirePopupPanelBase::OnRootMouseUp));
    }
    FHooked = false;
    // The flag is set only by Open, so a second Close, or one without an Open before it, does not
    // move the content to an outdated position.
    if (GetIsPreview() && FContentPosChanged) {
        FContent->SetPoisition(float(FOldContentPosition.x()), float(FOldContentPosition.y()));
        FContentPosChanged = false;
    }
    TWireInvisualInteractiveCom::Close();
}

void TWirePopupPanelBase::doSetIsEditing(bool AValue)
{
    TWireInvisualInteractiveCom::doSetIsEditing(AValue);
    // Both children are normally hidden, so entering the edit state shows them. Leaving it does
    // not hide them here.
    if (AValue && FContent && FBackground) {
        FContent->SetIsShow(true);
        FBackground->SetIsShow(true);
    }
}

// Entering preview lends the content to the root group so it can lie above the rest of the page.
// Leaving preview undoes this and everything that a running pop-up may have changed.
void TWirePopupPanelBase::DoSetIsPreview(bool AValue)
{
    TWireInvisualInteractiveCom::DoSetIsPreview(AValue);
    if (!FBackground || !FContent)
        return;
    TWireGroup* root = RootGroup();
    if (AValue) {
        SetHitTest(false);
        FBackground->SetHitTest(FIsShowBackground);
        // Taken before the change of parent and restored on leaving, since animations may move or
        // resize the content during preview.
        FContentOldRect = QRectF(FContent->pos(), FContent->Size());
        if (root && FContent->parentItem() != root)
            FContent->setParentItem(root);
    } else {
        SetHitTest(true);
        FBackground->SetIsLocked(true, true);
        if (FContent->parentItem() != this)
            FContent->setParentItem(this);
        // Replaces the very high value set when the content was shown with its ordinary place
        // among the children.
        FContent->setZValue(IndexOf(FContent));
        FContent->SetPoisition(float(FContentOldRect.x()), float(FContentOldRect.y()));
        // An empty saved size is not applied, so the content never collapses to nothing when no
        // size was recorded.
        if (!FContentOldRect.size().isEmpty())
            FContent->SetSize(FContentOldRect.size());
        RemoveHooks(true);
        ClearInteractiveDatas();
    }
}

void TWirePopupPanelBase::PropertyToXML(pugi::xml_node AComNode)
{
    TWireInvisualInteractiveCom::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    // The base call may have left the reader at another node, so it is pointed at this component
    // again before writing. Reading and the drawer's own pair do the same.
    r.SetComXmlNode(AComNode);
    r.WriteXmlBoolean(QStringLiteral("isBackgroundFade"), FIsBackgroundFade);
    // Enums are stored by name, so renaming a value changes what existing pages can be read with.
    r.WriteXmlString(QStringLiteral("aniType_Mobile"), WireEnumName(FAniType_Mobile));
    r.WriteXmlString(QStringLiteral("aniType"), WireEnumName(FAniType));
    r.WriteXmlString(QStringLiteral("closeByClickMode"), WireEnumName(FCloseByClickMode));
    r.WriteXmlBoolean(QStringLiteral("isShowBackground"), FIsShowBackground);
    r.WriteXmlFloat(QStringLiteral("delayBeforePopup"), FDelayBeforePopup->Value());
    r.WriteXmlFloat(QStringLiteral("aniDuration"), FAniDuration->Value());
    r.WriteXmlString(QStringLiteral("positionPolicy"), WireEnumName(FPositionPolicy));
    r.WriteXmlFloat(QStringLiteral("positionMargin"), FPositionMargin->Value());
    r.WriteXmlString(QStringLiteral("positionScreenMode"), WireEnumName(FPositionScreenMode));
    r.WriteXmlString(QStringLiteral("positionComMode"), WireEnumName(FPositionComMode));
}

void TWirePopupPanelBase::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireInvisualInteractiveCom::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Written straight to the fields, so no setter effects run while loading; the background
    // colour, for instance, follows only when an interaction starts.
    FIsBackgroundFade = r.ReadXmlBoolean(QStringLiteral("isBackgroundFade"));
    FAniType_Mobile = r.ReadXmlEnum<TPopupPanelAniType_Mobile>(QStringLiteral("aniType_Mobile"));
    FAniType = r.ReadXmlEnum<TPopupPanelAniType>(QStringLiteral("aniType"));
    FCloseByClickMode = r.ReadXmlEnum<TPopupPanelCloseByClickMode>(QStringLiteral("closeByClickMode"));
    FIsShowBackground = r.ReadXmlBoolean(QStringLiteral("isShowBackground"));
    // Ranges keep their limits: a stored value outside them is taken as the range takes it.
    FDelayBeforePopup->SetValue(r.ReadXmlFloat(QStringLiteral("delayBeforePopup")));
    FAniDuration->SetValue(r.ReadXmlFloat(QStringLiteral("aniDuration")));
    FPositionMargin->SetValue(r.ReadXmlFloat(QStringLiteral("positionMargin")));
    FPositionScreenMode = r.ReadXmlEnum<TPopupPositoinScreenMode>(QStringLiteral("positionScreenMode"));
    FPositionComMode = r.ReadXmlEnum<TPopupPositoinComMode>(QStringLiteral("positionComMode"));
    // The policy alone goes through its setter, so a stored page cannot bypass the rule for blank
    // platforms. The flag around the call turns the dialog into a log warning.
    const auto policy = r.ReadXmlEnum<TPopupPanelPositionPolicy>(QStringLiteral("positionPolicy"));
    FIsReadingXml = true;
    SetPositionPolicy(policy);
    FIsReadingXml = false;
}

// ---- pop-up panel and hover panel ----

namespace {
// An empty content group centred on the page, transparent, borderless and locked.
TWireComponent* CreateCentredContent(TWirePopupPanelBase* APopup, const QPointF& ACentre)
{
    TWireComponent* c = APopup->CreateNewCom(QStringLiteral("PopupPanelContent"), QPointF(0, 0),
                                             QStringLiteral("content"));
    if (!c)
        return nullptr;
    auto* g = qobject_cast<TWireGroup*>(c);
    // The size must be set before the position, which is computed from it. On a 360 by 640 root,
    // 300 by 200 content lands at (30, 220).
    c->SetSize(g ? g->EmptySize() : QSizeF(300, 200));
    c->SetPoisition(float(PopupRound(ACentre.x() - c->Width() / 2)), float(PopupRound(ACentre.y() - c->Height() / 2)));
    c->SetColor(0x00FFFFFFu);
    c->SetBorderVisible(false);
    c->SetIsLocked(true, false);
    return c;
}
} // namespace

TWireComponent* TWirePopupPanel::CreateContentCom()
{
    return CreateCentredContent(this, RootCentre());
}

void TWireHoverPanel::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                 int AZOrder)
{
    TWirePopupPanelBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // A temporary range is enough, because SetDelayBeforePopup copies the value and keeps no
    // pointer.
    TRange fresh(0, 0, 1000000, 100);
    SetDelayBeforePopup(&fresh);
}

TWireComponent* TWireHoverPanel::CreateContentCom()
{
    return CreateCentredContent(this, RootCentre());
}

// Replaces the base version without calling it, so this kind registers "Hover" and not "Popup
// State Change". The default value 2 again means toggle.
void TWireHoverPanel::InitInteractiveCmdsSupported()
{
    TInteractiveCommandList* list = InteractiveCmdsSupported();
    const QString name = QStringLiteral("Hover");
    list->doCreateCommandInit(name);
    list->AssignParam(name, QStringLiteral("Value"), QString(), 2);
    list->AssignParam(name, QStringLiteral("AniType"), QString(), int(AniType_Mobile()));
    list->AssignParam(name, QStringLiteral("AniInterpolation"), QString(), int(AniInterpoationType()));
}

// Offers hovering as an event for this target, except on mobile platforms, where the list is left
// as it came.
void TWireHoverPanel::DoQueryTargetInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents)
{
    if (IsMobilePlatform(PagePlatform()))
        return;
    auto reco = std::make_unique<TEventReco>();
    reco->EventType = QStringLiteral("atMouseHovered");
    reco->EventCaption = MessageTexts[msgEventMouseHover];
    AEvents.push_back(std::move(reco));
}

// ---- alert window ----

void TWireAlertWindow::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                  int AZOrder)
{
    TWirePopupPanelBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetIsShowBackground(true);
    SetIsBackgroundFade(true);
}

TWireAlert* TWireAlertWindow::Alert() const
{
    return qobject_cast<TWireAlert*>(FAlert.data());
}

TWireComponent* TWireAlertWindow::CreateContentCom()
{
    auto* content = qobject_cast<TWireGroup*>(
        CreateNewCom(QStringLiteral("PopupPanelContent"), QPointF(0, 0), QStringLiteral("content")));
    if (!content)
        return nullptr;
    // The flag is raised only around this one call, since the content may refuse new children.
    // FixSingleChildContent later sets it to refuse them for good.
    content->SetIsForceCreateChild(true);
    FAlert = content->CreateNewCom(QStringLiteral("Alert"), QPointF(0, 0), QStringLiteral("alert"));
    content->SetIsForceCreateChild(false);
    content->SetColor(0x00FFFFFFu);
    content->SetBorderVisible(false);
    content->SetIsLocked(true, false);
    const QSizeF root = RootSize();
    // The width is two thirds of the shorter side, so turning the page does not stretch the alert.
    // A 360 by 640 portrait root gives 240 by 156, placed at (60, 242).
    const double w = PopupRound((IsLandscapeDocument() ? root.height() : root.width()) * 2 / 3);
    const double h = PopupRound(w * 0.65);
    content->SetSize(QSizeF(w, h));
    if (FAlert)
        FAlert->SetSize(QSizeF(w, h));
    const QPointF centre = RootCentre();
    content->SetPoisition(float(PopupRound(centre.x() - w / 2)), float(PopupRound(centre.y() - h / 2)));
    return content;
}

namespace {
// The one child of an alert window's or pop-up menu's content stays put.
void FixSingleChildContent(TWireComponent* AContent)
{
    if (!AContent)
        return;
    AContent->SetIsSupportSetAsTarget(false);
    if (auto* g = qobject_cast<TWireGroup*>(AContent))
        g->SetEditMode(TModeGroupEditMode::emCreateDeleteChildDeny);
}

// The content's first child when it is one of T, else none (a stored page may hold
// anything there).
template <typename T>
TWireComponent* FirstChildOf(TWireComponent* AContent)
{
    auto* g = qobject_cast<TWireGroup*>(AContent);
    if (!g || g->Items().isEmpty())
        return nullptr;
    TWireComponent* c = g->Items().first();
    return qobject_cast<T*>(c) ? c : nullptr;
}
} // namespace

void TWireAlertWindow::doAfterNewComCreated()
{
    TWirePopupPanelBase::doAfterNewComCreated();
    FixSingleChildContent(FContent);
}

void TWireAlertWindow::Open()
{
    TWirePopupPanelBase::Open();
    // For content read from a stored page, CreateContentCom may not have run, so the pointer is
    // taken from the content's first child. A child of another type leaves it unchanged.
    if (TWireComponent* alert = FirstChildOf<TWireAlert>(FContent)) {
        FAlert = alert;
        alert->SetIsSupportSetAsTarget(false);
        alert->SetIsCanTransToOtherCom(false);
    }
}

// ---- pop-up menu ----

void TWirePopupMenu::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    TWirePopupPanelBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetAniType_Mobile(TPopupPanelAniType_Mobile::aniNone);
    // A press anywhere closes the menu, and OnRootMouseUp then hands the click to the item that
    // was pressed, so choosing an item also closes the menu.
    SetCloseByClickMode(TPopupPanelCloseByClickMode::cmClickAllArea);
}

TWireComponent* TWirePopupMenu::CreateContentCom()
{
    auto* content = qobject_cast<TWireGroup*>(
        CreateNewCom(QStringLiteral("PopupPanelContent"), QPointF(0, 0), QStringLiteral("content")));
    if (!content)
        return nullptr;
    const bool mobile = IsMobilePlatform(PagePlatform());
    content->SetIsForceCreateChild(true);
    // Mobile platforms get a list and the others a menu, so FMenu can be either type. The list
    // colours further down apply only when the cast succeeds.
    FMenu = content->CreateNewCom(mobile ? QStringLiteral("List") : QStringLiteral("Menu"), QPointF(0, 0),
                                  QStringLiteral("menu"));
    content->SetIsForceCreateChild(false);
    if (FMenu)
        content->SetSize(FMenu->Size());
    content->SetIsLocked(true, false);
    // Placed in the top right corner, which needs the final width: on a root 360 wide, a menu of
    // 150 starts at x 210.
    content->SetPoisition(float(RootSize().width() - content->Width()), 0);
    if (auto* list = qobject_cast<TWireList*>(FMenu.data())) {
        list->SetIsInterlace(false);
        list->SetSelectedColor(0x0FFFFFFFu);
        list->SetColor(0xFFF0F0F0u);
    }
    return content;
}

void TWirePopupMenu::doAfterNewComCreated()
{
    TWirePopupPanelBase::doAfterNewComCreated();
    FixSingleChildContent(FContent);
}

void TWirePopupMenu::Open()
{
    TWirePopupPanelBase::Open();
    auto* g = qobject_cast<TWireGroup*>(FContent.data());
    // Takes the first child whatever its type, unlike the alert window, because a menu may be
    // either of two kinds.
    if (g && !g->Items().isEmpty()) {
        TWireComponent* first = g->Items().first();
        FMenu = first;
        first->SetIsSupportSetAsTarget(false);
        first->SetIsCanTransToOtherCom(false);
    }
}

// ---- sliding drawer ----

void TWireSlidingDrawer::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                    int AZOrder)
{
    TWirePopupPanelBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetIsShowBackground(true);
    SetIsBackgroundFade(true);
}

TWireComponent* TWireSlidingDrawer::CreateContentCom()
{
    // Thrown before anything is created here, but after the background was; the guard in
    // doCreateNewComChildren still lowers the force flag.
    if (!IsMobilePlatform(PagePlatform()))
        throw Exception(QStringLiteral("Can not a create slidingDrawer in this project."));
    auto* panel = qobject_cast<TWirePanel*>(
        CreateNewCom(QStringLiteral("Panel"), QPointF(0, 0), QStringLiteral("content")));
    if (!panel)
        return nullptr;
    panel->SetIsRecursionSetChildIsShow(false);
    const QSizeF root = RootSize();
    // Four fifths of the root's width at full height, so a root 360 wide gives a drawer of 288 and
    // leaves 72 of the page visible.
    panel->SetSize(QSizeF(PopupRound(root.width() * 4 / 5), root.height()));
    panel->SetPoisition(0, 0);
    panel->SetSizeModes(TDirection::SmHori | TDirection::SmVert);
    panel->SetIsSupportSetAsSource(false);
    return panel;
}

void TWireSlidingDrawer::doAfterNewComCreated()
{
    TWirePopupPanelBase::doAfterNewComCreated();
    if (auto* panel = qobject_cast<TWirePanel*>(FContent.data()))
        panel->SetIsRecursionSetChildIsShow(false);
}

void TWireSlidingDrawer::Open()
{
    TWirePopupPanelBase::Open();
    if (IsEditing() && FContent)
        SelOneItem(FContent);
}

// Y comes from the base rule, while X is put just outside the page, where the slide starts: -288
// for a left drawer 288 wide, or 360 for a right one on a root 360 wide.
void TWireSlidingDrawer::CalcFreePosition(float& AX, float& AY)
{
    TWirePopupPanelBase::CalcFreePosition(AX, AY);
    AX = FDrawerSlideDirection == TDrawerSlideDirecton::sdLeft ? -FContent->Width() : float(RootSize().width());
}

// Builds slides in place of the base animations. Closing is one Move out by the drawer's width,
// and opening is place, show and slide, with a fixed duration of 200 for the slide.
void TWireSlidingDrawer::BuildContentCommands(TInteractiveEntry* AEntry, int AValue)
{
    if (!Background() || !FContent)
        return;
    TWireComponent* c = FContent;
    // Removes every earlier Move by repeating until none is left, as leftovers would add to the
    // distance travelled.
    if (TInteractiveTarget* t = AEntry->FindTarget(kFire, c->ID()))
        while (t->FCommandItems.RemoveCmd(QStringLiteral("Move"))) {
        }
    const bool left = FDrawerSlideDirection == TDrawerSlideDirecton::sdLeft;
    const double w = c->Width();
    const QVariant delay = double(DelayBeforePopup()->Value());
    TInteractiveCommand* last = nullptr;
    if (AValue != 0) {
        last = AddFireCmd(AEntry, c, QStringLiteral("Move"),
                          {{"MoveMode", 0}, {"ValueFromCurrent", true}, {"AniInterpolation", 1}, {"AniDuration", 200},
                           {"Delay", delay}, {"ByX", left ? -w : w}});
    } else {
        // A left drawer goes from -288 by 288 to 0. A right one goes from 360 by -288 to 72, so
        // its right edge meets the page edge. This start must agree with CalcFreePosition.
        const double x0 = left ? -w : RootSize().width();
        TInteractiveCommand* place = AddFireCmd(AEntry, c, QStringLiteral("Move"),
                                                {{"Delay", 0}, {"ValueFromCurrent", true}, {"MoveMode", 1}, {"ToX", x0}});
        SetInstant(place);
        TInteractiveCommand* show = AddFireCmd(
            AEntry, c, kShowCmd, {{"ForceFromInitValue", true}, {"ForceSetVisible", true}, {"Value", 0}});
        SetInstant(show);
        last = AddFireCmd(AEntry, c, QStringLiteral("Move"),
                          {{"MoveMode", 0}, {"ValueFromCurrent", false}, {"AniInterpolation", 1}, {"AniDuration", 200},
                           {"Delay", delay}, {"FromX", x0}, {"ByX", left ? w : -w}});
        // The drawer has to be placed before it is shown and shown before it slides, so the
        // commands run in sequence.
        if (TInteractiveTarget* t = AEntry->FindTarget(kFire, c->ID()))
            t->FExecMode = TInteractiveExecuteMode::emSequence;
    }
    // Both branches have set last to their slide. Fixing its start at the present Y with no
    // vertical change keeps the movement purely horizontal.
    SetPopupCmdParam(last, "FromY", double(c->Y()));
    SetPopupCmdParam(last, "ByY", 0);
}

void TWireSlidingDrawer::DoSetPropInitiaToInspector()
{
    // The base call comes first, as it enables some of these properties; the loop then takes them
    // off display, because a drawer's place and movement follow from its slide direction.
    TWirePopupPanelBase::DoSetPropInitiaToInspector();
    for (const char* name : {"PositionPolicy", "PositionMargin", "PositionScreenMode", "AniType_Mobile", "AniType"})
        DisplayPropertyInInspector(QString::fromLatin1(name), false, false);
    DisplayPropertyInInspector(QStringLiteral("PositionComMode"), false, true);
}

void TWireSlidingDrawer::PropertyToXML(pugi::xml_node AComNode)
{
    TWirePopupPanelBase::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("drawerSlideDirection"), WireEnumName(FDrawerSlideDirection));
}

void TWireSlidingDrawer::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWirePopupPanelBase::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    FDrawerSlideDirection = r.ReadXmlEnum<TDrawerSlideDirecton>(QStringLiteral("drawerSlideDirection"));
}

#include "moc_UWirePopupPanels.cpp"
