/*
 * Maintains the reverse index of links: the page a link points to holds, in its LinkSources, one
 * entry per pair of source page ID and component ID. UpdateComLinkSources applies a component's
 * current links to that index and does the adding for the other methods. When links change, old
 * targets must also lose their entries, either through a scan of the main module's nodes or by
 * comparing the links before and after.
 */
#include "PCommon/Pages/UWireAbstractDocument.h"

#include "components/model/UWireComBase.h"
#include "editor/interaction/UWireLinksData.h"
#include "Tavren/Tavren.Logger.h"

void TWirePage::UpdateComLinkSources(TWireComponent* ACom, bool AAdd)
{
    TWireAbstractDocument* document = GetDocument();
    if (!document || !ACom || !ACom->Links())
        return;
    TWireLinks* links = ACom->Links();
    for (int i = 0; i < links->Count(); ++i) {
        TWireLink* link = links->Item(i);
        const QString target = link->TargetPageID();
        if (target.isEmpty() || target == TWireLink::BackTarget)
            continue;
        TWirePage* targetPage = document->FindPageByID(target);
        // A link to a page that no longer exists is cleared in the component itself, and this
        // happens when removing as well as when adding.
        if (!targetPage) {
            link->Clear();
            continue;
        }
        TWireComLinkSources* sources = targetPage->LinkSources();
        if (!sources)
            continue;
        if (AAdd) {
            TWireComLinkSource* source = sources->GetComLinkSource(ID(), ACom->ID());
            source->SetSourcePageID(ID());
            source->SetComID(ACom->ID());
        } else if (TWireComLinkSource* source = sources->FindComLinkSource(ID(), ACom->ID())) {
            sources->RemoveComLinkSource(source);
        }
    }
}

void TWirePage::RenewComLinkSources(TWireComponent* ACom)
{
    TWireAbstractDocument* document = GetDocument();
    if (!document || !ACom)
        return;
    // The earlier targets are not known here, so each page of the main module is searched for this
    // component's entry before the current links are added again.
    for (TWireAbstractNode* node : document->MainModule()->AllNodeItems())
        if (auto* target = dynamic_cast<TWirePage*>(node); target && target->LinkSources())
            if (TWireComLinkSource* source = target->LinkSources()->FindComLinkSource(ID(), ACom->ID()))
                target->LinkSources()->RemoveComLinkSource(source);
    UpdateComLinkSources(ACom, true);
}

// The two lists are matched by index; a component without an earlier text only gets its new links
// added.
void TWirePage::ComsLinksAssigned(const QList<TWireComponent*>& AComs, const QList<QVariant>& ABefore)
{
    for (int i = 0; i < AComs.size(); ++i)
        ComLinksChanged(AComs[i], i < ABefore.size() ? ABefore[i].toString() : QString());
}

void TWirePage::ComLinksChanged(TWireComponent* ACom, const QString& AOldLinks)
{
    TWireAbstractDocument* document = GetDocument();
    if (!document || !ACom)
        return;
    UpdateComLinkSources(ACom, true);
    if (AOldLinks.isEmpty())
        return;
    TWireLinks old;
    try {
        old.ImportFromXMLStr(AOldLinks);
    } catch (const std::exception& e) {
        // Without the old links there is nothing to forget; the new ones are known already.
        TLogger::GetInstance()->Warn(QStringLiteral("The links before a change could not be read: ")
                                     + QString::fromUtf8(e.what()));
        return;
    }
    TWireLinks* now = ACom->Links();
    for (int k = 0; k < old.Count(); ++k) {
        const QString id = old.Item(k)->TargetPageID();
        // A target still linked must keep its entry, which the call above has just confirmed. With
        // old targets A and B and new targets B and C, B and C are added and only A loses its
        // entry.
        bool kept = false;
        for (int n = 0; n < now->Count() && !kept; ++n)
            kept = now->Item(n)->TargetPageID() == id;
        TWirePage* page = id.isEmpty() || kept ? nullptr : document->FindPageByID(id);
        if (TWireComLinkSources* sources = page ? page->LinkSources() : nullptr)
            if (TWireComLinkSource* source = sources->FindComLinkSource(ID(), ACom->ID()))
                sources->RemoveComLinkSource(source);
    }
}
