/*
 * Holds one wireframe page open for editing or preview and joins its parts in a graphics scene:
 * shell frame, content item, component tree, overlays and undo history. The constructor builds
 * these in dependency order and wires the root group's callbacks, so that creating or deleting a
 * component also updates the page's link data; the destructor takes them down in a fixed order.
 * The worker status is the shared switch that tells a real edit from a page being cleared or a
 * worker being destroyed. Clipboard, user library and drag picture work starts from the active
 * group or from the content item. An observer on the current page node lets the worker drop a page
 * that is freed elsewhere.
 */
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UScrollViewController.h"
#include "editor/canvas/UWireLinks.h"
#include "editor/canvas/UCurvedLineAdjuster.h"

#include <QClipboard>
#include <QFileInfo>
#include <QImageReader>
#include <QGuiApplication>

#include <QGraphicsScene>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Logger.h"
#include "Libs/KvComs/UAlert.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "editor/canvas/UUserLibEntry.h"
#include "components/model/UWireComOverlay.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UComSheetPacker.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWireSelectFrame.h"
#include "editor/canvas/UWireTextInputer.h"
#include "editor/canvas/UWireRotateButton.h"

namespace {
// Overlays sit above everything the worker holds, in this order.
constexpr qreal kZTopLayer = 1000;
constexpr qreal kZMask = 900;
constexpr qreal kZFrame = 950;
constexpr qreal kZOverlay = 800;

// The page as it looked when a drag started, in scene units.
class TBackdropItem : public QGraphicsItem {
public:
    // The rectangle serves as both bounds and drawing target. It can be in scene units because the
    // item has no parent and stays at position (0, 0), where local and scene coordinates agree.
    TBackdropItem(const QImage& AImage, const QRectF& ASceneRect) : FImage(AImage), FRect(ASceneRect)
    {
        // Mouse presses pass through the picture to the items below it.
        setAcceptedMouseButtons(Qt::NoButton);
    }
    QRectF boundingRect() const override { return FRect; }
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        APainter->drawImage(FRect, FImage);
    }

private:
    QImage FImage;
    QRectF FRect;
};
} // namespace

// Ties the worker to the life of one page node. It registers on construction and unregisters on
// destruction, unless the node has announced its own release first. The worker pointer is not
// owned, so the watch must go before the worker does.
class TPageNodeWatch : public IObserver {
public:
    TPageNodeWatch(TWirePageWorker* AWorker, TWirePage* APage) : FWorker(AWorker), FPage(APage)
    {
        FPage->Observable()->RegObserver(this);
    }
    ~TPageNodeWatch() override
    {
        if (FPage)
            FPage->Observable()->UnRegObserver(this);
    }
    void DoObserverNotify(TMessageBase* AMessage) override
    {
        // Other messages, and releases of other nodes, arrive through the same call and are
        // ignored.
        auto* released = dynamic_cast<TWireNodeReleaseMessage*>(AMessage);
        if (!released || released->Node != FPage)
            return;
        // Cleared before the worker is told, so that the destructor will not call into a node that
        // is being freed.
        FPage = nullptr;
        FWorker->PageNodeReleased();
    }

private:
    TWirePageWorker* FWorker;
    TWirePage* FPage;
};

void TWirePageWorker::WatchPage(TWirePage* APage)
{
    // The old watch unregisters before a new one registers, so there is never more than one.
    // Passing null just ends the watching.
    FPageWatch.reset();
    if (APage)
        FPageWatch = std::make_unique<TPageNodeWatch>(this, APage);
}

void TWirePageWorker::PageNodeReleased()
{
    // The node is being freed: forget it, never touch it. Its components leave the canvas
    // too (there is nothing to save them into), or the next page would open over them.
    FCurrentPage = nullptr;
    if (FShellFrame)
        FShellFrame->SetPage(nullptr);
    if (FRootGroup && FWorkerStatus != TPageWorkerStatus::WsDestroy) {
        // While the status is WsClearingPage, ForgetDeletedCom returns at once, so the deletions
        // below do not count as edits. The earlier status is put back afterwards, which keeps a
        // preview a preview.
        const TPageWorkerStatus keep = FWorkerStatus;
        FWorkerStatus = TPageWorkerStatus::WsClearingPage;
        EndDragBackdrop();
        if (FScrollArea)
            FScrollArea->ReleaseCapture();
        ResetGroupChain();
        FRootGroup->DeleteAllComs(false);
        FSelFrame->HideSelf();
        FWorkerStatus = keep;
    }
}

TWirePageWorker::TWirePageWorker(QObject* AOwner, const QSizeF& AViewAreaSize, const TWireProjectParams& AProjectParams)
{
    // The cast gives null for a null owner as well as for one of another type. The throw then
    // happens before anything is created, which matters because the destructor does not run for a
    // constructor that throws.
    auto* area = qobject_cast<TWirePageWorkScrollArea*>(AOwner);
    if (!area)
        throw Exception(QStringLiteral("TWirePageWorker must be created in a TScrollArea container."));
    FScrollArea = area;
    FParams = std::make_unique<TWireWorkerParams>(this);
    FScaleValue = 1;
    setVisible(false);
    // The page's history belongs to its edit session, the one writer of the page.
    auto history = std::make_unique<TUndoManager>(this);
    // The plain pointer is taken before the move, since the unique pointer is empty afterwards.
    // The edit session owns the manager; this member just borrows it.
    FUndoManager = history.get();
    FEditSession = std::make_unique<TEditSession>(this, std::move(history));
    // An undo may change the extent of the page, so the scroll view is refreshed before listeners
    // hear of the change. They get a null sender with it.
    connect(FUndoManager, &TUndoManager::UndoHappened, this, [this] {
        RefreshScrollViewController();
        emit PageContentChanged(nullptr, TPageContentChangedType::CcUndo);
    });
    FProjectParams = AProjectParams;
    SetViewAreaSize(AViewAreaSize);
    FZoomRangeList = {QStringLiteral("6%"),   QStringLiteral("12%"),  QStringLiteral("16%"),  QStringLiteral("25%"),
                      QStringLiteral("33%"),  QStringLiteral("50%"),  QStringLiteral("66%"),  QStringLiteral("80%"),
                      QStringLiteral("100%"), QStringLiteral("125%"), QStringLiteral("150%"), QStringLiteral("200%"),
                      QStringLiteral("300%"), QStringLiteral("400%")};
    FShellFrame = new TWireShellFrame(this, FParams.get(), FProjectParams.WirePlatform);
    FShellFrame->OnShellChange = [this](TWireShellFrame*) { ShellFrameChanged(); };
    const TWirePlatform platform = FProjectParams.WirePlatform;
    // The rotate button is created for mobile platforms alone; a click is passed on as a signal
    // and does not turn the page here.
    FHasRotateButton = IsMobilePlatform(platform);
    if (FHasRotateButton) {
        FRotateButton = new TWireRotateButton(this);
        FRotateButton->OnClick = [this] { emit RotateScreenRequested(FRotateButton); };
    }
    FContent = new TWirePageWorkerContent(this);
    FRootGroup = TWireRootGroup::Create(FContent, static_cast<IPageWorkerLayer*>(this));
    FRootGroup->SetDrawnByPage(true);
    // The root group is the starting target for selection, copy and paste.
    FActiveGroup = FRootGroup;
    // The page keeps its own rules as components come and go: the target pages of their
    // links know where the links come from, and no interaction stays aimed at a deleted one.
    FRootGroup->OnComCreated = [this](TWireGroup* AGroup, TWireComponent* ACom, bool AIncludeChildren) {
        if (FCurrentPage)
            FCurrentPage->UpdateComLinkSources(ACom, true);
        emit ComCreated(AGroup, ACom, AIncludeChildren);
    };
    // When the caller asks for no interaction update, links and interactions that involve the
    // component stay as they are.
    FRootGroup->OnBeforeDeleteCom = [this](TWireComponent* ACom, bool AIsUpdateInteraction) {
        if (AIsUpdateInteraction)
            ForgetDeletedCom(ACom);
    };
    FRootGroup->OnBeforeDeleteSelComs = [this](const TWireComList& AComs) {
        for (TWireComponent* com : AComs)
            ForgetDeletedCom(com);
    };
    FCurveAdjuster = new TCurvedLineAdujster(this, FContent);
    area->scene()->addItem(this);
    // Selection, hover outlines and markers of the components are drawn above the page.
    FComOverlay = new TWireComOverlay(FRootGroup);
    // This overlay and the ones below are put into the scene by themselves rather than left to the
    // worker item, so the destructor deletes them one by one.
    area->scene()->addItem(FComOverlay);
    FComOverlay->setZValue(kZOverlay);
    FSelFrame = new TWireSelectFrame(this);
    area->scene()->addItem(FSelFrame->Visual());
    FSelFrame->Visual()->setZValue(kZFrame);
    FSnapAlignLines = new TWireSnapAlignLines();
    FSnapAlignLines->SetMapper(FContent);
    area->scene()->addItem(FSnapAlignLines);
    FSnapAlignLines->setZValue(kZFrame - 1);
    // Needs the snap lines item, so it comes after its creation.
    ApplySnapAlignLinesColor();
    FEditGroupMaskLayer = new TWireEditGroupMaskLayer();
    area->scene()->addItem(FEditGroupMaskLayer);
    FEditGroupMaskLayer->setZValue(kZMask);
    FEditGroupMaskLayer->setVisible(false);
    FTopLayer = new TWireTopLayer(this);
    area->scene()->addItem(FTopLayer);
    FTopLayer->setZValue(kZTopLayer);
    FTopLayer->setVisible(false);
    FPageWorkerSizer = new TPageWorkerSizer(this);
    FPageWorkerSizer->setVisible(false);
    FIsShowComLinkFlag = GetAppOption()->GetWorker()->IsShowComLinkFlag;
    FTextInputer = new TWireTextInputer(this);
    FWorkerStatus = TPageWorkerStatus::WsNormal;
    // Comes last, so that the scroll area receives a worker whose parts exist.
    area->SetWorker(this);
}

TWirePageWorker::~TWirePageWorker()
{
    // Set first: from here on a released page node no longer triggers a clearing of the canvas,
    // and ForgetDeletedCom leaves the page's links alone.
    FWorkerStatus = TPageWorkerStatus::WsDestroy;
    if (FScrollArea)
        FScrollArea->ReleaseCapture();
    // The tool bar lives on the view, which outlives the worker.
    DeleteAssistToolbar();
    delete FScrolViewController.data();
    // The player of a demo package has nothing to save.
    if (!IsDemoPlayerMode()) {
        // An exception that leaves a destructor ends the program, so a failed Clear is caught and
        // logged here and the teardown goes on.
        try {
            Clear(false, true);
        } catch (const std::exception&) {
            // Clear has logged it as an error; the worker goes anyway.
            LogHandledException(QStringLiteral("TWirePageWorker.~TWirePageWorker"), TLevel::Debug());
        }
    }
    if (FAutoScrollTimer)
        FAutoScrollTimer->stop();
    // The watch holds a plain pointer to this worker and must not be notified during the rest of
    // the teardown.
    FPageWatch.reset();
    // The editor lives on the window once shown; it goes with its worker.
    delete FTextInputer.data();
    delete FLinkTargetPagethumbPanel.data();
    // Components ask their page layer while they go: free them while the worker is whole.
    EndDragBackdrop();
    // The overlay was built on the root group, so it is deleted before the group.
    delete FComOverlay;
    delete FRootGroup;
    FRootGroup = nullptr;
    // The active group may be the root group itself, so this pointer would dangle as well.
    FActiveGroup = nullptr;
    delete FTopLayer;
    delete FEditGroupMaskLayer;
    delete FSelFrame;
    delete FSnapAlignLines;
    FSnapAlignLines = nullptr;
    delete FAutoScrollTimer;
    // Frees the undo manager along with the session, which is why the borrowed pointer is cleared
    // next.
    FEditSession.reset();
    FUndoManager = nullptr;
}

// ---- small state ----

const TBounds& TWirePageWorker::ShellFramePadding() const
{
    return FShellFrame->FramePadding();
}

void TWirePageWorker::SetContentBorderColor(TAlphaColor AValue)
{
    FContentBorderColor = AValue;
    update();
}

// Switches link, remark and interactive flags together for the components under the root group.
// The starting value comes from the application options, but a change here is not written back to
// them. The signal goes out even when the value stays the same.
void TWirePageWorker::SetIsShowComLinkFlag(bool AValue)
{
    FIsShowComLinkFlag = AValue;
    TWireComList all;
    FRootGroup->GetAllChildComs(all);
    for (TWireComponent* c : all) {
        c->SetLinkFlagVisible(AValue);
        c->SetRemarkFlagVisible(AValue);
        c->SetInteractiveFlagVisible(AValue);
    }
    emit ComLinkFlagVisibleChanged(this);
}

TWireGroup* TWirePageWorker::RootGroup() const
{
    return FRootGroup;
}

IWireUndoSink* TWirePageWorker::UndoManager() const
{
    return FUndoManager;
}

void TWirePageWorker::ForgetDeletedCom(TWireComponent* ACom)
{
    // Components also leave the canvas when the page is closed or the worker dies. That is no
    // deletion from the design, so the page must keep its interactions and link sources.
    if (FWorkerStatus == TPageWorkerStatus::WsClearingPage || FWorkerStatus == TPageWorkerStatus::WsDestroy)
        return;
    RemoveComInteractive(ACom);
    if (FCurrentPage)
        FCurrentPage->UpdateComLinkSources(ACom, false);
}

void TWirePageWorker::SetCurrentPageModified()
{
    if (FCurrentPage)
        FCurrentPage->SetIsModified(true);
}

// Just passes the change on as a signal; setting the page's modified mark is the separate job of
// SetCurrentPageModified.
void TWirePageWorker::ContentChanged(QObject* ASender, TPageContentChangedType AType)
{
    emit PageContentChanged(ASender, AType);
}

TWirePageDocument* TWirePageWorker::GetPageDocument() const
{
    return FCurrentPage ? FCurrentPage->PageDocument() : nullptr;
}

QRectF TWirePageWorker::GetComsValidBound() const
{
    // A true union: an empty page has no bounds, and components beyond 6000 count.
    QRectF r;
    for (TWireComponent* c : FRootGroup->Items()) {
        const QRectF b = c->GetValidBound();
        // A null start value is replaced rather than united. Bounds of (10, 10, 100 x 50) and
        // (200, 0, 50 x 50) give (10, 0, 240 x 60).
        r = r.isNull() ? b : r.united(b);
    }
    // A result without area, such as that of a single component with zero height, is reported as
    // the zero rectangle, the same as for an empty page.
    if (r.width() <= 0 || r.height() <= 0)
        return QRectF(0, 0, 0, 0);
    return r;
}

// ---- IWorkerEditor ----

void TWirePageWorker::DisplayPropertiesInInspector(const QString& APropName, bool AIsShow, bool AIsUpdateAtOnce)
{
    emit ComVisibleChangedFromInspector(this, APropName, AIsShow, AIsUpdateAtOnce);
}

void TWirePageWorker::EnabledPropertiesInInspector(const QString& APropName, bool AIsEnabled)
{
    emit ComEnabledChangedFromInspector(this, APropName, AIsEnabled);
}

void TWirePageWorker::NotifyPropertiesChange(TWireComponent*, const QStringList& APropNames, bool AForceUpdate)
{
    // Changes that arrive without a page, or while the page is being cleared or the worker
    // destroyed, are dropped.
    if (!FCurrentPage || (FWorkerStatus != TPageWorkerStatus::WsNormal && FWorkerStatus != TPageWorkerStatus::WsPreview))
        return;
    // A change that did not start in the inspector, or is forced, is announced to the outside; in
    // preview the inspector signal is left out but the content change is still sent. A value typed
    // in the inspector is not echoed back to it and goes on to the narrower update below.
    if (AForceUpdate || !FIsValueFromInspector) {
        if (!FIsPreview)
            emit ComPropsChanged(this, APropNames);
        ContentChanged(this, TPageContentChangedType::CcComProperyChanged);
        return;
    }
    // Null for an empty or a multiple selection, in which case the size fields are left as they
    // are.
    TWireComponent* one = FActiveGroup && FActiveGroup->SelItems().size() == 1 ? FActiveGroup->SelItems().first() : nullptr;
    if (one && (APropNames.contains(QStringLiteral("IsAutoSize")) || APropNames.contains(QStringLiteral("SizeLocked")))) {
        // These two properties decide which sides can be resized. If the size modes hold SmHori
        // alone, Width is enabled and Height is disabled.
        EnabledPropertiesInInspector(QStringLiteral("Width"), one->SizeModes().testFlag(TDirection::SmHori));
        EnabledPropertiesInInspector(QStringLiteral("Height"), one->SizeModes().testFlag(TDirection::SmVert));
    }
}

// ---- parameters ----

void TWirePageWorker::ApplyParamChange()
{
    if (FShellFrame) {
        FShellFrame->SetIsShowGrid(FParams->IsShowGrid());
        FShellFrame->SetGridSize(FParams->SnapGridSize());
        FShellFrame->SetGridColor(FParams->GridLineColor());
        // Custom fill and border colours are handed over only when default drawing is off; the
        // theme switch itself is set in both cases.
        if (!FParams->IsShellFrameDrawDefault()) {
            FShellFrame->SetFillColor(FParams->ShellFillColor());
            FShellFrame->SetBorderColor(FParams->ShellStrokeColor());
        }
        FShellFrame->SetUseDefaultTheme(FParams->IsShellFrameDrawDefault());
        FShellFrame->SetPageColor(FParams->BackgroundColor());
    }
    // The background colour goes to the shell frame and to the content, so both have to be updated
    // together.
    if (FContent)
        FContent->SetBackgroundColor(FParams->BackgroundColor());
    update();
}

void TWirePageWorker::ApplyIsDispalyLinkArea()
{
    // The link areas are hidden through zero opacity, not by switching their visibility.
    if (FRootGroup)
        FRootGroup->SetLinkAreaOpacity(FParams->IsDisplayLinkArea() ? 0.3f : 0.0f);
}

void TWirePageWorker::ApplyIsDisplayCommentComs()
{
    if (!FRootGroup)
        return;
    // Only comment components are touched; the others keep the visibility they have.
    for (TWireComponent* c : FRootGroup->Items())
        if (c->IsCommentCom())
            c->SetVisible(FParams->IsDisplayCommentComs());
    update();
}

QString TWirePageWorker::PackCopyData(const QList<TWireComponent*>& AComs)
{
    return TComSheetPacker::PackCopyData(this, AComs);
}

// ---- clipboard ----

bool TWirePageWorker::CopyComToClipboard()
{
    if (!FActiveGroup)
        return false;
    // Remembers the single selected component as the style source, as StartCopyStyle does. With
    // none or several selected it becomes null, even if the copy below then fails.
    FCurrentSourceStyleCom = FActiveGroup->SelItems().size() == 1 ? FActiveGroup->SelItems().first() : nullptr;
    const QString sheet = FActiveGroup->GetSelComXmlDataSheets();
    if (sheet.isEmpty())
        return false;
    CopyHelper().Copy(sheet, FActiveGroup->GetSelComsRect());
    return true;
}

bool TWirePageWorker::CopyComBitmapToClipoard()
{
    // Unlike CopyComToClipboard, this puts a picture on the clipboard, and hidden components are
    // left out of it. With a null picture the clipboard keeps its content.
    if (!FActiveGroup)
        return false;
    TWireComList shown;
    for (TWireComponent* c : FActiveGroup->SelItems())
        if (c->IsShow())
            shown << c;
    const QImage picture = FActiveGroup->SnapComponents(shown);
    if (picture.isNull())
        return false;
    QGuiApplication::clipboard()->setImage(picture);
    return true;
}

QString TWirePageWorker::PasteComFromClipboard(QList<TWireComponent*>& AList, bool AIsAutoLocalPoint,
                                               const QPointF& AOffSetPos, bool AIgnoreSystemSetting)
{
    // A group that denies creating children takes no paste unless creation is forced. The result
    // is then a null string and the list stays untouched.
    if (!FActiveGroup
        || (FActiveGroup->EditMode() == TModeGroupEditMode::emCreateDeleteChildDeny && !FActiveGroup->IsForceCreateChild()))
        return QString();
    return CopyHelper().Paste(this, AList, AIsAutoLocalPoint, AOffSetPos, AIgnoreSystemSetting);
}

QString TWirePageWorker::AdjustComsXMLDataToWorkSpace(const QString& ASheet, bool AIsIgnorePos, const QPoint& AOffset,
                                                      bool)
{
    return TCopyHelper::DoAdjustComsXMLDataToWorkSpace(ASheet, this, AIsIgnorePos, AOffset);
}

void TWirePageWorker::StartCopyStyle()
{
    FCurrentSourceStyleCom = FActiveGroup && FActiveGroup->SelItems().size() == 1 ? FActiveGroup->SelItems().first()
                                                                                   : nullptr;
}

void TWirePageWorker::AddComToUserLib(IWireUserLibTarget* AAssetComLib, const QString& AComName)
{
    if (!AAssetComLib || !FActiveGroup || FActiveGroup->SelItems().isEmpty())
        return;
    // Saving, packing and taking the thumbnail all sit inside the try, so a failure reaches the
    // user as an alert instead of the caller as an exception. A missing file has its own handler
    // because it gets its own message.
    try {
        SavePageComsData(false);
        TWireUserLibComAssetEntry entry;
        entry.Name = AComName;
        entry.Source = TComSheetPacker::PackLibraryData(this, FActiveGroup->SelItems());
        entry.Thumb = ScaleBitmapIntoSize(FActiveGroup->MakeScreenShotForSelComs(), QSizeF(100, 100));
        AAssetComLib->AddComAsset(entry);
    } catch (const EFileNotFoundError& e) {
        TLogger::GetInstance()->Warn(QStringLiteral("Adding to a user library: missing %1").arg(e.Message()));
        TAlert::Ok(MessageTexts[msgAssetErrorByImageMissing]);
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Warn(QStringLiteral("Adding to a user library failed: %1").arg(QString::fromUtf8(e.what())));
        TAlert::Ok(MessageTexts[msgAssetAddFavError]);
    }
}

// Builds a temporary image component on the active group, packs it as a library entry and removes
// it again. Nothing is caught here, so failures reach the caller, unlike in AddComToUserLib. The
// previous selection is not restored.
void TWirePageWorker::AddImageToUserLib(IWireUserLibTarget* AAssetComLib, const QString& AFileName)
{
    if (!AAssetComLib || !FActiveGroup)
        return;
    SavePageComsData(false);
    FActiveGroup->SelNone(false);
    // Kept in a local so that creation, screenshot and removal use the same group even if the
    // active group changes in between.
    TWireGroup* group = FActiveGroup;
    TWireComponent* com = group->CreateNewCom(QStringLiteral("Image"), QPointF(0, 0), QString());
    if (!com)
        throw ETavrenError(QStringLiteral("no image component"));
    // The image only carries the picture into the library: it leaves the page again.
    struct TRemove {
        TWireGroup* Group;
        TWireComponent* Com;
        // Runs on a normal return and on an exception alike, so the temporary component does not
        // stay on the page when a later step fails.
        ~TRemove()
        {
            Group->SelOneItem(Com);
            Group->DeleteCom2(Com, false, false);
        }
    } remove{group, com};
    // Only the last suffix is cut off: "icon.large.png" becomes "icon.large".
    const QString name = QFileInfo(AFileName).completeBaseName();
    com->SetComponentPropValue(QStringLiteral("URL"), AFileName);
    // Asks for the size without decoding the whole picture. If the reader cannot tell it, the
    // component keeps the size it was created with.
    const QSize natural = QImageReader(AFileName).size();
    if (natural.isValid() && !natural.isEmpty()) {
        com->SetWidth(float(natural.width()));
        com->SetHeight(float(natural.height()));
    }
    com->SetCaption(name);
    // The screenshot below is taken from the selection, so the new component must be the one
    // selected.
    group->SelOneItem(com);
    TWireUserLibComAssetEntry entry;
    entry.Name = name;
    entry.Thumb = ScaleBitmapIntoSize(group->MakeScreenShotForSelComs(), QSizeF(100, 100));
    // Both values go into a single arg call, which does not scan inserted text again. A percent
    // sign followed by a digit inside the component's XML therefore stays as it is.
    entry.Source = QStringLiteral("<ComponentLib version=\"5.3\" minAllowVersion=\"5.3\" platform=\"%1\">%2</ComponentLib>")
                       .arg(WireEnumName(ProjectParams().WirePlatform), ComponentXmlText(com));
    AAssetComLib->AddComAsset(entry);
}

pugi::xml_node TWirePageWorker::FindMasterControlNode(const QString& AMasterID)
{
    // A provider, when set, answers alone, and the page's document is not consulted even if it
    // returns an empty node.
    if (MasterControlProvider)
        return MasterControlProvider(AMasterID);
    TWireAbstractDocument* doc = FCurrentPage ? FCurrentPage->GetDocument() : nullptr;
    TWireMasterPage* master = doc ? doc->FindMasterByID(AMasterID) : nullptr;
    TWireMasterDocument* mdoc = master ? master->MasterDocument() : nullptr;
    // A gap anywhere in the chain from page to document to master gives an empty node, which
    // callers must test for. A pugi node is a handle into its document, so it is usable only while
    // that document lives.
    return mdoc ? mdoc->MasterCtrlData() : pugi::xml_node();
}

// ---- geometry ----

void TWirePageWorker::SmSetSize(const QSizeF& ASize)
{
    // Must come before the size changes, because the scene's index still relies on the old bounds.
    prepareGeometryChange();
    FSize = ASize;
}

QRectF TWirePageWorker::boundingRect() const
{
    return QRectF(QPointF(0, 0), FSize);
}

void TWirePageWorker::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*)
{
    // The shell frame and the content paint the page; the worker itself draws nothing.
}

void TWirePageWorker::BeginDragBackdrop()
{
    // A second call during the same drag does nothing, so the picture keeps the state from the
    // start of the drag.
    if (FBackdrop || !FScrollArea || !scene())
        return;
    // The visible part of the page, without the frame and the overlays above it.
    const QRectF visible = FScrollArea->mapToScene(FScrollArea->viewport()->rect()).boundingRect();
    // If the view shows (0, 0) to (800, 600) and the page covers (100, 50) to (1300, 950), the
    // picture covers 700 x 550 units from (100, 50). With no overlap there is no backdrop and the
    // components go on being painted live.
    const QRectF rect = visible & mapRectToScene(boundingRect());
    if (rect.isEmpty())
        return;
    // One pixel per scene unit, rounded to whole pixels: 700.4 x 550.6 becomes 700 x 551.
    QImage image(rect.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The earlier visibility is remembered because either item may already be hidden, and taking
    // the picture must not make it appear.
    const bool frame = FSelFrame->Visual()->isVisible(), overlay = FComOverlay->isVisible();
    FSelFrame->Visual()->setVisible(false);
    FComOverlay->setVisible(false);
    {
        QPainter p(&image);
        scene()->render(&p, QRectF(QPointF(0, 0), rect.size()), rect);
    }
    FSelFrame->Visual()->setVisible(frame);
    FComOverlay->setVisible(overlay);
    // Uses the rounded image size instead of the original rectangle, so the picture is drawn
    // without scaling.
    auto* backdrop = new TBackdropItem(image, QRectF(rect.topLeft(), QSizeF(image.size())));
    // Just below the component overlay and above the page.
    backdrop->setZValue(kZOverlay - 1);
    scene()->addItem(backdrop);
    FBackdrop = backdrop;
    // Components are not painted while the picture stands for them; they stay visible and hit-testable.
    FContent->setOpacity(0);
    FComOverlay->setOpacity(0);
}

void TWirePageWorker::EndDragBackdrop()
{
    // Other methods call this without knowing whether a drag is running, so having no backdrop is
    // a normal case.
    if (!FBackdrop)
        return;
    // Deleting a graphics item also takes it out of its scene. Clearing the pointer is what lets
    // the next drag take a new picture.
    delete FBackdrop;
    FBackdrop = nullptr;
    FContent->setOpacity(1);
    FComOverlay->setOpacity(1);
}

QPointF TWirePageWorker::ContentToScene(const QPointF& AContentPos) const
{
    // Goes through the content item rather than the worker, so the content's own position and
    // scale are included.
    return FContent->mapToScene(AContentPos);
}

QPointF TWirePageWorker::SceneToContent(const QPointF& AScenePos) const
{
    return FContent->mapFromScene(AScenePos);
}

#include "moc_UWirePageWorker.cpp"
