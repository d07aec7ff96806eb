/*
 * Turns a copied page XML into a picture on a worker thread and tells the main thread when that
 * work starts and ends. CreatePageLayerComponent stores the layer and the XML copy, then calls the
 * subclass hook, which posts a closure to the executor. The closure builds a component tree,
 * paints it and puts image, count and failure text into a shared result behind a mutex. The
 * getters take the same lock, so they may be called while the worker still runs and then give
 * empty values.
 */
#include "PCommon/Pages/UWireComCreator.h"

#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Consts/UWireInteractiveTypes.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/UQueuedCall.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "components/model/UWirePageDocument_new.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPainter>
#include <QThread>
#include <cstring>
#include <mutex>

namespace {
bool OnMainThread()
{
    // Without an application object there is no main thread to compare with, so the calling thread
    // counts as the main one and closures run at once.
    return !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs the closure on the main thread: at once there, otherwise handed over without
// waiting (the main thread may itself be waiting for the worker).
void RunOnMainThread(std::function<void()> AProc)
{
    if (OnMainThread())
        AProc();
    else
        QueueCall(QCoreApplication::instance(), std::move(AProc));
}

// The page colour: "backgroundColor" of "param", as a child element or an attribute;
// white when missing.
TAlphaColor PageBackground(const pugi::xml_node& ARoot)
{
    // pugixml hands out null nodes instead of failing, so a page without "param" passes both tests
    // and leaves the text empty. The child element wins over the attribute when both are there.
    const pugi::xml_node param = ARoot.child("param");
    std::string_view text;
    if (pugi::xml_node child = param.child("backgroundColor"))
        text = child.text().get();
    else if (pugi::xml_attribute a = param.attribute("backgroundColor"))
        text = a.value();
    return WireTextToColor(text, 0xFFFFFFFFu);
}
} // namespace

// ---- TWireAbstractComCreator ----

void TWireAbstractComCreator::CreatePageLayerComponent(std::shared_ptr<IPageWorkerLayer> APageLayer,
                                                       const pugi::xml_document& AXmlDocument)
{
    AssertCondition(APageLayer != nullptr, QStringLiteral("The page layer must be given."));
    FPageLayer = std::move(APageLayer);
    // A new document is made instead of refilling the old one: a worker from an earlier call may
    // still be reading that through its own shared pointer.
    FXmlDocument = std::make_shared<pugi::xml_document>();
    FXmlDocument->reset(AXmlDocument);
    DoCreatePageLayerComponent();
}

void TWireAbstractComCreator::DispatchBeforeLoadEvent()
{
    // The weak pointer travels beside the raw "this" and is tested first. When the creator has
    // gone before the queued closure runs, the lock gives null and "this" is not touched.
    std::weak_ptr<bool> alive = FAlive;
    RunOnMainThread([this, alive] {
        if (alive.lock() && OnLayerBeforeLoad)
            OnLayerBeforeLoad(this);
    });
}

void TWireAbstractComCreator::DispatchAfterLoadedEvent()
{
    std::weak_ptr<bool> alive = FAlive;
    RunOnMainThread([this, alive] {
        if (alive.lock() && OnLayerAfterLoaded)
            OnLayerAfterLoaded(this);
    });
}

// ---- building ----

void BuildQuickPreviewChildren(TWireGroup* AGroup, const pugi::xml_node& AElement, IPageWorkerLayer* ALayer,
                               const std::function<bool()>& AKeepGoing, int ADepth)
{
    TWireGroup::CheckNestingDepth(ADepth);
    for (pugi::xml_node n = AElement.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        // A stop leaves the components built so far in the group. The call returns normally, and
        // the outer levels stop at their own next check.
        if (!AKeepGoing())
            return;
        const QString typeID = TInteractiveText::Attr(n, "controlTypeID");
        TWireComponent* com = TWireFactory::CreateComponent(typeID, AGroup, ALayer, -1);
        // The stored IDs: links, interactions and exports name components by them.
        const QString id = TInteractiveText::Attr(n, "controlID");
        if (!id.isEmpty())
            com->_ResetID_(id);
        com->XMLToProperty(n);
        // These calls follow XMLToProperty so that they have the last word over whatever the XML
        // set.
        com->SetHitTest(false);
        com->SetRemarkFlagVisible(false);
        com->SetLinkFlagVisible(false);
        com->SetInteractiveFlagVisible(false);
        if (typeID == QLatin1String("HotSpot"))
            com->setVisible(false);
        if (auto* group = qobject_cast<TWireGroup*>(com)) {
            if (pugi::xml_node children = n.child("groupChildrenDescriptors"))
                BuildQuickPreviewChildren(group, children, ALayer, AKeepGoing, ADepth + 1);
            // The group's closing step needs its children in place, so it follows the recursion
            // and is left out when the build was stopped among them.
            if (AKeepGoing())
                group->doAfterNewComCreated();
        }
    }
}

// ---- TWirePageLayerQuickPreviewCreator ----

struct TWirePageLayerQuickPreviewCreator::TResult {
    // The worker fills the three values in one locked step at the end of its run. Until then they
    // are a null image, 0 and an empty text.
    mutable std::mutex Lock;
    QImage Image;
    int Count = 0;
    QString Failure;
};

QImage TWirePageLayerQuickPreviewCreator::Image() const
{
    if (!FResult)
        return QImage();
    std::lock_guard<std::mutex> lock(FResult->Lock);
    return FResult->Image;
}

int TWirePageLayerQuickPreviewCreator::ComponentCount() const
{
    if (!FResult)
        return 0;
    std::lock_guard<std::mutex> lock(FResult->Lock);
    return FResult->Count;
}

QString TWirePageLayerQuickPreviewCreator::Failure() const
{
    if (!FResult)
        return QString();
    std::lock_guard<std::mutex> lock(FResult->Lock);
    return FResult->Failure;
}

void TWirePageLayerQuickPreviewCreator::DoCreatePageLayerComponent()
{
    // Comes before the result is replaced: a handler that runs at once still finds the previous
    // picture through Image().
    DispatchBeforeLoadEvent();
    FResult = std::make_shared<TResult>();
    // The worker holds only shared data: the layer's page values, the XML copy and the
    // result. It never touches the creator, which may be gone before the work ends.
    std::shared_ptr<IPageWorkerLayer> layer = FPageLayer;
    std::shared_ptr<pugi::xml_document> doc = FXmlDocument;
    std::shared_ptr<TResult> result = FResult;
    const QSize imageSize = ImageSize;
    std::weak_ptr<bool> alive = FAlive;
    auto work = [layer, doc, result, imageSize](IWorkerTask& task) {
        std::unique_ptr<TWireRootGroup> root;
        int count = 0;
        QString failure;
        QSize pageSize;
        try {
            root.reset(TWireRootGroup::Create(nullptr, layer.get()));
            const pugi::xml_node page = doc->document_element();
            pageSize = layer->GetPageDocument() ? layer->GetPageDocument()->PageSize() : QSize();
            if (pageSize.isEmpty())
                pageSize = QSize(1200, 800);
            root->SetSize(QSizeF(pageSize));
            root->setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
            root->SetHitTest(false);
            root->SetIsApplyColor(true);
            root->SetColor(PageBackground(page));
            BuildQuickPreviewChildren(root.get(), page.child("controls"), layer.get(),
                                      [&task] { return task.GetState() == stRuning; });
        } catch (const std::exception& e) {
            failure = ExceptionMessage(e);
        }
        QImage image;
        if (root) {
            // What was built before a failure is shown too.
            TWireComList all;
            root->GetAllChildComs(all);
            count = int(all.size());
            // The axes are scaled separately. A 1200 x 800 page in a 600 x 400 image gets 0.5 and
            // 0.5; in a 600 x 800 image it gets 0.5 and 1, so it is stretched.
            const QSize size = imageSize.isEmpty() ? pageSize : imageSize;
            image = QImage(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            try {
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.scale(double(size.width()) / pageSize.width(), double(size.height()) / pageSize.height());
                PaintItemTree(painter, root.get());
            } catch (const std::exception& e) {
                failure = ExceptionMessage(e);
            }
            // Freed here, on the thread that made it.
            root.reset();
        }
        // Taken after the painting and held just for the three assignments, so a getter does not
        // wait for a whole build.
        std::lock_guard<std::mutex> lock(result->Lock);
        result->Image = image;
        result->Count = count;
        result->Failure = failure;
    };
    auto done = [this, alive](IWorkerTask&) {
        RunOnMainThread([this, alive] {
            if (!alive.lock())
                return;
            // Cleared before the event: a handler may start the next build, and its new task must
            // not be wiped here.
            FTask.reset();
            DispatchAfterLoadedEvent();
        });
    };
    FTask = TExecutor::Post(work, done);
}

void TWirePageLayerQuickPreviewCreator::DoStopLoadPageLayer()
{
    TWireAbstractComCreator::DoStopLoadPageLayer();
    if (FTask) {
        // The local copy keeps the task alive through Remove even if FTask is reset meanwhile.
        IWorkerTaskPtr task = FTask;
        TExecutor::Remove(task);
    }
}
