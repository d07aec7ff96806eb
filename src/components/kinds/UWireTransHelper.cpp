/*
 * Turns components that stand on a page into something else: a picture, a repeater or a pop-up
 * panel. Each conversion first takes from the live components what it needs, a bitmap or their
 * XML, together with their place, since the originals are deleted before it ends. The replacement
 * is then built, and the change goes to the edit session or the undo manager as history. The
 * session may put another object in place of the one built here, so each function returns the
 * pointer that the session gives back and drops its own. Notices about z-order changes are held
 * back while the picture and pop-up conversions rearrange their groups.
 */
#include "components/kinds/UWireTransHelper.h"

#include <QImage>
#include <algorithm>

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Logger.h"
#include "components/kinds/UWireImages.h"
#include "components/kinds/UWirePopupPanels.h"
#include "components/kinds/UWireRepeater.h"
#include "components/model/UWireControlXmlFixup.h"
#include "components/model/UWireFactory.h"
#include "components/model/UEditSession.h"
#include "components/model/UWorkerCanvas.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

namespace {
// Commands that make no sense on a picture.
bool IsTextOrColourCommand(const QString& AName)
{
    return AName == QLatin1String("Set Text") || AName == QLatin1String("Set Color")
        || AName == QLatin1String("Set Text Color");
}

// Drops the text and colour commands aimed at the component from one component's
// interactions; targets left without commands go, and events left without targets.
void CleanInteractions(TWireComponent* ASource, const QString& ATargetID)
{
    // All three loops run from the last index to the first, so erasing an element does not move
    // those still to be visited. Only the first behaviour item of an event is looked at.
    TInteractiveEntries* entries = ASource->InteractiveEntries();
    for (int e = entries->Count() - 1; e >= 0; --e) {
        auto& events = entries->Item(e)->FData.FEventItems.Items;
        for (int v = int(events.size()) - 1; v >= 0; --v) {
            TInteractiveEvent* event = events[size_t(v)].get();
            // front() on an empty list is undefined, so an event without behaviours is passed over
            // and stays.
            if (event->FBehaviourItems.empty())
                continue;
            auto& targets = event->FBehaviourItems.front()->FTargetItems;
            // Tells a target list emptied by this pass from one that had no matching target: only
            // an event that lost its last target here is erased.
            bool touched = false;
            for (int t = int(targets.size()) - 1; t >= 0; --t) {
                TInteractiveTarget* target = targets[size_t(t)].get();
                if (target->FTargetID != ATargetID)
                    continue;
                touched = true;
                auto& commands = target->FCommandItems.Items;
                // A target with "Set Text" and one other command keeps the other and stays; a
                // target with only "Set Text" and "Set Color" ends up empty and is erased just
                // below.
                std::erase_if(commands, [](const auto& c) { return IsTextOrColourCommand(c->FCmdName); });
                if (commands.empty())
                    targets.erase(targets.begin() + t);
            }
            if (touched && targets.empty())
                events.erase(events.begin() + v);
        }
    }
}

// Each component whose interactions changed is noted as itself before and after, so that
// undo gives the commands back.
void CleanInteractionsIn(TWireGroup* AGroup, const QString& ATargetID, TWorkedOutStep& AStep)
{
    for (TWireComponent* c : AGroup->Items()) {
        // The try block stands inside the loop, so a component that fails is logged and its
        // siblings, and its own children if it is a group, are still cleaned.
        try {
            // The text has to be taken before the cleaning, because the step gets it as the
            // earlier state while the component itself already holds the later one.
            const QString before = ComponentXmlText(c);
            CleanInteractions(c, ATargetID);
            AStep.Replaced(c, before);
        } catch (const std::exception& e) {
            TLogger::GetInstance()->Warn(QStringLiteral("Interactions of %1 not cleaned: %2").arg(c->ID(), e.what()));
        }
        if (auto* g = qobject_cast<TWireGroup*>(c))
            CleanInteractionsIn(g, ATargetID, AStep);
    }
}

// The link and the interaction entry at the index, over the new component's first ones.
void TakeLinkAndEntry(TWireComponent* AFrom, int AIndex, TWireComponent* ATo)
{
    // Both ends are checked: an index past the source's links, or a new component without links,
    // leaves the new component as it was created. The interaction entries below follow the same
    // rule.
    if (AIndex < AFrom->Links()->Count() && ATo->Links()->Count() > 0)
        ATo->Links()->Item(0)->Assign(*AFrom->Links()->Item(AIndex));
    TInteractiveEntries* from = AFrom->InteractiveEntries();
    TInteractiveEntries* to = ATo->InteractiveEntries();
    if (AIndex < from->Count() && to->Count() > 0)
        from->Item(AIndex)->FData.AssignTo(&to->Item(0)->FData);
}

// Makes an image in the given group, with the bitmap set before the size so that the caller's size
// is the last one applied. It throws when no image comes back; TransToImage catches that and logs
// it.
TWireImage* NewImage(TWireGroup* AParent, const QPointF& APos, const QImage& ABitmap, const QSizeF& ASize)
{
    auto* image = qobject_cast<TWireImage*>(AParent->CreateNewCom(QStringLiteral("Image"), APos, QString()));
    if (!image)
        throw std::runtime_error("no image kind");
    image->SetNewBitmap(ABitmap, QStringLiteral("png"));
    image->SetSize(ASize);
    return image;
}
} // namespace

// Takes a snapshot first, builds the replacement beside the old component, deletes the old one and
// only then hands its identifier over. Null comes back for a missing worker or parent, a declined
// question or a failure. After a failure the step is still committed with what was done up to
// then.
TWireComponent* TransToImage(TWirePageWorker* AWorker, TWireComponent* ACom)
{
    TWireGroup* parent = ACom ? ACom->ParentGroup() : nullptr;
    if (!AWorker || !parent)
        return nullptr;
    // Only groups raise the question. The answer is read from AlertModalResult right after the
    // dialog, and leaving here is free of side effects because neither the step nor the
    // notification stop exists yet.
    if (qobject_cast<TWireGroup*>(ACom)) {
        TAlert::YesNo(MessageTexts[msgTransToImageTips]);
        if (AlertModalResult != mrYes)
            return nullptr;
    }
    TWorkedOutStep step(AWorker->EditSession());
    TWireComponent* result = nullptr;
    // Held until after the try block. The handler swallows std::exception, so such a failure still
    // reaches the line that switches the notices on again.
    parent->SetIsStopZOrdeChangedNotify(true);
    try {
        parent->SelNone(true);
        // A hidden component is shown for the snapshot; its own state is kept here and given to
        // the replacement at the end.
        const bool shown = ACom->IsShow();
        ACom->SetIsShow(true);
        const QImage bitmap = parent->SnapComponents({ACom});
        // Z-order, identifier and bounds are copied now because they are applied after ACom has
        // been deleted.
        const int zOrder = ACom->ZOrder();
        const QString id = ACom->ID();
        const QRectF bounds(ACom->X(), ACom->Y(), ACom->Width(), ACom->Height());
        CleanInteractionsIn(AWorker->RootGroup(), id, step);

        TWireComponent* replacement = nullptr;
        // Exactly one link fits on a single image. No link at all also takes the other branch and
        // gives a group that holds just the image.
        if (ACom->Links()->Count() == 1) {
            replacement = NewImage(parent, bounds.topLeft(), bitmap, bounds.size());
            TakeLinkAndEntry(ACom, 0, replacement);
        } else {
            auto* group = qobject_cast<TWireGroup*>(
                parent->CreateNewCom(QStringLiteral("__group__"), bounds.topLeft(), QString()));
            if (!group)
                throw std::runtime_error("no group kind");
            TWireImage* image = NewImage(group, QPointF(0, 0), bitmap, bounds.size());
            image->SetHitTest(false);
            for (int i = 0; i < ACom->Links()->Count(); ++i) {
                const TWireLinkArea& a = ACom->Links()->Item(i)->FArea;
                // The image lies at the group's origin, so link areas keep their coordinates. An
                // area with Left 10, Top 20, Right 110 and Bottom 50 becomes a hot spot at (10,
                // 20) of size 100 by 30. Areas without width or height get no spot.
                const QRectF area(QPointF(a.Left, a.Top), QPointF(a.Right, a.Bottom));
                if (area.isEmpty())
                    continue;
                TWireComponent* spot = group->CreateNewCom(QStringLiteral("HotSpot"), area.topLeft(), QString());
                if (!spot)
                    continue;
                spot->SetSize(area.size());
                // The index is that of the link area, not of the spots made, so a skipped area
                // does not shift the links and interactions of the following ones.
                TakeLinkAndEntry(ACom, i, spot);
                spot->SetHitTest(false);
            }
            group->SelNone(false);
            replacement = group;
        }
        // Needed above all for the group, which was created with a position but no size.
        replacement->SetPoisition(float(bounds.x()), float(bounds.y()));
        replacement->SetSize(bounds.size());
        replacement->SetIsCommentCom(ACom->IsCommentCom());
        replacement->SetExternalURL(ACom->ExternalURL());
        replacement->SetRemarkText(ACom->RemarkText());
        replacement->SetRemarkFlagVisible(ACom->RemarkFlagVisible());
        replacement->SetLinkFlagVisible(ACom->LinkFlagVisible());
        replacement->SetInteractiveFlagVisible(ACom->InteractiveFlagVisible());

        // The old component goes (its own step is this one's).
        step.Removing(ACom);
        // The step has been told of the removal while the component still existed. From here on
        // ACom must not be used, which is why its flags, texts and links were copied above.
        parent->DeleteCom2(ACom, false, false);

        // Given only after the deletion, so that two components never carry the same identifier at
        // once. Interactions that point at the old identifier now reach the picture.
        replacement->_ResetID_(id);
        // Its place in the z-order is part of this step, not one of its own.
        replacement->DoChangeZOrder(zOrder);
        replacement->SetIsShow(shown);
        parent->SelOneItem(replacement);
        step.Added(replacement);
        // Set as the last act, so an exception anywhere above leaves it null and the key below
        // empty.
        result = replacement;
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("Convert to image failed: %1").arg(e.what()));
    }
    parent->SetIsStopZOrdeChangedNotify(false);
    parent->NotificationComsZOrderChanged();
    // What was done is one step, also when the conversion ended early: its redo makes the
    // change that stands.
    const QString key = result ? TCommandBase::ComKey(result) : QString();
    // The key was taken before the commit because the replacement may be made anew by it; the
    // pointer is then looked up again from the key.
    step.Commit();
    result = key.isEmpty() ? nullptr : AWorker->EditSession()->ComOfKey(key);
    if (result)
        AWorker->SetCurrentPageModified();
    return result;
}

// The selection is written out as the seed, taken off the group and replaced by a repeater of the
// same rectangle. The old components' XML is kept too, both to restore them when the seed cannot
// be built and for the undo command.
TWireRepeater* TransToRepeater(TWirePageWorker* AWorker)
{
    TWireGroup* A = AWorker ? AWorker->ActiveGroup() : nullptr;
    if (!A || A->SelItems().isEmpty())
        return nullptr;
    // Remembered before the editing of the group may end below. In that case A becomes another
    // group, and the command is given both identifiers.
    const QString oldEditGroupID = A->ID();
    // Every child of an edited group that may not be empty: the group itself is converted.
    if (A != AWorker->RootGroup() && A->SelItems().size() == A->Count() && !A->IsAllowEmpty()) {
        // Ending the edit changes the active group, so group and selection are read and checked
        // afresh.
        AWorker->DoEndEditGroup(A, nullptr);
        A = AWorker->ActiveGroup();
        if (!A || A->SelItems().isEmpty())
            return nullptr;
    }
    TWireComponent* source = nullptr;
    bool grouped = false;
    if (A->SelItems().size() == 1 && A->SelItems().first()->TypeID() == QLatin1String("__group__")) {
        source = A->SelItems().first();
    } else {
        source = AWorker->DoGroup(QString());
        grouped = true;
    }
    if (!source)
        return nullptr;
    // The seed is the source at the cell's origin, neither movable nor sizable.
    const QPointF oldPos = source->pos();
    const bool canMove = source->CanMove();
    const TComSizeModes sizeModes = source->SizeModes();
    const QRectF rect(oldPos, source->Size());
    // These changes last only while the seed text is written. A source at (120, 80) goes into the
    // seed at (0, 0), while rect, taken before, keeps (120, 80) for the repeater. Position,
    // mobility and size modes are put back right after.
    source->SetPoisition(0, 0);
    source->SetCanMove(false);
    source->SetSizeModes(TComSizeModes());
    const QString seed = QStringLiteral("<Sheet>") + ComponentXmlText(source) + QStringLiteral("</Sheet>");
    source->SetPoisition(float(oldPos.x()), float(oldPos.y()));
    source->SetCanMove(canMove);
    source->SetSizeModes(sizeModes);
    // The helper group served only to produce the seed. It is dissolved before the selection is
    // read, so that the identifiers and the old sheet describe the original components.
    if (grouped) {
        A->SelOneItem(source);
        AWorker->DoUnGroup(true, nullptr);
    }
    const TWireComList sel = A->SelItems();
    QStringList ids;
    for (TWireComponent* c : sel)
        ids << c->ID();
    QString oldSheet = QStringLiteral("<Sheet>");
    for (TWireComponent* c : sel)
        oldSheet += ComponentXmlText(c);
    oldSheet += QStringLiteral("</Sheet>");
    const bool allowEmpty = A->IsAllowEmpty();
    // The selection can be everything the group holds, so emptiness is allowed for the deletion
    // and the former setting returns straight after.
    A->SetIsAllowEmpty(true);
    A->SelNone(false);
    A->DeleteComs2(sel, false);
    A->SetIsAllowEmpty(allowEmpty);
    auto* repeater = qobject_cast<TWireRepeater*>(
        TWireFactory::CreateComponent(QStringLiteral("Repeater"), A, static_cast<IPageWorkerLayer*>(AWorker), -1));
    if (!repeater)
        return nullptr;
    repeater->SetPoisition(float(rect.x()), float(rect.y()));
    repeater->SetSize(rect.size());
    try {
        repeater->CreateSeed(seed, float(rect.width()), float(rect.height()));
    } catch (...) {
        // Nothing is lost: the components come back as they were.
        A->DeleteCom2(repeater, false, false);
        TWireComList back;
        A->CreateComItemsByXMLStr(oldSheet, &back, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmForceEqual, false);
        throw;
    }
    repeater->RelayoutAndFit();
    A->SelOneItem(repeater);
    // The conversion is made again by its command's redo, which undo and redo repeat.
    const QString key = TCommandBase::ComKey(repeater);
    // The command gets both states, the old sheet with its identifiers and the finished repeater's
    // sheet. The repeater is then fetched by its key, as the object built above may have been
    // replaced.
    AWorker->EditSession()->ConvertedToRepeater(
        A->ID(), oldEditGroupID, oldSheet, QStringLiteral("<Sheet>") + ComponentXmlText(repeater) + QStringLiteral("</Sheet>"),
        ids, repeater->ID());
    repeater = qobject_cast<TWireRepeater*>(AWorker->EditSession()->ComOfKey(key));
    if (!repeater)
        return nullptr;
    AWorker->ContentChanged(AWorker, TPageContentChangedType::CcComCreated);
    AWorker->UpdateSelection(true);
    return repeater;
}

// Copies the selection into the new panel first and deletes the originals last, so a failure while
// the panel is filled leaves the selection in place.
TWirePopupPanel* TransToPopupPanel(TWirePageWorker* AWorker)
{
    TWireGroup* A = AWorker ? AWorker->ActiveGroup() : nullptr;
    TWireGroup* root = AWorker ? AWorker->RootGroup() : nullptr;
    if (!A || !root || A->SelItems().isEmpty())
        return nullptr;
    const TWireComList sel = A->SelItems();
    const QRectF rect = A->GetAvailableComsRect(sel);
    // The content opens over the page, so the selection's place is taken in the page's terms.
    const QRectF onPage = root->mapRectFromItem(A, rect);
    // The sheet first: nothing has changed yet when it cannot be taken.
    QString sheet = AWorker->PackCopyData(sel);
    // The originals still exist while the copies are created, so the copies need identifiers of
    // their own.
    RenewControlIDsInXML(sheet, 0);

    // The removal of the selection and the new panel are one step of the history.
    TUndoStep step(AWorker->GetUndoManager());
    A->SetIsStopZOrdeChangedNotify(true);
    root->SetIsStopZOrdeChangedNotify(true);
    TWirePopupPanel* popup = nullptr;
    try {
        popup = qobject_cast<TWirePopupPanel*>(
            root->CreateNewCom(QStringLiteral("PopupPanel"), onPage.topLeft(), QString()));
    } catch (...) {
        root->SetIsStopZOrdeChangedNotify(false);
        A->SetIsStopZOrdeChangedNotify(false);
        throw;
    }
    root->SetIsStopZOrdeChangedNotify(false);
    root->NotificationComsZOrderChanged();
    // Without a content group there is nowhere to put the copies: the panel is taken away again,
    // the notices are switched on and the selection stays untouched.
    auto* content = popup ? qobject_cast<TWireGroup*>(popup->Content()) : nullptr;
    if (!content) {
        if (popup)
            root->DeleteCom2(popup, false, false);
        A->SetIsStopZOrdeChangedNotify(false);
        return nullptr;
    }
    content->SetPoisition(float(onPage.x()), float(onPage.y()));
    content->SetSize(onPage.size());
    try {
        TWireComList made;
        // The offset brings the selection's top-left corner to the content's origin: for a corner
        // at (40, 60) it is (-40, -60).
        content->CreateComItemsByXMLStr(sheet, &made, -rect.topLeft(), TCreateComFromXMLZOrderMode::zmForceEqualEx,
                                        false);
    } catch (...) {
        // The page stays as it was: the selection has not been touched yet.
        root->DeleteCom2(popup, false, false);
        A->SetIsStopZOrdeChangedNotify(false);
        throw;
    }

    // DeleteSelComs works on the current selection, so the selection is rebuilt from the list
    // captured at the start, whatever creating the panel did to it.
    A->SelNone(false);
    for (TWireComponent* c : sel)
        A->AddComToSelItems(c);
    A->DeleteSelComs();
    A->SetIsStopZOrdeChangedNotify(false);
    A->NotificationComsZOrderChanged();

    if (TWireGroup* parent = popup->ParentGroup())
        parent->SelOneItem(popup);
    // The pop-up made is a draft: the session's add makes it again from its sheet.
    popup = qobject_cast<TWirePopupPanel*>(AWorker->EditSession()->AddDraft(popup));
    if (!popup)
        return nullptr;
    AWorker->ContentChanged(AWorker, TPageContentChangedType::CcComCreated);
    AWorker->UpdateSelection(true);
    return popup;
}
