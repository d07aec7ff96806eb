/*
 * Builds a column of preview settings and keeps the widgets, the stored preview options and the
 * listeners in step. A user's change writes its option first and then emits RunConfigChanged or
 * ZoomChanged where the preview is affected; Reset goes the other way and loads the widgets from
 * the options without announcing a change. For each run the order is Reset, SetWirePlatform, then
 * SetProjectManager, because the last one reads the platform and builds the page tree only once.
 * Sliding in and out is done by one reused animation that reports its positions.
 */
#include "editor/preview/FramePreviewControllerPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "Libs/KvComs/KvPercentCombo.h"
#include "Libs/KvComs/UWireHints.h"
#include "Libs/KvComs/WireColorboxs.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/PageTree/UWireSimpleProject.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "components/model/UAppRuntimeOptions.h"

namespace {
// Opaque greys from white to black as 0xAARRGGBB; the buttons made from them are named Rect_color1
// to Rect_color6 in this order.
const TAlphaColor kSwatches[] = {0xFFFFFFFF, 0xFFE0E0E0, 0xFFC4C4C4, 0xFF808080, 0xFF606060, 0xFF000000};
const QStringList kZoomSteps = {QStringLiteral("25%"),  QStringLiteral("50%"),  QStringLiteral("75%"),
                                QStringLiteral("100%"), QStringLiteral("125%"), QStringLiteral("150%"),
                                QStringLiteral("200%"), QStringLiteral("300%")};
} // namespace

TFrame_PreviewControllerPanel::TFrame_PreviewControllerPanel(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("Frame_PreviewControllerPanel"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#Frame_PreviewControllerPanel { background: #F2F2F2; border-right: 1px solid gray; }"));
    // The check boxes keep pointers into this object, so it has to stay in place as long as the
    // panel lives.
    TPreviewData* options = GetAppOption()->GetPreview();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 5);
    layout->setSpacing(8);
    auto* head = new QHBoxLayout();
    auto* titles = new QVBoxLayout();
    FProjectLabel = new QLabel(this);
    FProjectLabel->setObjectName(QStringLiteral("Lab_ProjectTitle"));
    QFont bold = FProjectLabel->font();
    bold.setBold(true);
    FProjectLabel->setFont(bold);
    FPageLabel = new QLabel(this);
    FPageLabel->setObjectName(QStringLiteral("Lab_Page"));
    titles->addWidget(FProjectLabel);
    titles->addWidget(FPageLabel);
    head->addLayout(titles, 1);
    auto* hide = new QToolButton(this);
    hide->setObjectName(QStringLiteral("btn_HideList"));
    hide->setText(QStringLiteral("\u00AB"));
    hide->setAutoRaise(true);
    connect(hide, &QToolButton::clicked, this, [this] { SetControllerPanelVisible(false); });
    head->addWidget(hide, 0, Qt::AlignTop);
    layout->addLayout(head);

    auto* zoomRow = new QHBoxLayout();
    FZoom = new TPercentComboEdit(this);
    FZoom->setObjectName(QStringLiteral("ZoomBox"));
    FZoom->SetItems(kZoomSteps);
    // The limits of 6 and 400 are wider than the steps in the list, which run from 25 to 300.
    FZoom->SetMinValue(6);
    FZoom->SetMaxValue(400);
    connect(FZoom, &TPercentComboEdit::ValueChosen, this, [this](int AValue) {
        const float scale = float(AValue) / 100.0f;
        // The same zoom again changes nothing.
        if (qFuzzyCompare(scale, GetAppOption()->GetPreview()->PreviewScale))
            return;
        GetAppOption()->GetPreview()->PreviewScale = scale;
        emit ZoomChanged(scale);
    });
    zoomRow->addWidget(FZoom, 1);
    auto* fit = new QToolButton(this);
    fit->setObjectName(QStringLiteral("Btn_Fit"));
    fit->setText(QStringLiteral("1:1"));
    HintManager()->SetHint(fit, MessageTexts[msgPreviewZoomModeOriginalSize]);
    // Unlike the box above, this announces the zoom even when it is 100 % already. SetValue raises
    // no change, so option and signal are handled here.
    connect(fit, &QToolButton::clicked, this, [this] {
        FZoom->SetValue(100);
        GetAppOption()->GetPreview()->PreviewScale = 1;
        emit ZoomChanged(1);
    });
    zoomRow->addWidget(fit);
    FSwitch = new QToolButton(this);
    FSwitch->setObjectName(QStringLiteral("Btn_switch"));
    FSwitch->setFixedSize(24, 24);
    FSwitch->setAutoRaise(true);
    connect(FSwitch, &QToolButton::clicked, this, [this] {
        bool& folded = GetAppOption()->GetPreview()->IsPreviewSwitchPanel;
        folded = !folded;
        ApplySwitchPanel();
    });
    zoomRow->addWidget(FSwitch);
    layout->addLayout(zoomRow);

    // The rows the switch button folds away.
    FOptionRows = new QWidget(this);
    FOptionRows->setObjectName(QStringLiteral("Lay_option"));
    auto* rows = new QVBoxLayout(FOptionRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    layout->addWidget(FOptionRows);

    // Enabling is brought up to date before listeners hear of the change. The lambda holds only
    // the panel pointer, so its copies in the connections stay valid after the constructor.
    const auto runConfig = [this] {
        UpdateEnabling();
        emit RunConfigChanged();
    };
    // Makes a check box tied to one option: the pair goes into FOptionChecks for Reset to load,
    // and each toggle writes the option. ARun says whether the change is announced as well. The
    // handlers keep AOption by value, because bind itself is gone once the constructor returns.
    const auto bind = [this, runConfig](const char* AName, const QString& AText, bool* AOption, bool ARun) {
        QCheckBox* box = AddCheck(FOptionRows, AName, AText);
        FOptionChecks.push_back({box, AOption});
        connect(box, &QCheckBox::toggled, this, [AOption, ARun, runConfig](bool AOn) {
            *AOption = AOn;
            if (ARun)
                runConfig();
        });
        return box;
    };
    QCheckBox* links = bind("Chk_ShowLinks", MessageTexts[msgPreviewAlwayDisplayLink], &options->IsPreviewDisplayLinkArea, true);
    bind("Chk_ShowLinksWhenHovered", MessageTexts[msgPreviewDisplayLinkWhenMouseOver], &options->IsPreviewLinkAreaWhenHover, true);
    bind("Chk_HintLinks", MessageTexts[msgPreviewHintLinks], &options->IsHintLinksWhenClick, false);
    bind("Chk_ShowRemarkFlag", MessageTexts[msgPreviewDisplayRemarkFlag], &options->IsShowRemarkFlag, true);
    bind("Chk_ShowRemark", MessageTexts[msgPreviewDisplayRemarkWhenMouseOver], &options->IsPreviewDisplayRemark, true);
    bind("Chk_ShowCommentComs", MessageTexts[msgPreviewDisplayMarkupCom], &options->IsPreviewDisplayCommentComs, true);
    bind("Chk_ScrollComments", MessageTexts[msgPreviewScrollComments], &options->IsScrollComments, true);
    QCheckBox* all = bind("Chk_ShowAllPages", MessageTexts[msgExportHtmlShowAllPages],
                          &GetAppOption()->GetExportData()->IsHtmlShowAllPageNode, false);
    // Always shown link areas check (and fix) the hover choice.
    connect(links, &QCheckBox::toggled, this, [this](bool AOn) {
        // The handler from bind ran first, so the option is stored by now. Checking the hover box
        // raises its own toggled signal, which stores that option and announces a second change if
        // the box was off. Unchecking the links leaves the hover box checked but free to change.
        if (AOn)
            Check("Chk_ShowLinksWhenHovered")->setChecked(true);
        UpdateEnabling();
    });
    // Connected after the handler from bind, so the tree loads with the value just chosen. Before
    // SetProjectManager there is no tree to load.
    connect(all, &QCheckBox::toggled, this, [this](bool) {
        if (FTree)
            FTree->LoadProject(GetAppOption()->GetExportData()->IsHtmlShowAllPageNode);
    });

    FOSRow = new QWidget(FOptionRows);
    auto* osLayout = new QVBoxLayout(FOSRow);
    osLayout->setContentsMargins(0, 0, 0, 0);
    FOS = new QComboBox(FOSRow);
    FOS->setObjectName(QStringLiteral("Cmb_OS"));
    FOS->addItems({QStringLiteral("iOS"), QStringLiteral("Android")});
    // The index is cast straight to TShellOS, so the items must stand in the order of its values.
    // The signal also comes when code sets another index, as SetProjectManager does.
    connect(FOS, &QComboBox::currentIndexChanged, this, [runConfig](int AIndex) {
        GetAppOption()->GetPreview()->PreviewShellOS = TShellOS(AIndex);
        TAppRuntimeOptions::SetProperties(QStringLiteral("previewAppOS"), AIndex);
        runConfig();
    });
    FDrawMode = new QComboBox(FOSRow);
    FDrawMode->setObjectName(QStringLiteral("Cmb_ShellDrawMode"));
    FDrawMode->addItems({MessageTexts[msgPreviewPhoneTypeSimulation], MessageTexts[msgPreviewPhoneTypeWireframe],
                         MessageTexts[msgPreviewPhoneTypeNone]});
    // Here too the item order must match the enum, TShellDrawMode.
    connect(FDrawMode, &QComboBox::currentIndexChanged, this, [runConfig](int AIndex) {
        GetAppOption()->GetPreview()->PreviewShellDrawMode = TShellDrawMode(AIndex);
        runConfig();
    });
    osLayout->addWidget(FOS);
    osLayout->addWidget(FDrawMode);
    rows->addWidget(FOSRow);

    FColorRow = new QWidget(FOptionRows);
    FColorRow->setObjectName(QStringLiteral("Lay_colorList"));
    auto* colors = new QHBoxLayout(FColorRow);
    colors->setContentsMargins(0, 0, 0, 0);
    colors->setSpacing(4);
    // Solid colours only: no alpha, gradient, picker, recent or favourite colours.
    FColorBox = new TKvComboColorBox(FColorRow);
    FColorBox->setObjectName(QStringLiteral("KvComboColorBox1"));
    FColorBox->SetIsUseGradient(false);
    FColorBox->SetIsUseAlpha(false);
    FColorBox->SetShowPicker(false);
    FColorBox->setFixedSize(32, 16);
    connect(FColorBox, &TKvComboColorBox::Changed, this, [this, runConfig](QObject*) {
        GetAppOption()->GetPreview()->PreviewBackgroundColor = FColorBox->Color();
        runConfig();
    });
    int i = 0;
    for (TAlphaColor c : kSwatches) {
        auto* swatch = new QToolButton(FColorRow);
        swatch->setObjectName(QStringLiteral("Rect_color%1").arg(++i));
        swatch->setFixedSize(16, 16);
        swatch->setCursor(Qt::PointingHandCursor);
        // name() leaves out the alpha: 0xFFE0E0E0 gives #e0e0e0.
        swatch->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #A0A0A0;")
                                  .arg(QColor::fromRgba(c).name()));
        // The box takes the swatch's colour and, when that is a change, reports it.
        connect(swatch, &QToolButton::clicked, this, [this, c, swatch] {
            GetAppOption()->GetPreview()->PreviewBackgroundColor = c;
            if (FColorBox->Color() != c)
                FColorBox->UpdateColor(swatch, c, TNotifyChangeMode::cmChanged, false);
        });
        colors->addWidget(swatch);
    }
    colors->addWidget(FColorBox);
    colors->addStretch(1);
    rows->addWidget(FColorRow);

    FTreeHost = new QWidget(this);
    FTreeHost->setObjectName(QStringLiteral("Lay_Project"));
    auto* treeLayout = new QVBoxLayout(FTreeHost);
    treeLayout->setContentsMargins(0, 5, 0, 0);
    layout->addWidget(FTreeHost, 1);
    // Comes last, because it touches the widgets built above.
    Reset();
}

// Visibility is left alone: a panel that was slid out stays hidden, although it now stands at x 0.
// It starts its next slide in from outside the edge.
void TFrame_PreviewControllerPanel::Reset()
{
    TPreviewData* options = GetAppOption()->GetPreview();
    // Once: hotspots stop flashing by default.
    if (!options->IsCorrectDisplayLinkArea) {
        options->IsHintLinksWhenClick = false;
        // The mark is kept in the options, so a later choice of the user survives the next Reset.
        options->IsCorrectDisplayLinkArea = true;
    }
    // The old dark default background becomes the light grey.
    if (options->PreviewBackgroundColor == 0xFF707070)
        options->PreviewBackgroundColor = 0xFFC4C4C4;
    // The boxes show the options without reporting a change: nothing has changed.
    FZoom->SetValue(qRound((options->PreviewScale > 0 ? options->PreviewScale : 1.0f) * 100));
    // Unblocked, a links box turning on would check the hover box too and so overwrite a stored
    // choice.
    for (const auto& [box, option] : FOptionChecks) {
        const QSignalBlocker quiet(box);
        box->setChecked(*option);
    }
    {
        const QSignalBlocker quiet(FOS);
        FOS->setCurrentIndex(int(options->PreviewShellOS));
    }
    {
        const QSignalBlocker quiet(FDrawMode);
        FDrawMode->setCurrentIndex(int(options->PreviewShellDrawMode));
    }
    {
        const QSignalBlocker quiet(FColorBox);
        FColorBox->SetColor(options->PreviewBackgroundColor);
    }
    // Nothing of an earlier run: its project (which may be closed by now), page and platform.
    delete FTree;
    // A null tree lets SetProjectManager build one for the next run.
    FTree = nullptr;
    FProjectLabel->clear();
    FPageLabel->clear();
    FPlatform = TWirePlatform::WtWeb;
    FOSRow->setVisible(true);
    FColorRow->setVisible(true);
    if (FSlide)
        FSlide->stop();
    move(0, 0);
    resize(KWidth, parentWidget() ? parentWidget()->height() : 600);
    UpdateEnabling();
    ApplySwitchPanel();
}

// Only brings the rows, glyph and hint in line with the option; the caller changes the option
// first.
void TFrame_PreviewControllerPanel::ApplySwitchPanel()
{
    const bool folded = GetAppOption()->GetPreview()->IsPreviewSwitchPanel;
    FOptionRows->setVisible(!folded);
    // Our own glyphs: a chevron down to unfold, up to fold.
    FSwitch->setText(folded ? QStringLiteral("⌄") : QStringLiteral("⌃"));
    HintManager()->SetHint(FSwitch, MessageTexts[folded ? msgPreviewSwitchMoreOption : msgPreviewSwitchBaseOption]);
}

// AParent must have its layout already. AName becomes the object name by which Check finds the
// box.
QCheckBox* TFrame_PreviewControllerPanel::AddCheck(QWidget* AParent, const char* AName, const QString& AText)
{
    auto* box = new QCheckBox(AText, AParent);
    box->setObjectName(QString::fromLatin1(AName));
    box->setFocusPolicy(Qt::NoFocus);
    AParent->layout()->addWidget(box);
    return box;
}

// Gives null for an unknown name, so the names passed here and to bind must agree.
QCheckBox* TFrame_PreviewControllerPanel::Check(const char* AName) const
{
    return findChild<QCheckBox*>(QString::fromLatin1(AName));
}

// Only greys boxes out; their ticks and options stay. The result depends on two options and the
// platform, so it has to run after a change to one of them.
void TFrame_PreviewControllerPanel::UpdateEnabling()
{
    const TPreviewData* options = GetAppOption()->GetPreview();
    Check("Chk_HintLinks")->setEnabled(!options->IsPreviewDisplayLinkArea);
    Check("Chk_ShowLinksWhenHovered")->setEnabled(!options->IsPreviewDisplayLinkArea);
    Check("Chk_ScrollComments")->setEnabled(options->IsPreviewDisplayCommentComs && IsMobilePlatform(FPlatform));
}

void TFrame_PreviewControllerPanel::SetProjectName(const QString& AName)
{
    FProjectLabel->setText(AName);
}

// Has to come before SetProjectManager, which looks at FPlatform to choose the shell. Scrolling of
// comments depends on the platform too, hence the new enabling.
void TFrame_PreviewControllerPanel::SetWirePlatform(TWirePlatform AValue)
{
    FPlatform = AValue;
    FOSRow->setVisible(IsMobilePlatform(AValue));
    FColorRow->setVisible(AValue != TWirePlatform::WtBlank);
    UpdateEnabling();
}

// When the project's shell differs from the one in the box, the box's handler runs: the option is
// stored and a change announced.
void TFrame_PreviewControllerPanel::SetProjectManager(TProjectManager* AManager)
{
    if (!AManager)
        return;
    // A phone or tablet project starts on the device it was last previewed on.
    if (IsMobilePlatform(FPlatform) && AManager->GetDocument())
        FOS->setCurrentIndex(int(AManager->GetDocument()->PreviewParam()->ShellOS()));
    // One tree per run; Reset has to clear it before another manager's pages can be shown.
    if (FTree)
        return;
    FTree = new TWireSimpleProjectTree(FTreeHost, AManager);
    FTree->setObjectName(QStringLiteral("PreviewPageTree"));
    FTreeHost->layout()->addWidget(FTree);
    FTree->SetIsPreview(true);
    FTree->SetIsUserControlClick(true);
    FTree->LoadProject(GetAppOption()->GetExportData()->IsHtmlShowAllPageNode);
    FTree->OnItemClick = [this](TWireTreeViewItem* AItem) {
        // A null item or a row whose data is not a page is ignored. The panel only reports the
        // page and does not open it itself.
        auto* page = AItem ? dynamic_cast<TWirePage*>(AItem->DataSource()) : nullptr;
        if (page)
            emit OpenPageChosen(page);
    };
}

void TFrame_PreviewControllerPanel::SelectPage(TWirePage* APage)
{
    if (!APage)
        return;
    FPageLabel->setText(APage->Title());
    if (FTree)
        FTree->OpenPage(APage);
}

// Rounds to whole percent and leaves the option alone: 0.333 shows as 33, and ZoomScale then gives
// 0.33.
void TFrame_PreviewControllerPanel::SetZoomValue(float AValue)
{
    FZoom->SetValue(qRound(AValue * 100));
}

float TFrame_PreviewControllerPanel::ZoomScale() const
{
    return float(FZoom->Value()) / 100.0f;
}

bool TFrame_PreviewControllerPanel::IsSliding() const
{
    return FSlide && FSlide->state() == QAbstractAnimation::Running;
}

// Slides from wherever a visible panel stands, so a reversal midway does not jump: at x -100 with
// width 260, hiding runs from -100 to -260.
void TFrame_PreviewControllerPanel::SetControllerPanelVisible(bool AValue)
{
    if (!FSlide) {
        FSlide = new QVariantAnimation(this);
        FSlide->setDuration(200);
        connect(FSlide, &QVariantAnimation::valueChanged, this, [this](const QVariant& AX) {
            move(AX.toInt(), 0);
            emit PositionChanged(pos());
        });
        connect(FSlide, &QVariantAnimation::finished, this, [this] {
            // The place reached decides: 0 keeps the panel, anything else hides it. The position
            // is reported again so that listeners can also see the new visibility.
            setVisible(x() == 0);
            emit PositionChanged(pos());
        });
    }
    // start() does nothing on a running animation, so the old slide has to end first.
    FSlide->stop();
    if (AValue && !isVisible()) {
        move(-width(), 0);
        show();
        raise();
    }
    FSlide->setStartValue(x());
    FSlide->setEndValue(AValue ? 0 : -width());
    FSlide->start();
}
