/*
 * Builds the forms in which the parameters of an interaction command are edited, and registers a
 * factory for them under the command's name. A frame's constructor creates the controls and
 * connects their signals to Write(), which takes a parameter name and a value; LoadControls() goes
 * the other way and fills the controls from FCommand. The two directions must agree on parameter
 * names, on the number behind each choice and on units. Setting a control while loading can fire
 * the same signals as an edit, so several handlers ask CanWrite() or a flag of the frame before
 * they act.
 */
#include "editor/interaction/editors/FrameCmdParams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/WireColorboxs.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/UWireTypes.h"
#include "components/kinds/UWireContentPanel.h"
#include "components/model/UWireComBase.h"
#include "editor/interaction/UWireInteractiveCommands.h"
#include "editor/interaction/UWireInteractiveData.h"

namespace {
// Width in pixels of the title column. The move frame also uses it as left margin, so that its
// boxes and direction rows are indented past the titles.
constexpr int kLabelColumn = 60;

// Reads a parameter that may be held as a number or as text by going through its text form. Text
// that does not parse counts as 0.
double NumberOf(const QVariant& AValue)
{
    double v = 0;
    return TryStrToFloatInv(AValue.toString(), v) ? v : 0;
}

// Creates a small caption owned by AParent; the caller still has to put it into a layout. A width
// of 0 or less leaves the label at its natural width, which the text frame uses for a caption
// above its edit.
QLabel* Title(QWidget* AParent, const char* AName, const QString& AText, int AWidth = kLabelColumn)
{
    auto* label = new QLabel(AText, AParent);
    label->setObjectName(QString::fromLatin1(AName));
    QFont f = label->font();
    f.setPixelSize(10);
    label->setFont(f);
    if (AWidth > 0)
        label->setFixedWidth(AWidth);
    return label;
}

// Returns a row widget and hands its layout back through ARow. The caller's pointer is
// overwritten, so code that reuses one variable for several rows must finish filling a row before
// it asks for the next. The widget itself is not yet in any layout.
QWidget* HRow(QWidget* AParent, const char* AName, QHBoxLayout*& ARow)
{
    auto* w = new QWidget(AParent);
    w->setObjectName(QString::fromLatin1(AName));
    ARow = new QHBoxLayout(w);
    // The style's default margins would otherwise add up in nested rows and shift them against
    // each other.
    ARow->setContentsMargins(0, 0, 0, 0);
    ARow->setSpacing(4);
    return w;
}

// Radio buttons exclude each other among siblings, so the parent given here decides which buttons
// form a group.
QRadioButton* Radio(QWidget* AParent, const char* AName, const QString& AText)
{
    auto* r = new QRadioButton(AText, AParent);
    r->setObjectName(QString::fromLatin1(AName));
    return r;
}

QCheckBox* Check(QWidget* AParent, const char* AName, const QString& AText)
{
    auto* c = new QCheckBox(AText, AParent);
    c->setObjectName(QString::fromLatin1(AName));
    return c;
}

// Wraps a small choice number for Write(). It stays an int in the QVariant; nothing is narrowed to
// eight bits.
QVariant Byte(int AValue)
{
    return QVariant(AValue);
}

// A row of three radio buttons writing "Value" 0, 1 or 2 (show/hide/toggle, popup/close/toggle).
void BindThreeWay(TCmdParamFrameBase* AFrame, QRadioButton* const (&AButtons)[3],
                  const std::function<void(int)>& AWrite)
{
    // The lambda copies AWrite, because the reference ends with this call while the connection
    // lives on. AFrame as context object ends the connection together with the frame.
    for (int i = 0; i < 3; ++i)
        QObject::connect(AButtons[i], &QRadioButton::toggled, AFrame, [AWrite, i](bool AOn) {
            // A change of choice fires toggled twice, once for the button going off and once for
            // the one going on. Only the second writes, so one click stores one value.
            if (AOn)
                AWrite(i);
        });
}

// Scale directions keep the centre first; the grid counts in the resize order.
// The anchor picker of the resize, scale and rotate frames, at a side of three whole cells.
TPointPanel* NewPointPanel(QWidget* AParent)
{
    auto* panel = new TPointPanel(AParent);
    panel->setFixedSize(48, 48);
    return panel;
}

// The body of the resize and scale frames: the point picker with a column of boxes beside it.
QWidget* PickerBody(QWidget* AFrame, TPointPanel*& APicker, QVBoxLayout*& ABoxes)
{
    // Hands back three things: the body as result, the picker and the column for the boxes through
    // the references. The caller names the picker, fills the column and adds the body to the
    // frame.
    QHBoxLayout* row = nullptr;
    QWidget* body = HRow(AFrame, "Lay_Body", row);
    APicker = NewPointPanel(body);
    row->addWidget(APicker, 0, Qt::AlignTop);
    row->addSpacing(10);
    // Created without a parent; addLayout() below gives it to the row, which then owns it.
    ABoxes = new QVBoxLayout;
    row->addLayout(ABoxes, 1);
    return body;
}

// The texts of one box row: object names for the row, its label and its box, the message shown as
// title, and the unit behind the box. The pointers are only read during the BoxRow() call.
struct TBoxRowNames {
    const char* Row;
    const char* Label;
    const char* Spin;
    TWireMessageID Text;
    const char* Unit;
};

// A labelled box with its unit, stepping 10.
TKvSpinBox* BoxRow(QWidget* ABody, QVBoxLayout* ABoxes, const TBoxRowNames& ANames, double AMin, double AMax)
{
    // The row is appended to ABoxes, so the order of the calls is the order on screen. The box is
    // returned unconnected; the frame attaches its own handler.
    QHBoxLayout* r = nullptr;
    QWidget* w = HRow(ABody, ANames.Row, r);
    r->addWidget(Title(w, ANames.Label, MessageTexts[ANames.Text], 50));
    TKvSpinBox* spin = NewParamSpin(w, ANames.Spin, AMin, AMax, 10);
    r->addWidget(spin, 1);
    r->addWidget(new QLabel(QString::fromLatin1(ANames.Unit), w));
    ABoxes->addWidget(w);
    return spin;
}

// Registers a factory that creates a T under the parent it is given, so the new frame belongs to
// that parent. The lambda captures nothing and can be called any number of times.
template <class T>
void RegisterFrame(const char* AName)
{
    RegisterInteractiveCommandFrame(QString::fromLatin1(AName), [](QWidget* AParent) -> QWidget* {
        return new T(AParent);
    });
}
} // namespace

// Fills the registry once per program run; later calls return without registering again.
void RegisterInteractiveCommandFrames()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterFrame<TFrame_CmdVisibility>("Change Visibility");
    RegisterFrame<TFrame_CmdMove>("Move");
    RegisterFrame<TFrame_CmdResize>("Resize");
    RegisterFrame<TFrame_CmdScale>("Scale");
    RegisterFrame<TFrame_CmdRotate>("Rotate");
    RegisterFrame<TFrame_CmdPopup>("Popup State Change");
    RegisterFrame<TFrame_CmdHover>("Hover");
    RegisterFrame<TFrame_StackPanelSwitch>("Switch Stack Panel");
    RegisterFrame<TFrame_CmdScroll>("Scroll Position");
    // One frame class serves both colour commands, since both keep their colour in "ToValue". A
    // change to that frame affects them together.
    RegisterFrame<TFrame_CmdColor>("Set Color");
    RegisterFrame<TFrame_CmdColor>("Set Text Color");
    RegisterFrame<TFrame_CmdText>("Set Text");
}

// ---- point grid -------------------------------------------------------------------------

// ---- visibility -------------------------------------------------------------------------

TFrame_CmdVisibility::TFrame_CmdVisibility(QWidget* AParent) : TCmdParamFrameBase(AParent)
{
    setObjectName(QStringLiteral("Frame_CmdVisibility"));
    QHBoxLayout* row = nullptr;
    QWidget* lay = HRow(this, "Lay_Visibility", row);
    row->addWidget(Title(lay, "Lab_Visibility", MessageTexts[msgInteractionVisibled]));
    Rad_Show = Radio(lay, "Rad_Show", MessageTexts[msgInteractionShow]);
    Rad_Hide = Radio(lay, "Rad_Hide", MessageTexts[msgInteractionHide]);
    Rad_Toggle = Radio(lay, "Rad_Toggle", MessageTexts[msgInteractionToggle]);
    for (QRadioButton* r : {Rad_Show, Rad_Hide, Rad_Toggle})
        row->addWidget(r);
    row->addStretch(1);
    Column()->addWidget(lay);
    chk_HidebyClickOverBound = Check(this, "chk_HidebyClickOverBound", MessageTexts[msgInteractionHideByClickOverBound]);
    chk_HidebyClickOverBound->hide();
    // Unlike the other animated frames here, this one switches the auto reverse option off.
    FManager->AppendAnimate(AddHost("Lay_Ani"))->SetIsUsedAutoReverse(false);
    FManager->AppendDelayFrame(AddHost("Lay_Delay"));
    // The position in this array is the number stored in "Value": 0 show, 1 hide, 2 toggle.
    // LoadControls() indexes an array of the same order, so both must change together.
    QRadioButton* const buttons[3] = {Rad_Show, Rad_Hide, Rad_Toggle};
    BindThreeWay(this, buttons, [this](int AValue) { Write(QStringLiteral("Value"), Byte(AValue)); });
    FitHeight();
}

// Without a command the first button is checked. A stored number outside 0 to 2 is ignored and
// leaves the buttons as they are.
void TFrame_CmdVisibility::LoadControls(TInteractiveTarget*)
{
    const int v = FCommand ? FCommand->GetValue(QStringLiteral("Value")).toInt() : 0;
    QRadioButton* const buttons[3] = {Rad_Show, Rad_Hide, Rad_Toggle};
    if (v >= 0 && v < 3)
        buttons[v]->setChecked(true);
}

// ---- move -------------------------------------------------------------------------------

TFrame_CmdMove::TFrame_CmdMove(QWidget* AParent) : TCmdParamFrameBase(AParent)
{
    setObjectName(QStringLiteral("Frame_CmdMove"));
    QHBoxLayout* row = nullptr;
    QWidget* lay = HRow(this, "Lay_MoveMode", row);
    row->addWidget(Title(lay, "Lab_MoveMode", MessageTexts[msgInteractionMoveMode]));
    Cmb_MoveMode = new QComboBox(lay);
    Cmb_MoveMode->setObjectName(QStringLiteral("Cmb_MoveMode"));
    // The item order is the stored "MoveMode": 0 move by, 1 move to, 2 horizontal placement, 3
    // vertical placement. LayoutForMode(), LoadControls() and the handlers below compare with
    // these numbers.
    for (TWireMessageID id : {msgInteractionMoveBy, msgInteractionMoveTo, msgInteractionMovePlaceHori,
                              msgInteractionMovePlaceVert})
        Cmb_MoveMode->addItem(MessageTexts[id]);
    row->addWidget(Cmb_MoveMode, 1);
    Column()->addWidget(lay);

    Lay_Move = new QWidget(this);
    Lay_Move->setObjectName(QStringLiteral("Lay_Move"));
    auto* moveColumn = new QVBoxLayout(Lay_Move);
    moveColumn->setContentsMargins(kLabelColumn, 0, 0, 0);
    // Builds the X and Y rows in one pass. The tuple carries the address of the member, so
    // assigning through spin sets Spn_X or Spn_Y. The box name is chosen by comparing characters
    // through string_view, not by comparing literal addresses.
    for (auto [name, label, spin, text] : {std::tuple{"Lay_x", "Lab_x", &Spn_X, "X"}, std::tuple{"Lay_y", "Lab_y", &Spn_Y, "Y"}}) {
        QWidget* r = HRow(Lay_Move, name, row);
        row->addWidget(Title(r, label, QString::fromLatin1(text), 16));
        *spin = NewParamSpin(r, name == std::string_view("Lay_x") ? "Spn_X" : "Spn_Y", -100000, 100000, 10);
        row->addWidget(*spin, 1);
        row->addWidget(new QLabel(QStringLiteral("px"), r));
        moveColumn->addWidget(r);
    }
    Column()->addWidget(Lay_Move);

    Lay_direction = new QWidget(this);
    Lay_direction->setObjectName(QStringLiteral("Lay_direction"));
    auto* dirColumn = new QVBoxLayout(Lay_direction);
    dirColumn->setContentsMargins(kLabelColumn, 0, 0, 0);
    // The horizontal and vertical buttons get separate parents, so choosing up or down does not
    // clear the choice between left and right.
    Lay_Direction_Hori = HRow(Lay_direction, "Lay_Direction_Hori", row);
    Rad_Left = Radio(Lay_Direction_Hori, "Rad_Left", MessageTexts[msgInteractionMoveLeft]);
    Rad_Right = Radio(Lay_Direction_Hori, "Rad_Right", MessageTexts[msgInteractionMoveRight]);
    row->addWidget(Rad_Left);
    row->addWidget(Rad_Right);
    dirColumn->addWidget(Lay_Direction_Hori);
    Lay_Direction_vert = HRow(Lay_direction, "Lay_Direction_vert", row);
    Rad_Up = Radio(Lay_Direction_vert, "Rad_Up", MessageTexts[msgInteractionMoveUp]);
    Rad_Down = Radio(Lay_Direction_vert, "Rad_Down", MessageTexts[msgInteractionMoveDown]);
    row->addWidget(Rad_Up);
    row->addWidget(Rad_Down);
    dirColumn->addWidget(Lay_Direction_vert);
    Column()->addWidget(Lay_direction);

    FManager->AppendAnimate(AddHost("Lay_Ani"));
    FManager->AppendDelayFrame(AddHost("Lay_Delay"));

    connect(Cmb_MoveMode, &QComboBox::currentIndexChanged, this, [this](int AMode) {
        // The index is -1 when the combo box has no selection. When writing is blocked the layout
        // is skipped as well, which is why LoadControls() sets it itself.
        if (!CanWrite() || AMode < 0)
            return;
        LayoutForMode(AMode);
        Write(QStringLiteral("MoveMode"), QVariant(AMode));
        // Both number modes share the same two boxes, so a switch hands their present numbers to
        // the parameters of the new mode. With 10 and 20 in the boxes, switching from mode 0 to 1
        // writes "MoveMode" 1, "ToX" 10 and "ToY" 20, and does not touch "ByX" and "ByY". Modes 2
        // and 3 write only the mode.
        if (AMode == 0) {
            Write(QStringLiteral("ByX"), Spn_X->value());
            Write(QStringLiteral("ByY"), Spn_Y->value());
        } else if (AMode == 1) {
            Write(QStringLiteral("ToX"), Spn_X->value());
            Write(QStringLiteral("ToY"), Spn_Y->value());
        }
    });
    // The boxes store their number as text (what older files hold), in the file's notation.
    connect(Spn_X, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        // The target parameter depends on the mode selected at this moment: index 0 means "ByX",
        // any other index "ToX". The combo box must therefore hold the right mode before a box is
        // changed.
        Write(Cmb_MoveMode->currentIndex() == 0 ? QStringLiteral("ByX") : QStringLiteral("ToX"), FloatToStrInv(AValue));
    });
    connect(Spn_Y, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        Write(Cmb_MoveMode->currentIndex() == 0 ? QStringLiteral("ByY") : QStringLiteral("ToY"), FloatToStrInv(AValue));
    });
    for (QRadioButton* r : {Rad_Left, Rad_Right})
        connect(r, &QRadioButton::toggled, this, [this](bool AOn) {
            // Of the two signals of a change only the one for the button going on is used. By then
            // the other button of the pair is already off, so testing Rad_Left alone tells the two
            // apart.
            if (AOn)
                Write(QStringLiteral("MovePlaceHori"), Byte(Rad_Left->isChecked() ? 0 : 1));
        });
    for (QRadioButton* r : {Rad_Up, Rad_Down})
        connect(r, &QRadioButton::toggled, this, [this](bool AOn) {
            // The numbering continues after the horizontal pair: 0 left, 1 right, 2 up, 3 down.
            if (AOn)
                Write(QStringLiteral("MovePlaceVert"), Byte(Rad_Up->isChecked() ? 2 : 3));
        });
    // The combo box took index 0 with its first item, before its handler was connected, so the
    // matching layout has to be set by hand.
    LayoutForMode(0);
}

// Shows the controls of one mode: the boxes for 0 and 1, the left/right row for 2, the up/down row
// for 3. It changes visibility only and writes no parameter.
void TFrame_CmdMove::LayoutForMode(int AMode)
{
    const bool boxes = AMode <= 1;
    Lay_Move->setVisible(boxes);
    Lay_direction->setVisible(!boxes);
    Lay_Direction_Hori->setVisible(AMode == 2);
    Lay_Direction_vert->setVisible(AMode == 3);
    // Comes after the visibility changes, because the rows that need room differ between the
    // modes.
    FitHeight();
}

void TFrame_CmdMove::LoadControls(TInteractiveTarget*)
{
    if (!FCommand)
        return;
    // Keeps the mode within the four items, so it is also a valid combo index; a stored 7 is
    // treated as 3 and a negative number as 0.
    const int mode = std::clamp(FCommand->GetValue(QStringLiteral("MoveMode")).toInt(), 0, 3);
    // Set before the boxes, since their handlers look at the combo index to choose between the
    // "By" and "To" parameters.
    Cmb_MoveMode->setCurrentIndex(mode);
    const auto number = [this](const char* AName) {
        return NumberOf(FCommand->GetValue(QString::fromLatin1(AName)));
    };
    // Only the parameters of the active mode are loaded. For the placements, 0 means left and
    // anything else right, while 2 means up and anything else down.
    if (mode == 0) {
        Spn_X->setValue(number("ByX"));
        Spn_Y->setValue(number("ByY"));
    } else if (mode == 1) {
        Spn_X->setValue(number("ToX"));
        Spn_Y->setValue(number("ToY"));
    } else if (mode == 2) {
        (FCommand->GetValue(QStringLiteral("MovePlaceHori")).toInt() == 0 ? Rad_Left : Rad_Right)->setChecked(true);
    } else {
        (FCommand->GetValue(QStringLiteral("MovePlaceVert")).toInt() == 2 ? Rad_Up : Rad_Down)->setChecked(true);
    }
    // Needed even though the combo index was set above: its signal does not fire when the index
    // stays the same, and its handler leaves early when writing is blocked.
    LayoutForMode(mode);
}

// ---- resize -----------------------------------------------------------------------------

TFrame_CmdResize::TFrame_CmdResize(QWidget* AParent) : TCmdParamFrameBase(AParent)
{
    setObjectName(QStringLiteral("Frame_CmdResize"));
    QHBoxLayout* row = nullptr;
    QWidget* lay = HRow(this, "Lay_Mode", row);
    row->addWidget(Title(lay, "Lab_Mode", MessageTexts[msgInteractionResizeTo]));
    Chk_ValueMode = Check(lay, "Chk_ValueMode", MessageTexts[msgInteractionResizeMode]);
    row->addWidget(Chk_ValueMode, 1);
    Column()->addWidget(lay);
    QVBoxLayout* boxes = nullptr;
    QWidget* body = PickerBody(this, Picker, boxes);
    Picker->setObjectName(QStringLiteral("Lay_Dir"));
    // The range starts at 0 for an absolute size. ValueModeLayout() lowers the minimum when the
    // boxes are to hold a change in size instead.
    Spn_W = BoxRow(body, boxes, {"Lay_W", "Lab_W", "Spn_W", msgWiden, "px"}, 0, 100000);
    Spn_H = BoxRow(body, boxes, {"Lay_H", "Lab_H", "Spn_H", msgHeighten, "px"}, 0, 100000);
    Column()->addWidget(body);
    FManager->AppendAnimate(AddHost("Lay_Ani"));
    FManager->AppendDelayFrame(AddHost("Lay_Delay"));

    connect(Chk_ValueMode, &QCheckBox::toggled, this, [this](bool AOn) {
        if (!CanWrite())
            return;
        // The ticked box means a relative change and is stored as 0, unticked as 1. The scale and
        // rotate frames store their "ValueMode" the same way round.
        Write(QStringLiteral("ValueMode"), Byte(AOn ? 0 : 1));
        // Runs after the mode is written, because resetting the boxes fires their handlers, which
        // pass the new numbers on while FCanChange is set. For a target of 200 x 80, unticking
        // puts 200 and 80 into the boxes; ticking puts 0 and 0.
        ValueModeLayout();
    });
    connect(Spn_W, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        // FCanChange is off while LoadControls() fills the boxes, so the interim values set there
        // are not passed on as edits.
        if (FCanChange)
            Write(QStringLiteral("ToWidth"), AValue);
    });
    connect(Spn_H, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        if (FCanChange)
            Write(QStringLiteral("ToHeight"), AValue);
    });
    connect(Picker, &TPointPanel::PointChanged, this, [this] {
        // The picker's point is converted to the numbering of the resize order; LoadControls()
        // uses the inverse function. Storing the picker's own value would break that pair.
        Write(QStringLiteral("ResizeDirection"), Byte(PointPanel::ToResizeDirection(Picker->SelPointType())));
    });
}

// Gives the boxes the range and starting value of the current mode. Relative mode starts at 0 and
// allows negative numbers for shrinking; absolute mode starts at the target's present size and
// allows none below 0. Without a command or target nothing is changed.
void TFrame_CmdResize::ValueModeLayout()
{
    TWireComponent* target = FCommand ? FCommand->FTargetCom : nullptr;
    if (!target)
        return;
    if (Chk_ValueMode->isChecked()) {
        // The minimum is set before the value, since a spin box clamps its value to the range it
        // has at that time.
        Spn_W->setMinimum(-10000);
        Spn_H->setMinimum(-10000);
        Spn_W->setValue(0);
        Spn_H->setValue(0);
    } else {
        Spn_W->setMinimum(0);
        Spn_H->setMinimum(0);
        Spn_W->setValue(target->Width());
        Spn_H->setValue(target->Height());
    }
    Spn_W->SetPreValue(float(Spn_W->value()));
    Spn_H->SetPreValue(float(Spn_H->value()));
}

void TFrame_CmdResize::LoadControls(TInteractiveTarget*)
{
    if (!FCommand)
        return;
    const bool relative = FCommand->GetValue(QStringLiteral("ValueMode")).toInt() == 0;
    Chk_ValueMode->setChecked(relative);
    // ValueModeLayout() puts starting values into the boxes, and a raised minimum can also change
    // them. With the flag on, their handlers would send these to the command before the stored
    // size is read below.
    FCanChange = false;
    // Has to precede the setValue() calls with the stored size: it sets the range that allows
    // negative changes, and it would overwrite numbers already loaded.
    ValueModeLayout();
    Picker->SetSelPointType(PointPanel::FromResizeDirection(FCommand->GetValue(QStringLiteral("ResizeDirection")).toInt()));
    double w = FCommand->GetValue(QStringLiteral("ToWidth")).toDouble();
    double h = FCommand->GetValue(QStringLiteral("ToHeight")).toDouble();
    // In relative mode a "ResizeType" of 1 means shrinking by a positive amount, which the boxes
    // show as a negative change. A stored 40 x 30 appears as -40 and -30; numbers that are already
    // negative stay as they are.
    if (relative && FCommand->FParams.HasParam(QStringLiteral("ResizeType"))
        && FCommand->GetValue(QStringLiteral("ResizeType")).toInt() == 1) {
        w = w > 0 ? -w : w;
        h = h > 0 ? -h : h;
    }
    Spn_W->setValue(w);
    Spn_H->setValue(h);
    FCanChange = true;
}

// ---- scale ------------------------------------------------------------------------------

TFrame_CmdScale::TFrame_CmdScale(QWidget* AParent) : TCmdParamFrameBase(AParent)
{
    setObjectName(QStringLiteral("Frame_CmdScale"));
    QHBoxLayout* row = nullptr;
    QWidget* lay = HRow(this, "Lay_Title", row);
    row->addWidget(Title(lay, "Lab_Title", MessageTexts[msgInteractionScaleTo]));
    Chk_ValueMode = Check(lay, "Chk_ValueMode", MessageTexts[msgInteractionScaleMode]);
    row->addWidget(Chk_ValueMode, 1);
    Column()->addWidget(lay);
    QVBoxLayout* boxes = nullptr;
    QWidget* body = PickerBody(this, Picker, boxes);
    Picker->setObjectName(QStringLiteral("Lay_CenterMode"));
    // The boxes show percent while the command stores a factor, so 150 in the box is 1.5 in
    // "ToScaleX". Each write divides by 100 and LoadControls() multiplies by 100.
    Spn_ScaleX = BoxRow(body, boxes, {"Lay_X", "Lab_Scale_X", "Spn_ScaleX", msgWidth, "%"}, 0, 1000);
    Spn_ScaleY = BoxRow(body, boxes, {"Lay_Y", "Lab_Scale_Y", "Spn_ScaleY", msgHeight, "%"}, 0, 1000);
    Chk_Bind = Check(body, "Chk_Bind", MessageTexts[msgInteractionScaleBind]);
    boxes->addWidget(Chk_Bind);
    Column()->addWidget(body);
    FManager->AppendAnimate(AddHost("Lay_Ani"));
    FManager->AppendDelayFrame(AddHost("Lay_Delay"));

    // Both boxes share one handler, which needs to know the box that was edited to find its
    // partner.
    connect(Spn_ScaleX, &QDoubleSpinBox::valueChanged, this, [this](double AValue) { BoxChanged(Spn_ScaleX, AValue); });
    connect(Spn_ScaleY, &QDoubleSpinBox::valueChanged, this, [this](double AValue) { BoxChanged(Spn_ScaleY, AValue); });
    connect(Chk_Bind, &QCheckBox::toggled, this, [this](bool) {
        if (!CanWrite())
            return;
        // Width is the leading value: its number is copied to the height. The flag keeps
        // BoxChanged() from reacting to the copy, and both factors are then written here. The new
        // state of the check box is not looked at, so the copy is made on ticking and on
        // unticking.
        FSyncing = true;
        Spn_ScaleY->setValue(Spn_ScaleX->value());
        FSyncing = false;
        Write(QStringLiteral("ToScaleX"), Spn_ScaleX->value() / 100.0);
        Write(QStringLiteral("ToScaleY"), Spn_ScaleY->value() / 100.0);
    });
    connect(Chk_ValueMode, &QCheckBox::toggled, this,
            [this](bool AOn) { Write(QStringLiteral("ValueMode"), Byte(AOn ? 0 : 1)); });
    connect(Picker, &TPointPanel::PointChanged, this, [this] {
        // Scale directions have a numbering of their own with the centre first, so the resize
        // conversion must not be used here.
        Write(QStringLiteral("ScaleDirection"), Byte(PointPanel::ToScaleDirection(Picker->SelPointType())));
    });
}

// Handles an edit in either scale box: mirrors it when the boxes are bound, writes the factors and
// picks the next step size. With the boxes bound, 150 typed for the width sets the height to 150
// and writes 1.5 to both parameters.
void TFrame_CmdScale::BoxChanged(TKvSpinBox* ABox, double AValue)
{
    // FSyncing marks values set by the code itself, either the mirrored copy or those from
    // LoadControls().
    if (FSyncing || !CanWrite())
        return;
    const bool isX = ABox == Spn_ScaleX;
    TKvSpinBox* other = isX ? Spn_ScaleY : Spn_ScaleX;
    if (Chk_Bind->isChecked()) {
        // Without the flag, setting the partner would call this method again for that box and
        // write the same pair a second time.
        FSyncing = true;
        other->setValue(AValue);
        FSyncing = false;
    }
    Write(isX ? QStringLiteral("ToScaleX") : QStringLiteral("ToScaleY"), AValue / 100.0);
    if (Chk_Bind->isChecked())
        Write(isX ? QStringLiteral("ToScaleY") : QStringLiteral("ToScaleX"), AValue / 100.0);
    // Fine steps below 200 %, coarse above.
    const bool down = AValue < ABox->PreValue();
    // The direction was determined before PreValue is replaced, and it applies to both boxes. At
    // exactly 200 it decides the step: rising to 200 gives 100, so 300 comes next, while falling
    // to 200 gives 10, so 190 comes next. When not bound, the same box is visited twice with the
    // same result.
    for (TKvSpinBox* box : {ABox, Chk_Bind->isChecked() ? other : ABox}) {
        const double v = box->value();
        box->setSingleStep(down ? (v <= 200 ? 10 : 100) : (v < 200 ? 10 : 100));
        box->SetPreValue(float(v));
    }
}

void TFrame_CmdScale::LoadControls(TInteractiveTarget*)
{
    if (!FCommand)
        return;
    // Suppresses BoxChanged(), which would write each box back and, when bound, copy the first
    // over the second. PreValue is therefore set here by hand, so that the next edit is compared
    // with the loaded number.
    FSyncing = true;
    Spn_ScaleX->setValue(FCommand->GetValue(QStringLiteral("ToScaleX")).toDouble() * 100);
    Spn_ScaleY->setValue(FCommand->GetValue(QStringLiteral("ToScaleY")).toDouble() * 100);
    Spn_ScaleX->SetPreValue(float(Spn_ScaleX->value()));
    Spn_ScaleY->SetPreValue(float(Spn_ScaleY->value()));
    FSyncing = false;
    Picker->SetSelPointType(PointPanel::FromScaleDirection(FCommand->GetValue(QStringLiteral("ScaleDirection")).toInt()));
    Chk_ValueMode->setChecked(FCommand->GetValue(QStringLiteral("ValueMode")).toInt() == 0);
}

// ---- rotate -----------------------------------------------------------------------------

TFrame_CmdRotate::TFrame_CmdRotate(QWidget* AParent) : TCmdParamFrameBase(AParent)
{
    setObjectName(QStringLiteral("Frame_CmdRotate"));
    QHBoxLayout* row = nullptr;
    QWidget* body = HRow(this, "Lay_Body", row);
    Picker = NewPointPanel(body);
    Picker->setObjectName(QStringLiteral("Lay_CenterMode"));
    Picker->SetButtonsMode(TPointButtonsMode::pbRotate);
    row->addWidget(Picker, 0, Qt::AlignTop);
    row->addSpacing(10);
    auto* right = new QVBoxLayout;
    QHBoxLayout* r = nullptr;
    QWidget* w = HRow(body, "Lay_Angle", r);
    r->addWidget(Title(w, "Lab_Title", MessageTexts[msgInteractionRotateTo], 40));
    // The angle cannot be negative; the direction of turning is kept apart in "RotateDirection".
    // The upper limit of 3600000 degrees allows 10000 full turns.
    Spn_Angle = NewParamSpin(w, "Spn_Angle", 0, 3600000, 5);
    r->addWidget(Spn_Angle, 1);
    r->addWidget(new QLabel(QStringLiteral("\u00B0"), w));
    right->addWidget(w);
    Chk_Clockwise = Check(body, "Chk_Clockwise", MessageTexts[msgInteractionRotateClockwize]);
    Chk_RotateMode = Check(body, "Chk_RotateMode", MessageTexts[msgInteractionRotateMode]);
    right->addWidget(Chk_Clockwise);
    right->addWidget(Chk_RotateMode);
    row->addLayout(right, 1);
    Column()->addWidget(body);
    FManager->AppendAnimate(AddHost("Lay_Ani"));
    FManager->AppendDelayFrame(AddHost("Lay_Delay"));
    connect(Spn_Angle, &QDoubleSpinBox::valueChanged, this, [this](double AValue) { Write(QStringLiteral("ToAngle"), AValue); });
    // Ticked means clockwise and is stored as 0, unticked as 1.
    connect(Chk_Clockwise, &QCheckBox::toggled, this,
            [this](bool AOn) { Write(QStringLiteral("RotateDirection"), Byte(AOn ? 0 : 1)); });
    connect(Chk_RotateMode, &QCheckBox::toggled, this,
            [this](bool AOn) { Write(QStringLiteral("ValueMode"), Byte(AOn ? 0 : 1)); });
    connect(Picker, &TPointPanel::PointChanged, this, [this] {
        // "CenterMode" uses the numbering of the resize order, not that of the scale order, and is
        // read back with the matching inverse.
        Write(QStringLiteral("CenterMode"), Byte(PointPanel::ToResizeDirection(Picker->SelPointType())));
    });
}

void TFrame_CmdRotate::LoadControls(TInteractiveTarget*)
{
    if (!FCommand)
        return;
    // Goes through NumberOf(), so an angle held as text loads as well as one held as a number.
    Spn_Angle->setValue(NumberOf(FCommand->GetValue(QStringLiteral("ToAngle"))));
    Chk_Clockwise->setChecked(FCommand->GetValue(QStringLiteral("RotateDirection")).toInt() == 0);
    Chk_RotateMode->setChecked(FCommand->GetValue(QStringLiteral("ValueMode")).toInt() == 0);
    Picker->SetSelPointType(PointPanel::FromResizeDirection(FCommand->GetValue(QStringLiteral("CenterMode")).toInt()));
}

// ---- popup state ------------------------------------------------------------------------

TFrame_CmdPopup::TFrame_CmdPopup(QWidget* AParent) : TCmdParamFrameBase(AParent)
{
    setObjectName(QStringLiteral("Frame_CmdPopup"));
    QHBoxLayout* row = nullptr;
    QWidget* lay = HRow(this, "Lay_State", row);
    row->addWidget(Title(lay, "Lab_State", MessageTexts[msgInteractionPopupState]));
    Rad_Popup = Radio(lay, "Rad_Popup", MessageTexts[msgInteractionPopup]);
    Rad_Close = Radio(lay, "Rad_Close", MessageTexts[msgInteractionClose]);
    Rad_Toggle = Radio(lay, "Rad_Toggle", MessageTexts[msgInteractionToggle]);
    for (QRadioButton* r : {Rad_Popup, Rad_Close, Rad_Toggle})
        row->addWidget(r);
    row->addStretch(1);
    Column()->addWidget(lay);
    FManager->AppendDelayFrame(AddHost("Lay_Delay"));
    // The array position is the stored "Value": 0 popup, 1 close, 2 toggle. LoadControls() relies
    // on the same order.
    QRadioButton* const buttons[3] = {Rad_Popup, Rad_Close, Rad_Toggle};
    BindThreeWay(this, buttons, [this](int AValue) { Write(QStringLiteral("Value"), Byte(AValue)); });
}

// Follows the visibility frame: no command selects the first button, and a number outside 0 to 2
// changes nothing.
void TFrame_CmdPopup::LoadControls(TInteractiveTarget*)
{
    const int v = FCommand ? FCommand->GetValue(QStringLiteral("Value")).toInt() : 0;
    QRadioButton* const buttons[3] = {Rad_Popup, Rad_Close, Rad_Toggle};
    if (v >= 0 && v < 3)
        buttons[v]->setChecked(true);
}

// ---- stack and content panel switch ------------------------------------------------------

TFrame_StackPanelSwitch::TFrame_StackPanelSwitch(QWidget* AParent) : TCmdParamFrameBase(AParent)
{
    setObjectName(QStringLiteral("Frame_StackPanelSwitch"));
    QHBoxLayout* row = nullptr;
    QWidget* lay = HRow(this, "Lay_Switch", row);
    row->addWidget(Title(lay, "Label1", MessageTexts[msgInteractionSwitchTo]));
    Cmb_TargetCom = new QComboBox(lay);
    Cmb_TargetCom->setObjectName(QStringLiteral("Cmb_TargetCom"));
    row->addWidget(Cmb_TargetCom, 1);
    Column()->addWidget(lay);
    FManager->AppendDelayFrame(AddHost("Lay_Delay"));
    // The parameter name is the key in the command's data and is spelled "SelecedIndex" here and
    // in LoadControls(). Changing it in one place only would separate writing from loading.
    connect(Cmb_TargetCom, &QComboBox::currentIndexChanged, this,
            [this](int AIndex) { Write(QStringLiteral("SelecedIndex"), QVariant(AIndex)); });
}

void TFrame_StackPanelSwitch::LoadControls(TInteractiveTarget* ATarget)
{
    // Stack panels are not a kind of this version; content panels switch by their items.
    auto* panel = qobject_cast<TWireContentPanel*>(ATarget ? ATarget->FTargetCom : nullptr);
    // The cast gives null for a missing target as well as for one of another class, so both end in
    // the exception, before the list is touched.
    if (!panel)
        throw Exception(QStringLiteral("A TWireStackPanel or TWireContentPanel excepted."));
    Cmb_TargetCom->clear();
    // The list follows the order of the panel's items, because the stored value is a position. The
    // alias is only the text shown, so equal aliases still lead to different items.
    for (TWireComponent* item : panel->Items())
        Cmb_TargetCom->addItem(item->Alias());
    const int index = FCommand ? FCommand->GetValue(QStringLiteral("SelecedIndex")).toInt() : -1;
    // An index that the panel does not have selects nothing: with three items, a stored 4 gives
    // -1, as does having no command.
    Cmb_TargetCom->setCurrentIndex(index >= 0 && index < Cmb_TargetCom->count() ? index : -1);
}

// ---- scroll position --------------------------------------------------------------------

TFrame_CmdScroll::TFrame_CmdScroll(QWidget* AParent) : TCmdParamFrameBase(AParent)
{
    setObjectName(QStringLiteral("Frame_CmdScroll"));
    QHBoxLayout* row = nullptr;
    QWidget* lay = HRow(this, "Lay_Scroll", row);
    row->addWidget(Title(lay, "Lbl_Title", MessageTexts[msgScrollTo]));
    Cmb_ScrollTo = new QComboBox(lay);
    Cmb_ScrollTo->setObjectName(QStringLiteral("Cmb_ScrollTo"));
    // The item order is the stored "ScrollTo": 0 top, 1 centre, 2 bottom. This frame has neither
    // an animation nor a delay part.
    for (TWireMessageID id : {msgInteractionScrollToTop, msgInteractionScrollToCenter, msgInteractionScrollToBottom})
        Cmb_ScrollTo->addItem(MessageTexts[id]);
    row->addWidget(Cmb_ScrollTo, 1);
    Column()->addWidget(lay);
    connect(Cmb_ScrollTo, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        if (AIndex >= 0)
            Write(QStringLiteral("ScrollTo"), Byte(AIndex));
    });
}

void TFrame_CmdScroll::LoadControls(TInteractiveTarget*)
{
    // Clamped to the three items, so an unknown number still selects an entry; a stored 5 shows as
    // bottom. Without a command the selection stays as it is.
    if (FCommand)
        Cmb_ScrollTo->setCurrentIndex(std::clamp(FCommand->GetValue(QStringLiteral("ScrollTo")).toInt(), 0, 2));
}

// ---- colour -----------------------------------------------------------------------------

TFrame_CmdColor::TFrame_CmdColor(QWidget* AParent) : TCmdParamFrameBase(AParent)
{
    setObjectName(QStringLiteral("Frame_CmdColor"));
    QHBoxLayout* row = nullptr;
    QWidget* lay = HRow(this, "Lay_Color", row);
    row->addWidget(Title(lay, "Lbl_Title", MessageTexts[msgSetColor]));
    Color_Background = new TKvComboColorBox(lay);
    Color_Background->setObjectName(QStringLiteral("Color_Background"));
    Color_Background->setFixedSize(44, 22);
    row->addWidget(Color_Background);
    row->addStretch(1);
    Column()->addWidget(lay);
    FManager->AppendDelayFrame(AddHost("Lay_Delay"));
    connect(Color_Background, &TKvComboColorBox::Changed, this, [this](QObject*) {
        // Stored as an unsigned 32 bit number, so a colour with its highest bit set stays
        // positive.
        Write(QStringLiteral("ToValue"), QVariant::fromValue<quint32>(Color_Background->Color()));
    });
}

void TFrame_CmdColor::LoadControls(TInteractiveTarget*)
{
    // Read as a 64 bit number, because a colour such as 0xFFFF0000 is 4294901760 and does not fit
    // into an int.
    if (FCommand)
        Color_Background->SetColor(TAlphaColor(FCommand->GetValue(QStringLiteral("ToValue")).toLongLong()));
}

// ---- text -------------------------------------------------------------------------------

TFrame_CmdText::TFrame_CmdText(QWidget* AParent) : TCmdParamFrameBase(AParent)
{
    setObjectName(QStringLiteral("Frame_CmdText"));
    Column()->addWidget(Title(this, "Lab_Title", MessageTexts[msgSetText], 0));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedHeight(22);
    // Single line and multi-line text have an editor each. Both write "ToValue", and
    // LoadControls() decides which one is shown for the target.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFixedHeight(70);
    Memo1->hide();
    Column()->addWidget(Edit1);
    Column()->addWidget(Memo1);
    FManager->AppendDelayFrame(AddHost("Lay_Delay"));
    // textEdited fires for typing but not for setText(), so loading a command does not come back
    // as an edit.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& AText) { Write(QStringLiteral("ToValue"), AText); });
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also fires when the code sets the text, and the memo has no signal for
        // typing alone. The test keeps it from writing while it is hidden, which includes the time
        // when the frame itself is not on screen.
        if (Memo1->isVisible())
            Write(QStringLiteral("ToValue"), Memo1->toPlainText());
    });
}

void TFrame_CmdText::LoadControls(TInteractiveTarget*)
{
    TWireComponent* target = FCommand ? FCommand->FTargetCom : nullptr;
    // What counts is that the target has the property, not its value. Without a command or target
    // the single line edit is used and shows an empty text.
    const bool multi = target && target->HasPublishedProperty(QStringLiteral("MultilineText"));
    Memo1->setVisible(multi);
    Edit1->setVisible(!multi);
    const QString text = FCommand ? FCommand->GetValue(QStringLiteral("ToValue")).toString() : QString();
    if (multi)
        Memo1->setPlainText(text);
    else
        Edit1->setText(text);
}

#include "moc_FrameCmdParams.cpp"
