// Creating children: new components from the catalogue, the walk that re-creates
// components from XML (nested groups, masters, the z-order modes), duplicating and
// importing; and the group's own XML form with its "groupChildrenDescriptors".
#include <QHash>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Consts/UWireInteractiveTypes.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/USysUtils.h"
#include "components/model/UWireControlXmlFixup.h"
#include "components/model/UWireCreationOptions.h"
#include "components/model/UWireRepeaterIntf.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireMobileDock.h"
#include "components/model/UEditSession.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWorkerCanvas.h"

namespace {

// Components the user had made on the page (copies, a sheet taken in) become one add step
// through the page's edit session, whose redo makes them from their sheets. The components
// that stand afterwards; off an editing canvas (no history) those made, as they are.
TWireComList MadeAsOneStep(TWireGroup* AGroup, const TWireComList& AMade)
{
    auto session = AMade.isEmpty() ? std::nullopt : EditSessionOf(AGroup);
    if (!session)
        return AMade;
    auto cmd = std::make_unique<TAddCmd>();
    for (TWireComponent* c : AMade)
        cmd->AddComponent(c, ComponentXmlText(c));
    TWireComList made;
    for (TWireComponent* c : session->AddDrafts(std::move(cmd), AMade))
        if (c)
            made.append(c);
    return made;
}

int IntText(const char* AText)
{
    // The usual form, a few plain digits, read straight from the bytes.
    const char* text = AText;
    const char* p = text + (*text == '-' ? 1 : 0);
    size_t digits = 0;
    int plain = 0;
    while (digits < 9 && p[digits] >= '0' && p[digits] <= '9')
        plain = plain * 10 + (p[digits++] - '0');
    if (digits > 0 && p[digits] == 0)
        return *text == '-' ? -plain : plain;
    bool ok = false;
    const int v = QString::fromUtf8(text).trimmed().toInt(&ok);
    return ok ? v : 0;
}

int IntAttr(const pugi::xml_node& ANode, const char* AName)
{
    return IntText(ANode.attribute(AName).value());
}

void SetAttr(pugi::xml_node ANode, const char* AName, const QString& AValue)
{
    pugi::xml_attribute a = ANode.attribute(AName);
    if (!a)
        a = ANode.append_attribute(AName);
    a.set_value(AValue.toUtf8().constData());
}

void SetIntAttr(pugi::xml_attribute AAttr, qint64 AValue)
{
    // Mostly the number is there already, written as the setter would write it.
    char text[24];
    const auto r = std::to_chars(text, text + sizeof(text) - 1, static_cast<long long>(AValue));
    *r.ptr = 0;
    if (!SameText(AAttr.value(), text))
        AAttr.set_value(static_cast<long long>(AValue));
}

void SetIntAttr(pugi::xml_node ANode, const char* AName, qint64 AValue)
{
    pugi::xml_attribute a = ANode.attribute(AName);
    if (!a)
        a = ANode.append_attribute(AName);
    SetIntAttr(a, AValue);
}

} // namespace

namespace {
thread_local bool KeepControlIDs = false;
}

TKeepControlIDs::TKeepControlIDs() : FOld(KeepControlIDs)
{
    KeepControlIDs = true;
}

TKeepControlIDs::~TKeepControlIDs()
{
    KeepControlIDs = FOld;
}

bool TKeepControlIDs::Active()
{
    return KeepControlIDs;
}

namespace {

QString NodeToText(const pugi::xml_node& ANode)
{
    std::ostringstream out;
    ANode.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

void ParseXml(pugi::xml_document& ADoc, const QString& AText)
{
    const TXmlReadResult r = ParseBoundedXml(ADoc, AText.toUtf8(), pugi::parse_default, pugi::encoding_utf8);
    if (!r.Parsed)
        throw Exception(QStringLiteral("Invalid XML: %1").arg(QString::fromUtf8(r.Parsed.description())));
    if (!r)
        throw Exception(r.Reason());
}

bool IsHiddenUntilOpenedKind(const QString& ATypeID)
{
    static const QStringList kinds{QStringLiteral("PopupPanel"), QStringLiteral("HoverPanel"),
                                   QStringLiteral("AlertWindow"), QStringLiteral("PopupMenu"),
                                   QStringLiteral("SlidingDrawer"), QStringLiteral("Timer")};
    return kinds.contains(ATypeID);
}

} // namespace

QString ComponentXmlText(TWireComponent* ACom)
{
    if (!ACom)
        return QString();
    if (ACom->HasXmlNode())
        return NodeToText(ACom->XmlNode());
    // A component without its own element yet (one just pasted or made) is written into an
    // empty scratch element, as XmlNode would write it into its new one: a document of its
    // own takes a whole memory page of the XML library, which a step recording hundreds of
    // new components would pay at once.
    thread_local pugi::xml_document scratch;
    pugi::xml_node node = scratch.append_child("control");
    struct TRemove {
        pugi::xml_node Node;
        ~TRemove() { Node.parent().remove_child(Node); }
    } remove{node};
    ACom->ComPropertyToXML(node);
    return NodeToText(node);
}

void TWireGroup::CheckNestingDepth(int ADepth)
{
    if (ADepth > kMaxNestingDepth)
        throw Exception(QStringLiteral("Groups are nested too deeply (more than %1 levels).").arg(kMaxNestingDepth));
}

// ---- the group's XML form ----

void TWireGroup::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    if (!FMasterID.isEmpty())
        SetAttr(AComNode, "masterID", FMasterID);
    if (Links()->Count() > 0 && Links()->Item(0)->FIsApplyIncludePage)
        return;
    AComNode.remove_child("groupChildrenDescriptors");
    ChildrenToXML(AComNode.append_child("groupChildrenDescriptors"));
}

void TWireGroup::ChildrenToXML(pugi::xml_node AParent) const
{
    // Most of a write's time would be spent waiting for each component's memory: the
    // component two ahead is asked for, and what the next one points to.
    const qsizetype n = FItems.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i + 2 < n)
            FItems[i + 2]->PrefetchObjectForWrite();
        if (i + 1 < n)
            FItems[i + 1]->PrefetchReferencedForWrite();
        FItems[i]->ComPropertyToXML(AParent.append_child("control"));
    }
}

void TWireGroup::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);
    FMasterID = QString::fromUtf8(AComNode.attribute("masterID").value());
}

// ---- creating children ----

void TWireGroup::DockMobileCom(TWireComponent* ACom)
{
    auto* dock = dynamic_cast<IWireMobileDockCom*>(ACom);
    if (!dock || !IsRootGroup() || !IsMobileDocument())
        return;
    const float w = Width(), h = Height();
    switch (dock->DockEdge()) {
    case TWireDockEdge::Top:
        ACom->SetPoisition(0, 0);
        ACom->SetWidth(w);
        break;
    case TWireDockEdge::Bottom: {
        ACom->SetWidth(w);
        ACom->SetHeight(dock->DockHeightForWidth(w));
        ACom->SetPoisition(0, h - ACom->Height());
        break;
    }
    case TWireDockEdge::Right:
        ACom->SetHeight(h);
        ACom->SetPoisition(w - ACom->Width(), 0);
        break;
    }
}

TWireComponent* TWireGroup::CreateNewCom(const QString& ATypeID, const QPointF& APos, const QString& AAlias)
{
    const bool allowed = (FEditMode != TModeGroupEditMode::emCreateDeleteChildDeny
                          && (IsRootGroup() || !IsHiddenUntilOpenedKind(ATypeID)))
        || FIsForceCreateChild;
    if (!allowed)
        return nullptr;
    TWireComponent* com = TWireFactory::CreateComponent(ATypeID, this, PageLayer(), -1);
    if (!com)
        return nullptr;
    com->DoSetIsShowInParent(IsShowInParent());
    com->SetAlias(AAlias);
    com->SetZOrder(Count() - 1);
    SetInvisualComsBringtoFront();
    IPageWorkerCanvas* canvas = Canvas();
    const QPointF pos = canvas ? canvas->VerifyComPos(float(APos.x()), float(APos.y()), com->Width(), com->Height()) : APos;
    com->SetPoisition(float(pos.x()), float(pos.y()));
    DockMobileCom(com);
    auto* group = qobject_cast<TWireGroup*>(com);
    if (group) {
        // A kind that cannot be made here (its default children refused) leaves no
        // half-made component behind.
        try {
            group->DoCreatedAsNewCom();
        } catch (...) {
            DetachAndFree(com);
            ResetComsZOrder();
            throw;
        }
    }
    ContentChanged(TPageContentChangedType::CcComCreated);
    if (OnComCreated)
        OnComCreated(this, com, group != nullptr);
    if (group)
        group->doAfterNewComCreated();
    NotificationComsAdd(TWireComList{com});
    DispatchEvent(std::make_unique<TWireCreateNewComMessage>(this, com));
    return com;
}

void TWireGroup::CreateComItemsByXMLStr(const QString& AXMLStr, TWireComList* AResultList, const QPointF& AOffsetPos,
                                        TCreateComFromXMLZOrderMode AZOrderMode, bool AIsForceAsRepeater)
{
    if (AResultList)
        AResultList->clear();
    pugi::xml_document doc;
    ParseXml(doc, AXMLStr);
    CreateComItemsByXMLNode(doc.document_element(), AResultList, AOffsetPos, AZOrderMode, AIsForceAsRepeater);
}

void TWireGroup::CreateComItemsByXMLNode(pugi::xml_node AComItemsNode, TWireComList* AResultList,
                                         const QPointF& AOffsetPos, TCreateComFromXMLZOrderMode AZOrderMode,
                                         bool AIsForceAsRepeater)
{
    if (AResultList)
        AResultList->clear();
    CreationWalk(this, AComItemsNode, AResultList, AOffsetPos, AZOrderMode, AIsForceAsRepeater, 0);
    ContentChanged(TPageContentChangedType::CcComCreated);
}

void TWireGroup::CreationWalk(TWireGroup* ATop, pugi::xml_node AN, TWireComList* AResultList, const QPointF& AOffsetPos,
                              TCreateComFromXMLZOrderMode AZOrderMode, bool AIsForceAsRepeater, int ADepth)
{
    if (!AN)
        return;
    // Each nesting level is one step down the stack here and in the graphics items:
    // refuse input nested deeper than any page needs.
    CheckNestingDepth(ADepth);
    IPageWorkerCanvas* canvas = Canvas();
    const bool preview = PageLayer() && PageLayer()->GetIsPreview();
    const TCreationOptionsScope options(PageLayer());
    // The group stays where it is while its children are made: whether it is the page's
    // root is asked once.
    const bool isRoot = IsRootGroup();
    using M = TCreateComFromXMLZOrderMode;
    int index = 0;
    // Siblings are mostly of a few kinds: the type text of the previous one is reused.
    QByteArray lastTypeBytes;
    QString lastTypeID;
    const TWireComKind* lastKind = nullptr; // lastTypeID's, found at its first use
    // Whether this group takes lastTypeID, once known (it depends on the type and the
    // group alone): 1 or 0, -1 not yet known.
    int lastTypeAllowed = -1;
    TZOrderBatch batch(this);
    bool reordered = false, cutShort = false;
    for (pugi::xml_node e = AN.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        // The three attributes the walk needs, in one pass; the first of a repeated name counts.
        pugi::xml_attribute zAttr, typeAttr, idAttr;
        for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
            const char* name = a.name();
            if (name[0] == 'z') {
                if (!zAttr && SameText(name, "zOrder"))
                    zAttr = a;
            } else if (name[0] == 'c') {
                if (!typeAttr && SameText(name, "controlTypeID"))
                    typeAttr = a;
                else if (!idAttr && SameText(name, "controlID"))
                    idAttr = a;
            }
        }
        const int z = IntText(zAttr.value());
        const char* typeBytes = typeAttr.value();
        if (lastTypeBytes.isNull() || !SameText(lastTypeBytes.constData(), typeBytes)) {
            lastTypeBytes = QByteArray(typeBytes);
            lastTypeID = QString::fromUtf8(typeBytes);
            lastKind = nullptr;
            lastTypeAllowed = -1;
        }
        // The element's type as read (lastTypeID), unless changed just below: referred to,
        // not copied, as the copy's count would be kept in step for every element.
        QString changedTypeID;
        bool ownType = true;
        if (AIsForceAsRepeater && lastTypeID == QLatin1String("__group__")) {
            changedTypeID = QStringLiteral("RepeaterItem");
            ownType = false;
            SetAttr(e, "controlTypeID", changedTypeID);
            pugi::xml_node caption = e.child("caption");
            if (!caption)
                caption = e.append_child("caption");
            caption.text().set(TInteractiveText::UrlEncode(MessageTexts[msgGroup]).toUtf8().constData());
        }
        const QString& typeID = ownType ? lastTypeID : changedTypeID;
        bool allowed;
        if (ownType) {
            if (lastTypeAllowed < 0)
                lastTypeAllowed = CanContainComType(typeID) ? 1 : 0;
            allowed = lastTypeAllowed == 1;
        } else {
            allowed = CanContainComType(typeID);
        }
        if (!allowed) {
            cutShort = true; // the remaining elements of this level are skipped
            break;
        }
        int requested = -1;
        switch (AZOrderMode) {
        case M::zmReference:
        case M::zmReferenceEx: requested = z + index + 1; break;
        case M::zmForceEqual:
        case M::zmForceEqualEx: requested = z; break;
        case M::zmAuto: requested = -1; break;
        }
        if (requested < -1)
            requested = 0;
        // The element's own type (not one changed above) has its kind found once per run of
        // siblings; a type without a creator goes the way that reports it.
        if (ownType && !lastKind)
            lastKind = TWireFactory::FindKind(typeID);
        TWireComponent* c = ownType && lastKind && lastKind->Creator()
            ? TWireFactory::CreateComponent(*lastKind, this, PageLayer(), requested)
            : TWireFactory::CreateComponent(typeID, this, PageLayer(), requested);
        if (!c)
            throw Exception(QStringLiteral("%1 not found.").arg(typeID));
        if (AZOrderMode != M::zmReference && AZOrderMode != M::zmAuto)
            c->_ResetID_(QString::fromUtf8(idAttr.value()));
        if (!preview) {
            // The children before the new one keep their numbers: renumber from it on.
            RenumberZOrders(c->ZOrder());
            reordered = true;
            if (!zAttr)
                zAttr = e.append_attribute("zOrder");
            SetIntAttr(zAttr, c->ZOrder());
            if (AZOrderMode != M::zmForceEqual && this == ATop && canvas) {
                const int x = IntAttr(e, "x") + int(AOffsetPos.x());
                const int y = IntAttr(e, "y") + int(AOffsetPos.y());
                const QPointF p = canvas->VerifyComPos(float(x), float(y), float(IntAttr(e, "w")), float(IntAttr(e, "h")));
                SetIntAttr(e, "x", qint64(std::nearbyint(p.x())));
                SetIntAttr(e, "y", qint64(std::nearbyint(p.y())));
            } else if (AZOrderMode != M::zmForceEqual && this == ATop) {
                SetIntAttr(e, "x", IntAttr(e, "x") + qint64(AOffsetPos.x()));
                SetIntAttr(e, "y", IntAttr(e, "y") + qint64(AOffsetPos.y()));
            }
        }
        // Read the element as the XmlNode setter does: same type, the component's own ID kept.
        // (typeID is the element's type as it stands: set above where it was changed.)
        if (typeID != c->TypeID())
            throw Exception(QStringLiteral("Type different, cannot set this value to component xml data."));
        c->SuspendDrawing();
        try {
            const int keepZ = c->ZOrder();
            c->XMLToProperty(e);
            c->SetZOrder(keepZ);
        } catch (...) {
            c->ResumeDrawing();
            throw;
        }
        c->ResumeDrawing();
        if (!preview) {
            if (!isRoot) {
                ConfirmSizeModeAndMinSize();
                if (canvas)
                    canvas->RecordComLayoutRatios(c, this);
            }
            c->SetHitTest(IsEditing() && !c->Locked());
        }
        if (this == ATop && AResultList)
            AResultList->append(c);
        auto* g = ClassDerivesFrom<TWireGroup>(c) ? static_cast<TWireGroup*>(c) : nullptr;
        if (OnComCreated)
            OnComCreated(ParentGroup(), c, false);
        if (g && c->TypeID() == QLatin1String("Master")) {
            // An instance put back by undo or redo gets the children it had; any other takes
            // the master's content afresh.
            if (pugi::xml_node own = e.child("groupChildrenDescriptors"); own && TKeepControlIDs::Active())
                g->CreationWalk(ATop, own, nullptr, QPointF(), M::zmForceEqual, false, ADepth + 1);
            else
                ExpandMaster(ATop, g, ADepth + 1);
            g->doAfterNewComCreated();
        } else if (g) {
            pugi::xml_node children = e.child("groupChildrenDescriptors");
            if (children && g->FImmediatelyResolveChildNodes) {
                const M childMode = (AZOrderMode == M::zmReference || AZOrderMode == M::zmAuto) ? M::zmAuto : M::zmForceEqual;
                g->CreationWalk(ATop, children, AResultList, AOffsetPos, childMode, false, ADepth + 1);
            } else if (children) {
                g->FDeferredChildren = std::make_unique<pugi::xml_document>();
                g->FDeferredChildren->append_copy(children);
            }
            g->doAfterNewComCreated();
        }
        if (ClassDerivesFrom<IIncludePage>(c))
            dynamic_cast<IIncludePage*>(c)->ContentFit();
        ++index;
    }
    batch.Finish();
    if (reordered)
        NotificationComsZOrderChanged();
    if (!cutShort)
        SetInvisualComsBringtoFront();
}

void TWireGroup::ExpandMaster(TWireGroup* ATop, TWireGroup* AMaster, int ADepth)
{
    // A master the project does not hold (or whose element has no children) stays empty.
    IPageWorkerCanvas* canvas = Canvas();
    if (!canvas || AMaster->MasterID().isEmpty())
        return;
    const pugi::xml_node masterControl = canvas->FindMasterControlNode(AMaster->MasterID());
    const pugi::xml_node descriptors = masterControl.child("groupChildrenDescriptors");
    if (!descriptors)
        return;
    pugi::xml_document copy;
    pugi::xml_node root = copy.append_child("root");
    for (pugi::xml_node c = descriptors.first_child(); c; c = c.next_sibling())
        root.append_copy(c);
    RenewIDsInSubtree(root);
    AMaster->CreationWalk(ATop, root, nullptr, QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual, false, ADepth);
}

void TWireGroup::ResolveChildNodes()
{
    if (FImmediatelyResolveChildNodes)
        return;
    if (FDeferredChildren) {
        TWireComList scratch;
        SuspendDrawing();
        try {
            CreationWalk(this, FDeferredChildren->document_element(), &scratch, QPointF(),
                         TCreateComFromXMLZOrderMode::zmForceEqual, false, 0);
        } catch (...) {
            ResumeDrawing();
            throw;
        }
        ResumeDrawing();
        FDeferredChildren.reset();
        const bool preview = PageLayer() && PageLayer()->GetIsPreview();
        TWireComList all;
        GetAllChildComs(all);
        for (TWireComponent* c : all) {
            c->SetIsPreview(preview);
            c->SetLinkAreaOpacity(LinkAreaOpacity());
            c->SetRemarkFlagVisible(RemarkFlagVisible() && !preview);
            c->SetLinkFlagVisible(LinkFlagVisible() && !preview);
            c->SetInteractiveFlagVisible(InteractiveFlagVisible() && !preview);
            if (c->ParentGroup())
                c->SetIsShowLinkAreaWhenHover(c->ParentGroup()->IsShowLinkAreaWhenHover());
        }
    }
    FImmediatelyResolveChildNodes = true;
    if (IPageWorkerCanvas* canvas = Canvas())
        canvas->StartOnLoadInteraction(this);
}

void TWireGroup::CloneCom(const QPointF& AOffset)
{
    if (FEditMode == TModeGroupEditMode::emCreateDeleteChildDeny) {
        RefreshSelectFrame();
        return;
    }
    const QString sheet = GetSelComXmlDataSheets();
    if (sheet.isEmpty())
        return;
    SelNone(false);
    TWireComList copies;
    FIsStopZOrderChangedNotify = true;
    try {
        pugi::xml_document doc;
        ParseXml(doc, sheet);
        if (!RepeatID().isEmpty())
            RenewRepeatIDsInNode(doc.document_element());
        RenewControlIDsInNode(doc.document_element(), -1);
        const QString text = NodeToText(doc.document_element());
        CreateComItemsByXMLStr(text, &copies, AOffset, TCreateComFromXMLZOrderMode::zmReferenceEx, false);
        if (IPageWorkerCanvas* canvas = Canvas())
            canvas->ClearInvalidInteractiveTarget(copies);
        FSelItems.clear();
        for (TWireComponent* c : copies)
            AddComToSelItems(c);
        NotificationComsAdd(copies);
        SelCurrentItems();
        MadeAsOneStep(this, copies);
        DispatchEvent(std::make_unique<TWireCreateComsFromXMLMessage>(text, TCreateComFromXMLZOrderMode::zmForceEqualEx, AOffset));
    } catch (...) {
        // What was made stays; the user hears that the rest was not.
        LogHandledException(QStringLiteral("TWireGroup.CloneCom"));
        TAlert::Ok(ExceptionMessage(std::current_exception()));
    }
    FIsStopZOrderChangedNotify = false;
}

void TWireGroup::ImportCom(const QString& AXMLDataStr, TWireComList& AList, const QPointF& APos)
{
    SelNone(true);
    if (FEditMode == TModeGroupEditMode::emCreateDeleteChildDeny && !FIsForceCreateChild)
        return;
    if (AXMLDataStr.isEmpty())
        return;
    // A repeater's cell takes no containers of their own and no repeaters.
    if (IsInRepeater() && !RepeaterAcceptsXML(AXMLDataStr))
        return;
    IPageWorkerCanvas* canvas = Canvas();
    QString text = AXMLDataStr;
    if (canvas)
        text = canvas->AdjustComsXMLDataToWorkSpace(text, true, QPoint(int(std::nearbyint(APos.x())), int(std::nearbyint(APos.y()))), false);
    FIsStopZOrderChangedNotify = true;
    std::exception_ptr failure;
    try {
        pugi::xml_document doc;
        ParseXml(doc, text);
        pugi::xml_node top = doc.document_element();
        if (IsInRepeater())
            RenewRepeatIDsInNode(top);
        else
            RemoveRepeatIDsOutsideRepeaterInNode(top);
        RenewControlIDsInNode(top, Count());
        CreateComItemsByXMLStr(NodeToText(top), &AList, QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual, false);
        if (canvas)
            canvas->ClearInvalidInteractiveTarget(AList);
    } catch (...) {
        failure = std::current_exception();
    }
    NotificationComsAdd(AList);
    FIsStopZOrderChangedNotify = false;
    FSelItems.clear();
    for (TWireComponent* c : AList)
        AddComToSelItems(c);
    SelCurrentItems();
    AList = MadeAsOneStep(this, AList);
    DispatchEvent(std::make_unique<TWireCreateComsFromXMLMessage>(text, TCreateComFromXMLZOrderMode::zmForceEqual, QPointF()));
    if (failure)
        std::rethrow_exception(failure);
}
