/*
 * Eleven editor widgets share the base TCmdParamFrameBase and override its LoadControls, which
 * receives the TInteractiveTarget to display. Apart from two flags, their fields are pointers to
 * controls, so a frame keeps no copy of the command's values. Resize, scale and rotate add the
 * nine-cell TPointPanel for an anchor point. The Qt control classes are only forward declared
 * here, so code that touches one needs its own include.
 */
#pragma once
// One parameter frame per kind of interaction command, registered with the command
// table by name. Each reads the command's parameters into its controls and writes every
// change straight back into the command.
#include "editor/interaction/editors/FramePointPanel.h"
#include "editor/interaction/editors/UInteractiveFrameCmdUtils.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;
class TKvComboColorBox;
class TWireComponent;

// Registers the frames with the command table (once per process).
void RegisterInteractiveCommandFrames();

class TFrame_CmdVisibility : public TCmdParamFrameBase {
    Q_OBJECT
public:
    explicit TFrame_CmdVisibility(QWidget* AParent);
    // Qt makes radio buttons exclusive only among siblings of one parent; moving one of these to
    // another container would let two be checked at once unless a button group joins them.
    QRadioButton *Rad_Show, *Rad_Hide, *Rad_Toggle;
    QCheckBox* chk_HidebyClickOverBound;

protected:
    void LoadControls(TInteractiveTarget* ATarget) override;
};

class TFrame_CmdMove : public TCmdParamFrameBase {
    Q_OBJECT
public:
    explicit TFrame_CmdMove(QWidget* AParent);
    QComboBox* Cmb_MoveMode;
    TKvSpinBox *Spn_X, *Spn_Y;
    QRadioButton *Rad_Left, *Rad_Right, *Rad_Up, *Rad_Down;
    QWidget *Lay_Move, *Lay_direction, *Lay_Direction_Hori, *Lay_Direction_vert;

protected:
    void LoadControls(TInteractiveTarget* ATarget) override;

private:
    void LayoutForMode(int AMode);
};

class TFrame_CmdResize : public TCmdParamFrameBase {
    Q_OBJECT
public:
    explicit TFrame_CmdResize(QWidget* AParent);
    QCheckBox* Chk_ValueMode;
    TKvSpinBox *Spn_W, *Spn_H;
    // Setting the picker from code raises no PointChanged, only a click on a different cell does,
    // so loading a value cannot write back through that signal.
    TPointPanel* Picker;

protected:
    void LoadControls(TInteractiveTarget* ATarget) override;

private:
    void ValueModeLayout();
    bool FCanChange = true;
};

class TFrame_CmdScale : public TCmdParamFrameBase {
    Q_OBJECT
public:
    explicit TFrame_CmdScale(QWidget* AParent);
    TKvSpinBox *Spn_ScaleX, *Spn_ScaleY;
    QCheckBox *Chk_Bind, *Chk_ValueMode;
    // The scale-direction numbers are not the resize ones: bottom right is 4 here but 3 there,
    // while 5 to 8 agree.
    TPointPanel* Picker;

protected:
    void LoadControls(TInteractiveTarget* ATarget) override;

private:
    // Takes the box that changed, so one handler can serve both Spn_ScaleX and Spn_ScaleY.
    void BoxChanged(TKvSpinBox* ABox, double AValue);
    bool FSyncing = false;
};

class TFrame_CmdRotate : public TCmdParamFrameBase {
    Q_OBJECT
public:
    explicit TFrame_CmdRotate(QWidget* AParent);
    TKvSpinBox* Spn_Angle;
    QCheckBox *Chk_Clockwise, *Chk_RotateMode;
    // The centre of the rotation; "CenterMode" uses the resize order, so the middle is 4, not 0.
    TPointPanel* Picker;

protected:
    void LoadControls(TInteractiveTarget* ATarget) override;
};

class TFrame_CmdPopup : public TCmdParamFrameBase {
    Q_OBJECT
public:
    explicit TFrame_CmdPopup(QWidget* AParent);
    QRadioButton *Rad_Popup, *Rad_Close, *Rad_Toggle;

protected:
    void LoadControls(TInteractiveTarget* ATarget) override;
};

// Has no controls, so loading ignores the target.
class TFrame_CmdHover : public TCmdParamFrameBase {
    Q_OBJECT
public:
    explicit TFrame_CmdHover(QWidget* AParent) : TCmdParamFrameBase(AParent) {}

protected:
    void LoadControls(TInteractiveTarget*) override {}
};

class TFrame_StackPanelSwitch : public TCmdParamFrameBase {
    Q_OBJECT
public:
    explicit TFrame_StackPanelSwitch(QWidget* AParent);
    QComboBox* Cmb_TargetCom;

protected:
    void LoadControls(TInteractiveTarget* ATarget) override;
};

class TFrame_CmdScroll : public TCmdParamFrameBase {
    Q_OBJECT
public:
    explicit TFrame_CmdScroll(QWidget* AParent);
    QComboBox* Cmb_ScrollTo;

protected:
    void LoadControls(TInteractiveTarget* ATarget) override;
};

class TFrame_CmdColor : public TCmdParamFrameBase {
    Q_OBJECT
public:
    explicit TFrame_CmdColor(QWidget* AParent);
    TKvComboColorBox* Color_Background;

protected:
    void LoadControls(TInteractiveTarget* ATarget) override;
};

class TFrame_CmdText : public TCmdParamFrameBase {
    Q_OBJECT
public:
    explicit TFrame_CmdText(QWidget* AParent);
    QLineEdit* Edit1;
    QPlainTextEdit* Memo1;

protected:
    void LoadControls(TInteractiveTarget* ATarget) override;
};
