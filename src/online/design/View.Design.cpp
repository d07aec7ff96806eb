/*
 * Builds the floating design panel and carries traffic both ways between its widgets and the
 * presenter. User actions go to the presenter; what the presenter shows comes back through the
 * view methods, which store the library on show and refill the resource panel. RebuildResources is
 * the common end of a new library, another entity and a changed search text, while scrolling only
 * grows, recycles and loads tiles within what it built. The presenter, the resource panel and the
 * current library are shared by nearly all of this, so the widgets must exist before the presenter
 * does.
 */
#include "online/design/View.Design.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UWirePageWorker.h"
#include "online/design/FormColorSelect.h"
#include "online/design/FormNewSection.h"
#include "online/design/UDesignLayout.h"
#include "online/design/UDesignPluginComponents.h"
#include "online/design/UDesignSystemPluginManager.h"
#include "online/design/UResDownloader.h"
#include "Tavren/Service/UURLHelper.h"

namespace {
// Each key restarts the single-shot timer. Keys at 0, 60 and 120 ms therefore give one rebuild, at
// about 220 ms, and not three.
constexpr int KSearchDelayMs = 100;
constexpr int KLoadImageDelayMs = 50;
} // namespace

// The order matters: the closures are hung on the resource panel that BuildControls makes, and
// they use the presenter. Signing in comes last, so anything it shows finds the widgets, the
// presenter and the closures in place.
TFrameDesign::TFrameDesign(QWidget* AParent) : QFrame(AParent)
{
    setObjectName(QStringLiteral("FrameDesign"));
    setProperty("designPanel", true);
    resize(KWidth, KHeight);
    BuildControls();
    FPersenter = new TDesignPersenter(this, this);
    FResPanel->FOnAddSection = [this](const QString& ALibID, TEntityType AType) {
        FPersenter->AddNewSection(ALibID, AType);
    };
    FResPanel->FOnAddResource = [this](const QString& ASection, const QString& ALibID, TEntityType AType) {
        FPersenter->AddNewResourceFromCom(ASection, ALibID, AType);
    };
    FResPanel->FOnApplyResource = [this](TResDataBase* AData, const QString& AProp) {
        FPersenter->ApplyResToComponent(AData, AProp);
    };
    FPersenter->SignInDesign();
}

// The child widgets are deleted by the QWidget base only after this body, so they are all still
// there while the presenter is torn down.
TFrameDesign::~TFrameDesign()
{
    // The presenter goes first: it writes the cache and no reply may reach a half-freed view.
    delete FPersenter;
    FPersenter = nullptr;
}

// Lays out one column from top to bottom: title bar, search row, entity bar with resources, status
// line. The mask is a child of the frame but not of the column. Timers and event filters are
// connected at the end, when the widgets they refer to exist.
void TFrameDesign::BuildControls()
{
    setStyleSheet(QStringLiteral("TFrameDesign { background: #FFFFFF; border: 1px solid #393939; border-top: none; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 0, 1, 1);
    column->setSpacing(0);

    // The drag bar.
    FRect_TitleBar = new QWidget(this);
    // The object name is what the #Rect_TitleBar selector below matches; renaming one without the
    // other loses the dark background. The search box, status line and mask are styled the same
    // way.
    FRect_TitleBar->setObjectName(QStringLiteral("Rect_TitleBar"));
    FRect_TitleBar->setFixedHeight(KTitleBarHeight);
    FRect_TitleBar->setAutoFillBackground(true);
    FRect_TitleBar->setStyleSheet(QStringLiteral("#Rect_TitleBar { background: #505050; } QLabel { color: white; }"));
    FRect_TitleBar->installEventFilter(this);
    auto* titleRow = new QHBoxLayout(FRect_TitleBar);
    titleRow->setContentsMargins(6, 0, 0, 0);
    FLab_Title = new QLabel(MessageTexts[msgDesignSystem], FRect_TitleBar);
    FLab_Title->setObjectName(QStringLiteral("Lab_Title"));
    // Mouse events pass through the label, so a press on the title text lands on the bar itself,
    // whose event filter starts the drag.
    FLab_Title->setAttribute(Qt::WA_TransparentForMouseEvents);
    FBtn_Close = new QToolButton(FRect_TitleBar);
    FBtn_Close->setObjectName(QStringLiteral("Btn_Close"));
    FBtn_Close->setText(QStringLiteral("×"));
    FBtn_Close->setAutoRaise(true);
    FBtn_Close->setFixedSize(20, 19);
    FBtn_Close->setStyleSheet(QStringLiteral("color: white;"));
    titleRow->addWidget(FLab_Title, 1);
    titleRow->addWidget(FBtn_Close);
    connect(FBtn_Close, &QToolButton::clicked, this, [] { TDesignSystemPluginManager::I()->HideView(); });
    column->addWidget(FRect_TitleBar);

    // Search and the library menu.
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Rect_Title"));
    top->setFixedHeight(42);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(10, 10, 10, 10);
    auto* searchBox = new QWidget(top);
    searchBox->setObjectName(QStringLiteral("Rectangle1"));
    searchBox->setStyleSheet(QStringLiteral("#Rectangle1 { border: 1px solid #CCCCCC; }"));
    auto* searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(2, 0, 2, 0);
    FEdt_Search = new QLineEdit(searchBox);
    FEdt_Search->setObjectName(QStringLiteral("Edt_Search"));
    FEdt_Search->setFrame(false);
    FEdt_Search->setPlaceholderText(MessageTexts[msgSearch]);
    FLab_Prompt = new QLabel(MessageTexts[msgSearch], searchBox);
    FLab_Prompt->setObjectName(QStringLiteral("Lab_Prompt"));
    FLab_Prompt->hide(); // the edit's own placeholder shows the same word
    searchRow->addWidget(FEdt_Search);
    FBtn_Menu = new QToolButton(top);
    FBtn_Menu->setObjectName(QStringLiteral("Btn_Menu"));
    FBtn_Menu->setText(QStringLiteral("≡"));
    FBtn_Menu->setFixedSize(36, 22);
    FBtn_Menu->setToolTip(MessageTexts[msgDesignSystemLibrary]);
    topRow->addWidget(searchBox, 1);
    topRow->addWidget(FBtn_Menu);
    column->addWidget(top);
    FPop_Libs = new QMenu(this);
    FPop_Libs->setObjectName(QStringLiteral("Pop_Libs"));
    connect(FBtn_Menu, &QToolButton::clicked, this, [this] {
        // The menu opens with its corner at the button's lower left: for a button 22 high that is
        // the local point (0, 22), mapped to the screen.
        BringDesignPanelToFront(this);
        FPop_Libs->popup(FBtn_Menu->mapToGlobal(QPoint(0, FBtn_Menu->height())));
    });

    // The entity bar and the resources.
    auto* middle = new QWidget(this);
    middle->setObjectName(QStringLiteral("Lay_Middle"));
    auto* middleRow = new QHBoxLayout(middle);
    middleRow->setContentsMargins(0, 0, 0, 0);
    middleRow->setSpacing(0);
    FEntityBar = new TEntityBar(middle);
    FEntityBar->setFixedWidth(22);
    FEntityBar->OnChanged = [this] { EntityChanged(); };
    middleRow->addWidget(FEntityBar);
    FScroll_Resource = new QScrollArea(middle);
    FScroll_Resource->setObjectName(QStringLiteral("Scroll_Resource"));
    FScroll_Resource->setFrameShape(QFrame::NoFrame);
    FScroll_Resource->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar always on, the viewport does not change its width when the sections outgrow the
    // visible height.
    FScroll_Resource->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Made without a parent because setWidget hands it to the scroll area, which owns it from then
    // on. With setWidgetResizable(false) the scroll area does not stretch it, so the code calls
    // Measure after its content or the frame's size changes.
    FResPanel = new TResPanel(nullptr);
    FScroll_Resource->setWidget(FResPanel);
    FScroll_Resource->setWidgetResizable(false);
    middleRow->addWidget(FScroll_Resource, 1);
    FLay_NoRes = new QWidget(middle);
    FLay_NoRes->setObjectName(QStringLiteral("Lay_NoRes"));
    auto* noResCol = new QVBoxLayout(FLay_NoRes);
    FLab_NoRes = new QLabel(MessageTexts[msgDesignSystemNoRes], FLay_NoRes);
    FLab_NoRes->setObjectName(QStringLiteral("Lab_NoRes"));
    FLab_NoRes->setWordWrap(true);
    FLab_NoRes->setAlignment(Qt::AlignCenter);
    FLab_NoRes->setStyleSheet(QStringLiteral("color: #009CFF;"));
    FLab_NoRes->setCursor(Qt::PointingHandCursor);
    FLab_NoRes->installEventFilter(this);
    noResCol->addWidget(FLab_NoRes);
    // The hint and the scroll area share the row with equal stretch. ShowLibs shows exactly one of
    // them, so whichever is visible gets the whole space.
    FLay_NoRes->hide();
    middleRow->addWidget(FLay_NoRes, 1);
    // The only stretching row. At the starting height of 590 it gets 590 - 20 - 42 - 24 - 1 = 503
    // pixels, the last 1 being the bottom margin.
    column->addWidget(middle, 1);

    // The status line.
    auto* state = new QWidget(this);
    state->setObjectName(QStringLiteral("Rect_State"));
    state->setFixedHeight(24);
    state->setAutoFillBackground(true);
    state->setStyleSheet(QStringLiteral("#Rect_State { background: #EEEEEE; }"));
    auto* stateRow = new QHBoxLayout(state);
    stateRow->setContentsMargins(6, 0, 2, 0);
    FLab_ConnectionState = new QLabel(state);
    FLab_ConnectionState->setObjectName(QStringLiteral("Lab_ConnectionState"));
    FBtn_Refresh = new QPushButton(MessageTexts[msgRefresh], state);
    FBtn_Refresh->setObjectName(QStringLiteral("Btn_Refresh"));
    FBtn_Refresh->setFixedSize(80, 20);
    stateRow->addWidget(FLab_ConnectionState, 1);
    stateRow->addWidget(FBtn_Refresh);
    connect(FBtn_Refresh, &QPushButton::clicked, this, [this] { FPersenter->Refresh(); });
    column->addWidget(state);

    // The busy mask over everything.
    FLay_Mask = new QWidget(this);
    FLay_Mask->setObjectName(QStringLiteral("Lay_Mask"));
    FLay_Mask->setAutoFillBackground(true);
    FLay_Mask->setStyleSheet(QStringLiteral("#Lay_Mask { background: rgba(255, 255, 255, 160); }"));
    FAni_Indicator = new QProgressBar(FLay_Mask);
    FAni_Indicator->setObjectName(QStringLiteral("Ani_Indicator"));
    // An empty range makes QProgressBar show its endless busy state; ShowProgress switches to
    // 0..100 and SetReady(true) switches back.
    FAni_Indicator->setRange(0, 0);
    FAni_Indicator->setTextVisible(false);
    FAni_Indicator->setFixedSize(32, 32);
    auto* maskLayout = new QVBoxLayout(FLay_Mask);
    maskLayout->addWidget(FAni_Indicator, 0, Qt::AlignCenter);
    // No layout sizes the mask, so resizeEvent and SetReady must set its geometry by hand.
    FLay_Mask->hide();

    // Typing rebuilds once, a moment after the last key; scrolling loads pictures once it pauses.
    FTimer_Delay = new QTimer(this);
    FTimer_Delay->setSingleShot(true);
    FTimer_Delay->setInterval(KSearchDelayMs);
    connect(FTimer_Delay, &QTimer::timeout, this, [this] { RebuildResources(); });
    connect(FEdt_Search, &QLineEdit::textChanged, this, [this] { FTimer_Delay->start(); });
    FTimer_DelayLoadImage = new QTimer(this);
    FTimer_DelayLoadImage->setSingleShot(true);
    FTimer_DelayLoadImage->setInterval(KLoadImageDelayMs);
    connect(FTimer_DelayLoadImage, &QTimer::timeout, this, [this] {
        // The scroll position is read when the timer fires, so pictures are loaded for where the
        // view came to rest and not for where it was when the timer started.
        FResPanel->LoadResWhenInViewPort(FScroll_Resource->verticalScrollBar()->value(), BandHeight());
    });
    connect(FScroll_Resource->verticalScrollBar(), &QScrollBar::valueChanged, this, &TFrameDesign::ViewportMoved);
    // These widgets handle presses themselves, so the frame's mousePressEvent would not hear of
    // them. The filter lets a press on them raise the panel too.
    for (QWidget* w : {static_cast<QWidget*>(FBtn_Menu), static_cast<QWidget*>(FEdt_Search),
                       static_cast<QWidget*>(FScroll_Resource->viewport()), static_cast<QWidget*>(FBtn_Refresh)})
        w->installEventFilter(this);
}

// Height of the visible part of the resources. Together with the scroll position it gives the band
// that tiles are grown, recycled and loaded for.
int TFrameDesign::BandHeight() const { return FScroll_Resource->viewport()->height(); }

// Asks isHidden and not isVisible, so a mask that was switched on counts even while the panel
// itself is off the screen.
bool TFrameDesign::IsMasked() const { return !FLay_Mask->isHidden(); }

// The pointer checks let a resize arrive before BuildControls has filled them. A taller panel
// uncovers more of the sections, so tiles are grown for the new band after measuring.
void TFrameDesign::resizeEvent(QResizeEvent* AEvent)
{
    QFrame::resizeEvent(AEvent);
    if (FLay_Mask)
        FLay_Mask->setGeometry(rect());
    if (FResPanel) {
        FResPanel->Measure();
        FResPanel->GrowIntoView(FScroll_Resource->verticalScrollBar()->value(), BandHeight());
    }
}

void TFrameDesign::mousePressEvent(QMouseEvent* AEvent)
{
    raise();
    QFrame::mousePressEvent(AEvent);
}

// Serves three purposes: dragging by the title bar, the click on the no-resources hint, and
// raising the panel on a press in a watched child. The first two swallow the event by returning
// true; a plain raise passes it on, so the button or edit still gets its click.
bool TFrameDesign::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    const QEvent::Type type = AEvent->type();
    // Every event of the bar passes here, a child added to it as well: only a mouse event
    // is taken for one.
    auto* mouse = AWatched == FRect_TitleBar ? dynamic_cast<QMouseEvent*>(AEvent) : nullptr;
    // The drag works in the parent's coordinates and is clamped to the parent's size, so without a
    // parent there is no dragging.
    if (mouse && parentWidget()) {
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            FCanDrag = true;
            FMouseDownPos = mouse->globalPosition();
            raise();
            return true;
        }
        if (type == QEvent::MouseMove && FCanDrag) {
            // Each move adds only the distance since the last one. Say the panel is at x 30 and
            // the pointer goes 50 left: moved is -20. If the clamp gives 0, the stored point ends
            // 20 to the right of the pointer, so moving back by 20 leaves the panel at 0 and only
            // further movement shifts it.
            const QPointF moved = QPointF(pos()) + (mouse->globalPosition() - FMouseDownPos);
            FMouseDownPos = mouse->globalPosition();
            const QPointF placed = ClampPanelPosition(moved, width(), QSizeF(parentWidget()->size()),
                                                      FBtn_Close->width(), KTitleBarHeight);
            // What the clamp held back stays with the pointer: the bar does not slide under it.
            FMouseDownPos -= moved - placed;
            move(placed.toPoint());
            return true;
        }
        if (type == QEvent::MouseButtonRelease && FCanDrag) {
            FCanDrag = false;
            // The position is stored once, at the end of a drag, and is relative to the parent.
            GetAppOption()->GetDesign()->LastPosition = QPointF(pos());
            return true;
        }
    }
    if (AWatched == FLab_NoRes && type == QEvent::MouseButtonRelease) {
        FPersenter->GotoWeb();
        return true;
    }
    if (type == QEvent::MouseButtonPress)
        raise();
    return QFrame::eventFilter(AWatched, AEvent);
}

void TFrameDesign::SwitchUserLib(bool AIsNeedLoad) { FPersenter->SwitchUser(AIsNeedLoad); }

// ---- the view -------------------------------------------------------------------------------

void TFrameDesign::ShowLibs(const std::vector<TLibRec>& ALibs)
{
    // The menu owns the actions made by addAction, so clearing it deletes them together with their
    // connections.
    FPop_Libs->clear();
    for (const TLibRec& rec : ALibs) {
        QAction* item = FPop_Libs->addAction(rec.Name);
        item->setCheckable(true);
        item->setChecked(rec.IsChecked);
        // The ID travels in the action's data, so choosing a library does not depend on its
        // displayed name.
        item->setData(rec.ID);
        item->setObjectName(QStringLiteral("Mu_Lib_") + rec.ID);
        connect(item, &QAction::triggered, this, [this, item] {
            const QString id = item->data().toString();
            // There is no action group, so exclusive checking is done by hand. It also restores
            // the tick when the library already chosen is clicked, since a checkable action would
            // have unchecked itself.
            for (QAction* a : FPop_Libs->actions())
                a->setChecked(a == item);
            UpdateTitle();
            FPersenter->LoadLibDataFromLocalCache(id);
        });
    }
    // An empty list swaps the resources for the hint whose click leads to the web.
    FLay_NoRes->setVisible(ALibs.empty());
    FScroll_Resource->setVisible(!ALibs.empty());
    UpdateTitle();
}

// Appends the name of the first checked library: with "Icons" checked the title ends in "-Icons".
// With none checked the plain title stays. It reads the menu's ticks, so they must be set before
// it is called.
void TFrameDesign::UpdateTitle()
{
    QString title = MessageTexts[msgDesignSystem];
    for (QAction* a : FPop_Libs->actions())
        if (a->isChecked()) {
            title += QStringLiteral("-") + a->text();
            break;
        }
    FLab_Title->setText(title);
}

// Keeps only a pointer; this class does not delete the library. Null is allowed and leaves the
// resource panel empty.
void TFrameDesign::ShowLib(TLibData* ALib)
{
    FCurrentLib = ALib;
    RebuildResources();
}

void TFrameDesign::SelectEntity(TEntityType AType) { FEntityBar->SetSelectedType(AType); }

// The presenter learns of the new type before the rebuild, which reads the type from the bar
// again.
void TFrameDesign::EntityChanged()
{
    FPersenter->SetSelectedEntity(FEntityBar->SelectedType());
    RebuildResources();
}

void TFrameDesign::RebuildResources()
{
    // Pictures of the previous view are no longer fetched.
    TDownloadQueue::I()->Clear();
    // If the view was scrolled, this runs ViewportMoved at once, while the old sections are still
    // there; they are cleared only afterwards.
    FScroll_Resource->verticalScrollBar()->setValue(0);
    FResPanel->SetViewPort(QRectF(0, 0, FScroll_Resource->viewport()->width(), BandHeight()));
    // Painting is held back until the panel is refilled, so the emptied and half-built states are
    // not drawn.
    FResPanel->setUpdatesEnabled(false);
    FResPanel->Clear();
    if (FCurrentLib) {
        FResPanel->SetEditEnabled(FCurrentLib->CanEdit());
        TEntity* entity = FCurrentLib->GetEntity(FEntityBar->SelectedType());
        FResPanel->SetSelLibID(FCurrentLib->LibID());
        FResPanel->SetSelEntityType(FEntityBar->SelectedType());
        // Blanks around the search text do not count: " icon " searches for "icon".
        FResPanel->BuilderSections(SectionsShown(entity, FEdt_Search->text().trimmed()));
    }
    FResPanel->Measure();
    FResPanel->GrowIntoView(0, BandHeight());
    FResPanel->setUpdatesEnabled(true);
    // The first pictures are requested directly, without the scroll timer, once the sections are
    // measured and the tiles of the top band are made.
    FResPanel->LoadResWhenInViewPort(FScroll_Resource->verticalScrollBar()->value(), BandHeight());
}

void TFrameDesign::ViewportMoved(int ATop)
{
    if (!FResPanel)
        return;
    FResPanel->SetViewPort(QRectF(0, ATop, FScroll_Resource->viewport()->width(), BandHeight()));
    // The tiles of a long section are made as the view comes to them.
    FResPanel->GrowIntoView(ATop, BandHeight());
    FResPanel->RecyclingResource(ATop, BandHeight());
    // Restarted by each movement, so during steady scrolling no pictures are requested until 50 ms
    // pass without one.
    FTimer_DelayLoadImage->start();
}

// Needs an active group with exactly one selected item; otherwise no dialog opens. That case and a
// cancelled dialog both return an empty list, so the caller cannot tell them apart.
std::vector<TAlphaColor> TFrameDesign::SelectColors()
{
    TWirePageWorker* worker = TDesignSystemPluginManager::I()->PageWorker();
    TWireGroup* group = worker ? worker->ActiveGroup() : nullptr;
    if (!group || group->SelItems().size() != 1)
        return {};
    TForm_ColorSelector dlg(this);
    dlg.SetSelCom(group->SelItems().front());
    const int result = dlg.exec();
    if (result == mrOk || result == mrYes)
        return dlg.Colors();
    return {};
}

// On cancel the record comes back as constructed, with no name taken from the dialog.
TSectionRec TFrameDesign::InputNewSection()
{
    TSectionRec rec;
    TForm_NewSection dlg(this);
    const int result = dlg.exec();
    if (result == mrOk || result == mrYes)
        rec.SectionName = dlg.SectionName();
    return rec;
}

void TFrameDesign::AppendSection(TSectionData* ASection) { FResPanel->AppendSection(ASection); }

void TFrameDesign::AppendResource(TResDataBase* AData, const QString& ASectionID)
{
    FResPanel->AppendRes(ASectionID, AData);
}

void TFrameDesign::ShowError(const QString& AText) { TAlert::Ok(AText); }

void TFrameDesign::PromptNoSelection(const QString& AText)
{
    TDesignData* options = GetAppOption()->GetDesign();
    if (!options->IsPropmtAddResWhenNoSelCom)
        return;
    // The box clears this flag when its check box is ticked. Storing it in the option makes later
    // calls return at the check above.
    bool again = true;
    TAlert::PromptAgain(TDialogButtonTypes(BtOk), AText, again, MessageTexts[msgDesignSystemHelper],
                        GetServiceAddress(TServiceAddress::saDesignWebHost) + QStringLiteral("/help"));
    options->IsPropmtAddResWhenNoSelCom = again;
}

void TFrameDesign::ShowToast(const QString& AText) { TToast::ShowToast(AText); }

void TFrameDesign::ShowStatus(const QString& AText, bool AIsError)
{
    FLab_ConnectionState->setText(AText);
    FLab_ConnectionState->setStyleSheet(AIsError ? QStringLiteral("color: #FF9555;") : QStringLiteral("color: #A0A0A0;"));
    // The error state is kept as a property as well, so it can be read without parsing the colour.
    FLab_ConnectionState->setProperty("isError", AIsError);
}

void TFrameDesign::ClearView()
{
    FResPanel->Clear();
    FResPanel->Measure();
    // From here on a rebuild, for instance from a search timer still pending, finds no library and
    // leaves the panel empty.
    FCurrentLib = nullptr;
    FPop_Libs->clear();
}

// Not ready puts the mask on top of its sibling widgets; ready hides it and returns the indicator
// to the busy state. Without that reset, a wait after ShowProgress(40) would open with the old 40
// percent.
void TFrameDesign::SetReady(bool AReady)
{
    FLay_Mask->setGeometry(rect());
    FLay_Mask->setVisible(!AReady);
    if (!AReady)
        FLay_Mask->raise();
    else
        FAni_Indicator->setRange(0, 0);
}

// Values outside the range are clamped: 130 shows as 100 and -5 as 0.
void TFrameDesign::ShowProgress(int APercent)
{
    FAni_Indicator->setRange(0, 100);
    FAni_Indicator->setValue(qBound(0, APercent, 100));
}

#include "moc_View.Design.cpp"
