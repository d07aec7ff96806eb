/*
 * Turns a project into a browsable HTML package: a template archive receives the display options,
 * the page documents, and for each page a picture with a JSON description for the player.
 * TWireExportHtml::ExportSource gathers the template, the source archive and the render inputs.
 * HtmlPackage::Export then packs the text on one thread while a pool draws the pages with
 * RenderPage, and AddPages joins both. RenderPage alters its offscreen page while drawing, so its
 * steps depend on their order. Picture names are formed once for the JSON and again for the
 * archive, so layer and state numbers must agree on both sides.
 */
#include "PWirefold/Export/UWireExportHtml.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <functional>
#include <pugixml.hpp>
#include <cerrno>
#include <future>
#include <map>
#include <mutex>

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "PCommon/Pages/UWireProjectFragment.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "PWirefold/Caches/UWireCache.h"
#include "PWirefold/Export/UPngEncoder.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/kinds/UWireContentPanel.h"
#include "components/kinds/UWirePopupPanels.h"
#include "components/kinds/UWireScrollView.h"
#include "components/kinds/UWireStackPanels.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireInteractiveTargets.h"
#include "components/model/UWireRootGroup.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireInteractiveCommands.h"
#include "editor/interaction/UWireLinksData.h"
#include "editor/preview/UWireInteractiveCmdParse.h"

namespace {

// Places in the template that BuildText fills. Without the first, "js/config.js" is written back
// unchanged, as the replacement finds nothing.
const QByteArray kConfigMarker = QByteArrayLiteral("<!-- CONFIG -->");
const QByteArray kDataMarker = QByteArrayLiteral("<!-- DATA -->");

// One path for the whole process, kept in a function-local static. Empty means that
// GetTemplatePath falls back to the dat folder.
QString& TemplateOverride()
{
    static QString path;
    return path;
}

// Drops the three bytes EF BB BF. The text is embedded in the middle of "index.html", where a byte
// order mark would stand as a stray character before the XML.
QByteArray WithoutBom(const QByteArray& AText)
{
    return AText.startsWith("\xEF\xBB\xBF") ? AText.mid(3) : AText;
}

// Callers add their own keys to the returned object, so "x", "y", "w" and "h" are taken in the
// objects built from it.
QJsonObject RectJson(const QRectF& ARect)
{
    return QJsonObject{{"x", ARect.x()}, {"y", ARect.y()}, {"w", ARect.width()}, {"h", ARect.height()}};
}

// Booleans and numbers keep their JSON type; other values go through toString, which gives an
// empty text for a type without a text form. Integers pass through double, which is exact up to
// 2^53.
QJsonValue ParamJson(const QVariant& AValue)
{
    switch (AValue.typeId()) {
    case QMetaType::Bool:
        return AValue.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return AValue.toDouble();
    default:
        return AValue.toString();
    }
}

// When a parameter name occurs twice, the first one wins, since later ones are not inserted.
QJsonObject CommandJson(const TInteractiveCommand& ACommand)
{
    QJsonObject params;
    for (const auto& p : ACommand.FParams.Items)
        if (!params.contains(p->ParamName))
            params.insert(p->ParamName, ParamJson(p->Value));
    return QJsonObject{{"name", ACommand.FCmdName}, {"params", params}};
}

// A command that changes how a component looks (its text or a colour): the player swaps the
// component's picture for one drawn with the change.
struct TStateCommand {
    // Target is the ID of the component to change. Command is borrowed from the entry's command
    // items, so the list must not outlive the page it was collected from.
    QString Target;
    TInteractiveCommand* Command;
};

// A name listed here gets a state number in EventsJson and is handed to DrawState. There the
// switch and scroll commands go to DrawContainerState and the text and colour commands to the
// registered parser; a new name needs one of these two ways to yield a picture.
bool IsStateCommand(const QString& AName)
{
    return AName == QLatin1String("Set Text") || AName == QLatin1String("Set Color")
        || AName == QLatin1String("Set Text Color") || AName == QLatin1String("Switch Stack Panel")
        || AName == QLatin1String("Scroll Position");
}

// Commands that open or close a pop-up: the pop-up's content travels as a picture of its own
// that the player places, shows and hides as the pop-up's settings say.
bool IsPopupCommand(const QString& AName)
{
    return AName == QLatin1String("Popup State Change") || AName == QLatin1String("Hover");
}

// Converts one entry's events to nested JSON and collects on the way what RenderPage has to draw.
// The three lists are appended to, not cleared, so they grow over all entries of a page. A state
// number is an index into AStates: with two commands already collected, the next one gets 2.
QJsonArray EventsJson(const TInteractiveData& AData, QStringList& ATargets, std::vector<TStateCommand>& AStates,
                      QStringList& APopups)
{
    QJsonArray events;
    for (const auto& ev : AData.FEventItems.Items) {
        // An event switched off in the editor does not run in its preview either.
        if (!ev->FIsChecked)
            continue;
        QJsonArray behaviours;
        for (const auto& b : ev->FBehaviourItems) {
            QJsonArray targets;
            for (const auto& t : b->FTargetItems) {
                // A target without an ID is dropped together with its commands, so they take up no
                // state numbers.
                if (t->FTargetID.isEmpty())
                    continue;
                QJsonArray commands;
                for (const auto& c : t->FCommandItems.Items) {
                    QJsonObject command = CommandJson(*c);
                    if (IsStateCommand(c->FCmdName)) {
                        // The size has to be read before the push below: it is then the index the
                        // new element will have.
                        command.insert("state", int(AStates.size()));
                        AStates.push_back({t->FTargetID, c.get()});
                    }
                    // The same pop-up may be added several times; RenderPage only asks whether its
                    // ID is contained.
                    if (IsPopupCommand(c->FCmdName))
                        APopups << t->FTargetID;
                    commands.append(command);
                }
                targets.append(QJsonObject{{"target", t->FTargetID},
                                           {"sequence", t->FExecMode == TInteractiveExecuteMode::emSequence},
                                           {"recovery", t->FIsAutoRecovery},
                                           {"loop", t->FIsLoop},
                                           {"commands", commands}});
                // Targets are collected whatever their commands are, as RenderPage gives each one
                // it finds, pop-ups aside, a picture of its own.
                ATargets << t->FTargetID;
            }
            behaviours.append(QJsonObject{{"wait", b->FIsWait},
                                          {"sequence", b->FExecMode == TInteractiveExecuteMode::emSequence},
                                          {"loop", b->FIsLoop},
                                          {"targets", targets}});
        }
        events.append(QJsonObject{{"type", ev->FEventType}, {"behaviours", behaviours}});
    }
    return events;
}

// The components of the page in painting order (children above their parent, siblings by
// their z value), with their depth.
void CollectComponents(QGraphicsItem* AItem, int ADepth, std::vector<std::pair<TWireComponent*, int>>& AList)
{
    // childItems returns a list of its own, so sorting it does not reorder the page. The stable
    // sort keeps siblings of equal z in the order the scene lists them.
    QList<QGraphicsItem*> children = AItem->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](QGraphicsItem* a, QGraphicsItem* b) { return a->zValue() < b->zValue(); });
    for (QGraphicsItem* child : children) {
        QGraphicsObject* o = child->toGraphicsObject();
        // A child that is no TWireComponent is left out with everything below it. For an item that
        // is no QGraphicsObject the pointer is null, which qobject_cast passes on as null.
        if (auto* com = qobject_cast<TWireComponent*>(o)) {
            // The parent is added before its children. For B (z 0) and A (z 1) holding A1 the list
            // is B 0, A 0, A1 1.
            AList.emplace_back(com, ADepth);
            CollectComponents(child, ADepth + 1, AList);
        }
    }
}

// Expects a rectangle in the component's own coordinates, whereas the bound used by
// ValidBoundInRoot is in those of its parent.
QRectF InRoot(TWireComponent* ACom, TWireRootGroup* ARoot, const QRectF& ALocal)
{
    return ACom->mapRectToItem(ARoot, ALocal);
}

// The area the component's picture covers, in page coordinates (the bound is its parent's).
QRectF ValidBoundInRoot(TWireComponent* ACom, TWireRootGroup* ARoot)
{
    // An item without a parent has nothing to map from, so its bound is returned as it is.
    const QRectF bound = ACom->GetValidBound();
    return ACom->parentItem() ? ACom->parentItem()->mapRectToItem(ARoot, bound) : bound;
}

} // namespace

// ---- the package ----

bool HtmlPackage::IsGuidToken(const QString& AText)
{
    static const QRegularExpression guid(
        QStringLiteral("^\\{?[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}?$"));
    // The pattern makes each brace optional by itself; this comparison rejects a text with only
    // one of them.
    return guid.match(AText).hasMatch() && (AText.startsWith(u'{') == AText.endsWith(u'}'));
}

// Layer 0 is the page itself, and its layers count from 1: for the safe ID "abc" the names are
// "app/pages/abc.png" and, for layer 2, "app/pages/abc-2.png". RenderPage writes these names into
// the JSON and AddPages stores the files under them.
QString HtmlPackage::PictureName(const QString& APageID, int ALayer)
{
    const QString base = QStringLiteral("app/pages/") + WireCache::SafeID(APageID);
    return ALayer > 0 ? base + QStringLiteral("-%1.png").arg(ALayer) : base + QStringLiteral(".png");
}

// The "-s" keeps the two numberings apart: state 2 ends in "-s2.png", layer 2 in "-2.png". Pop-up
// contents use these names too.
QString HtmlPackage::StatePictureName(const QString& APageID, int AState)
{
    return QStringLiteral("app/pages/") + WireCache::SafeID(APageID) + QStringLiteral("-s%1.png").arg(AState);
}

// Maps a name of the project archive to its place in the package, or to an empty string when the
// entry is not to be copied. The kinds are told by the start of the name, so "WFX/a.wfx" becomes
// "app/WFX/a.xml".
QString HtmlPackage::PackageEntryName(const QString& AArchiveName)
{
    const QString& n = AArchiveName;
    const bool copied = n.startsWith(QLatin1String("WFX")) || n.startsWith(QLatin1String("Config"))
        || n.startsWith(ThumbFolderName) || n.startsWith(AssetFolderName)
        || n.startsWith(IndexEntryName);
    // Both reasons give the same empty result; BuildText checks the name again to warn about the
    // unsafe ones only.
    if (!copied || !IsSafeZipEntryName(n))
        return QString();
    // Only the exact index name is renamed; a longer name that merely starts with it keeps its own
    // under "app/".
    if (n == IndexEntryName)
        return QStringLiteral("app/Main.xml");
    QString out = n;
    // Four characters are the length of ".wfx". The comma joins both steps into the one statement
    // the condition governs.
    if (out.endsWith(QLatin1String(".wfx")))
        out.chop(4), out += QStringLiteral(".xml");
    return QStringLiteral("app/") + out;
}

// Makes the package without page pictures: the template with options set, the copied project
// entries, and the documents embedded in "index.html". It uses only its arguments and the logger,
// which lets Export run it beside the drawing.
QByteArray HtmlPackage::BuildText(const QByteArray& ATemplate, const QByteArray& ASource, const THtmlOptions& AOptions)
{
    TZipArchive source(ASource, false);
    TZipArchive package(ATemplate, true);

    // The display options.
    const QByteArray config = package.Read(QStringLiteral("js/config.js"));
    QByteArray newConfig = config;
    newConfig.replace(kConfigMarker, "window.config=" + BuildShareOptionsJson(AOptions).toUtf8());
    package.Write(QStringLiteral("js/config.js"), newConfig);

    // The page documents and the index, embedded in "index.html".
    const QByteArray page = package.Read(QStringLiteral("index.html"));
    // Without the marker this is -1: the whole page goes out first and the script elements follow
    // at its end.
    const qsizetype at = page.indexOf(kDataMarker);
    QByteArray out;
    // Only a capacity to avoid repeated growth. The source size is that of the archive, so
    // unpacked pages may still need more.
    out.reserve(page.size() + ASource.size());
    out += at < 0 ? page : page.left(at);
    for (const QString& name : source.Names()) {
        const QString target = PackageEntryName(name);
        if (target.isEmpty()) {
            if (!IsSafeZipEntryName(name))
                TLogger::GetInstance()->Warn(QStringLiteral("HTML package: entry \"%1\" skipped (unsafe name).").arg(name));
            continue;
        }
        // Each entry is written to the package in any case; the code further down decides whether
        // it is embedded as well.
        const QByteArray bytes = source.Read(name);
        // The package is packed on one thread after the pages: the fastest deflate level keeps
        // it from costing more than drawing them.
        const bool isPicture = name.startsWith(ThumbFolderName) || name.startsWith(AssetFolderName);
        package.Write(target, bytes, isPicture ? 0 : 1);
        const bool isPage = name.endsWith(QLatin1String(".wfx"));
        // Pictures and configuration entries exist only as files, while pages and the index also
        // go into "index.html".
        if (!isPage && name != IndexEntryName)
            continue;
        // The index is embedded under the fixed ID "main"; pages take theirs from the file name.
        QString id = QStringLiteral("main");
        if (isPage) {
            // Takes the part after the last slash of either kind: "WFX/x.wfx" gives "x.wfx", and
            // cutting at the last dot leaves "x" as the ID.
            const QString base = name.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
            id = base.left(base.lastIndexOf(u'.'));
            // Only a GUID may go into the element's attribute.
            if (!IsGuidToken(id)) {
                // The entry has already been written as a file at this point; only its script
                // element is left out.
                TLogger::GetInstance()->Warn(QStringLiteral("HTML package: page \"%1\" not embedded (not a page ID).").arg(name));
                continue;
            }
        }
        const QByteArray text = WithoutBom(bytes);
        // The element ends at the first "</script": content holding one would inject markup.
        if (text.toLower().contains("</script"))
            throw ETavrenError(QString(MessageTexts[msgExportHtmlPageUnsafe]).replace(QStringLiteral("%s"), id));
        // Appended piece by piece: the page's text is copied once.
        out += "<script id='";
        out += id.toUtf8();
        out += "' type='application/xml'>";
        out += text;
        out += "</script>";
    }
    // Puts back the rest of the template page behind the marker. When there was no marker the page
    // went out whole before the scripts, so nothing is left to add.
    if (at >= 0)
        out += page.mid(at + kDataMarker.size());
    package.Write(QStringLiteral("index.html"), out, 1);

    return package.Commit();
}

// Adds the pictures and "app/pages/index.js" to a package made by BuildText. The position in
// LayerPngs decides a layer's number, so the vector must keep the order in which RenderPage
// numbered the layers.
QByteArray HtmlPackage::AddPages(const QByteArray& ATextPackage, const std::vector<THtmlPage>& APages)
{
    TZipArchive package(ATextPackage, true);
    // The page pictures and what the player knows of each page, as the render threads wrote it.
    QByteArray index = "window.wfPages={";
    bool first = true;
    for (const THtmlPage& p : APages) {
        // The ID becomes a quoted key below and is not escaped, so a page with any other kind of
        // ID gets neither pictures nor an entry.
        if (!IsGuidToken(p.PageID))
            continue;
        package.Write(PictureName(p.PageID, 0), p.Png, 0);
        for (size_t i = 0; i < p.LayerPngs.size(); ++i)
            package.Write(PictureName(p.PageID, int(i) + 1), p.LayerPngs[i], 0);
        // State numbers travel with their pictures instead of following from the position, because
        // commands that drew nothing leave gaps.
        for (const auto& [state, png] : p.StatePngs)
            package.Write(StatePictureName(p.PageID, state), png, 0);
        if (!first)
            index += ',';
        // Cleared only for a page that is written, so a skipped first page leaves no leading
        // comma.
        first = false;
        // Data is inserted as it stands and has to be a complete JSON object. Two pages give
        // window.wfPages={"id1":{...},"id2":{...}};
        index += '"' + p.PageID.toUtf8() + "\":" + p.Data;
    }
    index += "};\n";
    package.Write(QStringLiteral("app/pages/index.js"), index, 1);
    return package.Commit();
}

// The same two steps as Export, one after the other, for pages that are already drawn.
QByteArray HtmlPackage::Build(const QByteArray& ATemplate, const QByteArray& ASource, const THtmlOptions& AOptions,
                              const std::vector<THtmlPage>& APages)
{
    return AddPages(BuildText(ATemplate, ASource, AOptions), APages);
}

// Runs BuildText and the drawing at the same time and joins them at the end. The result is
// complete package bytes or an exception; nothing is written to disk here.
QByteArray HtmlPackage::Export(const QByteArray& ATemplate, const QByteArray& ASource, const THtmlOptions& AOptions,
                               const std::vector<TPageRenderInput>& AInputs)
{
    // The pictures of text and colour commands are drawn by the preview's own command code.
    static std::once_flag parsers;
    // Done before the pool starts, because DrawState looks the parsers up while pages are being
    // drawn. The lookup first avoids registering them again when another part of the program has
    // done so.
    std::call_once(parsers, [] {
        if (!FindInteractiveCommandParserClass(QStringLiteral("Set Text")))
            RegisterInteractiveCommandParsers();
    });
    // The text of the package is packed on a thread of its own while the pool draws.
    std::future<QByteArray> text =
        std::async(std::launch::async, [&] { return BuildText(ATemplate, ASource, AOptions); });
    std::vector<THtmlPage> pages;
    pages.reserve(AInputs.size());
    try {
        TPageRenderPool pool;
        // The callback appends to the vector without a lock, so the pool must not call it from two
        // threads at once. The order of the pages does not matter, as each carries its own ID.
        pool.Render(AInputs, PageOptions(), [&](TPageRenderResult&& r) { pages.push_back(ToPackagePage(std::move(r))); },
                    &RenderPage);
    } catch (...) {
        // The packing thread uses the arguments by reference, so it has to end before this
        // function does. Waiting does not fetch its exception, so the drawing error is the one
        // passed on.
        text.wait();
        throw;
    }
    // get waits for the packing thread and rethrows what it raised, such as the error for a page
    // whose text cannot be embedded.
    return AddPages(text.get(), pages);
}

// All pages are drawn with these options: scale 1, an opaque background, no device shell and no
// border line. Comment components stay included, but RenderPage has drawn them as layers and
// hidden them by the time the page picture is made.
TExportOptions HtmlPackage::PageOptions()
{
    TExportOptions o;
    o.UseType = TWireImageUseType::UsHtml;
    o.Scale = 1;
    o.IsIncludeDeviceShell = false;
    o.IsIncludeBorderLine = false;
    o.IsIncludeCommentComs = true;
    o.IsExportValidRect = false;
    o.SetIsTransparentBackground(false);
    return o;
}

namespace {

// Rounds to the nearest whole number; under the default rounding mode a half goes to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4.
int IntParam(const TInteractiveCommand& ACommand, const QString& AName, int ADefault)
{
    try {
        return int(std::nearbyint(InteractiveNumber(ACommand.GetValue(AName), AName)));
    } catch (const std::exception&) {
        // An absent or malformed number takes the default.
        LogHandledException(QStringLiteral("IntParam"), TLevel::Debug());
        return ADefault;
    }
}

// A stack or content panel showing the command's item, or a scroll view at the command's
// position, drawn by ADraw and then put back. The preview switches without changing the
// picture when the item is the shown one; the player still needs a picture for it, as it
// may come back to it from another item. An item that does not exist draws nothing: the
// preview only warns then.
void DrawContainerState(TWireComponent* ACom, const TInteractiveCommand& ACommand, const std::function<void()>& ADraw)
{
    if (ACommand.FCmdName == QLatin1String("Scroll Position")) {
        // Returning without calling ADraw leaves the caller's picture null, and RenderPage then
        // lists no state for the command.
        auto* view = dynamic_cast<IInteractiveScrollView*>(ACom);
        if (!view || !view->CanScrollVert())
            return;
        // How far the content can move. Content of 1000 in a view of 400 has a range of 600, so
        // ScrollTo 1 gives 300, 2 gives 600 and any other value the top.
        const double range = double(view->ContentHeight()) - double(ACom->Height());
        double pos = 0;
        switch (IntParam(ACommand, QStringLiteral("ScrollTo"), 0)) {
        case 1: pos = std::nearbyint(range / 2); break;
        case 2: pos = range; break;
        default: break;
        }
        // The view scrolls its content panel only while a preview runs: the panel is moved
        // for the drawing instead.
        auto* scrollView = qobject_cast<TWireScrollView*>(ACom);
        QGraphicsItem* panel = scrollView ? scrollView->ContentPanelChild() : nullptr;
        if (!panel)
            return;
        const QPointF old = panel->pos();
        // Scrolling down means moving the panel up, hence the negative value; the horizontal
        // position is kept.
        panel->setPos(old.x(), -pos);
        ADraw();
        // Put back at once, because further states and the component's bound are taken from the
        // same page afterwards.
        panel->setPos(old);
        return;
    }
    // RenderPage reads the same key, spelled the same way, for the "index" of a state. A missing
    // value gives -1, which is out of range and draws nothing.
    const int index = IntParam(ACommand, QStringLiteral("SelecedIndex"), -1);
    // Shared by both kinds of panel. AOld is read when the arguments are evaluated, before ASelect
    // changes anything, so it is the item to return to.
    const auto drawItem = [&](int ACount, int AOld, const std::function<void(int)>& ASelect) {
        if (index < 0 || index >= ACount)
            return;
        ASelect(index);
        ADraw();
        ASelect(AOld);
    };
    if (auto* stack = qobject_cast<TWireStackPanel*>(ACom))
        drawItem(stack->ItemCount(), stack->ItemIndex(), [stack](int i) { stack->SetItemIndex(i); });
    else if (auto* content = dynamic_cast<IInteractiveContentPanel*>(ACom))
        drawItem(content->ItemCount(), content->SelectedIndex(), [content](int i) { content->SetSelectedIndex(i); });
}

// How the preview switches the items of a stack or content panel, for the player to do the
// same: the animation ("none", "push", "slide", "fade"), its length in milliseconds, the item
// shown now, and whether the item comes from the side of the later one (content panels) or
// always from the right (stack panels). Empty for other components.
QJsonObject SwitchJson(TWireComponent* ACom)
{
    // Has no initial value: the two panel branches set it and the remaining one returns before it
    // is read.
    TStackPanelAniType ani;
    int duration = 0, index = -1;
    bool byOrder = false;
    if (auto* stack = qobject_cast<TWireStackPanel*>(ACom)) {
        ani = stack->AniType();
        index = stack->ItemIndex();
        // The stack panel's switch commands keep the common default length.
        const TInteractiveCommand* move = StandardCommandDefaults(QStringLiteral("Move"));
        // Without registered defaults for "Move" the length is 0.
        duration = move ? IntParam(*move, QStringLiteral("AniDuration"), 0) : 0;
    } else if (auto* content = qobject_cast<TWireContentPanelBase*>(ACom)) {
        ani = content->AniType();
        index = content->SelectedIndex();
        duration = content->AniDuration();
        byOrder = true;
    } else {
        return {};
    }
    // Any animation type other than these three is passed on as "none".
    const char* name = ani == TStackPanelAniType::spaPush    ? "push"
                     : ani == TStackPanelAniType::spaSlide ? "slide"
                     : ani == TStackPanelAniType::spaFade  ? "fade"
                                                           : "none";
    return QJsonObject{{"ani", QLatin1String(name)}, {"duration", duration}, {"index", index}, {"byOrder", byOrder}};
}

// The page's own remark, as the page's document holds it.
QString PageRemark(const TPageRenderInput& AInput)
{
    // Pages without a document or without a "param" element have an empty remark. The stored text
    // is URL-encoded, hence the decoding below.
    if (!AInput.Xml)
        return QString();
    const pugi::xml_node param = AInput.Xml->document_element().child("param");
    return param ? UrlDecodeSafe(ReadXmlChildText(param, "remark")) : QString();
}

// How the preview opens a pop-up: where its content goes, its animation, its background and
// which clicks close it. The picture's bounds ABound are where the content is designed; in the
// preview the content leaves the pop-up for the page, keeping its own position, and then
// follows the pop-up's position rule ("left"/"top": the content's corner there).
QJsonObject PopupJson(TWirePopupPanelBase* APopup, TWireComponent* AContent, TWireRootGroup* ARoot, const QRectF& ABound,
                      const QSizeF& APage, TWirePlatform APlatform)
{
    // The platform decides two things here: whether a free pop-up is pushed up to fit the page,
    // and which animation setting is read.
    const bool mobile = IsMobilePlatform(APlatform);
    const double w = AContent->Width(), h = AContent->Height();
    // Start from the content's own position; the policies below overwrite only the coordinates
    // they govern.
    double x = AContent->X(), y = AContent->Y();
    const double margin = APopup->PositionMargin()->Value();
    switch (APopup->PositionPolicy()) {
    case TPopupPanelPositionPolicy::ppFree:
        // On a page 667 high, content 300 high at y 500 would end at 800, so it moves up to 367.
        // Content taller than the page starts at 0.
        if (mobile && y + h > APage.height())
            y = std::max(0.0, APage.height() - h);
        break;
    case TPopupPanelPositionPolicy::ppScreenFix:
        // Top and bottom set only y and leave x at the content's own value. For the bottom, a page
        // of 667, a margin of 20 and a height of 200 give 447.
        switch (APopup->PositionScreenMode()) {
        case TPopupPositoinScreenMode::psTop: y = margin; break;
        case TPopupPositoinScreenMode::psCenter:
            // The rounding comes before the halving, so half units remain possible: 667 and 200
            // give 467 / 2 = 233.5.
            y = std::round(APage.height() - h) / 2;
            x = std::round(APage.width() - w) / 2;
            break;
        case TPopupPositoinScreenMode::psBottom: y = APage.height() - margin - h; break;
        }
        break;
    // Depends on the component that opens the pop-up, which is not known here. The content's own
    // position is passed on along with "policy", "comMode" and "margin".
    case TPopupPanelPositionPolicy::ppSourceCom: break;
    }
    // Both platforms share one numbering in the JSON: the desktop's fade and zoom are translated
    // to their mobile values, and its other types become none.
    TPopupPanelAniType_Mobile ani = APopup->AniType_Mobile();
    if (!mobile)
        ani = APopup->AniType() == TPopupPanelAniType::dnFade     ? TPopupPanelAniType_Mobile::aniFade
            : APopup->AniType() == TPopupPanelAniType::dnZoomIn ? TPopupPanelAniType_Mobile::aniZoomIn
                                                                : TPopupPanelAniType_Mobile::aniNone;
    const QColor colour = QColor::fromRgba(APopup->GetColor());
    QJsonObject o = RectJson(ABound);
    // The picture's corner from the content's own corner (a shadow may reach out of it).
    const QPointF corner = AContent->mapToItem(ARoot, QPointF(0, 0));
    // With a shadow reaching 4 units to the left of the content, dx is -4: the picture starts that
    // far before the content's corner.
    o.insert("dx", ABound.x() - corner.x());
    o.insert("dy", ABound.y() - corner.y());
    o.insert("left", x);
    o.insert("top", y);
    o.insert("contentX", AContent->X());
    o.insert("contentY", AContent->Y());
    o.insert("contentW", w);
    o.insert("contentH", h);
    // The policy, component mode, animation and close mode travel as the numbers of their
    // enumerators. Reordering those enumerations would change their meaning for the player.
    o.insert("policy", int(APopup->PositionPolicy()));
    o.insert("comMode", int(APopup->PositionComMode()));
    o.insert("margin", margin);
    o.insert("ani", int(ani));
    o.insert("duration", APopup->AniDuration()->Value());
    o.insert("delay", APopup->DelayBeforePopup()->Value());
    o.insert("background", APopup->IsShowBackground());
    // CSS expects the alpha between 0 and 1, so 128 of 255 becomes 0.502.
    o.insert("backgroundColor", QStringLiteral("rgba(%1,%2,%3,%4)")
                                    .arg(colour.red())
                                    .arg(colour.green())
                                    .arg(colour.blue())
                                    .arg(colour.alphaF(), 0, 'f', 3));
    o.insert("fade", APopup->IsBackgroundFade());
    o.insert("close", int(APopup->CloseByClickMode()));
    return o;
}

// The component drawn after the command, then put back as it was.
TPageRenderLayer DrawState(TWireComponent* ACom, TWireRootGroup* ARoot, TInteractiveCommand* ACommand, int AState,
                           float AScale)
{
    // The picture stays null when the container has nothing to show for the command or no parser
    // is registered. RenderPage takes that as "no picture for this state".
    TPageRenderLayer layer;
    layer.ComID = ACom->ID();
    layer.State = AState;
    if (ACommand->FCmdName == QLatin1String("Switch Stack Panel")
        || ACommand->FCmdName == QLatin1String("Scroll Position")) {
        // Bound and picture are both taken inside the callback, as the container is already back
        // at its old item or position when DrawContainerState returns.
        DrawContainerState(ACom, *ACommand, [&] {
            layer.Bound = ValidBoundInRoot(ACom, ARoot);
            layer.Image = TExportBitmapUtil::SnapBitmap(ACom, AScale);
        });
        return layer;
    }
    const TInteractiveParserFactory make = FindInteractiveCommandParserClass(ACommand->FCmdName);
    if (!make)
        return layer;
    // Only these properties are put back after the drawing. A command that changes another one
    // needs its name here, or the change would show in the pictures taken later.
    static const QStringList kProps{QStringLiteral("Text"), QStringLiteral("MultilineText"), QStringLiteral("Color"),
                                    QStringLiteral("TextColor")};
    // Read before the parser runs, and only for properties the component has, as the kinds differ
    // in what they publish.
    std::vector<std::pair<QString, QVariant>> before;
    for (const QString& name : kProps)
        if (ACom->HasPublishedProperty(name))
            before.emplace_back(name, ACom->GetComponentPropValue(name));
    std::unique_ptr<TWireInteractiveCmdParser> parser = make();
    parser->FCommand = ACommand;
    parser->FTargetCom = ACom;
    // Required by ParseCommand, but nothing here starts the animations it may receive: the picture
    // shows the state right after FDirectProc.
    TWireFloatAniList animations;
    parser->ParseCommand(animations);
    if (parser->FDirectProc)
        parser->FDirectProc();
    // A kind may size itself to its new text: the picture carries its own bounds, those
    // the snapshot draws.
    layer.Bound = ValidBoundInRoot(ACom, ARoot);
    layer.Image = TExportBitmapUtil::SnapBitmap(ACom, AScale);
    // Has to follow the snapshot and come before the next state of the same component, which must
    // start from the original look.
    for (const auto& [name, value] : before)
        ACom->SetComponentPropValue(name, value);
    return layer;
}

} // namespace

// Describes and draws one page. The data is collected first, as it tells what needs a picture of
// its own; then come the layers with their states, the pop-up contents and finally the page with
// all of these hidden. Exceptions derived from std::exception and any others are caught, so one
// failing page does not end the export.
TPageRenderResult HtmlPackage::RenderPage(const TPageRenderInput& AInput, const TExportOptions& AOptions)
{
    TPageRenderResult r;
    r.PageID = AInput.PageID;
    try {
        TOffscreenPageSubject subject(AInput);
        // May be null; the component list then stays empty and the page is drawn without layers,
        // links or entries.
        TWireRootGroup* root = subject.SnapRootGroup();
        std::vector<std::pair<TWireComponent*, int>> coms;
        if (root)
            CollectComponents(root, 0, coms);
        // emplace keeps the first component when an ID occurs twice, which is the one earlier in
        // painting order.
        std::map<QString, size_t> byID;
        for (size_t i = 0; i < coms.size(); ++i)
            byID.emplace(coms[i].first->ID(), i);

        // Pop-ups by their content: what lies inside one is placed, shown and hidden with it.
        std::map<const QGraphicsItem*, TWirePopupPanelBase*> popupByContent;
        // Also holds pop-ups without content, since these must be hidden for the page picture too.
        std::vector<TWirePopupPanelBase*> allPopups;
        for (const auto& [com, depth] : coms)
            if (auto* popup = qobject_cast<TWirePopupPanelBase*>(com)) {
                allPopups.push_back(popup);
                if (popup->Content())
                    popupByContent.emplace(popup->Content(), popup);
            }
        // Climbs from the parent, so a component does not count as lying inside itself, and the
        // nearest enclosing pop-up wins. The result is null for parts that lie on the page.
        const auto popupOf = [&](const TWireComponent* ACom) -> TWirePopupPanelBase* {
            for (const QGraphicsItem* i = ACom ? ACom->parentItem() : nullptr; i && i != root; i = i->parentItem())
                if (auto it = popupByContent.find(i); it != popupByContent.end())
                    return it->second;
            return nullptr;
        };
        // Objects without the "popup" key belong to the page itself.
        const auto markPopup = [&](QJsonObject& AObject, const TWireComponent* ACom) {
            if (TWirePopupPanelBase* popup = popupOf(ACom))
                AObject.insert("popup", popup->ID());
        };
        // A pop-up's content is hidden on the page: shown while its parts are drawn.
        for (TWirePopupPanelBase* popup : allPopups) {
            popup->setVisible(true);
            if (popup->Content())
                popup->Content()->setVisible(true);
        }

        // Link areas, interactions and remarks, in page coordinates.
        QJsonArray links, entries, remarks;
        QStringList targets, popupTargets;
        std::vector<TStateCommand> states;
        for (const auto& [com, depth] : coms) {
            // Components hidden on the page contribute no links, entries or remarks, except inside
            // a pop-up, where they may appear once it opens.
            if (!com->IsShowInParent() && !popupOf(com))
                continue;
            TWireLinks* l = com->Links();
            for (int i = 0; i < l->Count(); ++i) {
                TWireLink* link = l->Item(i);
                // Only valid links to pages are listed; links of other types are passed over.
                if (!link->IsValidLink() || link->FLinkType != TWireLinkType::ltPageLink)
                    continue;
                QJsonObject o = RectJson(InRoot(com, root, link->FArea.Coords()));
                o.insert("com", com->ID());
                o.insert("target", link->TargetPageID());
                o.insert("event", int(l->EventType()));
                o.insert("animate", int(l->Animate()));
                o.insert("duration", l->AnimateDuration());
                markPopup(o, com);
                links.append(o);
            }
            TInteractiveEntries* e = com->InteractiveEntries();
            for (int i = 0; i < e->Count(); ++i) {
                TInteractiveEntry* entry = e->Item(i);
                if (!entry->IsValidEntry())
                    continue;
                QJsonObject o = RectJson(InRoot(com, root, entry->FArea.Coords()));
                o.insert("com", com->ID());
                // The component's own bounds: pop-ups open beside the component that opens them.
                o.insert("bounds", RectJson(InRoot(com, root, com->LocalRect())));
                // Fills the lists from which the layers, states and pop-ups are drawn below, so
                // all entries have to be read before the drawing starts. State numbers run on from
                // one entry to the next.
                o.insert("events", EventsJson(entry->FData, targets, states, popupTargets));
                markPopup(o, com);
                entries.append(o);
            }
            // Trimming serves only the test: a remark of blanks is skipped, any other is passed on
            // with its blanks.
            if (!com->RemarkText().trimmed().isEmpty()) {
                QJsonObject o = RectJson(InRoot(com, root, com->LocalRect()));
                o.insert("com", com->ID());
                o.insert("text", com->RemarkText());
                markPopup(o, com);
                remarks.append(o);
            }
        }

        // The targets and the comment components alone, deepest first, each hidden once
        // drawn so that neither the page picture nor an enclosing one holds it. Pop-ups are
        // no layers: their content is drawn below.
        std::vector<size_t> layerComs;
        // Takes an index into coms. A component that several commands target, or that is a target
        // and a comment component at once, becomes one layer.
        const auto addLayer = [&](size_t AIndex) {
            if (qobject_cast<TWirePopupPanelBase*>(coms[AIndex].first))
                return;
            if (std::find(layerComs.begin(), layerComs.end(), AIndex) == layerComs.end())
                layerComs.push_back(AIndex);
        };
        // A target ID not found on this page yields no layer, though the event data still names
        // it.
        for (const QString& id : targets)
            if (auto it = byID.find(id); it != byID.end())
                addLayer(it->second);
        for (size_t i = 0; i < coms.size(); ++i)
            if (coms[i].first->IsCommentCom())
                addLayer(i);
        // Two orders are needed: this copy is sorted for drawing, while layerComs is later sorted
        // for the player.
        std::vector<size_t> drawOrder = layerComs;
        // If a panel at depth 0 and a button inside it at depth 1 are both targets, the button is
        // drawn and hidden first, and the panel's picture then comes out without it.
        std::stable_sort(drawOrder.begin(), drawOrder.end(),
                         [&](size_t a, size_t b) { return coms[a].second > coms[b].second; });
        std::map<size_t, TPageRenderLayer> drawn;
        std::vector<TPageRenderLayer> stateLayers;
        for (size_t i : drawOrder) {
            TWireComponent* com = coms[i].first;
            // A target may start out hidden, to be shown by a command, and still needs a picture:
            // it is switched on for the drawing and its setting is put back afterwards.
            const bool shown = com->IsShow();
            if (!shown)
                com->SetIsShow(true);
            TPageRenderLayer layer;
            layer.ComID = com->ID();
            layer.Image = TExportBitmapUtil::SnapBitmap(com, AOptions.Scale);
            // The index k is the number EventsJson gave the command. The states are drawn while
            // the component is still shown and its deeper layers are already hidden, so they match
            // the layer's own picture.
            for (size_t k = 0; k < states.size(); ++k)
                if (states[k].Target == layer.ComID)
                    stateLayers.push_back(DrawState(com, root, states[k].Command, int(k), AOptions.Scale));
            // Measured after the states were drawn, so it relies on DrawState having put the
            // component back.
            layer.Bound = ValidBoundInRoot(com, root);
            // The component's own setting comes from the saved flag, as it may have been switched
            // on above. Parts of a pop-up count as visible although the pop-up is closed.
            layer.Visible = shown && (com->IsShowInParent() || popupOf(com));
            if (!shown)
                com->SetIsShow(false);
            // Hides the graphics item only and is not undone; the IsShow setting has already been
            // restored.
            com->setVisible(false);
            drawn.emplace(i, std::move(layer));
        }
        // Indices into coms follow the painting order, so sorting them lists the layers from
        // bottom to top.
        std::sort(layerComs.begin(), layerComs.end());
        QJsonArray layers;
        for (size_t i : layerComs) {
            TPageRenderLayer& layer = drawn[i];
            QJsonObject o = RectJson(layer.Bound);
            o.insert("id", layer.ComID);
            o.insert("visible", layer.Visible);
            // Read before the append, so the first layer gets 1. This must match the layer's place
            // in r.Layers, from which AddPages derives the file name.
            o.insert("image", PictureName(AInput.PageID, int(layers.size()) + 1));
            if (const QJsonObject sw = SwitchJson(coms[i].first); !sw.isEmpty())
                o.insert("switch", sw);
            if (coms[i].first->IsCommentCom())
                o.insert("comment", true);
            markPopup(o, coms[i].first);
            layers.append(o);
            // Encoded here, on the thread that draws the page; the pixels are released right
            // after, so a page with many layers does not hold them all until the end.
            layer.Encoded = PngEncoder::Encode(layer.Image, false);
            layer.Image = QImage();
            r.Layers.push_back(std::move(layer));
        }
        QJsonObject statePictures;
        for (TPageRenderLayer& state : stateLayers) {
            // The command keeps its "state" number in the event data, but "states" has no entry
            // for it.
            if (state.Image.isNull())
                continue;
            QJsonObject o = RectJson(state.Bound);
            o.insert("image", StatePictureName(AInput.PageID, state.State));
            // The item a switch shows, for the player to tell which way it goes.
            if (const TInteractiveCommand* cmd = states[size_t(state.State)].Command;
                cmd->FCmdName == QLatin1String("Switch Stack Panel"))
                o.insert("index", IntParam(*cmd, QStringLiteral("SelecedIndex"), -1));
            // The key is the command's number as text: a command with "state" 3 finds its picture
            // under "3".
            statePictures.insert(QString::number(state.State), o);
            state.Encoded = PngEncoder::Encode(state.Image, false);
            state.Image = QImage();
            r.Layers.push_back(std::move(state));
        }

        // The pop-ups that commands open: their content as a picture (numbered after the
        // command pictures) and where and how the preview opens it.
        const QRectF pageArea = subject.SnapPageArea();
        QJsonObject popups;
        // States and pop-ups share one numbering and one form of file name. With four state
        // commands, 0 to 3 are taken and the first pop-up gets 4.
        int pictureNo = int(states.size());
        for (TWirePopupPanelBase* popup : allPopups) {
            TWireComponent* content = popup->Content();
            // Skips pop-ups without content, those no command of this page targets, and a second
            // one with the same ID.
            if (!content || !popupTargets.contains(popup->ID()) || popups.contains(popup->ID()))
                continue;
            TPageRenderLayer picture;
            picture.ComID = popup->ID();
            // The number is used up even if the picture turns out null. The gap does no harm, as
            // the JSON names each picture in full.
            picture.State = pictureNo++;
            picture.Image = TExportBitmapUtil::SnapBitmap(content, AOptions.Scale);
            picture.Bound = ValidBoundInRoot(content, root);
            if (picture.Image.isNull())
                continue;
            QJsonObject o = PopupJson(popup, content, root, picture.Bound, pageArea.size(), subject.SnapPlatform());
            o.insert("image", StatePictureName(AInput.PageID, picture.State));
            popups.insert(popup->ID(), o);
            picture.Encoded = PngEncoder::Encode(picture.Image, false);
            picture.Image = QImage();
            r.Layers.push_back(std::move(picture));
        }
        // Pop-ups are not on the page until opened.
        for (TWirePopupPanelBase* popup : allPopups)
            popup->setVisible(false);

        // Passed in as the wanted scale and read back as the one used, along with the origin. This
        // call must come after the layers and pop-ups have been hidden, or the page picture would
        // hold them as well.
        float scale = AOptions.Scale;
        const QImage image = TExportBitmapUtil::SnapBitmapWithImg(subject, AOptions, &scale, &r.Origin);
        // Raised to reach the handler below, which turns it into the placeholder page.
        if (image.isNull())
            throw ETavrenError(QStringLiteral("The page gave an empty picture."));
        r.Scale = scale;
        const QRectF& area = pageArea;
        // Origin and picture size are in pixels and are divided by the scale to give page units.
        // At scale 2, an origin of 20 and a width of 800 become imageX -10 and imageW 400.
        QJsonObject data{{"image", PictureName(AInput.PageID, 0)},
                         {"pageW", area.width()},
                         {"pageH", area.height()},
                         {"imageX", -r.Origin.x() / scale},
                         {"imageY", -r.Origin.y() / scale},
                         {"imageW", image.width() / scale},
                         {"imageH", image.height() / scale},
                         {"background", ColorToWebText(subject.SnapPageBackground(), false)},
                         {"layers", layers},
                         {"states", statePictures},
                         {"popups", popups},
                         {"links", links},
                         {"entries", entries},
                         {"remark", PageRemark(AInput)},
                         {"remarks", remarks}};
        r.Data = QJsonDocument(data).toJson(QJsonDocument::Compact);
        r.Encoded = PngEncoder::Encode(image, true);
    } catch (const std::exception& e) {
        r.Failure = ExceptionMessage(e);
    } catch (...) {
        r.Failure = QStringLiteral("Unknown error.");
    }
    // Layers finished before the failure are dropped, since the data written here lists none and
    // their files would have no use.
    if (r.Failed()) {
        // The page still shows, as the placeholder picture without links.
        r.Layers.clear();
        // A page without a known size is shown as 375 by 667.
        const QSize size = AInput.DefaultPageSize.isEmpty() ? QSize(375, 667) : AInput.DefaultPageSize;
        const QImage image = TPageRenderPool::Placeholder(size);
        r.Encoded = PngEncoder::Encode(image, true);
        // Holds the picture, the sizes and three empty lists; "states", "popups", "background" and
        // the remarks are absent for such a page.
        r.Data = QJsonDocument(QJsonObject{{"image", PictureName(AInput.PageID, 0)},
                                           {"pageW", size.width()},
                                           {"pageH", size.height()},
                                           {"imageX", 0},
                                           {"imageY", 0},
                                           {"imageW", size.width()},
                                           {"imageH", size.height()},
                                           {"layers", QJsonArray()},
                                           {"links", QJsonArray()},
                                           {"entries", QJsonArray()}})
                     .toJson(QJsonDocument::Compact);
    }
    return r;
}

// Takes over the encoded bytes without copying them and leaves AResult emptied.
THtmlPage HtmlPackage::ToPackagePage(TPageRenderResult&& AResult)
{
    THtmlPage p;
    p.PageID = AResult.PageID;
    p.Png = std::move(AResult.Encoded);
    for (TPageRenderLayer& l : AResult.Layers) {
        // States and pop-ups carry a number from 0 up, while layers have a negative one and are
        // known by their position. The order of the layers must therefore stay as RenderPage left
        // it.
        if (l.State >= 0)
            p.StatePngs.emplace_back(l.State, std::move(l.Encoded));
        else
            p.LayerPngs.push_back(std::move(l.Encoded));
    }
    p.Data = std::move(AResult.Data);
    return p;
}

// ---- writing ----

namespace {

// Turns a system error into a message the user can act on, and a general one for other codes. It
// never returns, so callers need no code after it.
[[noreturn]] void RaiseWriteError(int AErrno)
{
    switch (LastErrorTypeOf(AErrno)) {
    case TLastErrorType::ertPermissionError:
        throw EIngoreInfoError(MessageTexts[msgExportHtmlFailByByPermission]);
    case TLastErrorType::ertIsBeingUsed:
        throw EIngoreInfoError(MessageTexts[msgExportHtmlFailByByFileIsOccupied]);
    case TLastErrorType::ertNotEnoughDiskSpace:
        throw EIngoreInfoError(MessageTexts[msgExportHtmlFailByDiskFull]);
    default:
        throw EIngoreInfoError(MessageTexts[msgExportFail]);
    }
}

} // namespace

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failure before
// that leaves an existing file as it was.
void WriteExportFileAtomically(const QString& AFileName, const QByteArray& ABytes)
{
    QSaveFile file(AFileName);
    // Cleared so that a value left by an earlier call does not choose the wrong message.
    errno = 0;
    // When the system left no code, the file's own error decides between a permission error and a
    // general one.
    if (!file.open(QIODevice::WriteOnly))
        RaiseWriteError(errno ? errno : file.error() == QFileDevice::PermissionsError ? EACCES : EIO);
    errno = 0;
    if (file.write(ABytes) != ABytes.size()) {
        // Kept before cancelWriting, which may change errno.
        const int e = errno;
        file.cancelWriting();
        RaiseWriteError(e);
    }
    errno = 0;
    if (!file.commit())
        RaiseWriteError(errno);
}

void ExtractPackageToFolder(const QByteArray& APackage, const QString& AFolder)
{
    const QFileInfo target(AFolder);
    QDir parent = target.dir();
    if (!parent.mkpath(QStringLiteral(".")))
        RaiseWriteError(EACCES);
    // Unpacked beside the target first: a failure leaves the old folder as it was.
    const QString staging = parent.filePath(QStringLiteral(".%1.%2").arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
    // The staging folder lies in the target's parent, so the final rename stays within one folder.
    // The random part of its name keeps two exports apart.
    QDir stagingDir(staging);
    // Removes the staging folder on every way out. After a successful rename the path no longer
    // exists, so there is nothing to remove.
    auto cleanup = qScopeGuard([&] { stagingDir.removeRecursively(); });
    if (!stagingDir.mkpath(QStringLiteral(".")))
        RaiseWriteError(EACCES);
    TZipArchive zip(APackage, false);
    for (const QString& name : zip.Names()) {
        // Entries that stand for folders are skipped; the folders come into being from the paths
        // of the files in them.
        if (!IsSafeZipEntryName(name) || name.endsWith(u'/'))
            continue;
        const QString path = stagingDir.filePath(name);
        if (!QDir().mkpath(QFileInfo(path).path()))
            RaiseWriteError(errno);
        QFile f(path);
        errno = 0;
        const QByteArray bytes = zip.Read(name);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            RaiseWriteError(errno);
    }
    // The old folder is moved aside, the new one into place, then the old one goes.
    const QString old = staging + QStringLiteral(".old");
    const bool hadOld = target.exists();
    // The old folder has to go first, because QDir::rename does not replace an existing target.
    if (hadOld && !QDir().rename(target.absoluteFilePath(), old))
        RaiseWriteError(errno ? errno : EBUSY);
    if (!QDir().rename(staging, target.absoluteFilePath())) {
        // Kept before the rename that brings the old folder back, as that call may change errno.
        const int e = errno;
        if (hadOld)
            QDir().rename(old, target.absoluteFilePath());
        RaiseWriteError(e ? e : EBUSY);
    }
    // Comes last: until the new folder is in place, the old one is needed for going back.
    if (hadOld)
        QDir(old).removeRecursively();
}

// ---- the export ----

TWireExportHtmlResource::TWireExportHtmlResource() : FResouce(std::make_unique<TWireExportHtml>(this)) {}

TWireExportHtmlResource::~TWireExportHtmlResource() = default;

// An override set by SetTemplatePath goes before the "Html.zip" of the dat folder.
QString TWireExportHtmlResource::GetTemplatePath() const
{
    if (!TemplateOverride().isEmpty())
        return TemplateOverride();
    return QDir(GetDatFolder()).filePath(QStringLiteral("Html.zip"));
}

// Applies to all resource objects in the process; an empty path restores the default.
void TWireExportHtmlResource::SetTemplatePath(const QString& APath)
{
    TemplateOverride() = APath;
}

void TWireExportHtmlResource::ExportSource(TProjectManager* AManager, const TExportHtmlParams& AParams, QString& AResult)
{
    FResouce->ExportSource(AManager, AParams, AResult);
}

// Checks and reads everything first, builds the package in memory and touches the target folder
// only at the end, so an error before that leaves the target as it was.
void TWireExportHtml::ExportSource(TProjectManager* AManager, const TExportHtmlParams& AParams, QString&)
{
    const TExportHtmlOptions& o = AParams.HtmlOptions;
    if (!AManager || !AManager->GetDocument() || o.TargetFloder.isEmpty())
        throw ETavrenError(MessageTexts[msgExportFail]);
    // The export reads the project from its file, so changes that are only in memory would be
    // missing. Pending changes are saved here; a project for which CanSaveAs holds, or whose
    // saving fails, is refused.
    if (AManager->CanSaveAs() || (AManager->CanSave() && !AManager->Save()))
        throw EIngoreInfoError(MessageTexts[msgExportAppBeforeSave]);
    const QString templatePath = FHtmlResource->GetTemplatePath();
    QFile templateFile(templatePath);
    if (!templateFile.exists() || !templateFile.open(QIODevice::ReadOnly))
        throw ETavrenError(MessageTexts[msgExportAppTemplateFileMissing]);
    const QByteArray templateBytes = templateFile.readAll();

    // The source archive: the project file, or a fragment of the selected pages.
    QByteArray sourceBytes;
    // Names the fragment, and later the zip or the folder of the export.
    const QString name = WireCache::SafeTitle(AManager->GetName());
    if (o.IsOnlyExportSelected) {
        // The folder and the fragment in it vanish at the end of this block, so the bytes have to
        // be read before that.
        QTemporaryDir temp;
        if (!temp.isValid())
            throw EIngoreInfoError(MessageTexts[msgExportFail]);
        // Brings the selection up to date before the fragment is made from it; without a display
        // this step is skipped.
        if (AManager->Display())
            AManager->Display()->RefreshSelectedPages();
        const QString fragment = temp.filePath(name + QStringLiteral(".wf"));
        TProjectFragment(AManager).ExportFragmentThrowError(fragment);
        QFile f(fragment);
        if (!f.open(QIODevice::ReadOnly))
            throw EIngoreInfoError(MessageTexts[msgExportFail]);
        sourceBytes = f.readAll();
    } else {
        QFile f(AManager->FileName());
        if (!f.open(QIODevice::ReadOnly))
            throw EIngoreInfoError(MessageTexts[msgExportFail]);
        sourceBytes = f.readAll();
    }

    // The pages of the source, drawn offscreen on all cores.
    TWireDocument* doc = AManager->GetDocument();
    const TWireProjectParams project = doc->ProjectParam()->Params;
    // The pages are taken from the entries of the source archive, not from the document, so an
    // export of selected pages draws only those in the fragment.
    std::vector<TPageRenderInput> inputs;
    {
        TZipArchive source(sourceBytes, false);
        for (const QString& entry : source.Names()) {
            if (!entry.startsWith(QLatin1String("WFX")) || !entry.endsWith(QLatin1String(".wfx")))
                continue;
            // "WFX/x.wfx" gives the page ID "x". An entry whose page the document does not know
            // gets no picture, though its text is still packed.
            const QString base = entry.section(u'/', -1);
            if (TWirePage* page = doc->FindPageByID(base.left(base.lastIndexOf(u'.'))))
                inputs.push_back(TPageRenderInput::FromPage(page, project));
        }
    }
    THtmlOptions options = o.RunCfg;
    QByteArray package = HtmlPackage::Export(templateBytes, sourceBytes, options, inputs);
    // With no icon, or a path whose folder does not exist, the template's logo stays. If the
    // folder exists but the file cannot be opened, the export ends with an error.
    if (!options.BrowserIcon.isEmpty() && QFileInfo(options.BrowserIcon).dir().exists()) {
        QFile icon(options.BrowserIcon);
        if (!icon.open(QIODevice::ReadOnly))
            throw EIngoreInfoError(MessageTexts[msgExportFail]);
        // The finished package is opened once more, so the icon takes the place of a logo that
        // came with the template.
        TZipArchive zip(package, true);
        zip.Write(QStringLiteral("assets/logo.png"), icon.readAll());
        package = zip.Commit();
    }

    if (o.IsCompressZip) {
        // Needed for the zip only, as QSaveFile creates no folders; ExtractPackageToFolder makes
        // the parent folder itself.
        if (!QDir().mkpath(o.TargetFloder))
            RaiseWriteError(errno ? errno : EACCES);
        WriteExportFileAtomically(QDir(o.TargetFloder).filePath(name + QStringLiteral(".zip")), package);
    } else {
        ExtractPackageToFolder(package, QDir(o.TargetFloder).filePath(name));
    }
}
