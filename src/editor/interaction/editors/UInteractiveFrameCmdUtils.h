#pragma once
// The editors of an interaction command's parameters: the contract between the
// interaction panel and a parameter frame, the manager that hooks a frame to its command,
// and the two sub-frames most frames embed (animation settings, delay before the run).
// A frame writes every change straight into its command; the panel hears of it through
// the two notifications and records the undo step.
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class TKvSpinBox;
class TInteractiveCommand;
class TInteractiveTarget;

using TCmdFrameNotify = std::function<void(QObject* ASender)>;

class IInteractiveCmdParamPanel {
public:
    virtual ~IInteractiveCmdParamPanel() = default;
    // Binds the frame to a command and loads its controls.
    virtual void SetCommandValue(TInteractiveTarget* ATarget, TInteractiveCommand* ACmd) = 0;
    virtual void SetOnCmdValueChange(const TCmdFrameNotify& AEvent) = 0;
    virtual TCmdFrameNotify OnCmdValueChange() const = 0;
    virtual void SetOnCommandValueChangeBefore(const TCmdFrameNotify& AEvent) = 0;
    virtual TCmdFrameNotify OnCommandValueChangeBefore() const = 0;
    virtual bool IsChangeAllow() const = 0;
    virtual void SetIsChangeAllow(bool AValue) = 0;
};

class TAniFrameControl;
class TDelayFrameControl;

// Hooks the bound command's change notices to the frame's two events and hands the
// command and the change permission on to the sub-frames.
class TCommonCmdParamPanelManager : public QObject {
    Q_OBJECT
public:
    TCommonCmdParamPanelManager(IInteractiveCmdParamPanel* APanel, QWidget* AFrame);
    ~TCommonCmdParamPanelManager() override;

    TAniFrameControl* AppendAnimate(QWidget* AParent);
    TDelayFrameControl* AppendDelayFrame(QWidget* AParent);
    TInteractiveCommand* CommandValue() const { return FCommand; }
    void SetCommandValue(TInteractiveCommand* ACmd);
    bool IsChangeAllow() const { return FIsChangeAllow; }
    void SetIsChangeAllow(bool AValue);
    TAniFrameControl* AnimateFrame() const { return FAnimateFrame; }
    TDelayFrameControl* DelayFrame() const { return FDelayFrame; }

private:
    IInteractiveCmdParamPanel* FPanel;
    // The hooks a command holds call through this token only while it lives: a command
    // bound before (which an undo may have freed since) is never touched again.
    std::shared_ptr<int> FHookToken;
    QWidget* FFrame;
    TInteractiveCommand* FCommand = nullptr;
    TAniFrameControl* FAnimateFrame = nullptr;
    TDelayFrameControl* FDelayFrame = nullptr;
    bool FIsChangeAllow = false;
};

// The base of every parameter frame: the bound command, the manager and the two events.
class TCmdParamFrameBase : public QWidget, public IInteractiveCmdParamPanel {
    Q_OBJECT
public:
    explicit TCmdParamFrameBase(QWidget* AParent);

    void SetCommandValue(TInteractiveTarget* ATarget, TInteractiveCommand* ACmd) override;
    void SetOnCmdValueChange(const TCmdFrameNotify& AEvent) override { FOnCmdValueChange = AEvent; }
    TCmdFrameNotify OnCmdValueChange() const override { return FOnCmdValueChange; }
    void SetOnCommandValueChangeBefore(const TCmdFrameNotify& AEvent) override { FOnValueChangeBefore = AEvent; }
    TCmdFrameNotify OnCommandValueChangeBefore() const override { return FOnValueChangeBefore; }
    bool IsChangeAllow() const override { return FIsChangeAllow; }
    void SetIsChangeAllow(bool AValue) override;
    TInteractiveCommand* Command() const { return FCommand; }
    TCommonCmdParamPanelManager* Manager() const { return FManager; }
    // Sets the height to the lowest bottom edge of the visible children + 10.
    void FitHeight();

protected:
    // Loads the frame's own controls from the bound command.
    virtual void LoadControls(TInteractiveTarget* ATarget) = 0;
    // Writes a parameter while changes are allowed and a command is bound.
    void Write(const QString& AName, const QVariant& AValue);
    bool CanWrite() const;
    // A host layout for a sub-frame, added to the frame's column.
    QWidget* AddHost(const char* AName);
    class QVBoxLayout* Column() const { return FColumn; }

    TInteractiveCommand* FCommand = nullptr;
    TCommonCmdParamPanelManager* FManager;

private:
    TCmdFrameNotify FOnCmdValueChange;
    TCmdFrameNotify FOnValueChangeBefore;
    bool FIsChangeAllow = false;
    class QVBoxLayout* FColumn;
};

// A spin box with the kit's look: the range, step and the unit label after it.
TKvSpinBox* NewParamSpin(QWidget* AParent, const char* AName, double AMin, double AMax, double AStep);

// Animation settings: interpolation, duration and auto reverse.
class TAniFrameControl : public QWidget {
    Q_OBJECT
public:
    explicit TAniFrameControl(QWidget* AParent);

    TInteractiveCommand* Command() const { return FCommand; }
    void SetCommand(TInteractiveCommand* ACmd);
    bool IsChangeAllow() const { return FIsChangeAllow; }
    void SetIsChangeAllow(bool AValue) { FIsChangeAllow = AValue; }
    bool IsUsedAutoReverse() const { return FIsUsedAutoReverse; }
    void SetIsUsedAutoReverse(bool AValue);
    QComboBox* Cmb_Ani = nullptr;
    TKvSpinBox* Spn_AniDuration = nullptr;
    QCheckBox* Chk_AutoReverse = nullptr;
    QWidget* Lay_AutoRevers = nullptr;

private:
    void UpdateEnabled();
    void Resize();
    void Write(const QString& AName, const QVariant& AValue);
    TInteractiveCommand* FCommand = nullptr;
    bool FIsChangeAllow = false;
    bool FIsUsedAutoReverse = true;
    bool FLoading = false;
    QLabel* Lab_AniDuartion = nullptr;
};

// The delay before the command runs.
class TDelayFrameControl : public QWidget {
    Q_OBJECT
public:
    explicit TDelayFrameControl(QWidget* AParent);
    void SetCommand(TInteractiveCommand* ACmd);
    void SetIsChangeAllow(bool AValue) { FIsChangeAllow = AValue; }
    TKvSpinBox* Spn_delay = nullptr;

private:
    TInteractiveCommand* FCommand = nullptr;
    bool FIsChangeAllow = false;
    bool FLoading = false;
};
