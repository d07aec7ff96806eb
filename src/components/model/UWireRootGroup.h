#pragma once
// The root group of a page: fixed identifier, always in editing mode, paints the page
// colour when asked, and holds removed components until the delay-free queue frees them.
#include <QPointF>
#include <functional>
#include <memory>

#include "components/model/UWireGroup.h"

class TWireComponentDelayFreeQueue;

class TWireRootGroup : public TWireGroup {
    Q_OBJECT
public:
    TWireRootGroup();
    ~TWireRootGroup() override;

    // Raises "UnKnown Error." when APageWorker is no page layer.
    static TWireRootGroup* Create(QGraphicsItem* AParent, QObject* APageWorker);
    static TWireRootGroup* Create(QGraphicsItem* AParent, IPageWorkerLayer* APageLayer);

    int BaseID() const { return FBaseID; }
    bool IsApplyColor() const { return FIsApplyColor; }
    void SetIsApplyColor(bool AValue);
    void DestroyDelayedFreeComs();
    void PushComItemsToDelay(const TWireComList& AList);
    int DelayFreeItemCount() const { return int(FDelayFreeItems.size()); }
    TWireComponentDelayFreeQueue* DelayFreeQueue() const { return FDelayFreeeQueue.get(); }
    QPointF CenterPoint() const { return QPointF(Width() / 2.0, Height() / 2.0); }
    // Unlocks every locked editable component of the page as one undo step.
    void UnLockAllComs();

    // Preview stop counting: each component reports the end of its before-stop work.
    std::function<void(TWireRootGroup*)> OnBeforeStopPreviewAllFinished;
    int BeforeStopPreviewActionCount = 0;

protected:
    QString GetDisplayName() const override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    int FBaseID = 0;
    bool FIsApplyColor = false;
    std::unique_ptr<TWireComponentDelayFreeQueue> FDelayFreeeQueue;
    std::vector<TWireComponent*> FDelayFreeItems;
};

// Runs the before-stop-preview work of every component below the group; each reports to
// the root group's OnBeforeStopPreviewAllFinished.
void BeforeStopPreviewAction(TWireGroup* AGroup);
