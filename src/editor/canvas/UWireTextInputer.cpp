/*
 * Floats an editor over the form for the text of one component and writes the result back through
 * the edit session. SetMaster binds the component and picks the one-line or multi-line editor;
 * Popup then loads the text, places the widget and shows it; Close hides it and, on commit, stores
 * a changed text. While it is open the undo manager is disabled and an event filter on the
 * application watches for presses elsewhere. Close reverses both, so every way of ending an edit
 * has to go through it.
 */
#include "editor/canvas/UWireTextInputer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <cmath>

#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/UWireTypes.h"
#include "components/model/UEditSession.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireTextComponent.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireSelectFrame.h"

namespace {
QFont InputerFont(const QFont& AStyleFont)
{
    // Family and style from the style, the size our own.
    QFont f = AStyleFont;
    f.setPixelSize(14);
    return f;
}

// Halves go up, so 10.5 gives 11, and -2.5 gives -2.
int HalfUpInt(double AValue)
{
    return int(std::floor(AValue + 0.5));
}
} // namespace

// ---- TEditInputer ----

TEditInputer::TEditInputer(QWidget* AParent) : TKeyForwardingInputer<QLineEdit>(AParent)
{
    setObjectName(QStringLiteral("editStyle"));
    setFont(InputerFont(font()));
    connect(this, &QLineEdit::textChanged, this, [this] { DropLineBreaks(); });
}

// setText fires textChanged and so enters this method again, where the clean text returns at once.
// It also moves the cursor to the end, so the position is put back less the breaks removed before
// it: "ab\ncd" with the cursor at 4 becomes "abcd" with the cursor at 3.
void TEditInputer::DropLineBreaks()
{
    const QString t = text();
    if (!t.contains(QLatin1Char('\r')) && !t.contains(QLatin1Char('\n')))
        return;
    const int pos = cursorPosition();
    const int before = int(t.left(pos).count(QLatin1Char('\r')) + t.left(pos).count(QLatin1Char('\n')));
    QString clean = t;
    clean.remove(QLatin1Char('\r'));
    clean.remove(QLatin1Char('\n'));
    setText(clean);
    setCursorPosition(pos - before);
}

void TEditInputer::SetText(const QString& AText)
{
    setText(AText);
    selectAll();
}

// ---- TMemoInputer ----

TMemoInputer::TMemoInputer(QWidget* AParent) : TKeyForwardingInputer<QPlainTextEdit>(AParent)
{
    setObjectName(QStringLiteral("memoStyle"));
    setFont(InputerFont(font()));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { LimitLength(); });
}

// The cut is made at the end of the text, so typing into the middle of a full text pushes out its
// last characters, not the new ones.
void TMemoInputer::LimitLength()
{
    if (FLimiting)
        return;
    QTextDocument* doc = document();
    // characterCount includes the closing paragraph separator.
    if (doc->characterCount() - 1 <= kMaxLength)
        return;
    // Removing the surplus fires textChanged again; the flag stops that nested call.
    FLimiting = true;
    QTextCursor c(doc);
    c.setPosition(kMaxLength);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    FLimiting = false;
}


// ---- TWireTextInputer ----

TWireTextInputer::TWireTextInputer(QObject* AOwner) : QWidget(nullptr)
{
    FPageWorker = qobject_cast<TWirePageWorker*>(AOwner);
    AssertCondition2(FPageWorker != nullptr, QStringLiteral("UWireTextInputer.cpp: the owner must be a page worker"));
    setObjectName(QStringLiteral("TextInputer"));
    setFocusPolicy(Qt::StrongFocus);
    FEdit = new TEditInputer(this);
    FMemo = new TMemoInputer(this);
    FEdit->OnKeyDown = [this](QKeyEvent* AEvent) { return KeyDown(AEvent); };
    FMemo->OnKeyDown = [this](QKeyEvent* AEvent) { return KeyDown(AEvent); };
    FMemo->hide();
    FCurrentInputer = FEdit;
    hide();
}

TWireTextInputer::~TWireTextInputer()
{
    Watch(false);
    disconnect(FMasterGone);
}

void TWireTextInputer::SetMaster(TWireComponent* AValue)
{
    auto* inputer = dynamic_cast<IComTextInputer*>(AValue);
    // A null component fails this test too. The throw comes before any field changes, so the
    // earlier binding survives.
    if (!inputer)
        throw Exception(QStringLiteral("This Control must be support INeedTextInputerCom interface."));
    // Without this, the end of the previous component would later unbind the new one.
    disconnect(FMasterGone);
    FMaster = AValue;
    FIMaster = inputer;
    FMasterGone = connect(AValue, &QObject::destroyed, this, [this] { MasterGone(); });
    FCurrentInputer->SetText(FIMaster->GetInputText());
    FOldText = FCurrentInputer->GetText();
    if (FIMaster->IsMultiLineText()) {
        FCurrentInputer = FMemo;
        FEdit->hide();
    } else {
        FCurrentInputer = FEdit;
        FMemo->hide();
    }
    FCurrentInputer->Widget()->show();
}

void TWireTextInputer::Popup(float AX, float AY)
{
    if (!FMaster || !FIMaster)
        return;
    QWidget* form = FPageWorker->ScrollArea() ? FPageWorker->ScrollArea()->window() : nullptr;
    if (!form)
        return;
    // A change of parent hides the widget, so this comes before show and the focus call.
    if (parentWidget() != form)
        setParent(form);
    raise();
    FCurrentInputer->SetText(FIMaster->GetInputText());
    double h;
    if (IsMultiLine()) {
        auto* text = qobject_cast<TWireTextComponent*>(FMaster.data());
        const bool wrap = text ? !text->IsParseText() : false;
        FMemo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        h = form->height() / 3.0;
    } else {
        h = FEdit->sizeHint().height();
    }
    const double clientW = form->width(), clientH = form->height();
    const double w = std::min<double>(kWidth, clientW);
    double x = std::max<double>(AX, 0), y = std::max<double>(AY, 0);
    if (x > clientW - w)
        x = clientW - w;
    // The upper limit keeps the editor inside the form. On a form 900 high the multi-line editor
    // is 300 high, so AY = 700 is pulled back to 600.
    if (y > clientH - h)
        y = clientH - h;
    const int W = int(std::nearbyint(w)), H = int(std::nearbyint(h));
    FCurrentInputer->Widget()->setGeometry(0, 0, W, H);
    setGeometry(HalfUpInt(x), HalfUpInt(y), W, H);
    show();
    FCurrentInputer->SetInputFocus();
    FCurrentInputer->SelectAllText();
    Watch(true);
    if (OnTextInputerVisibleChange)
        OnTextInputerVisibleChange(this, true, -1);
    FPageWorker->GetUndoManager()->SetEnable(false);
}

void TWireTextInputer::Close(int ACloseResult)
{
    // Done before the visibility test, so undo comes back even if the widget is already hidden.
    FPageWorker->GetUndoManager()->SetEnable(true);
    if (!isVisible())
        return;
    Watch(false);
    hide();
    if (ACloseResult == crCommit && FMaster && FIMaster && FCurrentInputer->GetText() != FOldText) {
        const QString text = FCurrentInputer->GetText();
        const QString prop = FIMaster->GetTextPropName();
        TWireComponent* com = FMaster.data();
        const QString current = FIMaster->GetInputText();
        // The component may already hold this text, in which case there is nothing to store. The
        // page is told of a change only after the session has applied it.
        if (current != text && FPageWorker->EditSession()->SetProperties(com, {{prop, text}}) == TEditResult::Applied) {
            FPageWorker->NotifyPropertiesChange(com, {prop}, false);
            FPageWorker->ContentChanged(FPageWorker, TPageContentChangedType::CcComProperyChanged);
        }
        if (OnTextInputerVisibleChange)
            OnTextInputerVisibleChange(this, false, ACloseResult);
    }
    if (FPageWorker->SelFrame()->Visible())
        FPageWorker->FocusSelFrame();
}

// Only unbinds: an open editor stays on screen, and a later Close hides it without storing
// anything.
void TWireTextInputer::Clear()
{
    disconnect(FMasterGone);
    FMaster = nullptr;
    FIMaster = nullptr;
}

void TWireTextInputer::SetSelfFocus()
{
    if (isVisible())
        FCurrentInputer->SetInputFocus();
}

// By the time destroyed is emitted the component's own parts are gone. Both pointers are cleared
// first, so Close finds no master and skips the commit, but still hides the editor and enables
// undo.
void TWireTextInputer::MasterGone()
{
    FMaster = nullptr;
    FIMaster = nullptr;
    Close(crCommit);
}

bool TWireTextInputer::KeyDown(QKeyEvent* AEvent)
{
    const int key = AEvent->key();
    // In the multi-line editor Return is not taken, so it reaches the text as a line break.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !IsMultiLine()) {
        Close(crCommit);
        return true;
    }
    if (key == Qt::Key_Escape) {
        Close(crCancel);
        return true;
    }
    return false;
}

void TWireTextInputer::Watch(bool AOn)
{
    if (AOn == FWatching)
        return;
    FWatching = AOn;
    if (AOn)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool TWireTextInputer::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // A press anywhere else on the window ends the edit, keeping the text.
    if (AEvent->type() == QEvent::MouseButtonPress && isVisible()) {
        auto* w = qobject_cast<QWidget*>(AWatched);
        // Presses in other windows, such as dialogs, do not count, nor do those on this widget or
        // its children. The cast also skips events sent to objects that are not widgets.
        if (w && w->window() == window() && !isAncestorOf(w) && w != this) {
            const QPointF global = static_cast<QMouseEvent*>(AEvent)->globalPosition();
            FPageWorker->HideTextInputerWithPoint(global);
        }
    }
    // The press is not swallowed, so it still reaches the widget it was meant for.
    return QWidget::eventFilter(AWatched, AEvent);
}
