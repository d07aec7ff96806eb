/*
 * Delays an interaction or a page link by a set interval. Start and StartInteraction record the
 * event type and arm a single-shot QTimer, whose firing follows the first link if that has a
 * target page, and otherwise runs the first interaction entry. FTriggerEventType carries the event
 * from arming to firing, and Disarm clears it along with any pending countdown. Initialize has to
 * run first, because it creates the interval that arming and the XML methods dereference
 * unchecked.
 */
#include "components/kinds/UWireTimer.h"

#include "PCommon/Language/UMessageID.h"
#include "components/model/UBasicComReader.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <cmath>

TWireTimer::TWireTimer() = default;

TWireTimer::~TWireTimer()
{
    // The timer's callback captures this, so it is disconnected before the object goes; the QTimer
    // itself is a child and is deleted by QObject.
    Disarm();
}

void TWireTimer::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                            int AZOrder)
{
    FInterval = std::make_unique<TRange>(1000, 0, 100000, 100);
    FSuporrtEvents = {TEventConfig{QStringLiteral("atLoad"), MessageTexts[msgEventLoad]}};
    TWireInvisualInteractiveCom::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetEditMode(TModeGroupEditMode::emReadonly);
}

void TWireTimer::SetInterval(const TRange* AValue)
{
    // Only the number is copied: FInterval keeps its own bounds, and a null range changes nothing.
    if (AValue)
        FInterval->SetValue(AValue->Value());
}

bool TWireTimer::IsSupportedEvent(const QString& AEventType) const
{
    for (const TEventConfig& e : FSuporrtEvents)
        if (e.EventType == AEventType)
            return true;
    return false;
}

void TWireTimer::DoQueryInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents)
{
    for (const TEventConfig& e : FSuporrtEvents) {
        auto reco = std::make_unique<TEventReco>();
        reco->EventType = e.EventType;
        reco->EventCaption = e.EventName;
        AEvents.push_back(std::move(reco));
    }
}

void TWireTimer::Start()
{
    FTriggerEventType = QStringLiteral("atFire");
    Arm();
}

void TWireTimer::StartInteraction(const QString& AEventType, TInteractiveEntry* AEntry, TWireComponent*)
{
    if (!IsSupportedEvent(AEventType))
        return;
    // A supported event with no entry, or an entry that lacks it, also cancels a countdown already
    // running.
    if (!AEntry || !AEntry->FData.GetEvent(AEventType)) {
        Disarm();
        return;
    }
    if (FTriggerEventType != AEventType) {
        Disarm();
        FTriggerEventType = AEventType;
    }
    // Repeating the same event while a countdown runs starts it again from the full interval.
    Arm();
}

void TWireTimer::Arm()
{
    if (!FTimer) {
        FTimer = new QTimer(this);
        FTimer->setSingleShot(true);
        // The interval is taken once: later changes do not reach an existing timer.
        FTimer->setInterval(int(std::lround(FInterval->Value())));
    }
    // Without this, each arming would add another connection and one timeout would fire several
    // times.
    FTimer->disconnect(this);
    if (FInterval->Value() != 0) {
        connect(FTimer, &QTimer::timeout, this, [this] { OnTimerFire(); });
        FTimer->start();
    } else {
        // A zero interval fires synchronously, so the link or interaction is triggered before Arm
        // returns.
        OnTimerFire();
    }
}

void TWireTimer::Disarm()
{
    if (FTimer) {
        FTimer->disconnect(this);
        FTimer->stop();
    }
    FTriggerEventType.clear();
}

void TWireTimer::OnTimerFire()
{
    if (FTimer)
        FTimer->stop();
    if (Links()->Count() > 0) {
        TWireLink* link = Links()->Item(0);
        link->FAnimate = Links()->Animate();
        link->FAnimateDuration = Links()->AnimateDuration();
        link->FAnimateAutoDelay = Links()->AnimateAutoDelay();
        if (!link->TargetPageID().isEmpty()) {
            if (OnTriggerLinkEvent)
                OnTriggerLinkEvent(this, link);
            // A link with a target page wins: the interaction entries are not run, even when no
            // link handler is set.
            return;
        }
    }
    if (FTriggerEventType.isEmpty() || InteractiveEntries()->Count() == 0)
        return;
    // Calls the base version directly, since this class's override would arm the timer again
    // instead of running the entry.
    TWireInvisualInteractiveCom::StartInteraction(FTriggerEventType, InteractiveEntries()->Item(0), nullptr);
}

void TWireTimer::doAfterInteractionFinish(bool AIsByTerminate)
{
    TWireInvisualInteractiveCom::doAfterInteractionFinish(AIsByTerminate);
    Disarm();
}

void TWireTimer::DoSetIsPreview(bool AValue)
{
    TWireInvisualInteractiveCom::DoSetIsPreview(AValue);
    // Leaving the preview drops a pending countdown, so it cannot fire during editing.
    if (!AValue)
        Disarm();
}

void TWireTimer::DoSetPropInitiaToInspector()
{
    TWireInvisualInteractiveCom::DoSetPropInitiaToInspector();
    EnablePropertyInInspector(QStringLiteral("LinkEvent"), false);
}

void TWireTimer::Open()
{
    if (!GetIsPreview()) {
        TWireInvisualInteractiveCom::Open();
        return;
    }
    // In the preview the timer takes no room and cannot be pressed.
    prepareGeometryChange();
    SetPoisition(0, 0);
    SetSize(QSizeF(0, 0));
}

void TWireTimer::PropertyToXML(pugi::xml_node AComNode)
{
    TWireInvisualInteractiveCom::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlInteger(QStringLiteral("interval"), std::lround(FInterval->Value()));
}

void TWireTimer::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireInvisualInteractiveCom::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // A negative, overlong or malformed delay keeps the one the timer had.
    const QString text = r.ReadXmlString(QStringLiteral("interval")).trimmed();
    bool ok = false;
    const qint64 interval = text.toLongLong(&ok);
    // Both ends are inclusive: 0 is accepted and means no delay, while "-5", "2.5" or an empty
    // text leaves the interval as it was.
    if (ok && interval >= 0 && interval <= qint64(FInterval->Max()))
        FInterval->SetValue(float(interval));
}

#include "moc_UWireTimer.cpp"
