// Loading a page onto the canvas, clearing it, saving the components back, and pictures.
#include "editor/canvas/UWirePageWorker.h"
#include "components/model/UWireComponentEditor.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QSet>
#include <pugixml.hpp>
#include <charconv>
#include <cmath>
#include <cstring>

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/Service/UWireLoggers.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Serial/Tavren.XmlBlockReuse.h"
#include "components/model/UWireGroup.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "components/model/UWireGroupPictures.h"
#include "components/model/UWireRootGroup.h"
#include "Tavren/UWireNotices.h"
#include "editor/canvas/UComSheetPacker.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWireSelectFrame.h"

class TWirePageWorker::TStatusScope {
public:
    TStatusScope(TWirePageWorker* AWorker, TPageWorkerStatus AStatus) : FWorker(AWorker)
    {
        FKeepDestroy = AWorker->FWorkerStatus == TPageWorkerStatus::WsDestroy;
        if (!FKeepDestroy)
            AWorker->FWorkerStatus = AStatus;
    }
    ~TStatusScope()
    {
        if (!FKeepDestroy)
            FWorker->FWorkerStatus = TPageWorkerStatus::WsNormal;
    }

private:
    TWirePageWorker* FWorker;
    bool FKeepDestroy;
};

namespace {

// Every "control" below the element gets its position in document order as z-order. The
// page comes from a file: groups nested deeper than the creation walk builds are refused
// here already, with the walk's own message.
void RenumberZOrders(pugi::xml_node AParent, int ADepth = 0)
{
    TWireGroup::CheckNestingDepth(ADepth);
    int z = 0;
    for (pugi::xml_node c = AParent.child("control"); c; c = c.next_sibling("control")) {
        pugi::xml_attribute a = c.attribute("zOrder");
        if (!a)
            a = c.append_attribute("zOrder");
        // Stored pages mostly hold their order already: the text is rewritten only where it differs.
        char text[16];
        *std::to_chars(text, text + sizeof text - 1, z).ptr = '\0';
        if (std::strcmp(a.value(), text) != 0)
            a.set_value(text);
        ++z;
        if (pugi::xml_node children = c.child("groupChildrenDescriptors"))
            RenumberZOrders(children, ADepth + 1);
    }
}
// While a page's components are built their group is out of the scene, and it comes back,
// in its place among its siblings, with all of them at once: a component built in the scene
// pays for the scene's bookkeeping at every step of its setting up.
class TBuiltApartFromScene {
public:
    explicit TBuiltApartFromScene(QGraphicsItem* AGroup) : FGroup(AGroup), FParent(AGroup->parentItem())
    {
        QGraphicsScene* scene = AGroup->scene();
        if (!scene || !FParent)
            return;
        // The sibling it stacks below: its stacking order among equals is its place in the list.
        const QList<QGraphicsItem*> siblings = FParent->childItems();
        for (qsizetype i = siblings.indexOf(AGroup) + 1; i < siblings.size() && !FNext; ++i)
            if (siblings[i]->zValue() == AGroup->zValue())
                FNext = siblings[i];
        scene->removeItem(AGroup);
        FApart = true;
    }
    ~TBuiltApartFromScene()
    {
        if (!FApart)
            return;
        FGroup->setParentItem(FParent);
        if (FNext && FNext->parentItem() == FParent)
            FGroup->stackBefore(FNext);
    }
    TBuiltApartFromScene(const TBuiltApartFromScene&) = delete;
    TBuiltApartFromScene& operator=(const TBuiltApartFromScene&) = delete;

private:
    QGraphicsItem* FGroup;
    QGraphicsItem* FParent;
    QGraphicsItem* FNext = nullptr;
    bool FApart = false;
};

TPreviewPageXmlBuilder& PreviewPageXmlBuilder()
{
    static TPreviewPageXmlBuilder builder;
    return builder;
}
} // namespace

void RegisterPreviewPageXmlBuilder(TPreviewPageXmlBuilder ABuilder)
{
    PreviewPageXmlBuilder() = std::move(ABuilder);
}

bool TWirePageWorker::LoadPage(TWirePage* APage, bool ADelayFreeCom, bool ANeedSave)
{
    if (FIsPreview)
        throw Exception(QStringLiteral("Can not use this method in preview state."));
    // The whole page changes: one repaint of it, not one per component going and coming.
    TPageRepaintsHold held(FContent);
    if (!APage) {
        Clear(ADelayFreeCom, ANeedSave);
        return false;
    }
    try {
        doLoad(APage, ADelayFreeCom, ANeedSave);
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("TWirePageWorker.LoadPage: %1").arg(ExceptionMessage(e)));
        emit ErrorRaised(this, QStringLiteral("ErrLoadPage"));
        return false;
    }
    return true;
}

void TWirePageWorker::Reload()
{
    LoadPage(FCurrentPage, true, false);
}

void TWirePageWorker::doLoad(TWirePage* APage, bool ADelayFreeCom, bool ANeedSave)
{
    if (FEditGroupMaskLayer) {
        FEditGroupMaskLayer->SetHollowRect(QRectF(0, 0, 0, 0));
        FEditGroupMaskLayer->setVisible(false);
    }
    if (FCurrentPage)
        (FCurrentPageShownByRun ? FRunPageLastPosition : FPageLastPosition).insert(FCurrentPage->ID(), FScrollArea->PosValue());
    FCurrentPageShownByRun = FIsPreview;
    // Tools keep what belongs to the page being left (its guide lines) before it goes.
    emit PageLoading(this, APage);
    {
        TStatusScope s(this, TPageWorkerStatus::WsChangePage);
        EndEditAllGroup();
    }
    Clear(ADelayFreeCom, ANeedSave);
    TStatusScope loading(this, TPageWorkerStatus::WsLoadingPage);
    try {
        SetCurrentPage(APage);
        FIsLoaded = true;
        Pages::TWirePageDocument* doc = APage->PageDocument();
        if (!doc)
            throw Exception(QStringLiteral("The page has no document."));
        // The shell sizes itself from the page's default size: give it one first.
        if (doc->DefaultPageSize().isEmpty())
            doc->SetDefaultPageSize(FProjectParams.FDefaultPageSize);
        FShellFrame->SetDefaultOrientation(FProjectParams.ScreenOrientation);
        FShellFrame->SetPage(APage);
        const TAlphaColor bg = doc->BackgroundColor();
        FParams->SetBackgroundColor(bg != 0 ? bg : TAlphaColor(0xFFFFFFFF));
        ApplyContentSizeFromPage();
        if (doc->PageSize().isEmpty()) {
            const QSizeF c = GetContentSize();
            doc->SetPageSize(QSize(int(std::nearbyint(c.width())), int(std::nearbyint(c.height()))));
        }
        if (doc->MobilePageRatio() == 0)
            doc->SetMobilePageRatio(FProjectParams.PageRatio);
        FRootGroup->SetIsStopZOrdeChangedNotify(true);
        // The run shows included pages and masters as plain components, built apart from
        // the stored page.
        std::unique_ptr<pugi::xml_document> built;
        if (FIsPreview && PreviewPageXmlBuilder())
            built = PreviewPageXmlBuilder()(APage);
        pugi::xml_node controls = built ? built->document_element().child("controls") : doc->GetControlsData();
        if (controls) {
            RenumberZOrders(controls);
            TBuiltApartFromScene apart(FRootGroup);
            FRootGroup->CreateComItemsByXMLNode(controls, nullptr, QPointF(0, 0),
                                                TCreateComFromXMLZOrderMode::zmForceEqual, false);
        }
        FRootGroup->SetIsStopZOrdeChangedNotify(false);
        FUndoManager->SetPageID(APage->ID());
        if (!FAllMasterChildItems.isEmpty()) {
            ClearInvalidInteractiveTarget(FAllMasterChildItems);
            FAllMasterChildItems.clear();
        }
        // A page loaded in the run is in the run, every component of it (kinds start their
        // timers, overlays and hooks there).
        if (FIsPreview)
            SetComsPreviewFlag(FRootGroup, true);
        emit PageLoaded(this, APage);
    } catch (const std::exception& e) {
        FRootGroup->SetIsStopZOrdeChangedNotify(false);
        setVisible(false);
        FHiddenByFailedLoad = true;
        const QString msg = ExceptionMessage(e);
        TLogger::GetInstance()->Error(QStringLiteral("TWirePageWorker.Load: %1").arg(msg));
        TWireLogger::Submit(QStringLiteral("TWirePageWorker.Load"), msg);
        // The half-built components must not be written over the page's data.
        Clear(false, false);
        throw EWorkerLoadPageException();
    }
    if (FHiddenByFailedLoad) {
        FHiddenByFailedLoad = false;
        setVisible(true);
    }
    const QPointF last = PageLastPosition(APage->ID());
    if (FScrollArea->PosValue() != last) {
        FScrollArea->SetPosValue(last);
        const QSizeF c = GetContentSize();
        ContentSizeChanged(c, c);
    }
}

void TWirePageWorker::Clear(bool ADelayFreeCom, bool ANeedSave)
{
    if (!FCurrentPage)
        return;
    FAllMasterChildItems.clear();
    TStatusScope s(this, TPageWorkerStatus::WsClearingPage);
    try {
        emit WireNotices()->PageWorkerClearing(this);
        if (ANeedSave)
            SavePageComsData(true);
        TWireRootGroup* root = FRootGroup;
        EndDragBackdrop();
        // The whole page goes: one repaint of all of it. Otherwise every component leaving the
        // scene adds its area to each view's dirty region as it goes, a region union per
        // component (quadratic in the page's size, most of clearing a large page).
        if (QGraphicsScene* s = scene())
            s->update();
        root->DestroyDelayedFreeComs();
        root->DeleteAllComs(ADelayFreeCom);
        StopAutoScroll();
        ResetGroupChain();
        CopyHelper().ResetCounter();
        FShellFrame->SetPage(nullptr);
        FSelFrame->HideSelf();
        RemoveLinkDragButtonbars();
        if (FScrollArea)
            FScrollArea->ReleaseCapture();
        FUndoManager->ReleasePage(FCurrentPage->ID());
    } catch (const std::exception& e) {
        const QString msg = ExceptionMessage(e);
        TLogger::GetInstance()->Error(QStringLiteral("TWirePageWorker.Clear: %1").arg(msg));
        TWireLogger::Submit(QStringLiteral("TWirePageWorker.Clear"), msg);
        throw;
    }
    SetCurrentPage(nullptr);
}

bool TWirePageWorker::SavePageComsData(bool AEndGroupEdit)
{
    if (!FCurrentPage)
        return false;
    // A text being typed in place belongs to what is saved, and so does an open drawing.
    HideTextInputer(1);
    if (IComponentEditor* editor = CurrentComponentEditor())
        editor->CloseEditor();
    if (AEndGroupEdit)
        EndEditAllGroup();
    FCurrentPage->BeforeUpdateData();
    struct TAfter {
        TWirePage* Page;
        ~TAfter() { Page->AfterUpdateData(); }
    } after{FCurrentPage};
    // The old elements' memory goes to the new ones rather than back to the system.
    TXmlBlockReuse reuse;
    Pages::TWirePageDocument* doc = FCurrentPage->PageDocument();
    pugi::xml_node controls = doc->GetControlsData();
    if (!controls)
        controls = doc->XmlDocument().document_element().append_child("controls");
    while (controls.first_attribute())
        controls.remove_attribute(controls.first_attribute());
    while (controls.first_child())
        controls.remove_child(controls.first_child());
    doc->SetComponentCount(FRootGroup->GetTotalComsCount());
    // A worker going away saves its page, but its tools are going too.
    if (FWorkerStatus != TPageWorkerStatus::WsDestroy)
        emit PageDataSaving(this);
    FRootGroup->ChildrenToXML(controls);
    return false;
}

void TWirePageWorker::ClearInvalidInteractiveTarget(const QList<TWireComponent*>& AComs)
{
    if (AComs.isEmpty())
        return;
    QSet<QString> onPage;
    TWireComList all;
    FRootGroup->GetAllChildComs(all);
    for (TWireComponent* c : all)
        onPage.insert(c->ID());
    std::function<void(TWireComponent*)> clean = [&](TWireComponent* ACom) {
        QSet<QString> missing;
        TInteractiveEntries* entries = ACom->InteractiveEntries();
        for (int i = 0; entries && i < entries->Count(); ++i)
            for (const auto& ev : entries->Item(i)->FData.FEventItems.Items)
                for (const auto& b : ev->FBehaviourItems)
                    for (const auto& t : b->FTargetItems)
                        if (!onPage.contains(t->FTargetID))
                            missing.insert(t->FTargetID);
        for (const QString& id : missing)
            ACom->RemoveInteractiveTargetByID(id);
        if (auto* g = qobject_cast<TWireGroup*>(ACom))
            for (TWireComponent* c : g->Items())
                clean(c);
    };
    for (TWireComponent* c : AComs)
        clean(c);
}

QImage TWirePageWorker::CreatePageThumb()
{
    const bool frameShown = FSelFrame->Visible();
    FSelFrame->Visual()->setVisible(false);
    const TWireComList sel = FActiveGroup->SelItems();
    for (TWireComponent* c : sel)
        c->SetIsMakingSnapShot(true);
    const bool grid = FParams->IsShowGrid();
    FParams->SetIsShowGrid(false);
    const TWirePlatform p = FProjectParams.WirePlatform;
    QRectF rect = FRootGroup->LocalRect();
    TAlphaColor bg = 0;
    if (p == TWirePlatform::WtMobile || p == TWirePlatform::WtPad || p == TWirePlatform::WtDesktop) {
        bg = FParams->BackgroundColor();
    } else if (FRootGroup->Count() > 0) {
        rect = FRootGroup->GetAvailableComsRect(FRootGroup->Items());
    }
    QImage image = PaintRootGroupToBitmap(FRootGroup, rect, QSizeF(160, 160), 1, bg);
    for (TWireComponent* c : sel)
        c->SetIsMakingSnapShot(false);
    FSelFrame->Visual()->setVisible(frameShown);
    FParams->SetIsShowGrid(grid);
    return image;
}

QImage TWirePageWorker::CaptureGroupAndSelectIt(TWireGroup* AGroup)
{
    FActiveGroup->SelNone(true);
    UpdateSelection(true);
    if (!AGroup)
        return QImage();
    // Selection and markers are drawn by the overlay, not by the group: the picture is plain.
    const QSize size(qMax(1, int(std::ceil(AGroup->Width()))), qMax(1, int(std::ceil(AGroup->Height()))));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        PaintItemTree(p, AGroup);
    }
    FActiveGroup->SelOneItem(AGroup);
    UpdateSelection(true);
    return image;
}

namespace {
TWirePageWorker::TScreenShotHook& ScreenShotHook()
{
    static TWirePageWorker::TScreenShotHook hook;
    return hook;
}
} // namespace

void TWirePageWorker::SetScreenShotHook(TScreenShotHook AHook)
{
    ScreenShotHook() = std::move(AHook);
}

QImage TWirePageWorker::CreateScreenShotByScale(float AScale, TWirePage* APage, bool AOnlyContent, bool AIsBgTransparent)
{
    try {
        FRootGroup->SelNone(true);
        SavePageComsData(true);
        const auto shot = [&] {
            if (ScreenShotHook())
                return ScreenShotHook()(this, AScale, AOnlyContent, AIsBgTransparent);
            const TAlphaColor bg = AIsBgTransparent ? TAlphaColor(0) : FParams->BackgroundColor();
            return PaintGroupToBitmap(FRootGroup, QRectF(0, 0, 0, 0), bg, AScale);
        };
        if (APage && APage != FCurrentPage) {
            TWirePage* previous = FCurrentPage;
            LoadPage(APage, false, true);
            QImage image = shot();
            LoadPage(previous, false, true);
            SavePageComsData(false);
            return image;
        }
        return shot();
    } catch (const std::exception& e) {
        TWireLogger::Submit(QStringLiteral("TWirePageWorker.CreateScreenShotByScale"), ExceptionMessage(e));
        return QImage();
    }
}
