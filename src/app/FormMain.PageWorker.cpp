// The work area of the window and the page worker that shows the open page.
#include "app/FormMain.h"
#include "app/UPageInserter.h"
#include "app/UPageLinkBinding.h"
#include "app/UMainToolbar.h"
#include "editor/canvas/UPageController.h"
#include "PWirefold/Caches/UWireCacheAdapter.h"
#include "PWirefold/Export/UFunctionModules.h"
#include "flowchart/UFlowChartPanel.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/UAppMode.h"
#include "app/FormMainHelper.h"
#include "Libs/KvComs/KvPercentCombo.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "app/FrameComLayout.h"
#include "app/UMainWorkArea.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UMainManager.h"
#include "editor/canvas/UAutoFitManager.h"
#include "editor/canvas/UMeasurementManager.h"
#include "editor/canvas/UScrollClipBands.h"
#include "editor/canvas/UFormatPainterLayer.h"
#include "editor/canvas/UImageCropManager.h"
#include "Libs/KvComs/UAlert.h"
#include "components/kinds/UWireAnnotations.h"
#include "Tavren/Service/UURLHelper.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWireLinks.h"
#include "app/FrameComCatalog.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/inspector/UPropPanelContainer.h"
#include "editor/inspector/UWireInteractiveStatePopupPanel.h"
#include "editor/canvas/UWireSelectFrame.h"
#include "editor/outline/FrameOutlineTree.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "editor/canvas/UWireRulers.h"
#include "editor/canvas/UWireTextInputer.h"
#include "editor/canvas/UWireLinks.h"
#include "editor/preview/UWireLinkDragManager.h"
#include "app/FrameStartup.h"
#include "editor/canvas/UCurvedLineAdjuster.h"
#include "editor/canvas/UWireRotateButton.h"

#include <QScopeGuard>

#include <algorithm>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QLayout>

// Builds the lasting frame of the work area: view, container, rulers and their menus. It must run
// before CreatePageWorker, which puts each new worker into FPageWorkArea and reads the size of its
// viewport.
void TFrm_Main::CreatePageWorkContainer()
{
    // The view is the window's own (it takes drops from the catalogue); the container puts
    // the rulers and guide lines around it.
    auto* area = new TMainWorkArea(this, Lay_WorkArea);
    FPageWorkContainer = new TWirePageWorkContainer(Lay_WorkArea, area);
    FPageWorkContainer->setObjectName(QStringLiteral("PageWorkContainer"));
    FPageWorkArea = area;
    FPageWorkArea->setObjectName(QStringLiteral("PageWorkArea"));
    FPageWorkArea->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FPageWorkArea, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APos) { ShowEditMenu(FPageWorkArea->mapToGlobal(APos)); });
    Lay_WorkArea->layout()->addWidget(FPageWorkContainer);
    // A link's arrows start at the component where it was: a scroll takes them away.
    connect(FPageWorkContainer, &TWirePageWorkContainer::Scrolled, this, [this] { FLinks->HideLinkTargets(); });
    Lab_PageWokeStatus->clear();
    // Rulers and guide lines as the user left them.
    const TWorkerData* options = GetAppOption()->GetWorker();
    FPageWorkContainer->RulerManager()->SetRulerMode(options->RulerMode);
    FPageWorkContainer->SetGuideLineColor(options->GuideLineColor);
    FPageWorkContainer->SetIsShowRuler(options->IsShowRuler);
    FPageWorkContainer->SetIsShowGuideLines(options->IsShowGuideLines);
    if (QAction* lock = Action(QStringLiteral("Act_LockGuideLine")))
        lock->setText(MessageTexts[msgLock]);
    // A name without an action is skipped here and in the menus below, so a missing command
    // shortens a menu instead of stopping the window.
    for (const char* name : {"Act_ShowRuler", "Act_ShowGuideLines", "Act_RulerModePixel", "Act_RulerModePercent", "Act_LockGuideLine"})
        if (QAction* a = Action(QString::fromLatin1(name)))
            a->setCheckable(true);
    Pop_GuideLine = new QMenu(this);
    Pop_GuideLine->setObjectName(QStringLiteral("Pop_GuideLine"));
    Pop_Ruler = new QMenu(this);
    Pop_Ruler->setObjectName(QStringLiteral("Pop_Ruler"));
    for (const char* name : {"Act_LockGuideLine", "Act_DeleteGuideline", "Act_DeleteAllGuidelines"})
        if (QAction* a = Action(QString::fromLatin1(name)))
            Pop_GuideLine->addAction(a);
    for (const char* name : {"Act_RulerModePixel", "Act_RulerModePercent", "Act_ShowGuideLines"})
        if (QAction* a = Action(QString::fromLatin1(name)))
            Pop_Ruler->addAction(a);
    // The guide commands are brought up to date each time a menu is about to open, so their state
    // need not be followed while both menus are closed.
    for (QMenu* menu : {Pop_GuideLine, Pop_Ruler})
        connect(menu, &QMenu::aboutToShow, this, [this] { FollowCommandSignals(TCommandSignal::Guides); });
    FPageWorkContainer->SetGuideLinePopupMenu(Pop_GuideLine);
    // The guide line menu was given to the container, but the ruler menu is opened here. Each
    // ruler's content widget is captured by its own handler, because the click position is
    // relative to that widget.
    for (TRuler* ruler : {FPageWorkContainer->RulerManager()->HoriRuler(), FPageWorkContainer->RulerManager()->VertRuler()}) {
        QWidget* content = ruler->Content();
        content->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(content, &QWidget::customContextMenuRequested, this,
                [this, content](const QPoint& APos) { Pop_Ruler->popup(content->mapToGlobal(APos)); });
    }
}

// Replaces the worker in a fixed order: the old one is freed, the new one is built and gets the
// saved options, and only then do the other parts of the window receive it. BindWorkerEvents reads
// FPageWorker, so it must come after the assignment.
void TFrm_Main::CreatePageWorker(const TWireProjectParams& AParams)
{
    FreePageWorker();
    QSizeF viewSize = FWorkerFixViewAreaSize;
    // A fixed size counts only when both sides are above zero. A size of 800 by 0 is empty for Qt,
    // so the viewport's present size is used instead.
    if (viewSize.isEmpty())
        viewSize = QSizeF(FPageWorkArea->viewport()->size());
    FPageWorker = new TWirePageWorker(FPageWorkArea, viewSize, AParams);
    // This list holds until InitZoomComboBox replaces it with the items of the zoom box.
    FPageWorker->SetScaleList(FPageWorker->ZoomRangeList());
    // The display settings the user chose last time.
    FPageWorker->Params().LoadFromOptions();
    // The adapter asks for the document through a function, at the moment it needs it, and gets
    // null when there is no project. It also holds the worker's pointer, which is why
    // FreePageWorker removes it before deleting the worker.
    if (FCacheManager)
        FCacheManager->SetCacheAdapter(std::make_unique<TWireCacheAdapter>(
            FPageWorker, [this] { return FProjectManager ? FProjectManager->GetDocument() : nullptr; }));
    if (FFunctionModules && FProjectManager)
        FFunctionModules->RegisterAdapter(std::make_shared<TFunctionAdapter>(FProjectManager.get(), nullptr, FPageWorker));
    // The catalogue offers what the project's platform uses.
    TWireComModelManager::Instance().SetPlatforms(AParams.WirePlatform);
    FillCatalogLists();
    MainManager().SetPageWorker(FPageWorker);
    MainManager().SetProjectManager(FProjectManager.get());
    // The panels follow the worker before the window's own parts do.
    FPageController->SetPageWorker(FPageWorker);
    BindWorkerEvents();
    if (!FMeasureManager)
        FMeasureManager = new TMeasureMentManager(this);
    FMeasureManager->SetPageWorker(FPageWorker);
    FMeasureManager->InsertControlButton(Rect_StatusBar);
    TAutoFitManager::I().SetPageWorker(FPageWorker);
    // The clip bands are made with the first worker and kept. Each new worker is set on them here,
    // and FreePageWorker detaches them again.
    if (!FClipBands)
        FClipBands = new TScrollClipBands(this);
    FClipBands->SetPageWorker(FPageWorker);
    FPageWorkArea->SetPosValue(QPointF(0, 0));
}

// Connects one worker to the window. The connections end when that worker is deleted, so this has
// to run once for each new worker; a second run on the same one would double the handlers.
void TFrm_Main::BindWorkerEvents()
{
    TWirePageWorker* w = FPageWorker;
    using W = TWirePageWorker;
    // The hint for a page that failed to load is queued, so it appears from the event loop after
    // the worker has returned from the code that raised the error. Other errors are only logged.
    connect(w, &W::ErrorRaised, this, [this](TWirePageWorker*, const QString& AMessage) {
        TLogger::GetInstance()->Error(QStringLiteral("Page worker error. ") + AMessage);
        // A page that could not be loaded leaves the worker without one: say so.
        if (AMessage == QLatin1String("ErrLoadPage"))
            QMetaObject::invokeMethod(this, [this] { FInserter->ShowPageErrorHint(); }, Qt::QueuedConnection);
    });
    // For platforms without a device size the status text shows the content size, so it has to
    // follow each resize.
    connect(w, &W::ContentResized, this,
            [this](TWirePageWorker*, float, float, float, float) { UpdatePageStatusText(false, false); });
    // The old page's text goes as soon as loading starts. The PageLoaded handler writes the new
    // one.
    connect(w, &W::PageLoading, this, [this](TWirePageWorker*, TWirePage*) {
        Lab_PageWokeStatus->clear();
    });
    // The zoom box shows the zoom however it changed (keys, wheel, the box itself).
    connect(w, &W::ZoomChanged, this, [this](TWirePageWorker* AWorker, float, float) {
        // The box counts in percent and the worker in factors: a scale of 0.75 shows as 75. The
        // box does not exist until InitZoomComboBox has run.
        if (FZoomBox)
            FZoomBox->SetValue(qRound(AWorker->ScaleValue() * 100));
        // Zooming moves the component away from the start of its arrows, as scrolling does, so
        // they are hidden here too.
        if (TWireLinkDragManager* links = FLinks->Manager())
            links->HideLinkTargetIndicator();
    });
    // The link drag bars of a single selected component start link drags.
    connect(w, &W::LinkDragButtonbarsCreated, this,
            [this](TWirePageWorker*, TWireComponent* ACom, const QList<TWireLinkDragButtonBar*>&) {
        FLinks->Hook(ACom);
    });
    connect(w, &W::SelectionChanged, this, [this](const QList<TWireComponent*>* ASelection) {
        // The signal may carry a null pointer, which is read as an empty selection. The panels
        // below then get a list in either case.
        const QList<TWireComponent*> selection = ASelection ? *ASelection : QList<TWireComponent*>();
        if (FLayoutPanel)
            FLayoutPanel->Update(selection);
        FLinks->HookInspectorButtons(selection);
        UpdateSelectionName();
        TAutoFitManager::I().RefreshUIState();
    });
    // A rename shows above the inspector at once.
    connect(w, &W::ComPropsChanged, this, [this](TWirePageWorker*, const QStringList&) { UpdateSelectionName(); });
    // The tool bar beside a component: what the component cannot do itself runs here.
    connect(w, &W::AssistActionExecuted, this,
            [this](TWirePageWorker*, TWireComponent*, TWireComAssistActionKind AKind) {
        // Other kinds of action give a null name, and the lookup below is then skipped.
        const char* command = AKind == TWireComAssistActionKind::asPlay   ? "Act_Preview"
                              : AKind == TWireComAssistActionKind::asCrop ? "Act_CropImage"
                              : AKind == TWireComAssistActionKind::asBreak ? "Act_BreakImage"
                                                                           : nullptr;
        // The command is evaluated at the time of the click, and triggered only if that allows it,
        // because the tool bar may have been shown while the state was different.
        if (QAction* action = command ? Action(QString::fromLatin1(command)) : nullptr)
            if (FCommands->Evaluate(action->objectName()))
                action->trigger();
    });
    // Entering or leaving a group (on the canvas, in the outline, by undo) opens its rows.
    // The handles of a selected line show the window's component and page menus.
    FPageWorker->CurveAdjuster()->SetComPopupMenu(Pop_coms);
    FPageWorker->CurveAdjuster()->SetPagePopupMenu(Pop_WorkPageContent);
    // The button is off while its command runs, so a second click cannot turn the page again.
    connect(w, &W::RotateScreenRequested, this, [this](TWireRotateButton* ASender) {
        // The command may delete the button while it runs, so the button is held by a guarded
        // pointer that turns null in that case.
        QPointer<TWireRotateButton> sender(ASender);
        ASender->setEnabled(false);
        // The guard runs however the handler is left, also when no rotate action is found, so a
        // button that still exists does not stay disabled.
        const auto enable = qScopeGuard([sender] {
            if (sender)
                sender->setEnabled(true);
        });
        if (QAction* rotate = Action(QStringLiteral("Act_ChangeScreenOrint")))
            rotate->trigger();
    });
    connect(w, &W::GroupChainChanged, this,
            [this](TWirePageWorker*, const QList<TWireGroup*>& AChain) { FToolbar->UpdateGroupChain(AChain); });
    // Brings all that depends on the open page up to date in one place: status text, group chain,
    // name above the inspector and link buttons. Arrows left over from the previous page are
    // hidden.
    connect(w, &W::PageLoaded, this, [this](TWirePageWorker* AWorker, TWirePage* APage) {
        UpdatePageStatusText(true, false);
        FToolbar->UpdateGroupChain(AWorker->GroupChainItems());
        UpdateSelectionName();
        FLinks->HookInspectorButtons(FPageController->Selection());
        if (TWireLinkDragManager* links = FLinks->Manager())
            links->HideLinkTargetIndicator();
        SendPageLockedMessage(APage);
        // The catalogue's pictures follow the page's look (platform, size, font).
        if (FComCatalog)
            FComCatalog->RefreshPictures();
    });
    // Typing in place owns the editing keys; a committed text refreshes the selection.
    if (TWireTextInputer* inputer = FPageWorker->TextInputer())
        inputer->OnTextInputerVisibleChange = [this](QObject*, bool AVisible, int) {
            // FreePageWorker clears the member before it deletes the worker. If the text input
            // closes during that deletion, this test stops the handler from using a worker that is
            // half gone.
            if (!FPageWorker)
                return;
            SetEditShortcutsEnabled(!AVisible);
            if (!AVisible)
                FPageWorker->UpdateSelection(true);
        };
    FollowWorkerSignals(FPageWorker);
    // A component made later needs its link handlers as well. When a group arrives with its
    // children, the flag passes on that they are to be bound too.
    connect(w, &W::ComCreated, this, [this](TWireGroup*, TWireComponent* ACom, bool AIncludeChildren) {
        FLinks->BindComponentEvents(ACom, AIncludeChildren);
    });
}

// Chooses the text by the size of the selection: the page's title for none, the component's own
// name for one, and a counted phrase for several. With no page open the text is empty.
void TFrm_Main::UpdateSelectionName()
{
    if (!Tx_SelComName)
        return;
    const QList<TWireComponent*> sel = FPageController->Selection();
    QString text;
    if (sel.isEmpty()) {
        TWirePage* page = FPageWorker ? FPageWorker->CurrentPage() : nullptr;
        text = page ? page->Title() : QString();
    } else if (sel.size() == 1) {
        text = sel.first()->DisplayName();
    } else {
        const QString first = sel.first()->DisplayName();
        const bool same = std::all_of(sel.cbegin(), sel.cend(),
                                      [&](const TWireComponent* c) { return c->DisplayName() == first; });
        // The message is copied before its marks are filled in, so the shared text stays as it is.
        // Three components all named "Button" give the phrase for equal names with "Button" for %s
        // and 3 for %d; mixed names give the general phrase with the count alone.
        text = same ? QString(MessageTexts[msgComSelectedMultiSameTips]).replace(QLatin1String("%s"), first)
                    : QString(MessageTexts[msgComSelectedMultiTips]);
        text.replace(QLatin1String("%d"), QString::number(sel.size()));
    }
    Tx_SelComName->setText(text.trimmed());
}

void TFrm_Main::UpdatePageStatusText(bool ARepaint, bool ASaving)
{
    TWirePage* page = FPageWorker ? FPageWorker->CurrentPage() : nullptr;
    // Without a page or a project the label keeps its text; callers that want it empty clear it
    // themselves. Past this point the worker is known to exist, because the page came from it.
    if (!page || !FProjectManager)
        return;
    const QString name = FProjectManager->GetName();
    const auto* tree = dynamic_cast<TWireProjectTree*>(FProjectManager->Display());
    QString text;
    // The saving message needs all three conditions. A save without the project tree, or with its
    // alert off, still writes the usual page text.
    if (ASaving && tree && tree->IsSavePropAlert()) {
        text = MessageTexts[msgProjectSaving];
        text.replace(QLatin1String("%s"), name);
    } else {
        const QString head = QStringLiteral("%1 - %2").arg(name, page->GetTreePath(QStringLiteral(" - ")));
        // The platform decides which size follows the name: none for a blank project, the
        // document's page size for phone and tablet, and the measured content size for the rest.
        switch (FPageWorker->ProjectParams().WirePlatform) {
        case TWirePlatform::WtBlank: text = head; break;
        case TWirePlatform::WtMobile:
        case TWirePlatform::WtPad: {
            // A page without a document gives a default QSize, whose width is -1, and so gets the
            // text for a custom size. A size of 375 by 812 adds "[ 375 × 812 ]" to the head.
            const QSize device = page->PageDocument() ? page->PageDocument()->DefaultPageSize() : QSize();
            text = device.width() > 0
                ? QStringLiteral("%1 [ %2 \u00D7 %3 ]").arg(head).arg(device.width()).arg(device.height())
                : head + QLatin1Char(' ') + MessageTexts[msgNewProjectCustom];
            break;
        }
        default: {
            const QSizeF size = FPageWorker->GetContentSize();
            text = QStringLiteral("%1 [ %2 x %3 ]").arg(head).arg(qRound(size.width())).arg(qRound(size.height()));
        }
        }
    }
    Lab_PageWokeStatus->setText(text);
    // Setting the text only schedules a paint. While saving keeps the event loop busy that paint
    // would come too late, so the label is drawn at once.
    if (ASaving)
        Lab_PageWokeStatus->repaint();
    if (ARepaint)
        FPageWorkArea->viewport()->update();
}

// Takes the worker out of use before deleting it: the parts below drop their pointers first, so
// none of them reaches it during or after its destruction. Without a worker the call does nothing,
// which lets CreatePageWorker call it each time.
void TFrm_Main::FreePageWorker()
{
    if (!FPageWorker)
        return;
    // The painter is closed while FPageWorker is still set, and only then does its layer lose the
    // worker.
    CloseFormatPainter();
    if (FFormatPainterLayer)
        FFormatPainterLayer->SetPageWorker(nullptr);
    TAutoFitManager::I().Hide();
    TAutoFitManager::I().SetPageWorker(nullptr);
    TWirePageWorker* worker = FPageWorker;
    // The member is cleared before the rest is detached, so handlers that run meanwhile and test
    // FPageWorker find no worker and return.
    FPageWorker = nullptr;
    if (FClipBands)
        FClipBands->SetPageWorker(nullptr);
    if (FCacheManager)
        FCacheManager->SetCacheAdapter(nullptr);
    if (FFunctionModules)
        FFunctionModules->RemoveAdapter();
    FPageController->SetPageWorker(nullptr);
    MainManager().SetPageWorker(nullptr);
    MainManager().SetProjectManager(nullptr);
    if (TWireLinkDragManager* links = FLinks->Manager())
        links->SetPageWorker(nullptr);
    FPageWorkArea->SetWorker(nullptr);
    // Deleted at once and not later, so the work area is free when CreatePageWorker goes on to
    // build the next worker in it.
    delete worker;
    Lab_PageWokeStatus->clear();
}

void TFrm_Main::ShowFlowChart()
{
    // An open chart is not built a second time, and without a document there would be no pages to
    // draw.
    if (FFlowChart || !FProjectManager || !FProjectManager->GetDocument())
        return;
    // The chart reads the pages' documents: the open page's edits go into its document first.
    if (FPageWorker)
        FPageWorker->SavePageComsData(true);
    auto* panel = new TFlowChartPanel(this, FProjectManager.get());
    FFlowChart = panel;
    panel->show();
    panel->raise();
    connect(panel, &TFlowChartPanel::Closed, this, [this] { CloseFlowChart(); });
    connect(panel, &TFlowChartPanel::PageDoubleClicked, this, [this](TWirePage* APage) {
        // This runs inside a signal of the panel itself. CloseFlowChart only schedules the
        // deletion, so the panel still exists when the handler returns to it.
        CloseFlowChart();
        IProjectDisplay* display = FProjectManager ? FProjectManager->Display() : nullptr;
        if (display)
            display->OpenPage(APage);
        else
            FPageController->OpenPage(APage);
    });
    panel->LoadPages();
    emit CoveringViewChanged();
}

void TFrm_Main::ShowMindMap()
{
    // The map does not open over another map or over the flow chart.
    if (FMindMap || FFlowChart || !FProjectManager || !FProjectManager->GetDocument())
        return;
    // The map reads the page tree; the open page's edits go into its document first.
    if (FPageWorker)
        FPageWorker->SavePageComsData(true);
    auto* presenter = new TMindMapPresenter(this);
    FMindMap = presenter;
    // Asked anew whenever the map needs to know, so the answer follows the project that is open at
    // that moment.
    presenter->IsProjectEditable = [this] { return !IsDemoProject(FProjectManager.get()); };
    // The map's keys (Enter, Delete, Ctrl+C ...) are its own while it covers the window.
    SuspendActionShortcuts({});
    presenter->CreateView(this);
    presenter->Show();
    presenter->LoadProject(FProjectManager.get());
    // Both signals end in CloseMindMap. A plain close passes an empty id, which means that no
    // particular page was asked for.
    connect(presenter, &TMindMapPresenter::Closed, this, [this](bool AChanged) { CloseMindMap(AChanged, QString()); });
    connect(presenter, &TMindMapPresenter::PageOpenRequested, this,
            [this](bool AChanged, const QString& APageID) { CloseMindMap(AChanged, APageID); });
    emit CoveringViewChanged();
}

// Ends the map in this order: take down the view, give the shortcuts back, reload the project
// display if the map changed something, then choose the page to show. The lookup comes after the
// reload so that it works on the changed project.
void TFrm_Main::CloseMindMap(bool AChanged, const QString& APageID)
{
    TMindMapPresenter* presenter = FMindMap;
    if (!presenter)
        return;
    // Cleared first, so a second close signal that arrives during the steps below finds no map and
    // returns.
    FMindMap = nullptr;
    if (QWidget* view = presenter->View()) {
        // The view is hidden at once, because its deletion waits for the event loop.
        view->hide();
        view->deleteLater();
    }
    presenter->Release();
    RestoreActionShortcuts();
    IProjectDisplay* display = FProjectManager ? FProjectManager->Display() : nullptr;
    if (AChanged && display)
        display->LoadProject(true);
    TWireAbstractDocument* doc = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    TWirePage* page = doc && !APageID.isEmpty() ? doc->FindPageByID(APageID) : nullptr;
    // Reached without a requested page, or with an id that was not found. If the map changed
    // nothing, the open page is still valid and stays.
    if (!page && AChanged && FPageWorker && FPageWorker->CurrentPage() && doc) {
        // The open page may have gone to the trash or away: the first page shows then.
        TWirePage* current = FPageWorker->CurrentPage();
        if (!doc->MainModule()->FindNodeByID(current->ID()))
            page = doc->GetFirstPage();
    }
    // A null page means that the open one is kept, so nothing is loaded again.
    if (page) {
        if (display)
            display->OpenPage(page);
        else
            FPageController->OpenPage(page);
    }
    emit CoveringViewChanged();
}

void TFrm_Main::CloseFlowChart()
{
    if (!FFlowChart)
        return;
    // Hiding takes effect now while the deletion waits for the event loop. Clearing the pointer
    // lets ShowFlowChart build a new panel straight away.
    FFlowChart->hide();
    FFlowChart->deleteLater();
    FFlowChart = nullptr;
    emit CoveringViewChanged();
}

void TFrm_Main::SetProjectOpenState(bool AIsOpen)
{
    // The project-dependent parts of the window: the work area's page and the save command.
    if (QAction* save = Action(QStringLiteral("Act_ProjectSave")))
        save->setEnabled(AIsOpen);
    if (QAction* close = Action(QStringLiteral("Act_ProjectClose")))
        close->setEnabled(AIsOpen);
    FPageWorkArea->setVisible(AIsOpen);
    Rect_StatusBar->setVisible(AIsOpen);
    FToolbar->ShowProjectGroups(AIsOpen);
    Lay_Libs->setEnabled(AIsOpen);
    // The chain is emptied in both directions. After opening, the PageLoaded handler fills it
    // again.
    FToolbar->UpdateGroupChain({});
    FPersonalCloud->UpdateSyncBadge();
    // Without a project the start page takes the window's centre.
    if (FStartPage) {
        // The list of projects is read again and the page fitted to its parent before it is shown,
        // since both may have changed while it was hidden.
        if (!AIsOpen) {
            FStartPage->RefreshHistoryProjectList();
            FStartPage->setGeometry(FStartPage->parentWidget()->rect());
            FStartPage->raise();
        }
        FStartPage->setVisible(!AIsOpen);
    }
    if (AIsOpen) {
        ApplyPanelVisibility();
        FToolbar->Layout();
        // InitZoomComboBox uses the worker without testing it, so the test has to be made here.
        if (FPageWorker)
            InitZoomComboBox();
    } else {
        Rect_LeftPanel->setVisible(false);
    }
    emit ProjectStateChanged();
}

// Needs a page worker. The box itself is built once and kept; on later calls only its value and
// the worker's scale list are set.
void TFrm_Main::InitZoomComboBox()
{
    if (!FZoomBox) {
        FZoomBox = new TPercentComboEdit(Lay_Scale);
        FZoomBox->setObjectName(QStringLiteral("Cmb_Scale"));
        Lay_Scale->layout()->addWidget(FZoomBox);
        // The handler looks up the current worker at each choice, so the box keeps working after
        // the worker is replaced. A choice of 150 sets the scale to 1.5.
        connect(FZoomBox, &TPercentComboEdit::ValueChosen, this, [this](int APercent) {
            if (FPageWorker)
                FPageWorker->SetScaleValue(float(APercent) / 100.0f);
        });
    }
    FZoomBox->SetValue(qRound(FPageWorker->ScaleValue() * 100));
    FPageWorker->SetScaleList(FZoomBox->Items());
}


// ---- format painter -----------------------------------------------------------------------

void TFrm_Main::StartFormatPainter()
{
    if (!FPageWorker)
        return;
    TAppOption* options = GetAppOption();
    if (options->IsPromptUseFormatPainter) {
        // The flag goes in as true, and what the prompt leaves in it becomes the option, so the
        // user can stop the prompt from coming back.
        bool again = true;
        TAlert::PromptAgain(TDialogButtonTypes(BtOk), MessageTexts[msgAboutFormatPainter], again,
                            MessageTexts[msgHowtoUseFormatPainter],
                            WireAddress(TWireAddress::HelpBase) + QStringLiteral("/format-painter"));
        options->IsPromptUseFormatPainter = again;
    }
    // The prompt may have ended the project (or the window's life) behind it.
    if (!FPageWorker)
        return;
    auto* tree = FProjectManager ? dynamic_cast<TWireProjectTree*>(FProjectManager->Display()) : nullptr;
    if (tree)
        tree->SetIsFunctionEnabled(false);
    // Undo and redo keep their keys while painting, so a painted style can be taken back without
    // leaving the tool.
    SuspendActionShortcuts({QStringLiteral("Act_Undo"), QStringLiteral("Act_Redo")});
    StopHandPanning(FPageWorker);
    FPageWorker->StartCopyStyle();
    if (!FFormatPainterLayer)
        FFormatPainterLayer = new TFormatPainterLayer(this);
    FFormatPainterLayer->SetPageWorker(FPageWorker);
    // The tree may be deleted before the painter closes, so the close handler holds it by a
    // guarded pointer and skips it when it is gone.
    const QPointer<TWireProjectTree> treeGuard(tree);
    FFormatPainterLayer->OnClose = [this, treeGuard] {
        if (treeGuard)
            treeGuard->SetIsFunctionEnabled(true);
        RestoreActionShortcuts();
    };
    // Opened last, when OnClose is already in place, so that any way of closing can give back the
    // project tree and the shortcuts.
    FFormatPainterLayer->SetIsOpen(true);
}

// ---- image crop and slice ----------------------------------------------------------------

void TFrm_Main::StartImageCrop(TCropType AType)
{
    TWireGroup* active = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    // The tool works on exactly one component; an empty or a multiple selection ends the command
    // before anything is suspended.
    TWireComponent* one = active && active->SelItems().size() == 1 ? active->SelItems().first() : nullptr;
    if (!one)
        return;
    TImageCropManager* tool = TImageCropManager::I(this);
    // No command and no shortcut runs while the tool is open; its keys go to the frame.
    SetActionListSuspended(true);
    SuspendActionShortcuts({});
    StopHandPanning(FPageWorker);
    // Set before the tool starts, so the handler is there even if the tool ends during its start.
    tool->OnFinish = [this] {
        SetActionListSuspended(false);
        RestoreActionShortcuts();
        // The keyboard goes back to the page the tool worked on.
        if (FPageWorkArea && FPageWorkArea->isVisible())
            FPageWorkArea->viewport()->setFocus(Qt::OtherFocusReason);
    };
    if (AType == TCropType::ctCrop)
        tool->StartCrop(one);
    else
        tool->StartBreak(one);
    // If the tool did not start, the suspension is undone here. Should OnFinish have run already,
    // the second RestoreActionShortcuts finds an empty list and has no keys to change.
    if (!tool->IsRuning()) {
        SetActionListSuspended(false);
        RestoreActionShortcuts();
    }
}

// ---- remarks ---------------------------------------------------------------------------

void TFrm_Main::EditSelectedRemark()
{
    TWireGroup* active = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    TWireComponent* one = active && active->SelItems().size() == 1 ? active->SelItems().first() : nullptr;
    // A sticky note is a remark of its own.
    if (!one || qobject_cast<TWireStickyNote*>(one))
        return;
    const QString old = one->GetComponentPropValue(QStringLiteral("RemarkText")).toString();
    const QString text = TAlert::InputText(true, old, QString(), QString());
    // A cancelled dialog or an unchanged text ends here, so no property is assigned without need.
    if (AlertModalResult != mrOk || text == old)
        return;
    FPageController->AssignProperty({one}, QStringLiteral("RemarkText"), text, nullptr, true);
}

void TFrm_Main::StopImageCrop()
{
    // Asked for without an owner, the manager may be null, for instance when no crop has been
    // started. Only a running tool is stopped.
    if (TImageCropManager* tool = TImageCropManager::I(); tool && tool->IsRuning())
        tool->Stop();
}

void TFrm_Main::CloseFormatPainter()
{
    // Does nothing when the painter was never opened or is closed already, so FreePageWorker can
    // call it without asking first.
    if (FFormatPainterLayer && FFormatPainterLayer->IsOpen())
        FFormatPainterLayer->SetIsOpen(false);
}

// Takes the keys from the window's own actions, except those named in AKeep, and records them for
// RestoreActionShortcuts. AKeep does not give back keys that an earlier suspension has already
// taken.
void TFrm_Main::SuspendActionShortcuts(const QStringList& AKeep)
{
    // A suspension inside another keeps the keys recorded first: those recorded now would
    // be the cleared ones, and the restore would leave the commands without keys.
    if (!FShortcutsSuspended)
        FActionEnableList.clear();
    for (QAction* a : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (AKeep.contains(a->objectName(), Qt::CaseInsensitive))
            continue;
        // An action recorded earlier is not recorded again. With Ctrl+C on an action, the first
        // call stores Ctrl+C and clears it; a nested call finds the entry and leaves it alone, so
        // the restore still brings Ctrl+C back.
        const bool recorded = std::any_of(FActionEnableList.cbegin(), FActionEnableList.cend(),
                                          [a](const auto& AEntry) { return AEntry.first == a; });
        if (!recorded)
            FActionEnableList.emplace_back(a, a->shortcuts());
        a->setShortcut(QKeySequence());
    }
    FShortcutsSuspended = true;
}

// Suspensions are not counted: a single restore ends them all and gives back each recorded set of
// keys. A further call finds an empty list and only applies the state of the editing keys again.
void TFrm_Main::RestoreActionShortcuts()
{
    FShortcutsSuspended = false;
    // An entry whose action has become null is passed over.
    for (const auto& [action, keys] : FActionEnableList)
        if (action)
            action->setShortcuts(keys);
    // The list is emptied so that these keys are not put back a second time over shortcuts changed
    // later.
    FActionEnableList.clear();
    // The keyboard may have moved on while painting: the editing keys follow it again.
    SetEditShortcutsEnabled(FEditShortcutsEnabled);
}

void TFrm_Main::DoProjectCreateMasterEvent(TWireMasterPage* AMasterPage) { FInserter->InsertMasterPage(AMasterPage); }
