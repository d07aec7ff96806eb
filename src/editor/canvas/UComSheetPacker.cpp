/*
 * Turns components into a text sheet and turns a clipboard sheet back into components of a page
 * worker's active group. Packing wraps each component's XML in one root element that carries the
 * page and project identifiers. Pasting runs in a fixed order: recognise the tag, check the sheet,
 * choose an offset, move the top-level controls, renew identifiers, create the components and then
 * select and announce them. Between these steps the sheet travels as text, so several steps parse
 * it anew. The paste counters live in one shared helper and make repeated pastes step away from
 * each other.
 */
#include "editor/canvas/UComSheetPacker.h"
#include "components/model/UWireRepeaterIntf.h"
#include "components/model/UWireControlXmlFixup.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cmath>
#include <pugixml.hpp>

#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/USysUtils.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"

// PackCopyData uses this as the root element's name, so it has to stay a valid XML name. The
// extern declaration in the header gives the constant external linkage; without it a
// namespace-level const would be private to this source file.
const char* const kClipboardSheetTag = "wireupfold_coms_sheet_EF393D76-9776-46DC-8480-5D1348813801";

namespace {
const QString kMasterAlert = QStringLiteral(
    "Sorry, failed to paste clipboard data into any group or interaction component, since it includes Master(s).");
const QString kRepeaterAlert = QStringLiteral(
    "Sorry, failed to paste clipboard data into a repeater cell, since it includes containers or repeaters.");

// Any program may put text on the clipboard: no document types (a sheet is plain
// elements), and no deeper nesting than any document of ours.
TXmlReadResult ReadSheet(pugi::xml_document& ADoc, const QString& AText)
{
    // The bytes come from toUtf8, so the encoding is stated rather than detected. The mask spells
    // out that document types stay out of the tree, whatever parse_default contains.
    return ParseBoundedXml(ADoc, AText.toUtf8(), pugi::parse_default & ~pugi::parse_doctype, pugi::encoding_utf8);
}

bool LoadSheet(pugi::xml_document& ADoc, const QString& AText)
{
    return ReadSheet(ADoc, AText) && ADoc.document_element();
}

// Not indented: the text only goes on to the page, and indentation grows with the square
// of the depth.
QString SaveSheet(const pugi::xml_document& ADoc)
{
    return QString::fromUtf8(SaveXmlToBytes(ADoc, pugi::format_raw | pugi::format_no_declaration));
}

// An integer attribute; false when present but not a number.
bool IntAttr(const pugi::xml_node& ANode, const char* AName, int& AValue)
{
    // A missing attribute counts as 0 and succeeds, while "12.5" or an empty value fails. AValue
    // is 0 in both cases, so callers that ignore the result still read a defined number.
    const pugi::xml_attribute a = ANode.attribute(AName);
    AValue = 0;
    if (!a)
        return true;
    bool ok = false;
    AValue = QString::fromUtf8(a.value()).trimmed().toInt(&ok);
    return ok;
}

// The nodes' bounding rectangle from their "x", "y", "w", "h"; empty when one is unreadable.
QRectF NodesRect(const std::vector<pugi::xml_node>& ANodes)
{
    // The first node seeds the edges; starting from zero would pull the origin into each
    // rectangle. Nodes at 10,20 sized 30x40 and at 0,50 sized 20x20 give left 0, top 20, right 40,
    // bottom 70.
    int l = 0, t = 0, r = 0, b = 0;
    bool first = true;
    for (const pugi::xml_node& n : ANodes) {
        int x, y, w, h;
        if (!IntAttr(n, "x", x) || !IntAttr(n, "y", y) || !IntAttr(n, "w", w) || !IntAttr(n, "h", h))
            return QRectF();
        if (first) {
            l = x, t = y, r = x + w, b = y + h;
            first = false;
        } else {
            l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + w), b = std::max(b, y + h);
        }
    }
    return QRectF(QPointF(l, t), QPointF(r, b)).normalized();
}

// Moves the nodes and their bounding rectangle by the same rounded amount, so a later step can
// work out its own shift from ASrc. The nodes are handles into the document, which is therefore
// changed in place. Missing "x" or "y" attributes are added, and clampEach relies on that.
void ShiftNodes(const std::vector<pugi::xml_node>& ANodes, const QPointF& AShift, QRectF& ASrc)
{
    const int dx = int(std::nearbyint(AShift.x())), dy = int(std::nearbyint(AShift.y()));
    for (pugi::xml_node n : ANodes) {
        int x, y;
        IntAttr(n, "x", x);
        IntAttr(n, "y", y);
        n.attribute("x") ? n.attribute("x").set_value(x + dx) : n.append_attribute("x").set_value(x + dx);
        n.attribute("y") ? n.attribute("y").set_value(y + dy) : n.append_attribute("y").set_value(y + dy);
    }
    ASrc.translate(dx, dy);
}

// Takes the root's direct children and no deeper ones: controls nested inside another control keep
// their stored "x" and "y" when the sheet is moved.
std::vector<pugi::xml_node> ControlNodes(const pugi::xml_document& ADoc)
{
    std::vector<pugi::xml_node> nodes;
    for (pugi::xml_node n : ADoc.document_element().children("control"))
        nodes.push_back(n);
    return nodes;
}
} // namespace

// ---- TComSheetPacker ----

QString TComSheetPacker::PackCopyData(TWirePageWorker* AWorker, const QList<TWireComponent*>& AComList)
{
    return PackData(AWorker, AComList, QString::fromLatin1(kClipboardSheetTag));
}

QString TComSheetPacker::PackLibraryData(TWirePageWorker* AWorker, const QList<TWireComponent*>& AComList)
{
    return PackData(AWorker, AComList, QStringLiteral("ComponentLib"));
}

QString TComSheetPacker::PackData(TWirePageWorker* AWorker, const QList<TWireComponent*>& AComList, const QString& ATag)
{
    if (!AWorker || AComList.isEmpty())
        return QString();
    TWirePage* page = AWorker->CurrentPage();
    TWireAbstractDocument* doc = page ? page->GetDocument() : nullptr;
    // The four values go in through one arg call, so a percent sign inside an identifier is not
    // taken for a placeholder.
    QString text = QStringLiteral("<%1 version=\"5.3\" minAllowVersion=\"5.3\" platform=\"%2\" pageID=\"%3\" projectID=\"%4\">\r\n")
                       .arg(ATag, WireEnumName(AWorker->ProjectParams().WirePlatform), page ? page->ID() : QString(),
                            doc ? doc->ProjectParam()->ID : QString());
    for (TWireComponent* c : AComList)
        text += ComponentXmlText(c);
    return text + QStringLiteral("</") + ATag + QLatin1Char('>');
}

// ---- TCopyHelper ----

TCopyHelper& CopyHelper()
{
    // Built on the first call and shared by all page workers, so the paste count carries on when
    // the user switches pages.
    static TCopyHelper helper;
    return helper;
}

void TCopyHelper::ResetCounter()
{
    FPasteCount = 0;
    FIsPasteIncreaseInOtherPage = false;
    FPaste_SourceSelComsRect = QRectF(0, 0, 0, 0);
}

void TCopyHelper::Copy(const QString& AComXMLData, const QRectF& ASelRect)
{
    // The reset also clears the source rectangle, so it has to come before the assignment below.
    ResetCounter();
    FPaste_SourceSelComsRect = ASelRect;
    SetClipboardText(AComXMLData);
}

bool TCopyHelper::IsValidSheet(const QString& AText)
{
    // A plain text search that parses nothing; CheckSheet does the parsing later. Library sheets
    // have a different root tag and are not recognised by it.
    return AText.contains(QLatin1String(kClipboardSheetTag));
}

QString TCopyHelper::GetClipboartValidXML()
{
    const QString text = GetClipboardText();
    return IsValidSheet(text) ? text : QString();
}

bool TCopyHelper::CanPasteInto(TWirePageWorker* AWorker, const QString& AText)
{
    // The search expects double quotes around the value. Paste calls this on text that SaveSheet
    // has rewritten, where pugixml has put attributes into that form.
    return !(AWorker && AWorker->ActiveGroup() != AWorker->RootGroup()
             && AText.contains(QLatin1String("controlTypeID=\"Master\"")));
}

QRectF TCopyHelper::SourceComBounds(const QString& AText)
{
    pugi::xml_document doc;
    if (!LoadSheet(doc, AText))
        return QRectF(0, 0, 0, 0);
    const std::vector<pugi::xml_node> nodes = ControlNodes(doc);
    return nodes.empty() ? QRectF(0, 0, 0, 0) : NodesRect(nodes);
}

QString TCopyHelper::CheckSheet(const QString& AText)
{
    // Tested before parsing, so an oversized text never costs a document tree.
    if (AText.size() > kMaxSheetChars)
        return QStringLiteral("The clipboard holds too much to paste at once.");
    pugi::xml_document doc;
    const TXmlReadResult read = ReadSheet(doc, AText);
    // Asked before the general read failure, so that deep nesting gets its own message instead of
    // the unreadable one.
    if (read.TooDeep)
        return QStringLiteral("The clipboard text nests its elements more than %1 levels deep; no component sheet "
                              "does, so nothing was pasted.")
            .arg(MaxXmlElementDepth);
    if (!read || !doc.document_element())
        return QStringLiteral("The clipboard text is not a readable component sheet; nothing was pasted.");
    const std::vector<pugi::xml_node> controls = ControlsBelow(doc.document_element());
    // Exactly 20000 components pass and 20001 are refused. One arg call fills both places marked
    // %1.
    if (controls.size() > size_t(kMaxSheetComponents))
        return QStringLiteral("The clipboard holds more than %1 components; at most %1 can be pasted at once.")
            .arg(kMaxSheetComponents);
    QString unknown;
    for (const pugi::xml_node& c : controls) {
        const QString type = QString::fromUtf8(c.attribute("controlTypeID").value());
        if (!TWireFactory::IsRegistered(type)) {
            unknown = type;
            break;
        }
    }
    if (!unknown.isEmpty())
        return QStringLiteral("The clipboard holds a component of a kind this version does not know (\"%1\"); "
                              "nothing was pasted.")
            .arg(unknown);
    return QString();
}

QString TCopyHelper::DoAdjustComsXMLDataToWorkSpace(const QString& AData, TWirePageWorker* AWorker,
                                                    bool AIgnorePoistionInXML, const QPoint& AOffsetPos)
{
    pugi::xml_document doc;
    if (AData.isEmpty() || !AWorker || !LoadSheet(doc, AData))
        return QString();
    const std::vector<pugi::xml_node> nodes = ControlNodes(doc);
    if (nodes.empty())
        return QString();
    QRectF src = NodesRect(nodes);
    // Unreadable numbers arrive here as an empty rectangle, and so do bounds without width or
    // height; the caller gets an empty text.
    if (src.isEmpty())
        return QString();
    const QSizeF contentSize = AWorker->GetContentSize();
    const QRectF content(QPointF(0, 0), contentSize);
    const QRectF avail = AWorker->GetComsAvailablePositionArea().normalized();
    const QRectF visible = AWorker->GetActualVisualWorkContentRect();
    // The part of the content in view, or the whole view when it shows all the content. If the two
    // do not overlap, the result is a null rectangle at 0,0.
    const QRectF clip = visible.contains(content) ? visible : (visible & content).normalized();

    // With the clip at 100,200 and the sheet at 10,10 each node shifts by 90,190.
    const auto moveIntoView = [&] {
        ShiftNodes(nodes, clip.topLeft() - src.topLeft(), src);
    };
    const auto moveTo = [&](const QPointF& P) { ShiftNodes(nodes, P - src.topLeft(), src); };
    // Checks the bounding rectangle as one block, so the components keep their distances from each
    // other.
    const auto clampWhole = [&] {
        const QPointF P = AWorker->VerifyComPos(float(src.left()), float(src.top()), float(src.width()),
                                                float(src.height()));
        ShiftNodes(nodes, P - src.topLeft(), src);
    };
    // For sheets too large to fit as a block: after a common move each node is checked alone, so
    // distances may change. The size passed to VerifyComPos is capped at the content size, but the
    // stored "w" and "h" stay as they are.
    const auto clampEach = [&] {
        const QPointF base = visible.contains(content.topLeft()) && visible.contains(content.bottomRight())
            ? visible.topLeft()
            : content.topLeft();
        ShiftNodes(nodes, base - src.topLeft(), src);
        for (pugi::xml_node n : nodes) {
            int x, y, w, h;
            IntAttr(n, "x", x), IntAttr(n, "y", y), IntAttr(n, "w", w), IntAttr(n, "h", h);
            const QPointF P = AWorker->VerifyComPos(float(x), float(y),
                                                    float(std::min(std::nearbyint(contentSize.width()), double(w))),
                                                    float(std::min(std::nearbyint(contentSize.height()), double(h))));
            n.attribute("x").set_value(int(std::nearbyint(P.x())));
            n.attribute("y").set_value(int(std::nearbyint(P.y())));
        }
    };
    const auto tooBig = [](const QRectF& A, const QRectF& B) { return A.width() > B.width() || A.height() > B.height(); };

    if (AIgnorePoistionInXML) {
        // Here the offset is an absolute target for the top left corner; in the last branch it is
        // a distance.
        moveTo(AOffsetPos);
        // Both limits must be exceeded. With content 1000x800 and a view of 1200x900, a sheet of
        // 1100x700 still moves as one block.
        if (tooBig(src, content) && tooBig(src, visible))
            clampEach();
        else
            clampWhole();
    } else if (tooBig(src, avail)) {
        // The offset plays no part in this branch.
        clampEach();
    } else if (AOffsetPos == QPoint(0, 0)) {
        // Sheets that are partly in view, or that start left of 0, are not brought into view and
        // go straight to the clamp.
        if (src.left() >= 0 && !src.intersects(clip))
            moveIntoView();
        clampWhole();
    } else {
        if (!avail.contains(src))
            moveIntoView();
        ShiftNodes(nodes, AOffsetPos, src);
        clampWhole();
    }
    return SaveSheet(doc);
}

// An empty return means there is no message, not that something was pasted: a missing group or a
// clipboard without a sheet gives it too. Growth of AResultList tells the difference.
QString TCopyHelper::Paste(TWirePageWorker* AWorker, QList<TWireComponent*>& AResultList, bool AIsAutoLocalPoint,
                           const QPointF& AOffSetPos, bool AIgnoreSystemSetting)
{
    TWireGroup* group = AWorker ? AWorker->ActiveGroup() : nullptr;
    if (!group)
        return QString();
    group->SelNone(false);
    QString S = GetClipboartValidXML();
    if (S.isEmpty())
        return QString();
    const QString refused = CheckSheet(S);
    if (!refused.isEmpty())
        return refused;
    const bool samePlace = GetAppOption()->GetWorker()->IsPasteComAtSamePlace && !AIgnoreSystemSetting;
    QPointF offset(0, 0);
    if (!samePlace && AIsAutoLocalPoint) {
        pugi::xml_document head;
        LoadSheet(head, S);
        const QString sheetPage = QString::fromUtf8(head.document_element().attribute("pageID").value());
        TWirePage* page = AWorker->CurrentPage();
        if (page && sheetPage == page->ID()) {
            // Counted up before use, so pastes after a copy land 6, 12 and 18 pixels from the
            // original.
            ++FPasteCount;
            offset = QPointF(6 * FPasteCount, 6 * FPasteCount);
        } else {
            const QRectF R = SourceComBounds(S);
            const QRectF V = AWorker->GetActualVisualWorkContentRect();
            if (!R.intersects(V))
                offset = V.topLeft() - R.topLeft();
            if (FIsPasteIncreaseInOtherPage) {
                ++FPasteCount;
                offset += QPointF(6 * FPasteCount, 6 * FPasteCount);
            } else {
                // The first paste on another page adds no step, the second adds 6. The reset
                // clears the flag as well, so the flag must be set after it.
                ResetCounter();
                FIsPasteIncreaseInOtherPage = true;
            }
        }
    } else if (!samePlace) {
        offset = AOffSetPos;
    }
    const QPoint rounded(int(std::nearbyint(offset.x())), int(std::nearbyint(offset.y())));
    // The caller's point counts as a position only when neither the same-place option nor
    // automatic placement applies.
    S = DoAdjustComsXMLDataToWorkSpace(S, AWorker, !(samePlace || AIsAutoLocalPoint), rounded);
    if (S.isEmpty())
        return QString();
    if (!CanPasteInto(AWorker, S))
        return kMasterAlert;
    // A repeater's cell takes no containers of their own and no repeaters.
    if (group->IsInRepeater() && !RepeaterAcceptsXML(S))
        return kRepeaterAlert;
    // Fresh identifiers (interaction targets follow them) and z-orders on top of the group;
    // repeat identifiers only inside a repeater.
    pugi::xml_document doc;
    LoadSheet(doc, S);
    if (group->IsInRepeater())
        RenewRepeatIDsInNode(doc.document_element());
    else
        RemoveRepeatIDsOutsideRepeaterInNode(doc.document_element());
    RenewControlIDsInNode(doc.document_element(), group->Count());
    // Creation and the message below both read S, so the renewed identifiers have to be written
    // back first.
    S = SaveSheet(doc);
    group->SetIsStopZOrdeChangedNotify(true);
    TWireComList created;
    std::exception_ptr failure;
    try {
        group->CreateComItemsByXMLStr(S, &created, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmForceEqualEx, false);
    } catch (...) {
        // Held back so that the steps below still run for the components already created and
        // notifications are switched on again.
        failure = std::current_exception();
    }
    AWorker->ClearInvalidInteractiveTarget(created);
    group->NotificationComsAdd(created);
    group->SetIsStopZOrdeChangedNotify(false);
    for (TWireComponent* c : created)
        group->AddComToSelItems(c);
    group->SelCurrentItems();
    group->DispatchEvent(
        std::make_unique<TWireCreateComsFromXMLMessage>(S, TCreateComFromXMLZOrderMode::zmForceEqualEx, QPointF(0, 0)));
    AResultList += created;
    // Comes last, so the caller finds the created components in AResultList even when the
    // exception reaches it.
    if (failure)
        std::rethrow_exception(failure);
    return QString();
}
