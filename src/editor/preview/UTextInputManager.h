#pragma once
// Typing into the prototype's text inputs while previewing: one real edit laid over the
// pressed text component (a line edit, or a text box for components with several lines).
// The typed text goes into the component when the input ends; nothing is written to the
// page, since the page is rebuilt from its document when the preview stops.
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "components/model/UWireTextComponent.h"

class QLineEdit;
class QPlainTextEdit;
class QWidget;
class TWireComponent;
class TWireGroup;
class TWireTextComponent;
class TWirePageWorkScrollArea;

class TTextInputManager : public QObject {
    Q_OBJECT
public:
    static TTextInputManager* Instance();
    static void FreeSelf();

    // A press on the canvas's viewport at a viewport point, before the press reaches the
    // components: opens, keeps or ends the typing.
    void ExecMouseDown(Qt::MouseButton AButton, TWirePageWorkScrollArea* AArea, const QPointF& AViewPos);
    void StartInput(TWireTextComponent* ACom, const QRectF& ATextRect);
    void StopInput();
    bool IsFocusedInInput() const { return FIsFocusedInInput; }
    TWireTextComponent* Current() const;
    QLineEdit* Edit() const { return FInput; }
    QPlainTextEdit* Memo() const { return FMemo; }
    // The text component that takes typing under a scene point, searched from the top.
    static TWireTextComponent* FindTextComAt(TWireGroup* AGroup, const QPointF& AScenePos);
    // The shown edit follows its component (scroll, zoom, interactions moving it).
    void Relayout();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TTextInputManager() = default;
    ~TTextInputManager() override;
    void DoStart(TWireTextComponent* ACom, const QPointF& AScenePos);
    void ShowInputer();
    void EndInput(bool AKeepFocus);
    // The filter leaves the edits (before they are destroyed).
    void ReleaseEdits();
    QWidget* Shown() const;
    // The edit takes the component's colours and font again (after a state changed them).
    void Restyle();
    // The component's hover and press states keep working while the pointer is on the edit.
    void EditEnter();
    void EditLeave();
    void EditPress(QMouseEvent* AEvent, QWidget* AReceiver);
    void EditRelease(QMouseEvent* AEvent, QWidget* AReceiver);
    QPointF ComPointOf(QMouseEvent* AEvent, QWidget* AReceiver) const;
    void SetEditText(const QString& AText);
    QString EditText() const;

    QPointer<QLineEdit> FInput;
    QPointer<QPlainTextEdit> FMemo;
    QPointer<TWireTextComponent> FCom;
    QPointer<TWirePageWorkScrollArea> FArea;
    bool FIsFocusedInInput = false;
    bool FEnding = false;
    QRectF FInputRect;
};
