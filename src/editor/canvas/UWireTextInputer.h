#pragma once
// The floating editor in which the user types a component's text on the canvas. One per
// page worker, hidden until text editing starts; it lies on the main window (not in the
// scene) so that it keeps its size whatever the zoom. A single-line edit or a memo is used
// as the component asks; a changed text goes back as one undoable property change.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "components/model/UWireComBase.h"

class TWirePageWorker;
class IComTextInputer;

// One kind of editor control behind the floating editor.
class ITextInputer {
public:
    virtual ~ITextInputer() = default;
    virtual QString GetText() const = 0;
    virtual void SetText(const QString& AText) = 0;
    virtual void SetInputFocus() = 0;
    virtual void SelectAllText() = 0;
    virtual QWidget* Widget() = 0;
};

// An editor control whose key presses the floating editor sees first.
template <class TBase>
class TKeyForwardingInputer : public TBase, public ITextInputer {
public:
    explicit TKeyForwardingInputer(QWidget* AParent) : TBase(AParent) {}
    void SetInputFocus() override { TBase::setFocus(Qt::OtherFocusReason); }
    void SelectAllText() override { TBase::selectAll(); }
    QWidget* Widget() override { return this; }
    // True when the key was taken.
    std::function<bool(QKeyEvent*)> OnKeyDown;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override
    {
        if (OnKeyDown && OnKeyDown(AEvent))
            return;
        TBase::keyPressEvent(AEvent);
    }
};

// Single line: line breaks typed, pasted or assigned are dropped.
class TEditInputer : public TKeyForwardingInputer<QLineEdit> {
public:
    explicit TEditInputer(QWidget* AParent);
    QString GetText() const override { return text(); }
    void SetText(const QString& AText) override;

private:
    void DropLineBreaks();
};

// Several lines, word wrapped, at most kMaxLength characters.
class TMemoInputer : public TKeyForwardingInputer<QPlainTextEdit> {
public:
    static constexpr int kMaxLength = 5120;
    explicit TMemoInputer(QWidget* AParent);
    QString GetText() const override { return toPlainText(); }
    void SetText(const QString& AText) override { setPlainText(AText); }

private:
    void LimitLength();
    bool FLimiting = false;
};

class TWireTextInputer : public QWidget {
    Q_OBJECT
public:
    enum TCloseResult { crCommit = 1, crCancel = 2 };
    static constexpr int kWidth = 500;

    // The owner must be a page worker.
    explicit TWireTextInputer(QObject* AOwner);
    ~TWireTextInputer() override;

    TWirePageWorker* PageWorker() const { return FPageWorker; }
    TWireComponent* Master() const { return FMaster.data(); }
    // Raises "This Control must be support INeedTextInputerCom interface." for a component
    // without in-place text input.
    void SetMaster(TWireComponent* AValue);
    // Opens at a point of the main window.
    void Popup(float AX, float AY);
    void Close(int ACloseResult);
    // Forgets the component without closing (its page is being emptied).
    void Clear();
    void SetSelfFocus();
    bool IsMultiLine() const { return FCurrentInputer == static_cast<ITextInputer*>(FMemo); }
    TEditInputer* Edit() const { return FEdit; }
    TMemoInputer* Memo() const { return FMemo; }
    QWidget* CurrentEditor() const { return FCurrentInputer->Widget(); }
    QString OldText() const { return FOldText; }

    // (Sender, Visible, CloseResult): -1 on opening.
    std::function<void(QObject*, bool, int)> OnTextInputerVisibleChange;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    bool KeyDown(QKeyEvent* AEvent);
    void MasterGone();
    void Watch(bool AOn);

    TEditInputer* FEdit = nullptr;
    TMemoInputer* FMemo = nullptr;
    QPointer<TWireComponent> FMaster;
    IComTextInputer* FIMaster = nullptr;
    ITextInputer* FCurrentInputer = nullptr;
    QString FOldText;
    TWirePageWorker* FPageWorker = nullptr;
    QMetaObject::Connection FMasterGone;
    bool FWatching = false;
};
