#pragma once
// A component's page links: hot areas that open another page in preview (or name the page a
// container shows), the transition they share, and the "links" element.
#include "PCommon/Consts/UWireInteractiveTypes.h"

#include <QPointF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TInteractiveEntry;

class TWireLink {
public:
    TWireLink();

    QString FTargetPageID;
    TWireLinkArea FArea;
    QString FTitle;
    bool FEnabled = true;
    TPageLinkEventType FEventType = TPageLinkEventType::AtClick;
    TWireLinkAnimateType FAnimate = TWireLinkAnimateType::AmNone;
    int FAnimateDuration = 500;
    quint32 FAnimateAutoDelay = 0;
    TWireLinkType FLinkType = TWireLinkType::ltPageLink;
    bool FIsApplyIncludePage = false;
    // Installed by the owning component: called when the target page changes.
    std::function<void(TWireLink*)> FonLinkChange;

    static const QString BackTarget; // "command:back"

    QString TargetPageID() const { return FTargetPageID; }
    void SetTargetPageID(const QString& value);
    // Copies target, area, title, enabled flag, trigger and transition; the link type and
    // the include flag stay the destination's own.
    void Assign(const TWireLink& source);
    void Clear();
    bool ContainsPoint(const QPointF& p) const { return FArea.ContainsPoint(p); }
    bool IsValidLink() const;
    bool IsValidPageLink() const;
};

class TWireLinks {
public:
    std::vector<std::unique_ptr<TWireLink>> FItems;
    TPageLinkEventType FEventType = TPageLinkEventType::AtClick;
    TWireLinkAnimateType FAnimate = TWireLinkAnimateType::AmNone;
    int FAnimateDuration = 500;
    quint32 FAnimateAutoDelay = 0;

    int Count() const { return int(FItems.size()); }
    TWireLink* Item(int index) const { return FItems.at(size_t(index)).get(); }
    TWireLink* Add(std::unique_ptr<TWireLink> link);

    void Assign(const TWireLinks& source);
    // Frees every link and sets trigger, transition, duration and delay to 0.
    void Clear();
    bool HasLinks() const { return !FItems.empty(); }
    bool GetOnlyOneLink() const { return FItems.size() == 1; }
    TWireLink* GetLinkByPoint(const QPointF& p) const;
    bool HasAvailabelSkipPageLink() const;
    bool HasAvailablePageLink() const;

    TPageLinkEventType EventType() const { return FEventType; }
    TWireLinkAnimateType Animate() const { return FAnimate; }
    int AnimateDuration() const { return FAnimateDuration; }
    quint32 AnimateAutoDelay() const { return FAnimateAutoDelay; }
    void SetEventType(TPageLinkEventType value);
    void SetAnimate(TWireLinkAnimateType value);
    void SetAnimateDuration(int value);
    void SetAnimateAutoDelay(quint32 value);

    void ExportToXML(pugi::xml_node node) const;
    // Reads the links of the element. A link that fails to read is dropped and the error
    // passed on; the links read before it stay.
    void ImportFromXML(const pugi::xml_node& node);
    QString ToXmlStr() const;
    // Raises on malformed text and leaves the links unchanged then.
    void ImportFromXMLStr(const QString& text);
};

// What a pointer event hit on a component.
struct TTriggerRecord {
    TWireLink* Link = nullptr;
    TInteractiveEntry* Entry = nullptr;
    TInteractiveState* State = nullptr;
    void Clear() { *this = TTriggerRecord(); }
};
