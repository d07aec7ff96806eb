/*
 * Builds the chart's tool bar, scroll view and remark side panel, and ties them to one parameter
 * object held by the chart content. Options are copied into those parameters when the pages load
 * and copied back when the panel ends; in between, the tool bar handlers change the parameters and
 * RefreshToolbar derives button states and the zoom text from them. Zooming, export, settings and
 * closing are refused while the content is working. FEnded is set once and not cleared, so a panel
 * that has ended can't be used again. LoadPages has to follow construction, because the check box
 * texts and combo box items are filled there.
 */
#include "flowchart/UFlowChartPanel.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "PWirefold/Caches/UWireCache.h"
#include "flowchart/FormFlowChartSetting.h"
#include "flowchart/UFlowChartPageRemark.h"
#include "flowchart/ULinkLineDrawingboard.h"
#include "flowchart/UPageFlowContent.h"

namespace {

// A function-local static, built on first use and shared by all panels. It starts empty, and
// CallExportBitmap then falls back to ShowInExplorer.
TFlowChartPanel::TShowProc& ShowProc()
{
    static TFlowChartPanel::TShowProc proc;
    return proc;
}

TFlowChartPanel::TChooser& FlowExportChooser()
{
    // The default chooser runs a modal save dialog and returns an empty string on cancel, which
    // the export takes as "do nothing". The default suffix is added to a name typed without one,
    // so "chart" comes back as "chart.png".
    static TFlowChartPanel::TChooser chooser = [](QWidget* AParent) {
        QFileDialog dialog(AParent, MessageTexts[msgFlowChartExportImageTitle]);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("Image Files (*.png)"));
        dialog.setDefaultSuffix(QStringLiteral("png"));
        // The project's name is the first proposal.
        if (auto* panel = qobject_cast<TFlowChartPanel*>(AParent))
            dialog.selectFile(WireCache::SafeTitle(panel->ProjectName()));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    return chooser;
}

QToolButton* ToolButton(QWidget* AParent, const char* AName, const QString& AText, const QString& AHint)
{
    auto* b = new QToolButton(AParent);
    b->setObjectName(QLatin1String(AName));
    b->setText(AText);
    b->setToolTip(AHint);
    b->setAutoRaise(true);
    return b;
}

} // namespace

void TFlowChartPanel::SetShowInExplorerProc(TShowProc AProc)
{
    ShowProc() = std::move(AProc);
}

// Passing nullptr doesn't bring the file dialog back: it installs a chooser that returns an empty
// path, so each later export ends as cancelled. The stored function is therefore never empty, and
// calling it can't throw std::bad_function_call.
void TFlowChartPanel::SetExportChooser(TChooser AChooser)
{
    FlowExportChooser() = AChooser ? std::move(AChooser) : TChooser();
    if (!FlowExportChooser())
        FlowExportChooser() = [](QWidget*) { return QString(); };
}

TFlowChartPanel::TFlowChartPanel(QWidget* AParent, TProjectManager* AProjectManager)
    : QWidget(AParent), FProjectManager(AProjectManager)
{
    // The other methods dereference the project manager without testing it, so the check belongs
    // here.
    AssertCondition(AProjectManager != nullptr, QStringLiteral("The project manager must be given."));
    setObjectName(QStringLiteral("FrameFlowChartPanel"));
    // The panel is a child widget lying over its parent's content, which would show through
    // without a filled background.
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FToolbar = new QWidget(this);
    FToolbar->setObjectName(QStringLiteral("Rect_Top"));
    FToolbar->setAutoFillBackground(true);
    QPalette palette = FToolbar->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(0xFFD9D9D9));
    FToolbar->setPalette(palette);
    auto* bar = new QHBoxLayout(FToolbar);
    bar->setContentsMargins(8, 2, 8, 2);
    FBtnSetting = ToolButton(FToolbar, "Btn_Setting", MessageTexts[msgOption], MessageTexts[msgOption]);
    FBtnExport = ToolButton(FToolbar, "Btn_ExportBitmap", MessageTexts[msgFlowChartExportImageTitle],
                            MessageTexts[msgFlowChartExportImageTitle]);
    FBtnZoomOut = ToolButton(FToolbar, "Btn_ScaleSubstract", QStringLiteral("-"),
                             MessageTexts[msgFlowChartScaleZoomOut] + QStringLiteral(" (Ctrl + -)"));
    FScaleText = new QLabel(FToolbar);
    FScaleText->setObjectName(QStringLiteral("Txt_ScaleDisplay"));
    FScaleText->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so clicks and hover on the zoom text are picked up in
    // eventFilter.
    FScaleText->installEventFilter(this);
    FScaleEdit = new QLineEdit(FToolbar);
    FScaleEdit->setObjectName(QStringLiteral("Edt_ScaleDisplay"));
    // Lets through an empty text and up to three digits, so 0 and 999 both pass. The real range is
    // enforced later, by the clamp in SetPageScale.
    FScaleEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), FScaleEdit));
    FScaleEdit->setFixedWidth(44);
    FScaleEdit->setVisible(false);
    FScaleEdit->installEventFilter(this);
    FChkShowDeviceShell = new TKvCheckBox(FToolbar);
    FChkShowDeviceShell->setObjectName(QStringLiteral("Chk_ShowDeviceShell"));
    FConnectLineTitle = new QLabel(FToolbar);
    FConnectLineTitle->setObjectName(QStringLiteral("Txt_ConnectLineTitle"));
    FShowLinkMode = new QComboBox(FToolbar);
    FShowLinkMode->setObjectName(QStringLiteral("ComboBox_ShowLinkMode"));
    FChkLineWrap = new TKvCheckBox(FToolbar);
    FChkLineWrap->setObjectName(QStringLiteral("Chk_LineWrap"));
    FRowPageCount = new QLineEdit(FToolbar);
    FRowPageCount->setObjectName(QStringLiteral("Edt_FixedRowPageCount"));
    // Two digits allow 0 to 99; ApplyRowPageCount brings the number into 1 to 20.
    FRowPageCount->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), FRowPageCount));
    FRowPageCount->setFixedWidth(36);
    FBtnZoomIn = ToolButton(FToolbar, "Btn_ScaleAdd", QStringLiteral("+"),
                            MessageTexts[msgFlowChartScaleZoomIn] + QStringLiteral(" (Ctrl + +)"));
    FBtnShowPageRemark = ToolButton(FToolbar, "Btn_ShowPageRemark", MessageTexts[msgPagePropertyRemark],
                                    MessageTexts[msgPagePropertyRemark]);
    FBtnClose = ToolButton(FToolbar, "Btn_Close", MessageTexts[msgClose], MessageTexts[msgClose] + QStringLiteral(" (Esc)"));
    bar->addWidget(FBtnSetting);
    bar->addWidget(FChkShowDeviceShell);
    bar->addWidget(FConnectLineTitle);
    bar->addWidget(FShowLinkMode);
    bar->addWidget(FChkLineWrap);
    bar->addWidget(FRowPageCount);
    bar->addWidget(FBtnExport);
    bar->addWidget(FBtnZoomOut);
    bar->addWidget(FScaleText);
    bar->addWidget(FScaleEdit);
    bar->addWidget(FBtnZoomIn);
    bar->addWidget(FBtnShowPageRemark);
    bar->addStretch(1);
    bar->addWidget(FBtnClose);
    layout->addWidget(FToolbar);

    FContent = new TPageFlowChartContent(this);
    FScrollView = new TPageFlowScrollView(FContent, this);
    FScrollView->setObjectName(QStringLiteral("Lay_FlowContent"));
    FRemarkParent = new QWidget(this);
    FRemarkParent->setObjectName(QStringLiteral("Lay_PageRemark"));
    FRemarkParent->setFixedWidth(260);
    // Stays hidden until LoadParamsFromOption applies the stored visibility.
    FRemarkParent->setVisible(false);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(FScrollView, 1);
    body->addWidget(FRemarkParent);
    layout->addLayout(body, 1);
    connect(FContent, &TPageFlowChartContent::CloseRequested, this, [this] { DoCloseEvent(); });
    connect(FContent, &TPageFlowChartContent::PageDoubleClicked, this,
            [this](TWirePage* APage) { DoDbClickEvent(APage); });
    // The refresh that follows a parameter change disables the buttons if the content is then
    // working. This signal is what enables them again when the work is done.
    connect(FContent, &TPageFlowChartContent::RoutingDone, this, [this] { RefreshToolbar(); });
    connect(FContent, &TPageFlowChartContent::SelectedPageChanged, this,
            [this](TWirePage* APage) { SelectedPageChanged(APage); });
    connect(FContent, &TPageFlowChartContent::MakeFlowRequested, this, [this] { MakeFlow(); });
    // Needs FRemarkParent to exist already, and has to be done before a page can be selected,
    // since SelectedPageChanged uses the presenter without a null test.
    DoCreatePageRemark();

    connect(FBtnClose, &QToolButton::clicked, this, [this] { DoCloseEvent(); });
    connect(FBtnExport, &QToolButton::clicked, this, [this] { CallExportBitmap(); });
    connect(FBtnSetting, &QToolButton::clicked, this, [this] { CallSetting(); });
    // setChecked in BindDataSource also emits toggled. FBinding tells that case from a click, so
    // filling the tool bar doesn't write values back into the parameters.
    connect(FChkShowDeviceShell, &QCheckBox::toggled, this, [this](bool AValue) {
        if (FBinding || IsContentWorking())
            return;
        FContent->Params().SetIsShowDeviceShell(AValue);
        RefreshToolbar();
    });
    connect(FChkLineWrap, &QCheckBox::toggled, this, [this](bool AValue) {
        if (FBinding || IsContentWorking())
            return;
        FContent->Params().SetPageShowMode(AValue ? TFlowChartShowMode::smAutoLineWarp
                                                  : TFlowChartShowMode::smFixedRowPageSize);
        // Besides the working state, this updates the row count box, which is enabled only while
        // wrapping is off.
        RefreshToolbar();
    });
    // activated comes from a user's choice and not from setCurrentIndex. The index is cast
    // straight to the enum, with lmNone as the highest accepted value, so the items must keep the
    // enum's order. A mode change asks just for a repaint, not for a new layout.
    connect(FShowLinkMode, qOverload<int>(&QComboBox::activated), this, [this](int AIndex) {
        if (!FBinding && AIndex >= 0 && AIndex <= int(TShowLinkLineMode::lmNone))
            FContent->Params().SetShowLinkLineMode(TShowLinkLineMode(AIndex));
    });
    // editingFinished fires on Return and on loss of focus, so leaving the box applies the number
    // too.
    connect(FRowPageCount, &QLineEdit::editingFinished, this, [this] { ApplyRowPageCount(); });
    // Unlike the row count, the scale is applied on Return alone; losing focus drops the edit.
    connect(FScaleEdit, &QLineEdit::returnPressed, this, [this] { ApplyScaleEdit(); });
    connect(FBtnShowPageRemark, &QToolButton::clicked, this, [this] { CallShowPageRemark(); });
    connect(FBtnZoomIn, &QToolButton::clicked, this, [this] { ZoomBy(0.1f); });
    connect(FBtnZoomOut, &QToolButton::clicked, this, [this] { ZoomBy(-0.1f); });
    // Ctrl with the plus or minus key ("=" is the plus key without Shift), and the
    // platform's zoom keys; one shortcut twice in an action would make it ambiguous.
    const auto unique = [](QList<QKeySequence> AKeys) {
        QList<QKeySequence> out;
        for (const QKeySequence& k : AKeys)
            if (!k.isEmpty() && !out.contains(k))
                out.append(k);
        return out;
    };
    auto* zoomIn = new QAction(this);
    zoomIn->setShortcuts(unique(QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)}
                                + QKeySequence::keyBindings(QKeySequence::ZoomIn)));
    // The shortcut works while the focus is in the panel or one of its children. That requires the
    // actions to be added to the panel, which addActions does below.
    zoomIn->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(zoomIn, &QAction::triggered, this, [this] { ZoomBy(0.1f); });
    auto* zoomOut = new QAction(this);
    zoomOut->setShortcuts(unique(QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Minus)}
                                 + QKeySequence::keyBindings(QKeySequence::ZoomOut)));
    zoomOut->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(zoomOut, &QAction::triggered, this, [this] { ZoomBy(-0.1f); });
    addActions({zoomIn, zoomOut});
    // No layout of the parent manages the panel, so it takes the parent's size now and follows
    // later resizes through the event filter.
    if (AParent) {
        setGeometry(AParent->rect());
        AParent->installEventFilter(this);
    }
}

TFlowChartPanel::~TFlowChartPanel() = default;

QString TFlowChartPanel::ProjectName() const
{
    return FProjectManager->GetName();
}

// A panel without content counts as working, so callers that return on true don't go on to
// dereference a null FContent.
bool TFlowChartPanel::IsContentWorking() const
{
    return !FContent || FContent->LoadingState() == TFlowChartLoadingState::wsWorking;
}

// Watches three objects: the parent for its size, the zoom text for hover and click, and the zoom
// edit for Escape and loss of focus. It consumes just the click and the Escape; other events go on
// to their targets.
bool TFlowChartPanel::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == parentWidget() && AEvent->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    if (AWatched == FScaleText) {
        // The zoom text turns red under the pointer; a click edits it.
        if (AEvent->type() == QEvent::Enter || AEvent->type() == QEvent::Leave) {
            QPalette palette = FScaleText->palette();
            palette.setColor(QPalette::WindowText,
                             QColor::fromRgba(AEvent->type() == QEvent::Enter ? 0xFFFE4066 : 0xFF000000));
            FScaleText->setPalette(palette);
        } else if (AEvent->type() == QEvent::MouseButtonRelease && FScaleText->isEnabled()) {
            // Event filters see mouse events even for a disabled label, hence the isEnabled test
            // in the condition above.
            ShowScaleEdit();
            return true;
        }
    }
    if (AWatched == FScaleEdit) {
        if (AEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Escape) {
            // Escape abandons the edit without applying it. Returning true keeps the key from
            // travelling on, where Escape stands for closing the chart.
            FScaleEdit->hide();
            FScrollView->setFocus();
            return true;
        }
        if (AEvent->type() == QEvent::FocusOut) {
            // Clearing the flag makes ApplyScaleEdit ignore a Return until ShowScaleEdit has
            // opened the edit again.
            FScaleEdit->hide();
            FIsReceivePageScaleChange = false;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

// Copies the stored options into the chart's parameters. The setters emit Changed only for values
// that differ, so loading the same options again is quiet; the two public fields are assigned
// directly and emit nothing here.
void TFlowChartPanel::LoadParamsFromOption()
{
    const TFlowChartData* o = GetAppOption()->GetFlowChart();
    TFlowChartParams& p = FContent->Params();
    p.SetBackgroundColor(o->BackgroundColor);
    p.IsUseDefaultPageScale = o->IsUseDefaultPageScale;
    p.SetPageScale(o->PageScale);
    p.SetIsShowDeviceShell(o->IsShowDeviceShell);
    p.SetPageShowMode(o->PageShowMode);
    // The setter ignores a number outside 1 to 20, so a stored 0 leaves the present row count in
    // place.
    p.SetFixedRowPageCount(o->RowPageCount);
    p.SetLinkLineColor(o->LinkLineColor);
    p.SetShowLinkLineMode(o->ShowLinkLineMode);
    p.SetPageSelectedLinkLineColor(o->PageSelectedLinkLineColor);
    p.SetSelectedPageFreezeLinkLine(o->SelectedPageFreezeLinkLine);
    p.SetShellBackgroundColor(o->ShellBackgroundColor);
    p.SetShellBorderColor(o->ShellBorderColor);
    p.SetShellScreenBorderColor(o->ShellScreenBorderColor);
    p.SetShellScreenBorderVisible(o->ShellScreenBorderVisible);
    p.SetShellStyle(o->ShellStyle);
    p.SetShellIsShowVolumnButtons(o->ShellIsShowVolumnButtons);
    p.SetIsShowHidePage(o->IsShowHideNode);
    p.SetIsShowHideChildPage(o->IsShowNodeParentHidden);
    FRemarkParent->setVisible(o->IsShowPageRamarkPanel);
    p.SetPageTitleColor(o->PageTitleColor);
    p.SetPageIndexTitleColor(o->PageIndexTitleColor);
    p.PageSelectedBorderColor = o->PageSelectedBorderColor;
}

// The reverse of LoadParamsFromOption; a parameter added to one has to be added to the other, or
// it won't survive closing the chart. Both ways of ending the panel call it before they emit their
// signal.
void TFlowChartPanel::SaveParamsToOption()
{
    TFlowChartData* o = GetAppOption()->GetFlowChart();
    const TFlowChartParams& p = FContent->Params();
    o->BackgroundColor = p.BackgroundColor();
    o->PageScale = p.PageScale();
    // Worked out from the scale itself rather than from the flag in the parameters, so a user who
    // zooms away and back is on the default again. With a default of 0.40, a scale of 0.405 saves
    // true and 0.45 saves false.
    o->IsUseDefaultPageScale = std::abs(p.PageScale() - p.DefaultPageScale) <= 0.01f;
    o->IsShowDeviceShell = p.IsShowDeviceShell();
    o->PageShowMode = p.PageShowMode();
    o->RowPageCount = p.FixedRowPageCount();
    o->LinkLineColor = p.LinkLineColor();
    o->ShowLinkLineMode = p.ShowLinkLineMode();
    o->PageSelectedLinkLineColor = p.PageSelectedLinkLineColor();
    o->PageSelectedBorderColor = p.PageSelectedBorderColor;
    o->SelectedPageFreezeLinkLine = p.SelectedPageFreezeLinkLine();
    o->ShellBackgroundColor = p.ShellBackgroundColor();
    o->ShellBorderColor = p.ShellBorderColor();
    o->ShellScreenBorderColor = p.ShellScreenBorderColor();
    o->ShellScreenBorderVisible = p.ShellScreenBorderVisible();
    o->ShellStyle = p.ShellStyle();
    o->ShellIsShowVolumnButtons = p.ShellIsShowVolumnButtons();
    o->IsShowHideNode = p.IsShowHidePage();
    o->IsShowNodeParentHidden = p.IsShowHideChildPage();
    // isHidden reads the widget's own state. isVisible would also be false whenever a parent is
    // hidden, and would then store the wrong choice.
    o->IsShowPageRamarkPanel = !FRemarkParent->isHidden();
    o->PageTitleColor = p.PageTitleColor();
    o->PageIndexTitleColor = p.PageIndexTitleColor();
}

void TFlowChartPanel::LoadPages()
{
    TFullScreenAlertWindow wait(parentWidget() ? parentWidget() : this);
    wait.SetPrompt(MessageTexts[msgFlowChartPrepareData], QString());
    wait.show();
    // Loading starts before control returns to the event loop, so the window has to be painted at
    // once to be seen. It lives on the stack and goes away on each return path.
    wait.repaint();
    // Comes before the page list is fetched, since PageList reads IsShowHidePage from these
    // parameters. Without a document the method stops right after this.
    LoadParamsFromOption();
    TWireAbstractDocument* doc = FProjectManager->GetDocument();
    if (!doc)
        return;
    const TWireProjectParams project = doc->ProjectParam()->Params;
    FContent->Params().IsShowPageIndexTitle = project.FIsShowIndexTitle;
    FContent->LoadPages(PageList(false), project, FScrollView->viewport()->width());
    BindDataSource();
    // The page open in the editor comes into view, at the left with half a gap above it.
    if (IProjectDisplay* display = FProjectManager->Display())
        if (auto* open = dynamic_cast<TWirePage*>(display->GetCurrentOpenPage()))
            if (TPageFlowItem* item = FContent->FindChartItemByPage(open)) {
                // The card is compared with a first screen that starts at the origin, and a partly
                // visible card counts as outside. For a viewport of 1000 by 600, a card at left
                // 1200 and top 650 and an interval of 40, the bars go to 1200 and 630. Values past
                // a bar's end are limited by the scroll bar.
                const QRectF r = item->sceneBoundingRect();
                if (!QRectF(QPointF(0, 0), QSizeF(FScrollView->viewport()->size())).contains(r)) {
                    FScrollView->horizontalScrollBar()->setValue(int(r.left()));
                    FScrollView->verticalScrollBar()->setValue(int(r.top() - FContent->PageVerticalInterval() / 2.0));
                }
            }
    // Puts keyboard input on the chart rather than on a tool bar box.
    FScrollView->setFocus();
}

// The argument counts only while hidden pages are switched off; with them on, the whole page list
// is returned. No document gives an empty list.
QList<TWirePage*> TFlowChartPanel::PageList(bool AIsContainParentHide) const
{
    TWireAbstractDocument* doc = FProjectManager->GetDocument();
    if (!doc)
        return {};
    return FContent->Params().IsShowHidePage() ? doc->GetAllPages() : doc->GetAllPagesWithoutHide(AIsContainParentHide);
}

// Answers the content's request for a new page set. It fetches the list again because hiding
// options change which pages belong to it, and does nothing once the panel is ending.
void TFlowChartPanel::MakeFlow()
{
    // Which pages show has changed: the chart is laid out again from the project.
    TWireAbstractDocument* doc = FProjectManager->GetDocument();
    if (!doc || FEnded)
        return;
    FContent->LoadPages(PageList(FContent->Params().IsShowHideChildPage()), doc->ProjectParam()->Params,
                        FScrollView->viewport()->width());
    RefreshToolbar();
}

// Wires the remark box to the selected card: typed text reaches the lambda, which writes it to the
// page's document. The presenter is a child of the panel, so the captured pointer belongs to its
// owner.
void TFlowChartPanel::DoCreatePageRemark()
{
    FPageRemarkPresenter = new TFlowChartPageRemarkPresenter(this);
    FPageRemarkPresenter->CreateBinding(FRemarkParent);
    FPageRemarkPresenter->FTextChangeProc = [this](const QString& AText) {
        // The selection is read at the moment of the edit, not stored, so the text goes to the
        // card selected then. With no selection it is dropped.
        TPageFlowItem* item = FContent->CurrentSelected();
        if (!item || !item->Page())
            return;
        Pages::TWirePageDocument* doc = item->Page()->PageDocument();
        // Text equal to the stored remark must not mark the page as modified, or merely showing a
        // remark could make the project look changed.
        if (!doc || doc->Remark() == AText)
            return;
        doc->SetRemark(AText);
        // Kept with the next save, as an edit in the page's properties is.
        item->Page()->SetIsModified(true);
    };
}

// A null page, or a page without a document, empties the box so the previous page's remark doesn't
// stay on show.
void TFlowChartPanel::SelectedPageChanged(TWirePage* APage)
{
    Pages::TWirePageDocument* doc = APage ? APage->PageDocument() : nullptr;
    FPageRemarkPresenter->SetPageRemarkText(doc ? doc->Remark() : QString());
}

void TFlowChartPanel::CallShowPageRemark()
{
    // Toggles on the widget's own state, which SaveParamsToOption later reads; the visibility has
    // no copy in the parameters.
    FRemarkParent->setVisible(FRemarkParent->isHidden());
}

void TFlowChartPanel::CallSetting()
{
    if (IsContentWorking() || FEnded)
        return;
    TFrm_FlowChartSetting dialog(this);
    dialog.SetPresenter(this);
    dialog.exec();
    // exec returns once the dialog has closed, so this picks up the scale and working state it
    // leaves behind.
    RefreshToolbar();
}

// Fills the controls from the parameters under FBinding, so the handlers ignore the signals this
// causes. The refresh comes after the check boxes are set, as it reads the wrap box to decide on
// the row count box.
void TFlowChartPanel::BindDataSource()
{
    FBinding = true;
    const TFlowChartParams& p = FContent->Params();
    FChkShowDeviceShell->setText(MessageTexts[msgFlowChartShowDeviceShell]);
    FChkLineWrap->setText(MessageTexts[msgFlowChartLinePageWrap]);
    FConnectLineTitle->setText(MessageTexts[msgFlowChartConnectLineTitle]);
    FRowPageCount->setToolTip(MessageTexts[msgFlowChartLinePageCount]);
    // LoadPages can run again, and without clearing the items would be added a second time.
    FShowLinkMode->clear();
    // The item index is the line mode's value.
    FShowLinkMode->addItems({MessageTexts[msgFlowChartShowAllLinkLine], MessageTexts[msgFlowChartShowCurrentPageLinkLine],
                             MessageTexts[msgFlowChartNotShowLinkLink]});
    FShowLinkMode->setCurrentIndex(int(p.ShowLinkLineMode()));
    FChkShowDeviceShell->setChecked(p.IsShowDeviceShell());
    FChkLineWrap->setChecked(p.PageShowMode() == TFlowChartShowMode::smAutoLineWarp);
    FRowPageCount->setText(QString::number(p.FixedRowPageCount()));
    FBinding = false;
    RefreshToolbar();
}

void TFlowChartPanel::ApplyRowPageCount()
{
    if (FBinding || IsContentWorking())
        return;
    bool ok = false;
    int value = FRowPageCount->text().toInt(&ok);
    if (!ok)
        value = FContent->Params().FixedRowPageCount();
    // An entry of 35 becomes 20 and 0 becomes 1, while an empty box falls back to the present
    // count. The bounds match SetFixedRowPageCount, which would silently refuse a number outside
    // them. The box is rewritten so that it shows what was applied.
    value = std::clamp(value, 1, 20);
    FRowPageCount->setText(QString::number(value));
    FContent->Params().SetFixedRowPageCount(value);
    RefreshToolbar();
}

void TFlowChartPanel::ShowScaleEdit()
{
    if (IsContentWorking() || FEnded)
        return;
    // Kept false while the edit is filled and shown, so nothing is applied from a half-prepared
    // edit; set to true as the last step.
    FIsReceivePageScaleChange = false;
    // Rounded to the nearest percent, because repeated 0.1f steps aren't exact and a plain cast
    // could show one percent too little.
    FScaleEdit->setText(QString::number(int(std::nearbyint(FContent->Params().PageScale() * 100))));
    FScaleEdit->show();
    FScaleEdit->selectAll();
    FScaleEdit->setFocus();
    FIsReceivePageScaleChange = true;
}

void TFlowChartPanel::ApplyScaleEdit()
{
    if (!FIsReceivePageScaleChange || IsContentWorking())
        return;
    bool ok = false;
    int percent = FScaleEdit->text().toInt(&ok);
    // The validator accepts an empty box, whose conversion fails; the present scale is then used
    // and nothing changes.
    if (!ok)
        percent = int(std::nearbyint(FContent->Params().PageScale() * 100));
    // Hiding the edit takes its focus away, which clears FIsReceivePageScaleChange. The flag has
    // been tested and the text read by now, so that does no harm here.
    FScaleEdit->hide();
    FScrollView->setFocus();
    FContent->Params().IsUseDefaultPageScale = false;
    // An entry of 45 gives 0.45; 5 is raised to 0.1 and 250 lowered to 1.0 by the setter.
    FContent->Params().SetPageScale(percent / 100.0f);
    RefreshToolbar();
}

// Derives the button states and zoom text from the parameters and the working state. Call it after
// each change to either, since nothing here is updated by itself.
void TFlowChartPanel::RefreshToolbar()
{
    const bool idle = !IsContentWorking();
    FBtnSetting->setEnabled(idle);
    FBtnShowPageRemark->setEnabled(idle);
    FChkShowDeviceShell->setEnabled(idle);
    FChkLineWrap->setEnabled(idle);
    FRowPageCount->setEnabled(idle && !FChkLineWrap->isChecked());
    FScaleText->setEnabled(idle);
    const float scale = FContent->Params().PageScale();
    FBtnClose->setEnabled(idle);
    FBtnExport->setEnabled(idle);
    // A zoom button is enabled only if a whole 0.1 step still fits, with 0.001 for float error: at
    // 0.9 zooming in is on, at 0.95 it is off. The keyboard actions aren't disabled and rely on
    // the clamp in SetPageScale.
    FBtnZoomIn->setEnabled(idle && scale + 0.1f <= 1.0f + 0.001f);
    FBtnZoomOut->setEnabled(idle && scale - 0.1f >= 0.1f - 0.001f);
    FScaleText->setText(QString::number(int(std::nearbyint(scale * 100))) + QLatin1Char('%'));
}

// The setter limits the sum to 0.1 to 1.0, so 0.95 plus 0.1 ends at 1.0, and a step past a limit
// already reached changes nothing.
void TFlowChartPanel::ZoomBy(float ADelta)
{
    if (IsContentWorking() || FEnded)
        return;
    // A scale the user chose is kept when the page list is loaded again.
    FContent->Params().IsUseDefaultPageScale = false;
    FContent->Params().SetPageScale(FContent->Params().PageScale() + ADelta);
    RefreshToolbar();
}

// Asks for a target path, exports under a wait window, restores the scroll position, then reports
// the failure or shows the result. The exceptions caught here are turned into a message, so they
// don't leave the slot.
void TFlowChartPanel::CallExportBitmap()
{
    if (IsContentWorking() || FEnded)
        return;
    const QString file = FlowExportChooser()(this);
    if (file.isEmpty())
        return;
    const TFlowChartData* o = GetAppOption()->GetFlowChart();
    const QPoint viewport(FScrollView->horizontalScrollBar()->value(), FScrollView->verticalScrollBar()->value());
    QStringList files;
    QString failure;
    TLastErrorType errorType = TLastErrorType::ertOther;
    {
        // The block ends the wait window's life before an alert or the file manager comes up.
        TFullScreenAlertWindow wait(parentWidget() ? parentWidget() : this);
        wait.SetPrompt(MessageTexts[msgFlowChartExportingImage], QString());
        wait.show();
        wait.repaint();
        try {
            files = FContent->ExportPicture(file, o->ExportImageBackgroundTransparent, o->ExportImageContainLinkLine);
        } catch (const std::bad_alloc&) {
            // std::bad_alloc derives from std::exception, so its handler has to stand first to get
            // its own message.
            failure = QStringLiteral("Out of memory.");
            errorType = TLastErrorType::ertOutOfMemory;
        } catch (const std::exception& e) {
            // The general handler asks for the last error type, which separates a file in use from
            // other failures in the message chosen below.
            failure = ExceptionMessage(e);
            errorType = GetLastErrorType();
        }
    }
    // The view comes back to where it was.
    FScrollView->horizontalScrollBar()->setValue(viewport.x());
    FScrollView->verticalScrollBar()->setValue(viewport.y());
    if (!failure.isEmpty()) {
        TLogger::GetInstance()->Error(QStringLiteral("Flow chart export: ") + failure);
        const TWireMessageID message = errorType == TLastErrorType::ertOutOfMemory ? msgFlowChartExportFailureByMemory
            : errorType == TLastErrorType::ertIsBeingUsed                         ? msgFlowChartExportFailureByBeingUseed
                                                                                  : msgFlowChartExportFailure;
        TAlert::Ok(MessageTexts[message]);
        return;
    }
    // One picture is shown selected; several, their folder.
    const QString shown = files.size() == 1 ? files.first() : QFileInfo(file).absolutePath();
    if (ShowProc())
        ShowProc()(shown);
    else
        ShowInExplorer(shown);
}

void TFlowChartPanel::DoCloseEvent()
{
    if (FEnded || IsContentWorking())
        return;
    // Set before the signal, so a slot that leads back here returns at once and the options are
    // saved a single time.
    FEnded = true;
    SaveParamsToOption();
    FContent->SetEnabled(false);
    emit Closed();
}

// Ends the panel as DoCloseEvent does and shares its flag, so only one of the two signals is
// emitted, and only once.
void TFlowChartPanel::DoDbClickEvent(TWirePage* APage)
{
    if (FEnded)
        return;
    FEnded = true;
    SaveParamsToOption();
    FContent->SetEnabled(false);
    emit PageDoubleClicked(APage);
}
