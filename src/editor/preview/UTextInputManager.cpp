#include "editor/preview/UTextInputManager.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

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

QRectF SceneRectOf(TWireComponent* ACom)
{
    return ACom->mapRectToScene(QRectF(0, 0, ACom->Width(), ACom->Height()));
}
} // namespace

TTextInputManager* TTextInputManager::Instance()
{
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
    FCom = nullptr;
    delete FInput.data();
    delete FMemo.data();
}

TWireTextComponent* TTextInputManager::Current() const
{
    return FCom.data();
}

QWidget* TTextInputManager::Shown() const
{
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
    FIsFocusedInInput = false;
    if (!AArea || !AArea->Worker())
        return;
    FArea = AArea;
    const QPointF scene = AArea->ViewToScene(AViewPos);
    TWireTextComponent* under = FindTextComAt(AArea->Worker()->GetRootGroup(), scene);
    if (QWidget* shown = Shown()) {
        if (shown->geometry().contains(AViewPos.toPoint())) {
            FIsFocusedInInput = true;
            return;
        }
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
    if (ACom != FCom)
        EndInput(false);
    FCom = ACom;
    FInputRect = ATextRect;
    ShowInputer();
    ACom->SetIsInputingWhenPreview(true);
}

void TTextInputManager::Relayout()
{
    QWidget* shown = Shown();
    if (!shown || !FCom || !FArea)
        return;
    QRectF r = FInputRect.isNull() || FInputRect.isEmpty() ? QRectF(0, 0, FCom->Width(), FCom->Height()) : FInputRect;
    const QRectF scene = FCom->mapRectToScene(r);
    const QPointF tl = FArea->SceneToView(scene.topLeft()), br = FArea->SceneToView(scene.bottomRight());
    shown->setGeometry(QRectF(tl, br).toAlignedRect());
    QFont font(FCom->TextFontFamily());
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
    QPalette pal;
    pal.setColor(QPalette::Text, QColor::fromRgba(c->TextColor()));
    pal.setColor(QPalette::PlaceholderText, QColor::fromRgba(0xFFAAAAAA));
    pal.setColor(QPalette::Base, QColor::fromRgba(c->GetColor()));
    if (c->HasPublishedProperty(QStringLiteral("MultilineText"))) {
        if (!FMemo) {
            FMemo = new QPlainTextEdit();
            FMemo->setObjectName(QStringLiteral("PreviewMemo"));
            FMemo->installEventFilter(this);
        }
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
    if (!c || FEnding)
        return;
    FEnding = true;
    c->SetIsInputingWhenPreview(false);
    bool changed = false;
    QWidget* focusBack = FArea ? FArea->viewport() : nullptr;
    if (FInput && FInput->parentWidget() && FInput->isVisible()) {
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
    } catch (...) {
    }
    FCom = nullptr;
    delete FInput.data();
    delete FMemo.data();
}

bool TTextInputManager::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if ((AWatched == FInput || AWatched == FMemo) && AEvent->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(AEvent)->reason();
        // A menu or another window taking the keyboard does not end the typing.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            EndInput(false);
    }
    return QObject::eventFilter(AWatched, AEvent);
}
