/*
 * Builds the shared parts of the parameter editors: titled rows, a base frame that binds a
 * command, and sub-frames for animation and delay. Binding runs through the manager, which gives
 * the command to the sub-frames and hooks its change notices, before the frame loads its own
 * controls and fits its height. After that an edited control calls SetValue on the command, and
 * the hooks report to the handlers held by the frame. A write needs a bound command and the change
 * permission, which starts as false. Sub-frames are appended before the bind, since appending
 * passes on neither command nor permission.
 */
#include "editor/interaction/editors/UInteractiveFrameCmdUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "Libs/KvComs/KVControls.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/UWireTypes.h"
#include "editor/interaction/UWireInteractiveData.h"

namespace {
// Width in pixels of the label at the start of a row. The auto reverse row has no label and
// indents its check box by this plus the row spacing of 4, so it starts at 64 like the fields
// above it.
constexpr int kTitleColumn = 60;

QLabel* RowLabel(QWidget* AParent, const char* AName, const QString& AText)
{
    auto* label = new QLabel(AText, AParent);
    label->setObjectName(QString::fromLatin1(AName));
    QFont f = label->font();
    f.setPixelSize(10);
    label->setFont(f);
    label->setFixedWidth(kTitleColumn);
    return label;
}

// Hands back the row widget and, through ALayout, its layout. Callers reuse one layout pointer for
// several rows, so a row has to be filled before the next call replaces the pointer.
QWidget* Row(QWidget* AParent, const char* AName, QHBoxLayout*& ALayout)
{
    auto* row = new QWidget(AParent);
    row->setObjectName(QString::fromLatin1(AName));
    row->setFixedHeight(24);
    ALayout = new QHBoxLayout(row);
    ALayout->setContentsMargins(0, 0, 0, 0);
    ALayout->setSpacing(4);
    return row;
}
} // namespace

// The spin box works in doubles but shows no decimals, so the parameters edited with it are whole
// numbers. A value set from outside AMin to AMax is pulled to the nearer end.
TKvSpinBox* NewParamSpin(QWidget* AParent, const char* AName, double AMin, double AMax, double AStep)
{
    auto* spin = new TKvSpinBox(AParent);
    spin->setObjectName(QString::fromLatin1(AName));
    spin->setDecimals(0);
    spin->setRange(AMin, AMax);
    spin->setSingleStep(AStep);
    // A typed number is one change when it is committed, not one per digit.
    spin->setKeyboardTracking(false);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setFixedHeight(22);
    return spin;
}

// ---- manager ----------------------------------------------------------------------------

TCommonCmdParamPanelManager::TCommonCmdParamPanelManager(IInteractiveCmdParamPanel* APanel, QWidget* AFrame)
    : QObject(AFrame), FPanel(APanel), FFrame(AFrame)
{
}

TCommonCmdParamPanelManager::~TCommonCmdParamPanelManager() = default;

// Creates the sub-frame, moves it into AParent and fixes AParent to the sub-frame's height. Call
// it before SetCommandValue and SetIsChangeAllow: a sub-frame added later stays without command
// and permission until those run again.
TAniFrameControl* TCommonCmdParamPanelManager::AppendAnimate(QWidget* AParent)
{
    FAnimateFrame = new TAniFrameControl(FFrame);
    FAnimateFrame->setParent(AParent);
    if (AParent->layout())
        AParent->layout()->addWidget(FAnimateFrame);
    // Changing a widget's parent hides it in Qt, so it has to be shown again explicitly.
    FAnimateFrame->setVisible(true);
    AParent->setFixedHeight(FAnimateFrame->height());
    return FAnimateFrame;
}

TDelayFrameControl* TCommonCmdParamPanelManager::AppendDelayFrame(QWidget* AParent)
{
    FDelayFrame = new TDelayFrameControl(FFrame);
    FDelayFrame->setParent(AParent);
    if (AParent->layout())
        AParent->layout()->addWidget(FDelayFrame);
    FDelayFrame->setVisible(true);
    AParent->setFixedHeight(FDelayFrame->height());
    return FDelayFrame;
}

// Null unbinds: the sub-frames let go of their command and the old hooks die, but no new ones are
// set. The hooks test the token before they use the captured manager, so they also go quiet once
// the manager is destroyed and its token with it.
void TCommonCmdParamPanelManager::SetCommandValue(TInteractiveCommand* ACmd)
{
    // A new token: the hooks of the command bound before go dead without touching it.
    FHookToken = std::make_shared<int>(0);
    FCommand = ACmd;
    if (FAnimateFrame)
        FAnimateFrame->SetCommand(ACmd);
    if (FDelayFrame)
        FDelayFrame->SetCommand(ACmd);
    if (!ACmd)
        return;
    const std::weak_ptr<int> token = FHookToken;
    ACmd->FOnValueChangeBefore = [this, token](TInteractiveCommand*) {
        if (token.expired())
            return;
        // The handler is fetched at the moment of the change, so one set after the bind still
        // counts. This notice goes out even when the frame is hidden or the value turns out the
        // same, unlike the one below.
        if (const TCmdFrameNotify before = FPanel->OnCommandValueChangeBefore())
            before(FFrame);
    };
    ACmd->FOnValueChange = [this, token](const QString&, const QVariant& ANew, const QVariant& AOld) {
        if (token.expired())
            return;
        // Reported only for a visible frame and a real change: setting a parameter to a value that
        // UndoValuesEqual treats as equal tells the panel nothing.
        const TCmdFrameNotify changed = FPanel->OnCmdValueChange();
        if (changed && FFrame->isVisible() && !UndoValuesEqual(ANew, AOld))
            changed(FFrame);
    };
}

void TCommonCmdParamPanelManager::SetIsChangeAllow(bool AValue)
{
    FIsChangeAllow = AValue;
    if (FAnimateFrame)
        FAnimateFrame->SetIsChangeAllow(AValue);
    if (FDelayFrame)
        FDelayFrame->SetIsChangeAllow(AValue);
}

// ---- frame base -------------------------------------------------------------------------

TCmdParamFrameBase::TCmdParamFrameBase(QWidget* AParent) : QWidget(AParent)
{
    // The frame serves twice, as the panel whose handlers are called and as the QObject parent
    // that deletes the manager.
    FManager = new TCommonCmdParamPanelManager(this, this);
    FColumn = new QVBoxLayout(this);
    FColumn->setContentsMargins(0, 4, 0, 4);
    FColumn->setSpacing(4);
    FColumn->setSizeConstraint(QLayout::SetMinAndMaxSize);
}

// The order matters. The command is bound and hooked before LoadControls, so a derived frame whose
// controls signal while loading would write through Write and has to guard against that itself.
// The height comes last because loading may show or hide rows.
void TCmdParamFrameBase::SetCommandValue(TInteractiveTarget* ATarget, TInteractiveCommand* ACmd)
{
    FCommand = ACmd;
    FManager->SetCommandValue(ACmd);
    LoadControls(ATarget);
    FitHeight();
}

void TCmdParamFrameBase::SetIsChangeAllow(bool AValue)
{
    FIsChangeAllow = AValue;
    FManager->SetIsChangeAllow(AValue);
}

bool TCmdParamFrameBase::CanWrite() const
{
    return FIsChangeAllow && FCommand;
}

void TCmdParamFrameBase::Write(const QString& AName, const QVariant& AValue)
{
    if (CanWrite())
        FCommand->SetValue(AName, AValue);
}

// The host gets a layout of its own because the manager's append methods add a sub-frame to a
// layout only if its parent has one.
QWidget* TCmdParamFrameBase::AddHost(const char* AName)
{
    auto* host = new QWidget(this);
    host->setObjectName(QString::fromLatin1(AName));
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    FColumn->addWidget(host);
    return host;
}

void TCmdParamFrameBase::FitHeight()
{
    // Settles pending layout changes first, so the size hint below is current. A frame holding
    // just the delay sub-frame gets 4 + 26 + 4 = 34 from the column, margins included, and ends 44
    // pixels high.
    FColumn->activate();
    setFixedHeight(std::max(10, FColumn->sizeHint().height() + 10));
}

// ---- animation sub-frame ----------------------------------------------------------------

TAniFrameControl::TAniFrameControl(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("AniFrameControl"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(4);
    auto* title = new QLabel(MessageTexts[msgAni], this);
    title->setObjectName(QStringLiteral("Lab_Title"));
    column->addWidget(title);
    QHBoxLayout* row = nullptr;
    QWidget* lay = Row(this, "Lay_Ani", row);
    row->addWidget(RowLabel(lay, "Lab_Interpolation", MessageTexts[msgInterpolation]));
    Cmb_Ani = new QComboBox(lay);
    Cmb_Ani->setObjectName(QStringLiteral("Cmb_Ani"));
    // The position in this list is the value stored as AniInterpolation, 0 for none up to 5 for
    // bounce. Reordering the entries would change what saved commands mean, and a new entry also
    // needs the upper limit in SetCommand raised.
    for (TWireMessageID id : {msgNone, msgInteractionLinear, msgInteractionAccelerative, msgInteractionBack,
                              msgInteractionElastic, msgInteractionBounce})
        Cmb_Ani->addItem(MessageTexts[id]);
    row->addWidget(Cmb_Ani, 1);
    column->addWidget(lay);
    lay = Row(this, "Lay_Duration", row);
    Lab_AniDuartion = RowLabel(lay, "Lab_AniDuartion", MessageTexts[msgInteractionAniDuartion]);
    row->addWidget(Lab_AniDuartion);
    Spn_AniDuration = NewParamSpin(lay, "Spn_AniDuration", 0, 1000000, 100);
    row->addWidget(Spn_AniDuration, 1);
    row->addWidget(new QLabel(QStringLiteral("ms"), lay));
    column->addWidget(lay);
    Lay_AutoRevers = Row(this, "Lay_AutoRevers", row);
    Chk_AutoReverse = new QCheckBox(MessageTexts[msgInteractionAutoReverse], Lay_AutoRevers);
    Chk_AutoReverse->setObjectName(QStringLiteral("Chk_AutoReverse"));
    row->addSpacing(kTitleColumn + 4);
    row->addWidget(Chk_AutoReverse, 1);
    column->addWidget(Lay_AutoRevers);
    // Loop, click-to-close and inverse are never offered.
    connect(Cmb_Ani, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        // Runs even while loading or without permission, since the dependent controls follow the
        // choice shown. Only the write is guarded, and index -1, no entry chosen, is not written.
        UpdateEnabled();
        if (AIndex >= 0)
            Write(QStringLiteral("AniInterpolation"), QVariant::fromValue<quint32>(quint32(AIndex)));
    });
    connect(Spn_AniDuration, &QDoubleSpinBox::valueChanged, this,
            [this](double AValue) { Write(QStringLiteral("AniDuration"), AValue); });
    connect(Chk_AutoReverse, &QCheckBox::toggled, this,
            [this](bool AValue) { Write(QStringLiteral("AniAutoReverse"), AValue); });
    Resize();
}

void TAniFrameControl::Write(const QString& AName, const QVariant& AValue)
{
    // FLoading keeps SetCommand from writing back the values it is just reading, which would
    // otherwise look like user changes.
    if (FIsChangeAllow && FCommand && !FLoading)
        FCommand->SetValue(AName, AValue);
}

// Entry 0 means no animation, so duration and auto reverse are greyed out. Auto reverse also stays
// off in frames that do not use it.
void TAniFrameControl::UpdateEnabled()
{
    const bool animated = Cmb_Ani->currentIndex() > 0;
    Lab_AniDuartion->setEnabled(animated);
    Spn_AniDuration->setEnabled(animated);
    Chk_AutoReverse->setEnabled(animated && FIsUsedAutoReverse);
}

// With null the controls keep showing the old values, but Write no longer passes anything on.
void TAniFrameControl::SetCommand(TInteractiveCommand* ACmd)
{
    FCommand = ACmd;
    if (!ACmd)
        return;
    FLoading = true;
    // A stored value outside the list is shown as the nearest entry, for example 9 as 5. The
    // command keeps its 9 until the user picks something, because loading writes nothing.
    Cmb_Ani->setCurrentIndex(std::clamp(ACmd->GetValue(QStringLiteral("AniInterpolation")).toInt(), 0, 5));
    Spn_AniDuration->setValue(ACmd->GetValue(QStringLiteral("AniDuration")).toDouble());
    Chk_AutoReverse->setChecked(ACmd->GetValue(QStringLiteral("AniAutoReverse")).toBool());
    FLoading = false;
    // Called explicitly because the combo box sends no signal when the new index equals the old
    // one.
    UpdateEnabled();
}

void TAniFrameControl::SetIsUsedAutoReverse(bool AValue)
{
    FIsUsedAutoReverse = AValue;
    Lay_AutoRevers->setVisible(AValue);
    UpdateEnabled();
    Resize();
    // The host's height was fixed when the sub-frame was appended, so it has to be fixed again
    // here. The surrounding frame follows at its next FitHeight.
    if (parentWidget())
        parentWidget()->setFixedHeight(height());
}

void TAniFrameControl::Resize()
{
    layout()->activate();
    // Top margin, title line and spacing make 24 pixels, and each row that is not hidden adds 24 +
    // 4. All three rows give 108, without auto reverse 80. isHidden is asked instead of isVisible,
    // which would be false for the rows while the frame itself is not on screen.
    int h = 4 + 16 + 4;
    for (QWidget* row : {static_cast<QWidget*>(Cmb_Ani->parentWidget()), Spn_AniDuration->parentWidget(), Lay_AutoRevers})
        if (!row->isHidden())
            h += row->height() + 4;
    setFixedHeight(h);
}

// ---- delay sub-frame --------------------------------------------------------------------

TDelayFrameControl::TDelayFrameControl(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("DelayFrameControl"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(RowLabel(this, "Lab_Delay", MessageTexts[msgAniDelayTitle]));
    Spn_delay = NewParamSpin(this, "Spn_delay", 0, 1000000, 100);
    row->addWidget(Spn_delay, 1);
    row->addWidget(new QLabel(QStringLiteral("ms"), this));
    setFixedHeight(26);
    connect(Spn_delay, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        if (FIsChangeAllow && FCommand && !FLoading)
            FCommand->SetValue(QStringLiteral("Delay"), AValue);
    });
}

// Works like the animation sub-frame: the value is loaded under FLoading, so nothing is written
// back, and null just unbinds.
void TDelayFrameControl::SetCommand(TInteractiveCommand* ACmd)
{
    FCommand = ACmd;
    if (!ACmd)
        return;
    FLoading = true;
    Spn_delay->setValue(ACmd->GetValue(QStringLiteral("Delay")).toDouble());
    FLoading = false;
}

#include "moc_UInteractiveFrameCmdUtils.cpp"
