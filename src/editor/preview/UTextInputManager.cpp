/*
 * Lets the user type into a text component during a preview by laying a real Qt edit over it. A
 * canvas press goes through ExecMouseDown, which searches the groups for a component that takes
 * typing and opens the edit, keeps it or ends it. FCom is the component being typed into, and it
 * is non-null from StartInput until EndInput has written the text back. The event filter on the
 * edits passes hover, press and release on to that component and ends the typing when the focus
 * leaves. FEnding blocks re-entry, because hiding the edit inside EndInput itself sends focus and
 * leave events.
 */
#include "editor/preview/UTextInputManager.h"

#include <QEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "components/kinds/UWireLabels.h"
#include "components/model/UWireComStates.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "components/model/UWireTextComponent.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"
#include "editor/preview/UWireTimeline.h"

namespace {
TTextInputManager* GInstance = nullptr;
const QString kNumberChars = QStringLiteral("0123456789.-");

QPalette InputPalette(const TWireTextComponent* ACom)
{
    // The colours are 32-bit values with the alpha in the top byte, so a half transparent
    // component colour stays half transparent as the edit's base.
    QPalette pal;
    pal.setColor(QPalette::Text, QColor::fromRgba(ACom->TextColor()));
    pal.setColor(QPalette::PlaceholderText, QColor::fromRgba(0xFFAAAAAA));
    pal.setColor(QPalette::Base, QColor::fromRgba(ACom->GetColor()));
    return pal;
}

bool HasStateOfType(TWireComponent* ACom, const QString& AType)
{
    TWireComStateList* states = ACom->States();
    for (int i = 0; states && i < states->Count(); ++i)
        if (states->Item(i)->StateType() == AType)
            return true;
    return false;
}

QRectF SceneRectOf(TWireComponent* ACom)
{
    // mapRectToScene gives the upright bounding box, so a rotated component is hit by its box and
    // not by its outline: 100 x 20 turned by 90 degrees is tested as 20 x 100.
    return ACom->mapRectToScene(QRectF(0, 0, ACom->Width(), ACom->Height()));
}
} // namespace

TTextInputManager* TTextInputManager::Instance()
{
    // Created on first use. After FreeSelf the next call builds a fresh manager, so callers should
    // not hold on to the pointer across a FreeSelf.
    if (!GInstance)
        GInstance = new TTextInputManager();
    return GInstance;
}

void TTextInputManager::FreeSelf()
{
    delete GInstance;
    GInstance = nullptr;
}

TTextInputManager::~TTextInputManager()
{
    // Cleared first so that an event sent during the teardown finds no component: EndInput returns
    // at once when FCom is null.
    FCom = nullptr;
    ReleaseEdits();
    // This may run inside the edit's own event (a press that changes the page): the edits
    // go once that event is over.
    for (QWidget* w : {static_cast<QWidget*>(FInput.data()), static_cast<QWidget*>(FMemo.data())})
        if (w) {
            // Without a parent the edit no longer depends on the viewport's lifetime, and
            // deleteLater leaves it alive until control is back in the event loop.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
    FInput = nullptr;
    FMemo = nullptr;
}

void TTextInputManager::Restyle()
{
    QWidget* shown = Shown();
    if (!shown || !FCom)
        return;
    // The palette is set here, while Relayout sets the geometry and the font, so a state that
    // changes colour, size or text style is followed in full.
    shown->setPalette(InputPalette(FCom));
    Relayout();
}

void TTextInputManager::SetEditText(const QString& AText)
{
    if (FInput && FInput->isVisible())
        FInput->setText(AText);
    else if (FMemo && FMemo->isVisible())
        FMemo->setPlainText(AText);
}

QString TTextInputManager::EditText() const
{
    if (FInput && FInput->isVisible())
        return FInput->text();
    // With no visible line edit this reads the text box even when that one is hidden, and gives an
    // empty string when it was never made.
    return FMemo ? FMemo->toPlainText() : QString();
}

QPointF TTextInputManager::ComPointOf(QMouseEvent* AEvent, QWidget* AReceiver) const
{
    if (!FArea || !FCom)
        return {};
    // The point goes from the edit to the viewport, then to the scene, then into the component.
    // AReceiver must be a descendant of the viewport, since mapTo needs an ancestor as its target.
    const QPoint inViewport = AReceiver->mapTo(FArea->viewport(), AEvent->position().toPoint());
    return FCom->mapFromScene(FArea->ViewToScene(QPointF(inViewport)));
}

void TTextInputManager::EditEnter()
{
    QPointer<TWireTextComponent> c(FCom);
    if (!c || !HasStateOfType(c, kStateMouseOver))
        return;
    // The edit takes the component's text before the state is applied, and Restyle follows it
    // because the state may change the colours or the font.
    SetEditText(c->MultilineText());
    c->ApplyState(kStateMouseOver);
    Restyle();
}

void TTextInputManager::EditLeave()
{
    QPointer<TWireTextComponent> c(FCom);
    if (!c || !HasStateOfType(c, kStateMouseOver))
        return;
    // The text is stored and the typing ended before the state is restored: EndInput writes typed
    // text into the states' old values, so RestoreState does not bring back the text from before
    // the typing.
    c->SetMultilineText(EditText());
    EndInput(false);
    // Each call into the component may run code that removes it, so the QPointer is tested again
    // after EndInput and after DoMouseLeave.
    if (!c)
        return;
    c->DoMouseLeave();
    if (c)
        c->RestoreState(kStateMouseOver);
}

void TTextInputManager::EditPress(QMouseEvent* AEvent, QWidget* AReceiver)
{
    QPointer<TWireTextComponent> c(FCom);
    if (!c || !Shown())
        return;
    // The typed text goes into the component first, so the press state and whatever the press
    // starts already find it there.
    c->SetMultilineText(EditText());
    if (HasStateOfType(c, kStateMouseDown)) {
        c->ApplyState(kStateMouseDown);
        Restyle();
    }
    // Only the first link and the first interaction entry are offered; either stays null when its
    // list is empty.
    TTriggerRecord trigger;
    trigger.Link = c->Links()->Count() > 0 ? c->Links()->Item(0) : nullptr;
    trigger.Entry = c->InteractiveEntries()->Count() > 0 ? c->InteractiveEntries()->Item(0) : nullptr;
    // The link or interaction of the component still fires from a press on its edit.
    if (c->HasPageLinkOrComInteraction(trigger)) {
        const QPointF at = ComPointOf(AEvent, AReceiver);
        c->MouseDown(AEvent->button(), ShiftStateOf(AEvent->modifiers(), AEvent->buttons()), float(at.x()),
                     float(at.y()));
    }
}

void TTextInputManager::EditRelease(QMouseEvent* AEvent, QWidget* AReceiver)
{
    QPointer<TWireTextComponent> c(FCom);
    if (!c || !Shown())
        return;
    if (HasStateOfType(c, kStateMouseDown)) {
        c->RestoreState(kStateMouseDown);
        Restyle();
    }
    const QPointF at = ComPointOf(AEvent, AReceiver);
    c->MouseUp(AEvent->button(), ShiftStateOf(AEvent->modifiers(), AEvent->buttons()), float(at.x()), float(at.y()));
    // MouseUp can run a link or an interaction that takes the component away, so nothing below may
    // use it untested.
    if (!c)
        return;
    const TWireLink* link = c->Links()->Count() > 0 ? c->Links()->Item(0) : nullptr;
    // With a target page the preview moves on and the edit is left alone. Otherwise the edit is
    // refreshed and hidden if the release made the component hide itself.
    if (!link || link->TargetPageID().isEmpty()) {
        Restyle();
        if (QWidget* shown = Shown())
            shown->setVisible(c->IsShow());
    }
}

TWireTextComponent* TTextInputManager::Current() const
{
    return FCom.data();
}

QWidget* TTextInputManager::Shown() const
{
    // Both conditions matter: between two inputs the edits are kept without a parent and hidden,
    // ready for reuse, and must not count as open.
    if (FInput && FInput->parentWidget() && FInput->isVisible())
        return FInput;
    if (FMemo && FMemo->parentWidget() && FMemo->isVisible())
        return FMemo;
    return nullptr;
}

TWireTextComponent* TTextInputManager::FindTextComAt(TWireGroup* AGroup, const QPointF& AScenePos)
{
    if (!AGroup)
        return nullptr;
    const QList<TWireComponent*> items = AGroup->Items();
    // Runs from the last item to the first, and the first visible hit decides. A group's answer is
    // final even when it is null, and a component that takes no typing covers a text input lying
    // beneath it.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        TWireComponent* c = items[i];
        if (!c->IsShowInParent() || !c->IsShow() || !c->isVisible() || c->TypeID() == QLatin1String("Border"))
            continue;
        if (!SceneRectOf(c).contains(AScenePos))
            continue;
        if (auto* g = qobject_cast<TWireGroup*>(c))
            return FindTextComAt(g, AScenePos);
        auto* t = qobject_cast<TWireTextComponent*>(c);
        return t && t->CanInputTextWhenPreview() ? t : nullptr;
    }
    return nullptr;
}

void TTextInputManager::ExecMouseDown(Qt::MouseButton, TWirePageWorkScrollArea* AArea, const QPointF& AViewPos)
{
    // Reset on each press, so it tells only whether the latest press landed inside the open edit.
    FIsFocusedInInput = false;
    if (!AArea || !AArea->Worker())
        return;
    FArea = AArea;
    const QPointF scene = AArea->ViewToScene(AViewPos);
    TWireTextComponent* under = FindTextComAt(AArea->Worker()->GetRootGroup(), scene);
    if (QWidget* shown = Shown()) {
        // The edit is a child of the viewport, so its geometry and AViewPos share the same
        // coordinates. A press inside it leaves the typing as it is.
        if (shown->geometry().contains(AViewPos.toPoint())) {
            FIsFocusedInInput = true;
            return;
        }
        // Focus stays off the viewport when the same component was pressed outside its edit,
        // because DoStart may open it again at once. The comparison is made before EndInput clears
        // FCom.
        EndInput(under && under == FCom);
        if (under)
            DoStart(under, scene);
        return;
    }
    if (under)
        DoStart(under, scene);
    else
        EndInput(false);
}

void TTextInputManager::DoStart(TWireTextComponent* ACom, const QPointF& AScenePos)
{
    TTriggerRecord trigger;
    ACom->FillTrigger(trigger, ACom->mapFromScene(AScenePos));
    if (trigger.Link && trigger.Link->IsValidLink())
        return; // the link acts
    if (trigger.Entry && trigger.Entry->IsValidEntry()) {
        // After the component has handled the press (its interaction runs first).
        QPointer<TWireTextComponent> com(ACom);
        QPointer<TWirePageWorkScrollArea> area(FArea);
        // By the time the call runs, the interaction may have hidden the component, changed the
        // page or stopped the preview, so all of that is tested again.
        TWireTimeline::Instance()->CallLater(1, [this, com, area] {
            if (com && area && area->Worker() && area->Worker()->IsPreview() && com->IsShow())
                StartInput(com, com->InputRect());
        }, ACom);
        return;
    }
    StartInput(ACom, ACom->InputRect());
}

void TTextInputManager::StartInput(TWireTextComponent* ACom, const QRectF& ATextRect)
{
    if (!ACom)
        return;
    // Another component's typing is closed first, so its text is written back before FCom changes
    // hands.
    if (ACom != FCom)
        EndInput(false);
    FCom = ACom;
    // Must be set before ShowInputer, whose Relayout places the edit from it.
    FInputRect = ATextRect;
    ShowInputer();
    ACom->SetIsInputingWhenPreview(true);
}

void TTextInputManager::Relayout()
{
    QWidget* shown = Shown();
    if (!shown || !FCom || !FArea)
        return;
    // A null or empty text rectangle falls back to the whole component.
    QRectF r = FInputRect.isNull() || FInputRect.isEmpty() ? QRectF(0, 0, FCom->Width(), FCom->Height()) : FInputRect;
    const QRectF scene = FCom->mapRectToScene(r);
    const QPointF tl = FArea->SceneToView(scene.topLeft()), br = FArea->SceneToView(scene.bottomRight());
    // Rounds outwards so the edit covers the area fully: a view span from 10.4 to 50.2 becomes 10
    // to 51.
    shown->setGeometry(QRectF(tl, br).toAlignedRect());
    QFont font(FCom->TextFontFamily());
    // The font scales with the zoom: 14 at zoom 1.5 gives 21 pixels. The lower bound of 1 is
    // needed because Qt refuses a pixel size of zero, which 3 at zoom 0.1 would round to.
    font.setPixelSize(std::max(1, qRound(FCom->TextSize() * FArea->Zoom())));
    font.setBold(FCom->TextFontStyles().testFlag(TFontStyle::fsBold));
    font.setItalic(FCom->TextFontStyles().testFlag(TFontStyle::fsItalic));
    font.setUnderline(FCom->TextFontStyles().testFlag(TFontStyle::fsUnderline));
    shown->setFont(font);
}

void TTextInputManager::ShowInputer()
{
    TWireTextComponent* c = FCom;
    if (!c || !FArea)
        return;
    QWidget* viewport = FArea->viewport();
    const QPalette pal = InputPalette(c);
    if (c->HasPublishedProperty(QStringLiteral("MultilineText"))) {
        if (!FMemo) {
            FMemo = new QPlainTextEdit();
            FMemo->setObjectName(QStringLiteral("PreviewMemo"));
            FMemo->installEventFilter(this);
            // The text box's presses arrive at its viewport.
            FMemo->viewport()->installEventFilter(this);
        }
        // Changing the parent hides a widget, so show comes after it. Relayout comes after show
        // because it only acts on a visible edit.
        FMemo->setParent(viewport);
        FMemo->setPalette(pal);
        FMemo->setFrameShape(QFrame::NoFrame);
        FMemo->setLineWrapMode(c->GetTextWordwrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        FMemo->setPlainText(c->MultilineText());
        FMemo->show();
        Relayout();
        FMemo->setFocusPolicy(Qt::StrongFocus);
        FMemo->setFocus(Qt::MouseFocusReason);
        FMemo->moveCursor(QTextCursor::End);
        return;
    }
    if (!FInput) {
        FInput = new QLineEdit();
        FInput->setObjectName(QStringLiteral("PreviewEdit"));
        FInput->installEventFilter(this);
        // Numbers keep only the characters a number takes, also from a paste.
        connect(FInput, &QLineEdit::textEdited, this, [this](const QString& AText) {
            auto* edit = dynamic_cast<IComEdit*>(FCom.data());
            if (!edit || edit->GetInputModel() != TEditInputModel::emNumber)
                return;
            QString kept;
            for (QChar ch : AText)
                if (kNumberChars.contains(ch))
                    kept += ch;
            if (kept != AText)
                FInput->setText(kept);
        });
    }
    // Components that do not implement IComEdit get no placeholder and a plain echo. Both are set
    // on each opening because the same line edit serves every component in turn.
    auto* edit = dynamic_cast<IComEdit*>(c);
    FInput->setPlaceholderText(edit ? edit->GetPlaceHolder() : QString());
    FInput->setEchoMode(edit && edit->GetInputModel() == TEditInputModel::emPassword ? QLineEdit::Password
                                                                                    : QLineEdit::Normal);
    FInput->setParent(viewport);
    FInput->setPalette(pal);
    FInput->setFrame(false);
    FInput->setText(c->MultilineText());
    FInput->show();
    Relayout();
    FInput->setFocusPolicy(Qt::StrongFocus);
    FInput->setFocus(Qt::MouseFocusReason);
    FInput->end(false);
}

void TTextInputManager::EndInput(bool AKeepFocus)
{
    TWireTextComponent* c = FCom;
    // The second test stops the nested call that arrives when hiding the edit takes its focus
    // away.
    if (!c || FEnding)
        return;
    FEnding = true;
    c->SetIsInputingWhenPreview(false);
    bool changed = false;
    QWidget* focusBack = FArea ? FArea->viewport() : nullptr;
    if (FInput && FInput->parentWidget() && FInput->isVisible()) {
        // Read before the edit is hidden, then detached from the viewport so that the edit
        // outlives the page and can be used again.
        const QString text = FInput->text();
        FInput->hide();
        FInput->setParent(nullptr);
        FInput->setFocusPolicy(Qt::NoFocus);
        c->SetMultilineText(text);
        changed = !text.isEmpty();
    } else if (FMemo && FMemo->parentWidget() && FMemo->isVisible()) {
        const QString text = FMemo->toPlainText();
        FMemo->hide();
        FMemo->setParent(nullptr);
        FMemo->setFocusPolicy(Qt::NoFocus);
        // An emptied text box empties its component, as a line edit does.
        c->SetMultilineText(text);
        changed = !text.isEmpty();
    }
    if (!AKeepFocus && focusBack)
        focusBack->setFocus(Qt::OtherFocusReason);
    if (changed) {
        // Leaving a state keeps the typed text.
        TWireComStateList* states = c->States();
        // The states' old values are replaced so that leaving a state later restores the typed
        // text and not the text from before it.
        const bool multi = c->HasPublishedProperty(QStringLiteral("MultilineText"));
        for (int i = 0; states && i < states->Count(); ++i) {
            TWireComState* s = states->Item(i);
            if (s->PropName() == QLatin1String("Text"))
                s->SetOldValue(c->Text());
            else if (s->PropName() == QLatin1String("MultilineText") && multi)
                s->SetOldValue(c->MultilineText());
        }
    }
    FCom = nullptr;
    FEnding = false;
}

void TTextInputManager::StopInput()
{
    try {
        EndInput(false);
    } catch (const std::exception& e) {
        // The run stops all the same: the typed text is what is lost.
        TLogger::GetInstance()->Error(QStringLiteral("Preview text input not ended: ") + ExceptionMessage(e));
    }
    // An exception in EndInput skips its last lines, and a FEnding left true would block every
    // later input, so both fields are reset here.
    FCom = nullptr;
    FEnding = false;
    ReleaseEdits();
    // The QPointers turn null with the deletion, so the next ShowInputer builds new edits with
    // their filters.
    delete FInput.data();
    delete FMemo.data();
}

void TTextInputManager::ReleaseEdits()
{
    // An edit being destroyed still sends events (focus, hide, destroy) while it is no longer
    // whole: the filter lets go of the edits before they go.
    if (FInput)
        FInput->removeEventFilter(this);
    if (FMemo) {
        FMemo->removeEventFilter(this);
        FMemo->viewport()->removeEventFilter(this);
    }
}

bool TTextInputManager::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // An edit that its parent destroys (the page's viewport going) is no longer whole while
    // it sends its last events: only a whole edit, or the viewport of a whole text box, is
    // looked at through the guards typed for them.
    QObject* owner = AWatched->parent();
    const bool whole = qobject_cast<QLineEdit*>(AWatched) || qobject_cast<QPlainTextEdit*>(AWatched)
        || (owner && qobject_cast<QPlainTextEdit*>(owner));
    if (!whole)
        return QObject::eventFilter(AWatched, AEvent);
    // Hiding the edit while typing ends sends it events of its own: nothing to hand on then.
    QWidget* shown = FEnding ? nullptr : Shown();
    // Hover is taken from the edit itself, but presses on a text box come from its viewport, so
    // the two need separate tests.
    const bool onEdit = shown && (AWatched == shown);
    const bool onPressTarget = shown && (AWatched == FInput || (FMemo && AWatched == FMemo->viewport()));
    if (onEdit && AEvent->type() == QEvent::Enter)
        EditEnter();
    else if (onEdit && AEvent->type() == QEvent::Leave)
        EditLeave();
    else if (onPressTarget && AEvent->type() == QEvent::MouseButtonPress)
        EditPress(static_cast<QMouseEvent*>(AEvent), static_cast<QWidget*>(AWatched));
    else if (onPressTarget && AEvent->type() == QEvent::MouseButtonRelease)
        EditRelease(static_cast<QMouseEvent*>(AEvent), static_cast<QWidget*>(AWatched));
    if ((AWatched == FInput || AWatched == FMemo) && AEvent->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(AEvent)->reason();
        // A menu or another window taking the keyboard does not end the typing.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            EndInput(false);
    }
    // The base class does not consume the event, so the edit still handles each press, key and
    // focus change itself.
    return QObject::eventFilter(AWatched, AEvent);
}
