// The canvas's editing commands on the selection: delete, select, lock, the clipboard,
// grouping, masters, text styles, undo and the tools that work on the selection.
#include "PCommon/Language/UMessageID.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "components/model/UWireTextComponent.h"
#include "editor/canvas/UAutoFitManager.h"
#include "editor/canvas/UCanvasCommands.h"
#include "editor/canvas/UCommandCatalogue.h"
#include "editor/canvas/UMainManager.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorker.h"

#include <algorithm>

namespace {
using S = TCommandSignal;
using TRun = std::function<void(const TCommandContext&)>;
using TRule = std::function<TCommandState(const TCommandContext&)>;

// The signals that most commands below follow; a command whose rule also reads the page lock, the
// clipboard or the data fill adds that signal to its own set.
const TCommandSignals kSelection = TCommandSignals(S::Selection) | S::ActiveGroup | S::Page;

// False for null, so the rules can pass C.One() straight in without testing it first.
bool IsMaster(const TWireComponent* ACom) { return ACom && ACom->TypeID() == QLatin1String("Master"); }
// Matches by class name through the meta-object, which also accepts derived classes; the string
// has to change along with the class name.
bool IsTable(const TWireComponent* ACom) { return ACom && ACom->inherits("TWireTable"); }

// One selected plain group ungroups; several components of the active group group.
TCommandState GroupState(const TCommandContext& C)
{
    // The tag settles text and action together: 1 means ungroup, 0 means group. It goes out in
    // Data, where the run part of Act_Group reads it.
    TCommandState s;
    int tag = 0;
    bool shown = false;
    const bool anyMaster = std::any_of(C.Selection.begin(), C.Selection.end(), IsMaster);
    if (C.Count() == 1 && !anyMaster) {
        tag = 1;
        // A composite component may also be a TWireGroup, so it is ruled out separately and is not
        // offered for ungrouping.
        shown = qobject_cast<TWireGroup*>(C.One()) && !dynamic_cast<ICompositeCom*>(C.One());
    } else if (C.Count() >= 2 && !anyMaster) {
        // Outside the root, taking every child would leave the active group holding nothing but
        // the new group. With three children, two selected pass (2 < 3) and three do not, unless
        // the group is allowed to be empty.
        shown = C.Active == C.Worker->RootGroup() || C.Active->IsAllowEmpty() || C.Count() < C.Active->Count();
    }
    s.Enabled = shown;
    s.Data = tag;
    s.Text = MessageTexts[tag == 1 ? msgUnGroup : msgCombineGroup];
    s.MenuHidden = !shown;
    return s;
}

// One selected editable group is entered; inside a group being edited, the command leaves it.
TCommandState EditGroupState(const TCommandContext& C)
{
    // Entering is tested before leaving: with an editable subgroup selected inside a group being
    // edited, the command goes one level deeper. Leaving is offered only when the selection gives
    // nothing to enter.
    TCommandState s;
    auto* g = qobject_cast<TWireGroup*>(C.One());
    bool shown = false;
    int tag = 0;
    if (g && g->EditMode() != TModeGroupEditMode::emReadonly && !g->IsRootGroup() && !IsMaster(g)) {
        shown = true;
    } else if (C.Active && C.Active != C.Worker->RootGroup() && C.Active->IsEditing()) {
        shown = true;
        tag = 1;
    }
    s.Enabled = shown;
    s.Data = tag;
    s.Text = MessageTexts[tag == 1 ? msgEndEditGroup : msgEditGroup];
    s.MenuHidden = !shown;
    return s;
}

TCommandState UndoState(const TCommandContext& C, bool AUndo)
{
    // Without a page there is no manager, and the null then stops the condition below before
    // CanUndo or CanRedo is called.
    TUndoManager* undo = C.Worker ? C.Worker->GetUndoManager() : nullptr;
    return TCommandState::On(undo && (AUndo ? undo->CanUndo() : undo->CanRedo()) && C.Host->HistoryFree()
                             && !C.PageLocked);
}

TCommandState MasterState(const TCommandContext& C)
{
    // Masters are made on the page itself (the root group), of components that may become one.
    const bool isMaster = IsMaster(C.One());
    // The count comes first for two reasons: all_of is true for an empty selection, and the root
    // group is read only once something is selected.
    TCommandState s = TCommandState::On(C.Count() > 0 && !isMaster && C.Active == C.Worker->RootGroup()
                                        && std::all_of(C.Selection.begin(), C.Selection.end(),
                                                       TWireFactory::CanTranstlateToMaster));
    // Hidden only when there is nothing to convert or the component is a master already. A
    // selection that fails for another reason, such as lying in a nested group, keeps the entry
    // visible but disabled.
    s.MenuHidden = C.Count() == 0 || isMaster;
    return s;
}
} // namespace

void RegisterEditCommands(TCommandCatalogue& ACatalogue, IEditCommandHost& AHost)
{
    // The closures below copy this pointer and use it whenever a command runs, so the host must
    // outlive the registered commands.
    IEditCommandHost* host = &AHost;
    // Captures the catalogue by reference, which is fine for a helper used only during this call;
    // the run and rule functions are moved into the catalogue and must not capture locals by
    // reference.
    const auto add = [&ACatalogue](const char* AName, TRun ARun, TRule ARule, TCommandSignals AFollows) {
        ACatalogue.AddOnPage(QString::fromLatin1(AName), std::move(ARun), std::move(ARule), AFollows);
    };
    const TRule anySelected = [](const TCommandContext& C) { return TCommandState::On(C.Count() > 0); };
    const TRule anyUnlocked = [](const TCommandContext& C) {
        return TCommandState::On(C.Count() > 0 && !C.AnyLocked());
    };
    // The count is tested before the active group is touched, so an empty selection ends the rule
    // without reading Active.
    const TRule deletable = [](const TCommandContext& C) {
        return TCommandState::On(C.Count() > 0 && C.Active->CanDeleteChildCom() && !C.AnyLocked());
    };
    const TRule onPage = [](const TCommandContext& C) { return TCommandState::On(C.Worker != nullptr); };

    // The group's permission is asked again at run time, so the deletion does not depend on the
    // rule alone.
    add("Act_DeleteCom", [](const TCommandContext& C) {
        if (C.Active->CanDeleteChildCom())
            C.Active->DeleteSelComs();
    }, deletable, kSelection);
    // The copy comes first and its result decides: if it reports failure, nothing is deleted and
    // the components stay on the page.
    add("Act_CutCom", [](const TCommandContext& C) {
        if (C.Worker->CopyComToClipboard() && C.Active->CanDeleteChildCom())
            C.Active->DeleteSelComs();
    }, deletable, kSelection);
    add("Act_CopyCom", [](const TCommandContext& C) { C.Worker->CopyComToClipboard(); }, anySelected, kSelection);
    add("Act_CopyComToBitmap", [](const TCommandContext& C) { C.Worker->CopyComBitmapToClipoard(); }, anySelected,
        kSelection);
    add("Act_SaveAsComsToImage", [host](const TCommandContext&) { host->SaveSelectionAsImage(); }, anySelected,
        kSelection);
    add("Act_CloneCom", [](const TCommandContext& C) {
        if (!C.Selection.isEmpty())
            C.Active->CloneCom(QPointF(6, 6));
    }, anyUnlocked, kSelection);
    // Pasting at the keyboard's point; a text edit with the keyboard pastes the text itself
    // (its shortcut is off then, the menu entry is not).
    TWindowCommand paste;
    // Added directly instead of through the helper, so its rule tests the worker itself.
    paste.Name = QStringLiteral("Act_PasteCom");
    paste.Run = [host](const TCommandContext&) {
        if (!host->TextEditHasKeyboard())
            host->PasteIntoPage(QPointF(0, 0), false);
    };
    paste.State = [](const TCommandContext& C) { return TCommandState::On(C.Worker && !C.PageLocked); };
    // The page lock is followed because the rule reads PageLocked; the selection plays no part in
    // pasting.
    paste.Follows = TCommandSignals(S::Page) | S::PageLock;
    ACatalogue.Add(std::move(paste));
    // The menu point is asked for when the command runs, not at registration, so each paste uses
    // the position current at that moment.
    add("Act_PasteComFromMousePoint",
        [host](const TCommandContext&) { host->PasteIntoPage(host->MenuPointInGroup(), true); }, onPage, S::Page);
    add("Act_PasteStyle", [](const TCommandContext& C) { C.Worker->PasteComStyleFromCurrent(); },
        [](const TCommandContext& C) {
            // A style source, and not a single table.
            return TCommandState::On(C.Worker && C.Worker->CurrentSourceStyleCom() && !IsTable(C.One()));
        }, kSelection | S::Clipboard);

    add("Act_SelAllCom", [](const TCommandContext& C) { C.Active->SelAll(); },
        [](const TCommandContext& C) {
            // Needs no selection, so the active group itself is tested for null before its
            // children are counted.
            return TCommandState::On(C.Active && C.Active->Count() > 0 && !C.PageLocked);
        }, kSelection | S::PageLock);
    add("Act_UnSelAllCom", [](const TCommandContext& C) { C.Active->SelNone(true); }, anySelected, kSelection);
    add("Act_LockCom", [](const TCommandContext& C) { C.Active->LockComs(); }, anySelected, kSelection);
    add("Act_LockComSizeSwitch", [](const TCommandContext& C) { C.Active->LockComsSizeSwitch(); }, anySelected,
        kSelection);
    // Works on the locked component under the menu, not on the selection, which is why its rule
    // asks only for a page. The page is marked modified here, and only when something was handed
    // over for unlocking.
    add("Act_UnLockCom", [host](const TCommandContext& C) {
        TWireComponent* locked = host->LockedComponentUnderMenu();
        if (locked && locked->ParentGroup()) {
            C.Active->UnLockCom(locked);
            C.Worker->SetCurrentPageModified();
        }
    }, onPage, S::Page);
    // Starts from the root group, not the active one, so it does not depend on which group is
    // being edited.
    add("Act_UnlockAllComs", [](const TCommandContext& C) { C.Worker->GetRootGroup()->UnLockAllComs(); }, onPage,
        S::Page);

    // The rule is evaluated afresh and its Data picks the action, so the menu text and what
    // happens come from one decision. A change to the tags in GroupState must be made here too.
    add("Act_Group", [](const TCommandContext& C) {
        if (GroupState(C).Data == 1)
            MainManager().EditAction().UnGroup();
        else
            MainManager().EditAction().Group();
    }, GroupState, kSelection);
    // Keeps the order of EditGroupState, a selected group before the group being edited, so that
    // the action agrees with the text shown. Leaving also needs a parent group to return to.
    add("Act_EditGroup", [](const TCommandContext& C) {
        auto* one = qobject_cast<TWireGroup*>(C.One());
        if (one && !one->IsRootGroup())
            C.Worker->EditGroup(one);
        else if (C.Active != C.Worker->RootGroup() && C.Active->ParentGroup() && C.Active->IsEditing())
            C.Worker->EndEditGroup(C.Active);
    }, EditGroupState, kSelection);
    add("Act_Master", [](const TCommandContext& C) { C.Worker->Master(QString()); },
        MasterState, kSelection);
    add("Act_UnMaster", [](const TCommandContext& C) { C.Worker->UnMaster(); },
        [](const TCommandContext& C) {
            // Complements MasterState: a selected master shows this entry and hides Act_Master, an
            // ordinary component does the reverse, and with nothing selected both are hidden.
            TCommandState s = TCommandState::On(IsMaster(C.One()));
            s.MenuHidden = !IsMaster(C.One());
            return s;
        }, kSelection);

    add("Act_SetComSizeLarge", [](const TCommandContext& C) { C.Worker->SetComPropSizeIncrease(); }, anyUnlocked,
        kSelection);
    add("Act_SetComSizeSmall", [](const TCommandContext& C) { C.Worker->SetComPropSizeDecrease(); }, anyUnlocked,
        kSelection);
    const std::pair<const char*, TFontStyle> styles[] = {{"Act_TextComBold", TFontStyle::fsBold},
                                                         {"Act_TextComItalic", TFontStyle::fsItalic},
                                                         {"Act_TextComUnderline", TFontStyle::fsUnderline}};
    for (const auto& [name, style] : styles) {
        // A plain copy is needed because C++17 does not let a lambda capture a structured binding;
        // capturing it by value also keeps it valid after the loop and the local array are gone.
        const TFontStyle f = style;
        add(name, [f](const TCommandContext& C) { C.Worker->SetSelectedTextComponentFontStyle(f); }, anyUnlocked,
            kSelection);
    }
    // The cast gives null both for no component and for one without the text input interface, so
    // one test covers both cases.
    add("Act_DisplayTextinputer", [](const TCommandContext& C) { C.Worker->ShowTextInputer(); },
        [](const TCommandContext& C) { return TCommandState::On(dynamic_cast<IComTextInputer*>(C.One()) != nullptr); },
        kSelection);

    add("Act_FormatPainter", [host](const TCommandContext&) { host->StartFormatPainter(); },
        [](const TCommandContext& C) {
            // Kept in a variable because TypeID is read from it; the null test must stay in front
            // of that call.
            TWireComponent* one = C.One();
            return TCommandState::On(one && !TWireFactory::IsInvisualInteractiveCom(one->TypeID()) && !IsTable(one));
        }, kSelection);
    // Data fill is offered once its resources are there; the command opens or closes its panel.
    add("Act_AutoFit", [host](const TCommandContext&) { host->ToggleDataFill(); },
        [](const TCommandContext& C) {
            // Visible follows the resources alone, while being enabled also needs a page. With
            // resources but no page the command is therefore shown disabled; without resources it
            // disappears.
            const bool resources = TAutoFitManager::I().ResourceCount() > 0;
            TCommandState s = TCommandState::On(C.Worker && resources);
            s.Visible = resources;
            return s;
        }, TCommandSignals(S::Page) | S::DataFill);

    // Covers what UndoState reads from the page: the history, the page's own manager and the lock.
    const TCommandSignals history = TCommandSignals(S::UndoHistory) | S::Page | S::PageLock;
    // The host is told only after the step is complete, so whatever it refreshes sees the restored
    // state.
    add("Act_Undo", [host](const TCommandContext& C) {
        C.Worker->GetUndoManager()->Undo();
        host->AfterUndoRedo();
    }, [](const TCommandContext& C) { return UndoState(C, true); }, history);
    add("Act_Redo", [host](const TCommandContext& C) {
        C.Worker->GetUndoManager()->Redo();
        host->AfterUndoRedo();
    }, [](const TCommandContext& C) { return UndoState(C, false); }, history);
}
