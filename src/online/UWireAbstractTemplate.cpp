#include "online/UWireAbstractTemplate.h"

#include <QDir>
#include <QFileInfo>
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
    const char* Type;
    int X, Y, W, H;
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
    TWireMessageID Title;
    int Category; // a project category, or the page function for a page template
    QList<TPageOfTemplate> Pages;
};

enum : int { kApps = 1, kWebsites = 2, kDashboards = 3 };
enum : int { kSignIn = 1, kSettings = 2 };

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
        return out;
    }();
    return list;
}

const TBuiltIn* FindBuiltIn(const QString& AID)
{
    for (const TBuiltIn& b : BuiltIns())
        if (QLatin1String(b.ID) == AID)
            return &b;
    return nullptr;
}

QByteArray BuildProjectFile(const TBuiltIn& ABuiltIn, const QString& ATitle)
{
    TWireDocument document;
    TNotificationSuspension suspension(&document);
    TWireProjectParams& params = document.ProjectParam()->Params;
    params.Create(ABuiltIn.Platform, QSizeF());
    params.FDefaultPageSize = QSize(ABuiltIn.Width, ABuiltIn.Height);
    params.FMobileType = ABuiltIn.MobileType;
    params.PageRatio = ABuiltIn.Platform == TWirePlatform::WtMobile ? 1.7777778f : 0.0f;
    params.FProjectTitle = ATitle;
    document.ProjectParam()->ID = NewGuidStr();
    document.ProjectParam()->Title = ATitle;
    document.MainModule()->SetTitle(ATitle);
    document.TrashModule()->SetTitle(MessageTexts[msgProjectPageTrash]);
    for (const TPageOfTemplate& p : ABuiltIn.Pages) {
        TWirePage* page = document.AddPage(document.MainModule(), QString::fromUtf8(p.Title));
        if (!page)
            throw ETavrenError(MessageTexts[msgTemplateWriteFailed]);
        pugi::xml_node controls = page->PageDocument()->GetControlsData();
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
            if (*piece.Text)
                control.append_child("text").text().set(UrlEncodeSafe(QString::fromUtf8(piece.Text)).toUtf8().constData());
        }
    }
    QByteArray bytes;
    document.Write(&bytes, true, true);
    return bytes;
}

} // namespace

// ---- templates ---------------------------------------------------------------------------

QString TAbstractTemplate::LocalFilePath() const
{
    const char* kind = FTemplateType == TWireTemplateType::ttPageTemplate     ? "page"
                       : FTemplateType == TWireTemplateType::ttSampleTemplate ? "sample"
                                                                              : "project";
    return QDir(GetTemplatesFolder())
        .filePath(QString::fromLatin1(kind) + u'/' + SafeFileComponent(FID) + u'/' + SafeFileComponent(FTitle)
                  + QStringLiteral(".wf"));
}

bool TAbstractTemplate::IsDownload() const { return !FIsEmpty && QFileInfo(LocalFilePath()).isFile(); }

QList<TTemplateTypeIDItem> ProjectCategoryList()
{
    return {{TTemplateCategory::tcTemplate, kApps, MessageTexts[msgTemplateCategoryApps]},
            {TTemplateCategory::tcTemplate, kWebsites, MessageTexts[msgTemplateCategoryWebsites]},
            {TTemplateCategory::tcTemplate, kDashboards, MessageTexts[msgTemplateCategoryDashboards]}};
}

QList<TTemplateTypeIDItem> PageFunctionList()
{
    return {{TTemplateCategory::tcPage, kSignIn, MessageTexts[msgTemplateFunctionSignIn]},
            {TTemplateCategory::tcPage, kSettings, MessageTexts[msgTemplateFunctionSettings]}};
}

namespace {
QList<TTemplateTypeIDItem> CategoriesOf(TTemplateCategory AKind)
{
    return AKind == TTemplateCategory::tcPage ? PageFunctionList()
           : AKind == TTemplateCategory::tcTemplate ? ProjectCategoryList()
                                                    : QList<TTemplateTypeIDItem>();
}
} // namespace

QString GetTemplateTypeTileByID(TTemplateCategory AKind, int AID)
{
    for (const TTemplateTypeIDItem& item : CategoriesOf(AKind))
        if (item.ID == AID)
            return item.TypeTitle;
    return QString();
}

int GetTemplateTypeIDByTitle(TTemplateCategory AKind, const QString& ATitle)
{
    for (const TTemplateTypeIDItem& item : CategoriesOf(AKind))
        if (item.TypeTitle == ATitle)
            return item.ID;
    return -2;
}

QList<TAbstractTemplate> TemplateList()
{
    QList<TAbstractTemplate> out;
    for (const TBuiltIn& b : BuiltIns()) {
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
        if (b.Type == TWireTemplateType::ttPageTemplate)
            t.FFuncID = b.Category;
        else
            t.FCategoryID = b.Category;
        out.append(t);
    }
    return out;
}

bool IsTemplateVersionSupported(const TAbstractTemplate& ATemplate)
{
    const auto fits = [](const QString& AVersion, const char* ANewest) {
        return AVersion.isEmpty() || CompareVersion(AVersion, QLatin1String(ANewest)) <= 0;
    };
    return fits(ATemplate.FProjectVersion, CurrentProjectVersion) && fits(ATemplate.FPageVersion, CurrentPageVersion);
}

void DownloadTemplate(const TAbstractTemplate& ATemplate)
{
    if (ATemplate.FIsEmpty || ATemplate.IsDownload())
        return;
    const TBuiltIn* builtIn = FindBuiltIn(ATemplate.FID);
    if (!builtIn)
        throw ETavrenError(MessageTexts[msgTemplateWriteFailed]);
    const QString file = ATemplate.LocalFilePath();
    try {
        const QByteArray bytes = BuildProjectFile(*builtIn, ATemplate.FTitle);
        if (!QDir().mkpath(QFileInfo(file).absolutePath()))
            throw ETavrenError(MessageTexts[msgTemplateWriteFailed]);
        // Written aside and renamed: an interrupted write never looks like a template.
        WriteProjectFileAtomically(file, bytes);
    } catch (const ETavrenError&) {
        throw;
    } catch (const std::exception& e) {
        TWireLogger::Submit(QStringLiteral("DownloadTemplate"), QString::fromLocal8Bit(e.what()));
        throw ETavrenError(MessageTexts[msgTemplateWriteFailed]);
    }
    if (!QFileInfo(file).isFile())
        throw ETavrenError(MessageTexts[msgTemplateWriteFailed]);
}
