#pragma once
// The timer: an invisible component that delays its own page link or "atLoad" interaction.
// On the canvas it shows the captioned placeholder of the hidden-until-opened components;
// in the preview it has no size. When the page starts it in the preview it arms a one-shot
// timer and, after Interval milliseconds, follows its page link when that has a target,
// else runs the event it was started with.
#include <QList>
#include <QTimer>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireGroupExtensions.h"

class TWireTimer : public TWireInvisualInteractiveCom, public IComponentDelayReleaseNotify, public ICompositeCom {
    Q_OBJECT
    Q_PROPERTY(TRange* Interval READ Interval WRITE SetInterval)
public:
    struct TEventConfig {
        QString EventType;
        QString EventName;
    };

    TWireTimer();
    ~TWireTimer() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    TRange* Interval() const { return FInterval.get(); }
    void SetInterval(const TRange* AValue);
    QString TriggerEventType() const { return FTriggerEventType; }
    // Armed: the framework timer exists and runs.
    bool IsArmed() const { return FTimer && FTimer->isActive(); }
    // The interval the framework timer took when first armed, or -1 before.
    int ArmedInterval() const { return FTimer ? FTimer->interval() : -1; }
    const QList<TEventConfig>& SupportedEvents() const { return FSuporrtEvents; }

    void Start();
    void Stop() { Disarm(); }
    void StartInteraction(const QString& AEventType, TInteractiveEntry* AEntry, TWireComponent* ARootSource) override;
    void Open() override;

    // IComponentDelayReleaseNotify: leaving the page disarms the timer.
    void DelayReleaseNotify() override { Disarm(); }
    // ICompositeCom
    bool IsOwnContentContainer() const override { return false; }
    bool AllowTransToPopup() const override { return false; }
    bool AllowTransToMaster() const override { return false; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitInteractiveCmdsSupported() override {}
    void DoQueryInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents) override;
    void doAfterInteractionFinish(bool AIsByTerminate) override;
    void DoSetIsPreview(bool AValue) override;
    void DoSetPropInitiaToInspector() override;

private:
    void Arm();
    void Disarm();
    void OnTimerFire();
    bool IsSupportedEvent(const QString& AEventType) const;

    QTimer* FTimer = nullptr; // owned as a child object, made on the first arming
    std::unique_ptr<TRange> FInterval;
    QString FTriggerEventType;
    QList<TEventConfig> FSuporrtEvents;
};
