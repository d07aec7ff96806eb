#pragma once
// What the canvas asks of a repeater and its cells (the selection frame's handles and the
// gap handle live below the component kinds, so they reach the repeater only through these).
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <pugixml.hpp>

#include "Tavren/UWireTypes.h"
#include "Tavren/USysUtils.h"
#include "components/model/UWireComBase.h"

class TWireGroup;

// Whether a component of the kind may be put into a repeater's cell: containers of their own
// and repeaters may not.
inline bool RepeaterAcceptsComType(const QString& ATypeID)
{
    static const QStringList refused = {
        QStringLiteral("Panel"),         QStringLiteral("ImageCarousel"), QStringLiteral("ContentPanel"),
        QStringLiteral("PopupPanel"),    QStringLiteral("PopupMenu"),     QStringLiteral("AlertWindow"),
        QStringLiteral("SlidingDrawer"), QStringLiteral("StackPanel"),    QStringLiteral("ImageSlider"),
        QStringLiteral("ScrollView"),    QStringLiteral("Repeater"),      QStringLiteral("RepeaterItem")};
    return !refused.contains(ATypeID);
}

// Whether the components of the element (at any depth) may all be put into a cell; an
// element without any is refused.
inline bool RepeaterAcceptsXML(const pugi::xml_node& ANode)
{
    const pugi::xpath_node_set controls = ANode.select_nodes(".//control");
    if (controls.empty())
        return false;
    for (const pugi::xpath_node& n : controls)
        if (!RepeaterAcceptsComType(QString::fromUtf8(n.node().attribute("controlTypeID").value())))
            return false;
    return true;
}

inline bool RepeaterAcceptsXML(const QString& AXmlStr)
{
    pugi::xml_document doc;
    if (!ParseBoundedXml(doc, AXmlStr.toUtf8(), pugi::parse_default, pugi::encoding_utf8))
        return false;
    return RepeaterAcceptsXML(doc.document_element());
}

// The gap handle as the repeater places it.
class IGaper {
public:
    virtual ~IGaper() = default;
    // Starts a placement: the handle forgets its mode.
    virtual void Init(float AHoriGap, float AVertGap) = 0;
    // ABounds in the repeater's coordinates; AMinPos is the least position of the leading edge.
    virtual void UpdateBounds(TGaperMode AMode, const QRectF& ABounds, float AMinPos, TGaperDownMode ADownPos) = 0;
    virtual void SetReferencePoint(float AValue) = 0;
};

class IRepeaterItem {
public:
    virtual ~IRepeaterItem() = default;
    virtual bool IsDetached() const = 0;
    virtual void SetIsDetached(bool AValue) = 0;
    // The cell's bounds in its repeater's coordinates.
    virtual QRectF CellBounds() const = 0;
};

class IRepeater {
public:
    virtual ~IRepeater() = default;
    // The result of a gap-handle drag (one undoable property change).
    virtual void ResetLayout(TDirection AMode, float AGap, TGaperDownMode ADownPos) = 0;
    // The cell under the last press on the selected repeater, or none.
    virtual IRepeaterItem* DownItem() const = 0;
    virtual void AppendRow() = 0;
    virtual void AppendColumn() = 0;
    virtual TRepeatLayout RepeatLayout() const = 0;
    // Places the gap handle for the pointer at APos (repeater coordinates); the cursor the
    // frame should show.
    virtual Qt::CursorShape UpdateGaperRect(IGaper* AGaper, const QSizeF& AFrameSize, const QPointF& APos) = 0;
    virtual void TriggerMouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY) = 0;
    // A double click on the selected repeater chooses the cell that editing opens.
    virtual void DoDoubleClickAfterSelected(float AMouseX, float AMouseY) = 0;
    // Detaches the cell from the template or re-attaches it (one undo step).
    virtual void SetItemDetached(IRepeaterItem* AItem, bool AValue) = 0;
    // Dissolves the cells into the repeater before the repeater itself is ungrouped.
    virtual void ReleaseRepeat() = 0;
    // Shown when the user starts editing the repeater's cells.
    virtual void ShowEditingTips() = 0;
};
