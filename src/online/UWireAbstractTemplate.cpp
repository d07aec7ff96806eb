/*
 * Keeps a catalogue of built-in templates as constant tables and turns an entry into a
 * TAbstractTemplate record, a project file or a drawn picture. A record carries the entry's ID, so
 * WriteBuiltInTemplate finds the table row again, builds its pages in a TWireDocument and stores
 * the bytes at the path the record derives from its type, ID and title. WriteTemplateSeed sends
 * the whole catalogue through the same builder and adds thumbnails and a JSON listing. Titles are
 * held as message IDs and looked up when a record is made. Presence is read from disk, not from a
 * flag.
 */
#include "online/UWireAbstractTemplate.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireDocumentReader.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "PCommon/Pages/UWireProjectFile.h"
#include "Tavren/Service/UWireLoggers.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

namespace {

// One component of a template page. Texts are stored encoded, as the canvas stores them.
struct TPiece {
    // Goes into the control's controlTypeID unchanged, so it must be spelled as the project format
    // spells it.
    const char* Type;
    int X, Y, W, H;
    // Plain UTF-8 here; BuildProjectFile encodes it. An empty string means the control gets no
    // text. Null is not allowed, since the first character is read without a check.
    const char* Text;
};

struct TPageOfTemplate {
    const char* Title;
    QList<TPiece> Pieces;
};

struct TBuiltIn {
    const char* ID;
    TWireTemplateType Type;
    TWirePlatform Platform;
    int Width, Height;
    TWireMobileType MobileType;
    // Looked up by TemplateOf on each call, so the static list holds no translated text.
    TWireMessageID Title;
    int Category; // a project category, or the page function for a page template
    QList<TPageOfTemplate> Pages;
};

// These numbers overlap with the page functions below, so one means something only together with
// the template type: 1 is kApps for a project or sample and kSignIn for a page.
enum : int { kApps = 1, kWebsites = 2, kDashboards = 3 };
// Each built-in project is offered as a sample too, under this ID.
constexpr const char* KSampleIDs[] = {"wf-sample-sign-in", "wf-sample-landing", "wf-sample-dashboard"};
enum : int { kSignIn = 1, kSettings = 2 };

// Only the width of the pieces follows AWidth, with a margin of 24 on both sides: 375 gives fields
// of 327, 768 gives 720. Positions and heights stay the same.
QList<TPiece> SignInPieces(int AWidth)
{
    const int field = AWidth - 48;
    return {{"BigTitle", 24, 96, field, 40, "Welcome back"},
            {"Label", 24, 150, field, 20, "Sign in to go on where you left off."},
            {"TextInput", 24, 200, field, 40, "Email"},
            {"TextInput", 24, 252, field, 40, "Password"},
            {"Button", 24, 316, field, 44, "Sign in"},
            {"Label", 24, 376, field, 20, "Forgot your password?"}};
}

// Labels beside a switch give up 80 of the row. At width 375 the label spans 24 to 271 and the
// switch 291 to 351, which is also the row's right edge. A switch starts 6 above its label because
// it is 12 taller, so both share a centre line.
QList<TPiece> SettingsPieces(int AWidth)
{
    const int row = AWidth - 48;
    return {{"BigTitle", 24, 40, row, 40, "Settings"},
            {"Label", 24, 110, row - 80, 20, "Notifications"},
            {"Switch", AWidth - 84, 104, 60, 32, ""},
            {"Label", 24, 160, row - 80, 20, "Dark mode"},
            {"Switch", AWidth - 84, 154, 60, 32, ""},
            {"Label", 24, 210, row, 20, "Language"},
            {"Button", 24, 270, row, 44, "Sign out"}};
}

// Built once, on the first call, and constant afterwards, so the pointers FindBuiltIn hands out
// stay valid for the rest of the run.
const QList<TBuiltIn>& BuiltIns()
{
    static const QList<TBuiltIn> list = [] {
        QList<TBuiltIn> out;
        out.append({"wf-app-sign-in", TWireTemplateType::ttProjectTemplate, TWirePlatform::WtMobile, 375, 667,
                    TWireMobileType::wmtIOS, msgTemplateSignInApp, kApps,
                    {{"Welcome",
                      {{"BigTitle", 24, 220, 327, 48, "Hello there"},
                       {"Label", 24, 280, 327, 40, "Plan your week in one place."},
                       {"Button", 24, 560, 327, 44, "Get started"}}},
                     {"Sign in", SignInPieces(375)},
                     {"Home",
                      {{"BigTitle", 24, 60, 327, 40, "Today"},
                       {"List", 24, 120, 327, 300, ""},
                       {"Button", 24, 560, 327, 44, "New task"}}},
                     {"Settings", SettingsPieces(375)}}});
        out.append({"wf-web-landing", TWireTemplateType::ttProjectTemplate, TWirePlatform::WtWeb, 1100, 1200,
                    TWireMobileType::wmtNone, msgTemplateLandingSite, kWebsites,
                    {{"Home",
                      {{"Label", 40, 24, 200, 24, "Brand"},
                       {"LinkBar", 640, 20, 420, 30, ""},
                       {"BigTitle", 40, 160, 700, 60, "A calmer way to work together"},
                       {"Label", 40, 240, 600, 24, "Everything your team needs on one page."},
                       {"Button", 40, 300, 180, 48, "Try it free"},
                       {"Image", 640, 140, 420, 300, ""}}},
                     {"Pricing",
                      {{"BigTitle", 40, 60, 600, 50, "Pricing"},
                       {"GroupBox", 40, 160, 320, 360, "Starter"},
                       {"GroupBox", 390, 160, 320, 360, "Team"},
                       {"GroupBox", 740, 160, 320, 360, "Business"}}},
                     {"Contact",
                      {{"BigTitle", 40, 60, 600, 50, "Contact us"},
                       {"TextInput", 40, 160, 480, 40, "Your name"},
                       {"TextInput", 40, 216, 480, 40, "Your email"},
                       {"TextArea", 40, 272, 480, 160, "Message"},
                       {"Button", 40, 456, 160, 44, "Send"}}}}});
        out.append({"wf-pad-dashboard", TWireTemplateType::ttProjectTemplate, TWirePlatform::WtPad, 768, 1024,
                    TWireMobileType::wmtPad, msgTemplateTabletDashboard, kDashboards,
                    {{"Overview",
                      {{"BigTitle", 32, 40, 500, 44, "Overview"},
                       {"ColumnChart", 32, 120, 704, 320, ""},
                       {"PieChart", 32, 480, 340, 300, ""},
                       {"List", 396, 480, 340, 300, ""}}},
                     {"Reports",
                      {{"BigTitle", 32, 40, 500, 44, "Reports"},
                       {"DataGrid", 32, 120, 704, 500, ""},
                       {"Button", 32, 660, 200, 44, "Export"}}}}});
        out.append({"wf-page-sign-in-375", TWireTemplateType::ttPageTemplate, TWirePlatform::WtMobile, 375, 667,
                    TWireMobileType::wmtIOS, msgTemplatePageSignIn, kSignIn, {{"Sign in", SignInPieces(375)}}});
        out.append({"wf-page-settings-375", TWireTemplateType::ttPageTemplate, TWirePlatform::WtMobile, 375, 667,
                    TWireMobileType::wmtIOS, msgTemplatePageSettings, kSettings, {{"Settings", SettingsPieces(375)}}});
        out.append({"wf-page-sign-in-768", TWireTemplateType::ttPageTemplate, TWirePlatform::WtPad, 768, 1024,
                    TWireMobileType::wmtPad, msgTemplatePageSignIn, kSignIn, {{"Sign in", SignInPieces(768)}}});
        // Relies on the first three entries being the projects, in the order of KSampleIDs. An
        // entry inserted among them would shift which template becomes which sample.
        for (int i = 0; i < 3; ++i) {
            // A full copy, so the sample shares the project's pages, size, title and category; its
            // own ID and type keep its files apart from the project's.
            TBuiltIn sample = out[i];
            sample.ID = KSampleIDs[i];
            sample.Type = TWireTemplateType::ttSampleTemplate;
            out.append(sample);
        }
        return out;
    }();
    return list;
}

// The comparison is exact, case included; an ID that is not in the catalogue gives null.
const TBuiltIn* FindBuiltIn(const QString& AID)
{
    for (const TBuiltIn& b : BuiltIns())
        if (QLatin1String(b.ID) == AID)
            return &b;
    return nullptr;
}

// Builds the template in a document in memory and returns its serialized form; no file is touched.
// Project and control IDs are drawn afresh, so two calls for the same template give different
// bytes.
QByteArray BuildProjectFile(const TBuiltIn& ABuiltIn, const QString& ATitle)
{
    TWireDocument document;
    // Declared after the document, so it is destroyed first, while the document it refers to still
    // exists.
    TNotificationSuspension suspension(&document);
    TWireProjectParams& params = document.ProjectParam()->Params;
    // Called before the assignments below, which then stand over whatever Create puts in place.
    // The size passed is an unset one; the template's own size follows in the next line.
    params.Create(ABuiltIn.Platform, QSizeF());
    params.FDefaultPageSize = QSize(ABuiltIn.Width, ABuiltIn.Height);
    params.FMobileType = ABuiltIn.MobileType;
    // A fixed 16:9 for phones, not worked out from the size: 667 / 375 would give about 1.7787.
    // Tablet and web templates get 0.
    params.PageRatio = ABuiltIn.Platform == TWirePlatform::WtMobile ? 1.7777778f : 0.0f;
    params.FProjectTitle = ATitle;
    document.ProjectParam()->ID = NewGuidStr();
    document.ProjectParam()->Title = ATitle;
    document.MainModule()->SetTitle(ATitle);
    document.TrashModule()->SetTitle(MessageTexts[msgProjectPageTrash]);
    for (const TPageOfTemplate& p : ABuiltIn.Pages) {
        TWirePage* page = document.AddPage(document.MainModule(), QString::fromUtf8(p.Title));
        // One page that cannot be added gives up the whole file, so a template is never written
        // with pages missing.
        if (!page)
            throw ETavrenError(MessageTexts[msgTemplateWriteFailed]);
        // A pugixml node is a handle into the page's document, so the controls appended here land
        // in the page itself.
        pugi::xml_node controls = page->PageDocument()->GetControlsData();
        // Restarts at 0 on each page, so the order of the pieces in the table is their zOrder.
        int z = 0;
        for (const TPiece& piece : p.Pieces) {
            pugi::xml_node control = controls.append_child("control");
            control.append_attribute("controlID").set_value(NewGuidStr().toUtf8().constData());
            control.append_attribute("controlTypeID").set_value(piece.Type);
            control.append_attribute("x").set_value(piece.X);
            control.append_attribute("y").set_value(piece.Y);
            control.append_attribute("w").set_value(piece.W);
            control.append_attribute("h").set_value(piece.H);
            control.append_attribute("zOrder").set_value(z++);
            // Pieces such as a Switch or a List have an empty text and get no "text" child at all.
            if (*piece.Text)
                control.append_child("text").text().set(UrlEncodeSafe(QString::fromUtf8(piece.Text)).toUtf8().constData());
        }
    }
    QByteArray bytes;
    document.Write(&bytes, true, true);
    return bytes;
}


// A picture of a built-in template's first page: its pieces as outlined boxes with their
// texts, so that a list shows what the template holds.
QImage DrawThumb(const TBuiltIn& ABuiltIn)
{
    const QSize page(ABuiltIn.Width, ABuiltIn.Height);
    // Fits the page into 200 by 200 without distortion: 375 x 667 becomes 112 x 200, and 1100 x
    // 1200 becomes 183 x 200.
    const QSize size = page.scaled(QSize(200, 200), Qt::KeepAspectRatio);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Taken from the width and used for both axes, so the pieces below are drawn in page
    // coordinates. For a 375 wide page it is 112 / 375, about 0.3.
    const qreal scale = qreal(size.width()) / page.width();
    painter.scale(scale, scale);
    QFont font = painter.font();
    // Measured in page units, so the text shrinks with the page: 14 comes out at about 4 pixels
    // for a phone template.
    font.setPixelSize(14);
    painter.setFont(font);
    if (!ABuiltIn.Pages.isEmpty())
        for (const TPiece& piece : ABuiltIn.Pages.first().Pieces) {
            const QRect box(piece.X, piece.Y, piece.W, piece.H);
            // Divided by the scale so that the outline is 1.5 pixels wide in the picture whatever
            // the page size.
            painter.setPen(QPen(QColor(0x99, 0x99, 0x99), 1.5 / scale));
            painter.setBrush(QColor(0xF2, 0xF4, 0xF7));
            painter.drawRoundedRect(box, 4, 4);
            if (*piece.Text) {
                painter.setPen(QColor(0x33, 0x33, 0x33));
                painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, QString::fromUtf8(piece.Text));
            }
        }
    // Ends painting before the image is handed out, so no painter is still active on it.
    painter.end();
    return image;
}

// These are folder names under the templates folder, and changing one would hide the files already
// stored there. The seed listing uses its own words and calls a project template "template".
const char* KindFolder(TWireTemplateType AType)
{
    return AType == TWireTemplateType::ttPageTemplate     ? "page"
           : AType == TWireTemplateType::ttSampleTemplate ? "sample"
                                                          : "project";
}

// Fields not set here keep their defaults. The empty thumbnail address is what keeps a list item
// from requesting a download, and the versions are the program's own, so a built-in template
// passes IsTemplateVersionSupported.
TAbstractTemplate TemplateOf(const TBuiltIn& b)
{
    TAbstractTemplate t;
    t.FID = QString::fromLatin1(b.ID);
    t.FTemplateType = b.Type;
    t.FPlatform = b.Platform;
    t.FTitle = MessageTexts[b.Title];
    t.FWidth = b.Width;
    t.FHeight = b.Height;
    t.FAuthor = MessageTexts[msgTemplateBuiltInAuthor];
    t.FProjectVersion = QLatin1String(CurrentProjectVersion);
    t.FPageVersion = QLatin1String(CurrentPageVersion);
    // The table's single number goes to the field that matches the type; the other one stays 0,
    // and so does the page count of a page template.
    if (b.Type == TWireTemplateType::ttPageTemplate) {
        t.FFuncID = b.Category;
    } else {
        t.FCategoryID = b.Category;
        t.FPageCount = int(b.Pages.size());
    }
    return t;
}

} // namespace

// ---- templates ---------------------------------------------------------------------------

QString TAbstractTemplate::LocalFilePath() const
{
    if (FIsEmpty)
        return QString();
    // Page templates have an extension of their own; projects and samples share one.
    const QString extension = FTemplateType == TWireTemplateType::ttPageTemplate ? QStringLiteral(".wz") : QStringLiteral(".wf");
    // The title is part of the path, so the same template under another title, for instance after
    // a change of language, counts as not yet present and is written again.
    return QDir(GetTemplatesFolder())
        .filePath(QString::fromLatin1(KindFolder(FTemplateType)) + u'/' + SafeFileComponent(FID) + u'/'
                  + SafeFileComponent(FTitle) + extension);
}

QString TAbstractTemplate::LocalThumbPath() const
{
    if (FIsEmpty)
        return QString();
    // Named by the ID alone, so unlike the template file a thumbnail is still found when the title
    // changes.
    return QDir(GetTemplatesFolder())
        .filePath(QString::fromLatin1(KindFolder(FTemplateType)) + QStringLiteral("/thumb/") + SafeFileComponent(FID)
                  + QStringLiteral(".png"));
}

// Asks the disk on every call, so a file removed meanwhile is noticed. A folder of that name does
// not count.
bool TAbstractTemplate::IsDownload() const { return !FIsEmpty && QFileInfo(LocalFilePath()).isFile(); }

bool IsFetchableAddress(const QString& AURL)
{
    // A relative address or plain text has no scheme and is refused, as is "file". Surrounding
    // blanks and upper case do not matter.
    const QString scheme = QUrl(AURL.trimmed()).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString TemplateTypeName(TWireTemplateType AType)
{
    switch (AType) {
    case TWireTemplateType::ttProjectTemplate:
        return QStringLiteral("ttProjectTemplate");
    case TWireTemplateType::ttPageTemplate:
        return QStringLiteral("ttPageTemplate");
    case TWireTemplateType::ttSampleTemplate:
        break;
    }
    return QStringLiteral("ttSampleTemplate");
}

// The reverse of TemplateTypeName; the comparison is exact, so a name in other case also ends as a
// sample.
TWireTemplateType StrToTemplateType(const QString& AText)
{
    if (AText == QLatin1String("ttProjectTemplate"))
        return TWireTemplateType::ttProjectTemplate;
    if (AText == QLatin1String("ttPageTemplate"))
        return TWireTemplateType::ttPageTemplate;
    return TWireTemplateType::ttSampleTemplate;
}

bool IsTemplateVersionSupported(const TAbstractTemplate& ATemplate)
{
    // A version equal to the program's own passes. Project and page version are tested separately
    // and both must fit: an empty project version does not make up for a page version that is too
    // new.
    const auto fits = [](const QString& AVersion, const char* ANewest) {
        return AVersion.isEmpty() || CompareVersion(AVersion, QLatin1String(ANewest)) <= 0;
    };
    return fits(ATemplate.FProjectVersion, CurrentProjectVersion) && fits(ATemplate.FPageVersion, CurrentPageVersion);
}

// The IDs must match the Category values in BuiltIns, or a template would be listed under no
// category. Layouts have no built-in categories and give an empty list.
QList<TTemplateTypeIDItem> BuiltInCategoryList(TTemplateCategory AKind)
{
    switch (AKind) {
    case TTemplateCategory::tcTemplate:
    case TTemplateCategory::tcSample:
        return {{AKind, kApps, MessageTexts[msgTemplateCategoryApps]},
                {AKind, kWebsites, MessageTexts[msgTemplateCategoryWebsites]},
                {AKind, kDashboards, MessageTexts[msgTemplateCategoryDashboards]}};
    case TTemplateCategory::tcPage:
        return {{AKind, kSignIn, MessageTexts[msgTemplateFunctionSignIn]},
                {AKind, kSettings, MessageTexts[msgTemplateFunctionSettings]}};
    case TTemplateCategory::tcLayout:
        break;
    }
    return {};
}

// Made anew on each call with the titles of that moment: the projects first, then the pages, then
// the samples.
QList<TAbstractTemplate> BuiltInTemplateList()
{
    QList<TAbstractTemplate> out;
    for (const TBuiltIn& b : BuiltIns())
        out.append(TemplateOf(b));
    return out;
}

// The type must agree as well, so a record with a built-in ID but another type is not taken for a
// built-in one.
bool IsBuiltInTemplate(const TAbstractTemplate& ATemplate)
{
    const TBuiltIn* builtIn = FindBuiltIn(ATemplate.FID);
    return builtIn && builtIn->Type == ATemplate.FTemplateType;
}

void WriteBuiltInTemplate(const TAbstractTemplate& ATemplate)
{
    // A file that is already there is left as it is, so calling this again costs one look at the
    // disk. The blank entry has no file to write.
    if (ATemplate.FIsEmpty || ATemplate.IsDownload())
        return;
    const TBuiltIn* builtIn = FindBuiltIn(ATemplate.FID);
    if (!builtIn)
        throw ETavrenError(MessageTexts[msgTemplateWriteFailed]);
    // The path and the title written into the project both come from the caller's record, not from
    // the table, so the file ends up where that record's LocalFilePath looks for it.
    const QString file = ATemplate.LocalFilePath();
    try {
        const QByteArray bytes = BuildProjectFile(*builtIn, ATemplate.FTitle);
        // Makes the missing parent folders too, and succeeds when the folder exists.
        if (!QDir().mkpath(QFileInfo(file).absolutePath()))
            throw ETavrenError(MessageTexts[msgTemplateWriteFailed]);
        // Written aside and renamed: an interrupted write never looks like a template.
        WriteProjectFileAtomically(file, bytes);
    } catch (const ETavrenError&) {
        // Already carries a message for the user, so it passes unchanged instead of being replaced
        // by the general one below.
        throw;
    } catch (const std::exception& e) {
        // The technical reason goes to the log; the user gets the general message.
        TWireLogger::Submit(QStringLiteral("WriteBuiltInTemplate"), QString::fromLocal8Bit(e.what()));
        throw ETavrenError(MessageTexts[msgTemplateWriteFailed]);
    }
    // Returning normally thus means the file can be found at LocalFilePath.
    if (!QFileInfo(file).isFile())
        throw ETavrenError(MessageTexts[msgTemplateWriteFailed]);
}

void WriteTemplateSeed(const QString& AFolder)
{
    if (!QDir().mkpath(AFolder))
        throw ETavrenError(QStringLiteral("Cannot make the folder ") + AFolder);
    const QDir folder(AFolder);
    // The ordered variant keeps keys as they are inserted; the ordinary nlohmann type would sort
    // them by name.
    nlohmann::ordered_json categories = nlohmann::ordered_json::array();
    const std::pair<TTemplateCategory, const char*> kinds[] = {
        {TTemplateCategory::tcTemplate, "template"}, {TTemplateCategory::tcSample, "sample"}, {TTemplateCategory::tcPage, "page"}};
    // Layouts are left out, as they have no built-in categories.
    for (const auto& [kind, name] : kinds)
        for (const TTemplateTypeIDItem& item : BuiltInCategoryList(kind))
            categories.push_back({{"type", name}, {"id", item.ID}, {"name", item.TypeTitle.toStdString()}});
    nlohmann::ordered_json templates = nlohmann::ordered_json::array();
    for (const TBuiltIn& b : BuiltIns()) {
        const TAbstractTemplate t = TemplateOf(b);
        // The seed's files lie side by side in one folder, so they are named by the ID, which is
        // unique in the catalogue. Titles are not: a sample has the title of its project.
        const QString base = QString::fromLatin1(b.ID);
        const QString file = base + (b.Type == TWireTemplateType::ttPageTemplate ? QStringLiteral(".wz") : QStringLiteral(".wf"));
        WriteProjectFileAtomically(folder.filePath(file), BuildProjectFile(b, t.FTitle));
        // Encoded in memory first, so that the picture goes through the same atomic write as the
        // project file.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        DrawThumb(b).save(&buffer, "PNG");
        WriteProjectFileAtomically(folder.filePath(base + QStringLiteral(".png")), png);
        // A page template has its number in content_category_id and 0 in category_id; projects and
        // samples have it the other way round.
        nlohmann::ordered_json entry = {
            {"kind", b.Type == TWireTemplateType::ttPageTemplate     ? "page"
                     : b.Type == TWireTemplateType::ttSampleTemplate ? "sample"
                                                                     : "template"},
            {"name", t.FTitle.toStdString()},
            {"platform", WireEnumName(t.FPlatform).toStdString()},
            {"width", t.FWidth},
            {"height", t.FHeight},
            {"is_landscape", 0},
            {"description", std::string()},
            {"author_name", t.FAuthor.toStdString()},
            {"project_version", t.FProjectVersion.toStdString()},
            {"page_version", t.FPageVersion.toStdString()},
            {"category_id", t.FCategoryID},
            {"page_count", t.FPageCount},
            {"content_category_id", t.FFuncID},
            {"layout_category_id", 0},
            {"file", file.toStdString()},
            {"thumb", (base + QStringLiteral(".png")).toStdString()}};
        templates.push_back(entry);
    }
    const nlohmann::ordered_json seed = {{"categories", categories}, {"templates", templates}};
    // Written last, so a failure further up leaves no new listing that names files which were not
    // written. Files already stored by then stay.
    WriteProjectFileAtomically(folder.filePath(QStringLiteral("seed.json")), QByteArray::fromStdString(seed.dump(2)));
}
