// The HTML package: its fixed format (entries, markers, script elements, options), the
// refusals that keep project content from injecting markup or paths, atomic output, and the
// exported fixture project played in a real browser.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "ExportTestSupport.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocumentDefaultFactory.h"
#include "PCommon/Pages/UWirePages.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "PWirefold/Export/UWireExportHtml.h"
#include "Tavren/Tavren.Error.h"
#include "support/EnglishTexts.h"
#include "support/TestSupport.h"

namespace fx = testsupport::fixture;

namespace {

const auto* const GEnglish = ::testing::AddGlobalTestEnvironment(new testsupport::EnglishTexts);

using TEntries = QList<QPair<QString, QByteArray>>;

QByteArray ZipOf(const TEntries& AEntries)
{
    TZipArchive zip;
    for (const auto& [name, bytes] : AEntries)
        zip.Write(name, bytes);
    return zip.Commit();
}

const QString kPageA = QStringLiteral("11111111-2222-4333-8444-555555555555");
const QString kPageB = QStringLiteral("{AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE}");

QByteArray TinyTemplate()
{
    return ZipOf({{"index.html", "<html><head></head><body>HEAD<!-- DATA -->TAIL<!-- DATA --></body></html>"},
                  {"js/config.js", "<!-- CONFIG -->\n// again: <!-- CONFIG -->\n"},
                  {"assets/logo.png", "template logo"}});
}

TEST(HtmlPackageFormat, EntriesMarkersElementsAndOptions)
{
    const TEntries source{
        {"Main.wfk", "\xEF\xBB\xBF<project name=\"P\"/>"},
        {"WFX/" + kPageA + ".wfx", "\xEF\xBB\xBF<wireup ID=\"A\"/>"},
        {"Master/" + kPageA + ".wfx", "<wireup master/>"},
        {"WFX/" + kPageB + ".wfx", "<wireup ID=\"B\"/>"},
        {"Config/Preview.xml", "<preview/>"},
        {ThumbFolderName + "/" + kPageA + ".png", "thumb"},
        {AssetFolderName + "/ABC.png", "asset"},
        {"Other.txt", "left out"},
        // A name that is no page ID: copied as a file, never pasted into the page.
        {"WFX/x'><script>alert(1)</script>.wfx", "<wireup/>"},
    };
    THtmlOptions options;
    options.ShowControlPanel = true;
    options.BackgroundColor = 0xFF102030;
    options.ShellOS = "iPhone";
    const QByteArray package = HtmlPackage::Build(TinyTemplate(), ZipOf(source), options, {});
    TZipArchive zip(package, false);
    const QStringList names = zip.Names();
    for (const QString& expected : {QStringLiteral("app/Main.xml"), "app/WFX/" + kPageA + ".xml",
                                    "app/WFX/" + kPageB + ".xml", QStringLiteral("app/Config/Preview.xml"),
                                    "app/" + ThumbFolderName + "/" + kPageA + ".png",
                                    "app/" + AssetFolderName + "/ABC.png", QStringLiteral("app/pages/index.js")})
        EXPECT_TRUE(names.contains(expected)) << expected.toStdString();
    for (const QString& name : names) {
        EXPECT_FALSE(name.contains("Master")) << name.toStdString();
        EXPECT_FALSE(name.contains("Other.txt")) << name.toStdString();
    }
    EXPECT_EQ(zip.Read("app/WFX/" + kPageA + ".xml"), source[1].second) << "copied byte for byte";
    EXPECT_EQ(zip.Read("assets/logo.png"), QByteArray("template logo"));

    const QByteArray json = BuildShareOptionsJson(options).toUtf8();
    EXPECT_EQ(zip.Read("js/config.js"), "window.config=" + json + "\n// again: window.config=" + json + "\n");
    EXPECT_TRUE(json.startsWith("{\"logo\":\"\",\"background\":\"#102030\",\"shell\":\"iPhone\",\"showControlPanel\":true"))
        << json.toStdString();

    // Head, the elements in archive order without the byte-order marks, tail; only the
    // first marker is replaced.
    const QByteArray expectedPage =
        "<html><head></head><body>HEAD"
        "<script id='main' type='application/xml'><project name=\"P\"/></script>"
        "<script id='" + kPageA.toUtf8() + "' type='application/xml'><wireup ID=\"A\"/></script>"
        "<script id='" + kPageB.toUtf8() + "' type='application/xml'><wireup ID=\"B\"/></script>"
        "TAIL<!-- DATA --></body></html>";
    EXPECT_EQ(zip.Read("index.html"), expectedPage);
}

TEST(HtmlPackageFormat, ContentThatWouldEndItsElementFailsTheExport)
{
    const TEntries source{{"Main.wfk", "<project/>"},
                          {"WFX/" + kPageA + ".wfx", "<wireup><text><![CDATA[</SCRIPT><script>x()</script>]]></text></wireup>"}};
    try {
        HtmlPackage::Build(TinyTemplate(), ZipOf(source), THtmlOptions(), {});
        FAIL() << "the export went through";
    } catch (const ETavrenError& e) {
        EXPECT_TRUE(e.Message().contains(kPageA)) << e.Message().toStdString();
    }
}

TEST(HtmlPackageFormat, NamesAndIdentifiers)
{
    const struct {
        const char* Name;
        const char* Entry;
    } cases[] = {
        {"Main.wfk", "app/Main.xml"},
        {"WFX/P.wfx", "app/WFX/P.xml"},
        {"Config/Colors.xml", "app/Config/Colors.xml"},
        {"Master/M.wfx", ""},
        {"wfx/P.wfx", ""},  // the prefixes are case-sensitive
        {"WFX/../../x.wfx", ""},
        {"/WFX/abs.wfx", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlPackage::PackageEntryName(QString::fromUtf8(c.Name)), QString::fromUtf8(c.Entry)) << c.Name;
    EXPECT_TRUE(HtmlPackage::IsGuidToken(kPageA));
    EXPECT_TRUE(HtmlPackage::IsGuidToken(kPageB));
    for (const char* bad : {"x'><script>", "11111111-2222-4333-8444-55555555555", "{11111111-2222-4333-8444-555555555555",
                            "main", ""})
        EXPECT_FALSE(HtmlPackage::IsGuidToken(QString::fromUtf8(bad))) << bad;
}

// ---- the fixture project exported ----

const QString kLinkButton = QStringLiteral("C0000000-0000-4000-8000-0000000000A1");
const QString kToggleButton = QStringLiteral("C0000000-0000-4000-8000-0000000000A2");
const QString kTarget = QStringLiteral("C0000000-0000-4000-8000-0000000000A3");

QString ToggleInteraction()
{
    return QStringLiteral(R"X(<interactiveData><entry title="">
  <area shape="0" alt="" ID="{0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3}" coords="(0,0,120,40)"/>
  <events title=""><event eventType="atClick" isChecked="True">
    <behaviour title="" isChecked="True" isWait="False" isLoop="False" execMode="emParallel">
      <target targetID="%1" isChecked="True" isAutoRecovery="False" isLoop="False" execMode="emSequence">
        <command name="Change Visibility" isChecked="True" descrition="">
          <param name="AniInterpolation" value="0" varType="3" description=""/>
          <param name="Delay" value="0" varType="3" description=""/>
          <param name="Value" value="2" varType="3" description=""/>
        </command>
      </target>
    </behaviour>
  </event></events>
</entry></interactiveData>)X")
        .arg(kTarget);
}

// The fixture project with three shapes on Home: one linked to Cart, one that toggles the
// third.
QByteArray ExportFixtureArchive()
{
    TEntries entries = testsupport::FixtureProjectEntries();
    const QString controls =
        ExportCtl(kLinkButton, "Shape", 20, 200, 120, 40, 5, QString(),
                  QStringLiteral(R"X(<links><link targetPageID="%1" linkType="ltPageLink"><area shape="0" coords="(0,0,120,40)"/></link></links>)X")
                      .arg(fx::Cart))
        + ExportCtl(kToggleButton, "Shape", 20, 260, 120, 40, 6, QString(), ToggleInteraction())
        + ExportCtl(kTarget, "Shape", 180, 260, 120, 40, 7);
    for (auto& [name, bytes] : entries)
        if (name == "WFX/" + fx::Home + ".wfx")
            bytes.replace("</controls>", controls.toUtf8() + "</controls>");
    return ZipOf(entries);
}

class HtmlPackageExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureExportEnvironment();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        TWireExportHtmlResource::SetTemplatePath(QStringLiteral(WIREFOLD_HTML_TEMPLATE));
        ProjectPath = Folder.file("Demo Shop.wf");
        QFile f(ProjectPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ExportFixtureArchive());
        f.close();
        Manager = std::make_unique<TProjectManager>();
        ASSERT_TRUE(Manager->OpenProject(nullptr, nullptr, ProjectPath, false));
        Params.HtmlOptions.TargetFloder = Folder.file("out");
        Params.HtmlOptions.RunCfg.ShowControlPanel = true;
        Params.HtmlOptions.RunCfg.IsShowPreviewTools = true;
        Params.HtmlOptions.RunCfg.BackgroundColor = 0xFFE8EAED;
        Params.HtmlOptions.RunCfg.ShellOS = QStringLiteral("iPhone");
    }
    void TearDown() override { TWireExportHtmlResource::SetTemplatePath(QString()); }

    QByteArray Export()
    {
        TWireExportHtmlResource resource;
        QString result;
        resource.ExportSource(Manager.get(), Params, result);
        QFile f(QDir(Params.HtmlOptions.TargetFloder).filePath("Demo Shop.zip"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    testsupport::TempFolder Folder;
    QString ProjectPath;
    std::unique_ptr<TProjectManager> Manager;
    TExportHtmlParams Params;
};

TEST_F(HtmlPackageExport, PagesArePicturesWithTheirLinksAndInteractionLayers)
{
    const QByteArray package = Export();
    TZipArchive zip(package, false);
    const QByteArray index = zip.Read("app/pages/index.js");
    ASSERT_TRUE(index.startsWith("window.wfPages=") && index.endsWith(";\n"));
    const QJsonObject pages = QJsonDocument::fromJson(index.mid(15, index.size() - 17)).object();
    // Every page of the tree (the trash page is not in the project's pages).
    EXPECT_TRUE(pages.contains(fx::Home));
    EXPECT_TRUE(pages.contains(fx::Cart));
    EXPECT_FALSE(pages.contains(fx::Old));

    const QJsonObject home = pages[fx::Home].toObject();
    EXPECT_EQ(home["pageW"].toDouble(), 375);
    EXPECT_EQ(home["pageH"].toDouble(), 667);
    const QJsonArray links = home["links"].toArray();
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0]["target"].toString(), fx::Cart);
    EXPECT_EQ(links[0]["x"].toDouble(), 20);
    EXPECT_EQ(links[0]["y"].toDouble(), 200);
    const QJsonArray layers = home["layers"].toArray();
    ASSERT_EQ(layers.size(), 1);
    EXPECT_EQ(layers[0]["id"].toString(), kTarget);
    EXPECT_TRUE(layers[0]["visible"].toBool());
    const QJsonArray entries = home["entries"].toArray();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]["com"].toString(), kToggleButton);
    const QJsonObject command =
        entries[0]["events"][0]["behaviours"][0]["targets"][0]["commands"][0].toObject();
    EXPECT_EQ(command["name"].toString(), "Change Visibility");
    EXPECT_EQ(command["params"]["Value"].toDouble(), 2);

    // The target is its own picture and absent from the page picture.
    QImage page, layer;
    ASSERT_TRUE(page.loadFromData(zip.Read(home["image"].toString())));
    ASSERT_TRUE(layer.loadFromData(zip.Read(layers[0]["image"].toString())));
    EXPECT_EQ(layer.size(), QSize(120, 40));
    const QPointF origin(-home["imageX"].toDouble(), -home["imageY"].toDouble());
    const auto inkAt = [](const QImage& AImage, QRect ARect) {
        int ink = 0;
        for (int y = ARect.top(); y <= ARect.bottom(); ++y)
            for (int x = ARect.left(); x <= ARect.right(); ++x)
                if (qGray(AImage.pixel(x, y)) < 200)
                    ++ink;
        return ink;
    };
    EXPECT_GT(inkAt(layer, layer.rect()), 0) << "the target's picture holds the shape";
    EXPECT_GT(inkAt(page, QRect(QPoint(20, 260) + origin.toPoint(), QSize(120, 40))), 0) << "the toggling shape stays";
    EXPECT_EQ(inkAt(page, QRect(QPoint(180, 260) + origin.toPoint(), QSize(120, 40))), 0) << "the target left out";
}

TEST_F(HtmlPackageExport, FailuresLeaveTheOldPackageAndSayWhy)
{
    const QByteArray first = Export();
    const QString zipPath = QDir(Params.HtmlOptions.TargetFloder).filePath("Demo Shop.zip");

    // A missing template.
    TWireExportHtmlResource::SetTemplatePath(Folder.file("none/Html.zip"));
    TWireExportHtmlResource resource;
    QString result;
    EXPECT_EQ(testsupport::MessageOf<Exception>([&] { resource.ExportSource(Manager.get(), Params, result); }),
              MessageTexts[msgExportAppTemplateFileMissing]);
    TWireExportHtmlResource::SetTemplatePath(QStringLiteral(WIREFOLD_HTML_TEMPLATE));

    // A folder that cannot be written: the permission message, the old package untouched.
    if (geteuid() != 0) {
        QFile::setPermissions(Params.HtmlOptions.TargetFloder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(testsupport::MessageOf<Exception>([&] { resource.ExportSource(Manager.get(), Params, result); }),
                  MessageTexts[msgExportHtmlFailByByPermission]);
        QFile::setPermissions(Params.HtmlOptions.TargetFloder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The target name taken by a folder: the export fails and leaves no temporary file.
    QDir(Params.HtmlOptions.TargetFloder).rename("Demo Shop.zip", "kept.zip");
    ASSERT_TRUE(QDir(Params.HtmlOptions.TargetFloder).mkdir("Demo Shop.zip"));
    EXPECT_EQ(testsupport::MessageOf<Exception>([&] { resource.ExportSource(Manager.get(), Params, result); }),
              MessageTexts[msgExportFail]);
    EXPECT_EQ(QDir(Params.HtmlOptions.TargetFloder).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.zip"});
    QFile kept(QDir(Params.HtmlOptions.TargetFloder).filePath("kept.zip"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), first);

    // Unpacked into a folder instead of a zip file.
    Params.HtmlOptions.IsCompressZip = false;
    resource.ExportSource(Manager.get(), Params, result);
    const QString folder = QDir(Params.HtmlOptions.TargetFloder).filePath("Demo Shop");
    EXPECT_TRUE(QFileInfo::exists(folder + "/index.html"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/app/pages/index.js"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/app/Main.xml"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/app/Master"));
}

// ---- in a browser ----

// A headless browser driven through its WebDriver endpoint.
class TBrowser {
public:
    bool Start(QString& AWhy)
    {
        const QString driver = QStandardPaths::findExecutable("chromedriver");
        const QString browser = QStandardPaths::findExecutable("chromium");
        if (driver.isEmpty() || browser.isEmpty()) {
            AWhy = "chromium and chromedriver are not installed";
            return false;
        }
        Port = testsupport::FreePort();
        Driver.start(driver, {QStringLiteral("--port=%1").arg(Port)});
        if (!Driver.waitForStarted(5000)) {
            AWhy = "chromedriver does not start";
            return false;
        }
        Client = std::make_unique<httplib::Client>("127.0.0.1", Port);
        Client->set_read_timeout(60, 0);
        for (int i = 0; i < 100 && !Client->Get("/status"); ++i)
            QThread::msleep(100);
        const nlohmann::json caps = {
            {"capabilities",
             {{"alwaysMatch",
               {{"browserName", "chrome"},
                {"goog:chromeOptions",
                 {{"binary", browser.toStdString()},
                  {"args", {"--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                            "--window-size=900,900", "--allow-file-access-from-files"}}}}}}}}};
        auto r = Client->Post("/session", caps.dump(), "application/json");
        if (!r || r->status != 200) {
            AWhy = "the browser does not start: " + QString::fromStdString(r ? r->body : std::string("no reply"));
            return false;
        }
        Session = nlohmann::json::parse(r->body)["value"]["sessionId"].get<std::string>();
        return true;
    }
    ~TBrowser()
    {
        if (!Session.empty())
            Client->Delete("/session/" + Session);
        Driver.kill();
        Driver.waitForFinished(5000);
    }
    nlohmann::json Call(const std::string& AMethod, const std::string& APath, const nlohmann::json& ABody = {})
    {
        const std::string path = "/session/" + Session + APath;
        auto r = AMethod == "GET" ? Client->Get(path)
                                  : Client->Post(path, ABody.is_null() ? "{}" : ABody.dump(), "application/json");
        EXPECT_TRUE(r) << APath;
        if (!r)
            return {};
        EXPECT_EQ(r->status, 200) << APath << " " << r->body;
        return nlohmann::json::parse(r->body)["value"];
    }
    std::string Script(const std::string& AScript)
    {
        const nlohmann::json v = Call("POST", "/execute/sync", {{"script", AScript}, {"args", nlohmann::json::array()}});
        return v.is_string() ? v.get<std::string>() : v.dump();
    }
    void Click(const std::string& ASelector)
    {
        const nlohmann::json el = Call("POST", "/element", {{"using", "css selector"}, {"value", ASelector}});
        ASSERT_TRUE(el.is_object() && !el.empty()) << ASelector;
        const std::string id = el.begin().value().get<std::string>();
        Call("POST", "/element/" + id + "/click");
    }
    // Saved beside the build as a test artefact.
    void Screenshot(const char* AName)
    {
        const nlohmann::json shot = Call("GET", "/screenshot");
        ASSERT_TRUE(shot.is_string());
        QFile out(QStringLiteral("%1/%2").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(AName)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromBase64(QByteArray::fromStdString(shot.get<std::string>())));
    }
    bool WaitFor(const std::string& AScript, const std::string& AValue)
    {
        for (int i = 0; i < 50; ++i) {
            if (Script(AScript) == AValue)
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    QProcess Driver;
    int Port = 0;
    std::unique_ptr<httplib::Client> Client;
    std::string Session;
};

TEST_F(HtmlPackageExport, PlaysInABrowser)
{
    Params.HtmlOptions.IsCompressZip = false;
    TWireExportHtmlResource resource;
    QString result;
    resource.ExportSource(Manager.get(), Params, result);
    const QString index = QDir(Params.HtmlOptions.TargetFloder).filePath("Demo Shop/index.html");
    ASSERT_TRUE(QFileInfo::exists(index));

    TBrowser browser;
    QString why;
    if (!browser.Start(why))
        GTEST_SKIP() << "No browser test: " << why.toStdString();
    browser.Call("POST", "/url", {{"url", "file://" + index.toStdString()}});
    ASSERT_TRUE(browser.WaitFor("return document.body.getAttribute('data-ready')", "true"));
    EXPECT_EQ(browser.Script("return document.body.getAttribute('data-config')"), "ok");
    EXPECT_EQ(browser.Script("return document.body.getAttribute('data-page')"), fx::Home.toStdString());
    EXPECT_EQ(browser.Script("return String(document.querySelectorAll('#tree li').length > 0)"), "true");
    // The first page's picture has loaded.
    EXPECT_TRUE(browser.WaitFor("var i=document.querySelector('#stage .page-image');"
                                "return String(!!i && i.complete && i.naturalWidth > 0)",
                                "true"));

    // The show/hide interaction.
    const std::string target = "return document.querySelector('.layer[data-com=\"" + kTarget.toStdString()
        + "\"]').getAttribute('data-visible')";
    EXPECT_EQ(browser.Script(target), "true");
    browser.Click(".hot.entry[data-com=\"" + kToggleButton.toStdString() + "\"]");
    EXPECT_TRUE(browser.WaitFor(target, "false"));
    browser.Click(".hot.entry[data-com=\"" + kToggleButton.toStdString() + "\"]");
    EXPECT_TRUE(browser.WaitFor(target, "true"));

    browser.Screenshot("html-package-home.png");
    // The link to Cart, then the screenshot.
    browser.Click(".hot.link[data-com=\"" + kLinkButton.toStdString() + "\"]");
    EXPECT_TRUE(browser.WaitFor("return document.body.getAttribute('data-page')", fx::Cart.toStdString()));
    browser.Screenshot("html-package-linked.png");
}

} // namespace
