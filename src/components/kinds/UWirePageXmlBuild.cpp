/*
 * Turns a stored page into a separate XML document in which include links and masters are replaced
 * by the components they refer to. Both build functions create a "wireup" root, copy the root
 * attributes, fill "controls" through TIncludeWalk, then renumber z-orders and expand masters
 * last. Expand and ExpandOne call each other down the chain of included pages, sharing one path
 * against cycles and one running total against growth. PageBuildsAsStored decides whether a
 * preview can skip the build, so a new step in BuildPageXMLWithIncludes needs a matching test
 * there.
 */
#include "components/kinds/UWirePageXmlBuild.h"

#include <QSet>
#include <algorithm>
#include <cstring>
#include <vector>

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireControlXmlFixup.h"
#include "components/model/UWireFactory.h"

namespace {

QString TypeOf(const pugi::xml_node& AControl)
{
    return QString::fromUtf8(AControl.attribute("controlTypeID").value());
}

long long CountControls(pugi::xml_node ARoot)
{
    return (long long)ControlsBelow(ARoot).size();
}

// The page a control includes: only its first link counts, and only when it is an applied
// include link.
QString IncludeTarget(const pugi::xml_node& AControl)
{
    // A control without links needs no test of its own: pugixml answers a null node for a missing
    // child, and the first child of a null node is null again.
    const pugi::xml_node first = AControl.child("links").first_child();
    if (!first)
        return QString();
    if (std::strcmp(first.attribute("linkType").value(), "ltIncludePage") != 0)
        return QString();
    if (!WireTextToBool(first.attribute("isApplyIncludePage").value(), false))
        return QString();
    return QString::fromUtf8(first.attribute("targetPageID").value());
}

// The page an include link names, when a build expands it: it exists and, in a team
// project, is not deleted.
TWirePage* IncludablePage(const TWireAbstractDocument* AProject, const QString& ATarget)
{
    // A missing project, an empty target and an unknown page end alike in null. Deletion marks are
    // looked at in team projects only.
    TWirePage* page = AProject && !ATarget.isEmpty() ? AProject->FindPageByID(ATarget) : nullptr;
    if (page && AProject->IsTeamProjectType() && (page->IsDeleted() || page->IsParentDeleted()))
        return nullptr;
    return page;
}

pugi::xml_node ChildOrNew(pugi::xml_node AParent, const char* AName)
{
    pugi::xml_node c = AParent.child(AName);
    return c ? c : AParent.append_child(AName);
}

// The state of one expansion run. Copied adds up over the whole run and is not reduced when a
// branch is finished, so it bounds the size of the result and not of one chain. Once Stopped is
// set, further links stay unexpanded while the copies already made remain in the result.
struct TIncludeWalk {
    const TWireAbstractDocument* Project = nullptr;
    bool ForFlow = false;
    long long Copied = 0;
    bool Stopped = false;

    void Stop(const QString& AWhy)
    {
        if (!Stopped)
            TLogger::GetInstance()->Warn(QStringLiteral("Page build: included pages are not expanded further: ") + AWhy);
        Stopped = true;
    }

    // Works in two passes: first the children of ASource are copied and the copies remembered,
    // then the links below those copies are expanded. Looping over ADest instead would go wrong at
    // the outermost level, where ADest is ATop: invisible components that deeper pages append
    // there would be visited a second time, after their page has left APath.
    void Expand(pugi::xml_node ATop, pugi::xml_node ADest, pugi::xml_node ASource, QStringList& APath)
    {
        // This trims ASource in place, so a caller of the flow form must hand in a scratch copy
        // and not the stored page.
        if (ForFlow)
            KeepSelectedContentPanelItems(ASource);
        std::vector<pugi::xml_node> copies;
        for (pugi::xml_node c = ASource.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            // The kind is tested for direct children of ASource. An invisible component held
            // inside a group is copied along with that group and stays in it.
            const bool invisible = TWireFactory::IsInvisualInteractiveCom(TypeOf(c));
            if (ForFlow && invisible)
                continue;
            copies.push_back((invisible ? ATop : ADest).append_copy(c));
        }
        for (pugi::xml_node copy : copies)
            for (pugi::xml_node control : ControlsBelow(copy))
                ExpandOne(ATop, control, APath);
    }

    // Expands the link of one control, if it has one that can be expanded. The tests that need no
    // page data come first, and both limits are checked before anything is copied, so a refused
    // inclusion leaves the control as it was.
    void ExpandOne(pugi::xml_node ATop, pugi::xml_node AControl, QStringList& APath)
    {
        const QString target = IncludeTarget(AControl);
        // The path breaks cycles: when A includes B and B includes A, the path is A, B at the
        // inner link, and that link is left alone.
        if (target.isEmpty() || APath.contains(target) || Stopped)
            return;
        TWirePage* page = IncludablePage(Project, target);
        if (!page)
            return;
        Pages::TWirePageDocument* doc = page->PageDocument();
        const pugi::xml_node controls = doc ? doc->GetControlsData() : pugi::xml_node();
        if (!controls)
            return;
        // The run form starts with the page itself on the path and so reaches 31 nested
        // inclusions; the flow form starts with an empty path and reaches 32.
        if (APath.size() >= kMaxIncludeDepth) {
            Stop(QStringLiteral("the pages include each other more than %1 deep.").arg(kMaxIncludeDepth));
            return;
        }
        // Counts the stored components of this one page, before the flow form trims its panels.
        // Pages nested in it are counted when their own links are reached.
        const long long count = CountControls(controls);
        // With 199,990 copied so far, a page of 10 components still fits exactly, while one of 20
        // would give 200,010 and stops the run.
        if (Copied + count > kMaxIncludedControls) {
            Stop(QStringLiteral("more than %1 components would be copied.").arg(kMaxIncludedControls));
            return;
        }
        Copied += count;
        APath.append(target);
        // Children the control already has are kept; the included components are appended after
        // them.
        const pugi::xml_node dest = ChildOrNew(AControl, "groupChildrenDescriptors");
        // Each inclusion carries identifiers of its own.
        pugi::xml_document scratch;
        // The identifiers are renewed on a scratch copy because the stored page must not change.
        // The scratch may go away on return, since Expand copies out of it.
        pugi::xml_node root = scratch.append_copy(controls);
        RenewIDsInSubtree(root);
        Expand(ATop, dest, root, APath);
        // Taking the page off again lets a sibling control include the same page; only pages on
        // the current chain are barred.
        APath.removeLast();
    }
};

const TWireAbstractDocument* ProjectOf(TWirePage* APage)
{
    return APage ? APage->GetDocument() : nullptr;
}

} // namespace

void ExpandMastersInXML(const TWireAbstractDocument* AProject, pugi::xml_document& ABuilt)
{
    const pugi::xml_node controls = ABuilt.document_element().child("controls");
    if (!controls)
        return;
    // The nodes are collected before the first change, because the loops below alter the tree that
    // this search runs over.
    std::vector<pugi::xml_node> masters;
    for (pugi::xml_node c : ControlsBelow(controls))
        if (TypeOf(c) == QLatin1String("Master"))
            masters.push_back(c);
    // A master held in another master's old children goes with them when those are
    // cleared: it is left out before anything changes.
    std::vector<pugi::xml_node> outer;
    for (pugi::xml_node m : masters) {
        bool nested = false;
        // Climbs from the master to the document. One ancestor in the list, at any distance, is
        // enough to leave it out; its node handle would otherwise dangle once the outer master is
        // cleared.
        for (pugi::xml_node p = m.parent(); p && !nested; p = p.parent())
            nested = std::find(masters.begin(), masters.end(), p) != masters.end();
        if (!nested)
            outer.push_back(m);
    }
    for (pugi::xml_node m : outer) {
        const QString masterID = QString::fromUtf8(m.attribute("masterID").value());
        pugi::xml_node children = ChildOrNew(m, "groupChildrenDescriptors");
        // Removing the first entry until none is left avoids stepping on from an entry that has
        // just been removed.
        while (children.first_attribute())
            children.remove_attribute(children.first_attribute());
        while (children.first_child())
            children.remove_child(children.first_child());
        TWireMasterPage* master = AProject && !masterID.isEmpty() ? AProject->FindMasterByID(masterID) : nullptr;
        TWireMasterDocument* mdoc = master ? master->MasterDocument() : nullptr;
        const pugi::xml_node masterControls = mdoc ? mdoc->GetControlsData() : pugi::xml_node();
        // A missing master or document falls through as null nodes, so the loop below does not run
        // and the group stays empty. The source is the child list of the first element in the
        // master's controls, not the controls list itself.
        const pugi::xml_node source = masterControls.first_child().child("groupChildrenDescriptors");
        for (pugi::xml_node c = source.first_child(); c; c = c.next_sibling())
            children.append_copy(c);
        pugi::xml_attribute type = m.attribute("controlTypeID");
        if (!type)
            type = m.append_attribute("controlTypeID");
        type.set_value("__group__");
        // Two components made from the same master would otherwise hold copies with the same
        // identifiers.
        RenewIDsInSubtree(m);
    }
}

// Each call has its own running total and stop mark. APath comes back as it was given, because the
// walk removes what it appends.
void ExpandIncludedPages(const TWireAbstractDocument* AProject, pugi::xml_node ATop, pugi::xml_node ADest,
                         pugi::xml_node ASource, QStringList& APath)
{
    TIncludeWalk walk{AProject, false};
    walk.Expand(ATop, ADest, ASource, APath);
}

void ExpandIncludedPagesForFlow(const TWireAbstractDocument* AProject, pugi::xml_node ATop, pugi::xml_node ADest,
                                pugi::xml_node ASource, QStringList& APath)
{
    TIncludeWalk walk{AProject, true};
    walk.Expand(ATop, ADest, ASource, APath);
}

QList<TWirePage*> PagesIncludedBy(TWirePage* APage)
{
    QList<TWirePage*> pages;
    const TWireAbstractDocument* project = ProjectOf(APage);
    // This also covers a null page, for which ProjectOf answers null, so the page's ID can be read
    // below.
    if (!project)
        return pages;
    QSet<QString> seen{APage->ID()};
    // Breadth first over the pages reached so far (the page itself first).
    QList<TWirePage*> queue{APage};
    // The loop goes by index because the queue grows while it is being read. It ends because an ID
    // enters seen once and is then skipped.
    for (qsizetype i = 0; i < queue.size(); ++i) {
        Pages::TWirePageDocument* doc = queue[i]->PageDocument();
        const pugi::xml_node controls = doc ? doc->GetControlsData() : pugi::xml_node();
        if (!controls)
            continue;
        for (pugi::xml_node control : ControlsBelow(controls)) {
            const QString target = IncludeTarget(control);
            if (target.isEmpty() || seen.contains(target))
                continue;
            // Marked before the lookup, so a target that cannot be included is looked up once. The
            // copy limits play no part here: the list may also name pages that a stopped build did
            // not reach.
            seen.insert(target);
            if (TWirePage* page = IncludablePage(project, target)) {
                pages.append(page);
                queue.append(page);
            }
        }
    }
    return pages;
}

std::unique_ptr<pugi::xml_document> BuildPageXMLWithIncludes(TWirePage* APage)
{
    if (!APage)
        throw Exception(QStringLiteral("No page to build."));
    Pages::TWirePageDocument* doc = APage->PageDocument();
    if (!doc)
        throw Exception(QStringLiteral("The page has no document."));
    const TWireAbstractDocument* project = ProjectOf(APage);
    auto built = std::make_unique<pugi::xml_document>();
    pugi::xml_node root = built->append_child("wireup");
    for (pugi::xml_attribute a : doc->XmlDocument().document_element().attributes())
        root.append_copy(a);
    pugi::xml_node controls = root.append_child("controls");
    // With the page itself on the path, a link back to it is not expanded in this form.
    QStringList path{APage->ID()};
    if (const pugi::xml_node source = doc->GetControlsData())
        ExpandIncludedPages(project, controls, controls, source, path);
    const TWireScreenOrientation orientation =
        project ? project->ProjectParam()->Params.ScreenOrientation : TWireScreenOrientation::WoPortrait;
    ConvertOldClipAreaToScrollView(orientation, root);
    RenumberZOrdersInXML(controls);
    // Masters come after the includes, so those brought in by included pages are expanded as well.
    // It also means that include links inside a master's components stay unexpanded, and that
    // those components are not part of the renumbering above.
    ExpandMastersInXML(project, *built);
    return built;
}

bool PageBuildsAsStored(TWirePage* APage)
{
    Pages::TWirePageDocument* doc = APage ? APage->PageDocument() : nullptr;
    // False sends BuildPreviewPageXML on to the full build, which reports the missing page or
    // document by throwing.
    if (!doc)
        return false;
    const pugi::xml_node root = doc->XmlDocument().document_element();
    // An old phone or tablet page may carry a clip band the build turns into a scroll view.
    const QString platform = QString::fromUtf8(root.attribute("platform").value());
    if (root.attribute("clipArea") && (platform == QLatin1String("WtMobile") || platform == QLatin1String("WtPad")))
        return false;
    const pugi::xml_node controls = doc->GetControlsData();
    if (!controls)
        return true;
    // Anywhere below: a master to expand or a link that may include a page.
    for (pugi::xml_node c : ControlsBelow(controls)) {
        if (std::strcmp(c.attribute("controlTypeID").value(), "Master") == 0)
            return false;
        // The applied flag is not read: a link that is not applied costs an unneeded build, but
        // the result is still right.
        if (std::strcmp(c.child("links").first_child().attribute("linkType").value(), "ltIncludePage") == 0)
            return false;
    }
    // Where z-orders are numbered only control elements: the build numbers every element
    // there, the canvas only controls.
    std::vector<pugi::xml_node> lists{controls};
    // Lists still to be checked wait on a stack. Their order does not matter, since one foreign
    // element anywhere decides the answer.
    while (!lists.empty()) {
        const pugi::xml_node list = lists.back();
        lists.pop_back();
        for (pugi::xml_node c = list.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            if (std::strcmp(c.name(), "control") != 0)
                return false;
            if (const pugi::xml_node children = c.child("groupChildrenDescriptors"))
                lists.push_back(children);
        }
    }
    return true;
}

std::unique_ptr<pugi::xml_document> BuildPreviewPageXML(TWirePage* APage)
{
    if (PageBuildsAsStored(APage))
        return nullptr;
    return BuildPageXMLWithIncludes(APage);
}

std::unique_ptr<pugi::xml_document> BuildPageFlowXML(TWirePage* APage)
{
    if (!APage)
        throw Exception(QStringLiteral("No page to build."));
    Pages::TWirePageDocument* doc = APage->PageDocument();
    if (!doc)
        throw Exception(QStringLiteral("The page has no document."));
    // A scratch copy: the flow form trims content panels in its source.
    pugi::xml_document scratch;
    pugi::xml_node scratchRoot = scratch.append_copy(doc->XmlDocument().document_element());
    auto built = std::make_unique<pugi::xml_document>();
    pugi::xml_node root = built->append_child("wireup");
    for (pugi::xml_attribute a : scratchRoot.attributes())
        root.append_copy(a);
    // Unlike the run form, this one carries the "param" element over with its attributes and
    // children.
    if (const pugi::xml_node param = scratchRoot.child("param")) {
        pugi::xml_node copy = root.append_child("param");
        for (pugi::xml_attribute a : param.attributes())
            copy.append_copy(a);
        for (pugi::xml_node c = param.first_child(); c; c = c.next_sibling())
            copy.append_copy(c);
    }
    pugi::xml_node controls = root.append_child("controls");
    // An empty path: a page that includes itself is shown one level deep.
    QStringList path;
    if (const pugi::xml_node source = scratchRoot.child("controls"))
        ExpandIncludedPagesForFlow(ProjectOf(APage), controls, controls, source, path);
    RenumberZOrdersInXML(controls);
    ExpandMastersInXML(ProjectOf(APage), *built);
    return built;
}
