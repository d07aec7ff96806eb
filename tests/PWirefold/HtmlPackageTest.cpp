// The HTML package: its fixed format (entries, markers, script elements, options), the
// refusals that keep project content from injecting markup or paths, atomic output, and the
// exported fixture project played in a real browser.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ExportTestSupport.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocumentDefaultFactory.h"
#include "PCommon/Pages/UWirePages.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "PWirefold/Export/UWireExportHtml.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "components/kinds/UWireContentPanel.h"
#include "components/kinds/UWirePopupPanels.h"
#include "components/kinds/UWireScrollView.h"
#include "components/kinds/UWireStackPanels.h"
#include "components/model/UWireRootGroup.h"
#include "support/EnglishTexts.h"
#include "support/TestSupport.h"
#include "support/WebBrowser.h"

namespace fx = testsupport::fixture;

namespace {

// googletest takes ownership of the environment and deletes it after the run, so nothing here may
// delete it. The variable exists to give the call an initializer at namespace scope, which
// registers the environment before main starts the tests.
const auto* const GEnglish = ::testing::AddGlobalTestEnvironment(new testsupport::EnglishTexts);

using TEntries = QList<QPair<QString, QByteArray>>;

// Entries go into the archive in list order, and the order counts: the package's page holds its
// script elements in the order of the source archive, so a test can predict the page from its
// list. Both the project and the template are built this way.
QByteArray ZipOf(const TEntries& AEntries)
{
    TZipArchive zip;
    for (const auto& [name, bytes] : AEntries)
        zip.Write(name, bytes);
    return zip.Commit();
}

// Two spellings of a page ID: bare lower case here, upper case in braces below. The export has to
// accept both and carry each into the entry name and the element's id exactly as it is written.
const QString kPageA = QStringLiteral("11111111-2222-4333-8444-555555555555");
const QString kPageB = QStringLiteral("{AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE}");

// Each marker stands twice on purpose. In index.html the export replaces only the first DATA
// marker, while in js/config.js it replaces both CONFIG markers; with one of each, the two rules
// could not be told apart. The logo stands for the template files that have to come through
// unchanged.
QByteArray TinyTemplate()
{
    return ZipOf({{"index.html", "<html><head></head><body>HEAD<!-- DATA -->TAIL<!-- DATA --></body></html>"},
                  {"js/config.js", "<!-- CONFIG -->\n// again: <!-- CONFIG -->\n"},
                  {"assets/logo.png", "template logo"}});
}

TEST(HtmlPackageFormat, EntriesMarkersElementsAndOptions)
{
    // The test reads source[1] below, so the second entry has to stay page A. Its byte-order mark
    // must survive in the copied file but not in the page's element. The master page shares page
    // A's ID, so letting it through would add a second element with the same id to the page.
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
    // The top byte does not reach the options: 0xFF102030 is expected as "#102030".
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
    // These are substring checks over each full name, so they also catch the left-out entries
    // under another folder or with a changed extension.
    for (const QString& name : names) {
        EXPECT_FALSE(name.contains("Master")) << name.toStdString();
        EXPECT_FALSE(name.contains("Other.txt")) << name.toStdString();
    }
    EXPECT_EQ(zip.Read("app/WFX/" + kPageA + ".xml"), source[1].second) << "copied byte for byte";
    EXPECT_EQ(zip.Read("assets/logo.png"), QByteArray("template logo"));

    // The expected config is built with the exporter's own JSON function, so the first check shows
    // only where the JSON lands and that both markers are replaced. The literal prefix checked
    // after it pins the keys, their order and the colour format; whatever follows showControlPanel
    // is left open.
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
    // Comparing the whole page also proves what is absent: no element for the master page, for
    // Config/Preview.xml or for the entry whose name is no page ID.
    EXPECT_EQ(zip.Read("index.html"), expectedPage);
}

TEST(HtmlPackageFormat, ContentThatWouldEndItsElementFailsTheExport)
{
    // The page is well-formed XML, because CDATA may hold any tag text. An HTML parser knows no
    // CDATA inside a script element and ends the element at the closing tag in any letter case, so
    // the rest would become live markup. The upper-case tag checks that the search ignores case.
    const TEntries source{{"Main.wfk", "<project/>"},
                          {"WFX/" + kPageA + ".wfx", "<wireup><text><![CDATA[</SCRIPT><script>x()</script>]]></text></wireup>"}};
    // FAIL() records the failure and returns from the test; it does not throw, so the handler
    // below cannot swallow it. An exception of another type leaves the test and is reported by
    // googletest as a failure.
    try {
        HtmlPackage::Build(TinyTemplate(), ZipOf(source), THtmlOptions(), {});
        FAIL() << "the export went through";
    } catch (const ETavrenError& e) {
        // The message has to name the page, so that the user can find the content that stopped the
        // export.
        EXPECT_TRUE(e.Message().contains(kPageA)) << e.Message().toStdString();
    }
}

TEST(HtmlPackageFormat, NamesAndIdentifiers)
{
    // An empty Entry means that the name gets no place in the package. Accepted names gain the
    // "app/" prefix and end in .xml: "WFX/P.wfx" becomes "app/WFX/P.xml". Names that climb out
    // with ".." or start with a slash are refused even though they contain the WFX folder.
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
    // The near misses are a last group one digit short and an opening brace without its closing
    // one. "main" is refused as well: it is the id of the project's own script element, so a page
    // of that name would clash with it.
    for (const char* bad : {"x'><script>", "11111111-2222-4333-8444-55555555555", "{11111111-2222-4333-8444-555555555555",
                            "main", ""})
        EXPECT_FALSE(HtmlPackage::IsGuidToken(QString::fromUtf8(bad))) << bad;
}

// ---- the fixture project exported ----

const QString kLinkButton = QStringLiteral("C0000000-0000-4000-8000-0000000000A1");
// These IDs are looked up again as they stand here, in the exported JSON and in the player's
// data-com selectors. They have to be unique on the page and keep their letter case.
const QString kToggleButton = QStringLiteral("C0000000-0000-4000-8000-0000000000A2");
const QString kTarget = QStringLiteral("C0000000-0000-4000-8000-0000000000A3");
const QString kTextButton = QStringLiteral("C0000000-0000-4000-8000-0000000000A4");
const QString kLabel = QStringLiteral("C0000000-0000-4000-8000-0000000000A5");

// A click on the control that carries this entry sets the text of kLabel to "After". The label
// starts with "Before", so the two pictures must differ.
QString SetTextInteraction()
{
    // The raw string needs its X delimiter: the coords attribute contains a closing parenthesis
    // followed by a quote, which would end a plain raw string in the middle of the XML.
    return QStringLiteral(R"X(<interactiveData><entry title="">
  <area shape="0" alt="" coords="(0,0,120,40)"/>
  <events title=""><event eventType="atClick" isChecked="True">
    <behaviour title="" isChecked="True" isWait="False" isLoop="False" execMode="emParallel">
      <target targetID="%1" isChecked="True" isAutoRecovery="False" isLoop="False" execMode="emSequence">
        <command name="Set Text" isChecked="True" descrition="">
          <param name="ToValue" value="After" varType="256" description=""/>
        </command>
      </target>
    </behaviour>
  </event></events>
</entry></interactiveData>)X")
        .arg(kLabel);
}

// Value 2 flips the target's visibility instead of setting it, so in the browser one click hides
// kTarget and the next shows it again.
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
    // The tests rely on these positions. The link is expected at 20,200; kTarget fills 180,260 to
    // 300,300, where the page picture must be blank; the label spans y 320 to 360, so its middle
    // is 340.
    const QString controls =
        ExportCtl(kLinkButton, "Shape", 20, 200, 120, 40, 5, QString(),
                  QStringLiteral(R"X(<links><link targetPageID="%1" linkType="ltPageLink"><area shape="0" coords="(0,0,120,40)"/></link></links>)X")
                      .arg(fx::Cart))
        + ExportCtl(kToggleButton, "Shape", 20, 260, 120, 40, 6, QString(), ToggleInteraction())
        + ExportCtl(kTarget, "Shape", 180, 260, 120, 40, 7)
        + ExportCtl(kTextButton, "Shape", 20, 320, 120, 40, 8, QString(), SetTextInteraction())
        + ExportCtl(kLabel, "Label", 180, 320, 120, 40, 9, QString(), QStringLiteral("<text>Before</text>"));
    // The bindings are references, so the edit changes the list itself. The controls go in front
    // of the closing tag, behind those the page already has. replace() works on every occurrence,
    // so the page may hold only one closing controls tag.
    for (auto& [name, bytes] : entries)
        if (name == "WFX/" + fx::Home + ".wfx")
            bytes.replace("</controls>", controls.toUtf8() + "</controls>");
    return ZipOf(entries);
}

// Gives each test a saved project in its own temporary folder, opened by a project manager, with
// export options ready to be changed. SetUp gets the project's bytes from the virtual Archive(),
// so a derived fixture changes the project by overriding that alone; its override runs before the
// test body and may fill members the test reads.
class HtmlPackageExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureExportEnvironment();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        // The template path is a static setting that outlives this object, which is why TearDown
        // clears it.
        TWireExportHtmlResource::SetTemplatePath(QStringLiteral(WIREFOLD_HTML_TEMPLATE));
        ProjectPath = Folder.file("Demo Shop.wf");
        // The tests look for the package under the same base name: "Demo Shop.zip", or a folder
        // "Demo Shop" when it is unpacked.
        QFile f(ProjectPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Archive());
        f.close();
        // A fatal assertion leaves only the function it stands in. One raised in a helper while
        // Archive() built the project would let SetUp run on, so it is asked for here.
        ASSERT_FALSE(HasFatalFailure());
        Manager = std::make_unique<TProjectManager>();
        // When an assertion in SetUp fails, googletest skips the test body but still runs
        // TearDown, so the template path is cleared in that case too.
        ASSERT_TRUE(Manager->OpenProject(nullptr, nullptr, ProjectPath, false));
        Params.HtmlOptions.TargetFloder = Folder.file("out");
        Params.HtmlOptions.RunCfg.ShowControlPanel = true;
        Params.HtmlOptions.RunCfg.IsShowPreviewTools = true;
        Params.HtmlOptions.RunCfg.BackgroundColor = 0xFFE8EAED;
        Params.HtmlOptions.RunCfg.ShellOS = QStringLiteral("iPhone");
    }
    // Runs after failed tests as well, so a test that stops while the path points at a missing
    // template does not pass that path on to the next one.
    void TearDown() override { TWireExportHtmlResource::SetTemplatePath(QString()); }
    virtual QByteArray Archive() { return ExportFixtureArchive(); }

    // The data of the exported package's pages ("app/pages/index.js").
    static QJsonObject PagesOf(TZipArchive& AZip)
    {
        // The file is a script, not plain JSON: an assignment around one object. "window.wfPages="
        // has 15 characters and the ending ";\n" has 2, so the JSON starts at 15 and is 17 shorter
        // than the file. If that does not parse, the result is an empty object and the callers'
        // lookups fail.
        const QByteArray index = AZip.Read("app/pages/index.js");
        EXPECT_TRUE(index.startsWith("window.wfPages=") && index.endsWith(";\n"));
        return QJsonDocument::fromJson(index.mid(15, index.size() - 17)).object();
    }

    // Runs a real export and returns the bytes found on disk, not what the exporter reports in
    // result. The check has to be EXPECT because ASSERT cannot be used in a function that returns
    // a value. An exception from the export passes through to the test.
    QByteArray Export()
    {
        TWireExportHtmlResource resource;
        QString result;
        resource.ExportSource(Manager.get(), Params, result);
        QFile f(QDir(Params.HtmlOptions.TargetFloder).filePath("Demo Shop.zip"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Members are destroyed in reverse order, so the manager with its open project goes before the
    // temporary folder that holds the project file. Keep Folder declared first.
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
    // Links are kept apart from entries: the linked shape shows up here and not among the
    // interactions. Its area starts at 0,0 inside a shape at 20,200, and the package gives the
    // position on the page, so 20,200 is expected.
    const QJsonArray links = home["links"].toArray();
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0]["target"].toString(), fx::Cart);
    EXPECT_EQ(links[0]["x"].toDouble(), 20);
    EXPECT_EQ(links[0]["y"].toDouble(), 200);
    const QJsonArray layers = home["layers"].toArray();
    // Only the controls that commands act on become layers, here kTarget and kLabel, in the order
    // of the page's controls. The three buttons stay part of the page picture.
    ASSERT_EQ(layers.size(), 2);
    EXPECT_EQ(layers[0]["id"].toString(), kTarget);
    EXPECT_TRUE(layers[0]["visible"].toBool());
    EXPECT_EQ(layers[1]["id"].toString(), kLabel);
    const QJsonArray entries = home["entries"].toArray();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]["com"].toString(), kToggleButton);
    // Indexing a QJsonValue with a missing key or position gives an undefined value, and
    // toObject() turns that into an empty object. A change in the structure therefore shows up as
    // failed checks below, not as a crash.
    const QJsonObject command =
        entries[0]["events"][0]["behaviours"][0]["targets"][0]["commands"][0].toObject();
    EXPECT_EQ(command["name"].toString(), "Change Visibility");
    EXPECT_EQ(command["params"]["Value"].toDouble(), 2);
    // The text command names the label's picture with the new text, which differs from
    // the label's own.
    const QJsonObject setText = entries[1]["events"][0]["behaviours"][0]["targets"][0]["commands"][0].toObject();
    EXPECT_EQ(setText["name"].toString(), "Set Text");
    // The command carries only a number. The picture and its bounds stand in the page's "states"
    // object under that number written as a string, since JSON keys are strings.
    const QJsonObject state = home["states"][QString::number(setText["state"].toInt())].toObject();
    ASSERT_FALSE(state["image"].toString().isEmpty());
    QImage before, after;
    ASSERT_TRUE(before.loadFromData(zip.Read(layers[1]["image"].toString())));
    ASSERT_TRUE(after.loadFromData(zip.Read(state["image"].toString())));
    EXPECT_NE(before, after);
    // Its bounds are those the label takes with the new text, where the label stands.
    EXPECT_EQ(state["x"].toDouble(), 180);
    // The label stands at y 320 with a height of 40, so its middle is 340. The box may take
    // another height with the new text, hence the test on the middle instead of the top edge.
    EXPECT_NEAR(state["y"].toDouble() + state["h"].toDouble() / 2, 340, 1);
    // The bounds may be fractional while a picture has whole pixels, so one unit of difference is
    // allowed.
    EXPECT_NEAR(state["w"].toDouble(), after.width(), 1);
    EXPECT_NEAR(state["h"].toDouble(), after.height(), 1);

    // The target is its own picture and absent from the page picture.
    QImage page, layer;
    ASSERT_TRUE(page.loadFromData(zip.Read(home["image"].toString())));
    ASSERT_TRUE(layer.loadFromData(zip.Read(layers[0]["image"].toString())));
    EXPECT_EQ(layer.size(), QSize(120, 40));
    // The page picture need not start at the page's corner: imageX and imageY say where its own
    // corner lies on the page. Subtracting them turns a page position into a pixel; with an imageX
    // of -8, page x 20 is pixel 28.
    const QPointF origin(-home["imageX"].toDouble(), -home["imageY"].toDouble());
    // Counts the pixels darker than grey 200. The rectangle has to lie inside the image, because
    // pixel() is not defined outside it. QRect's bottom() and right() are the last row and column
    // inside the rectangle, so the loops include them.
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
    // The bytes of a good export, compared at the end with the file on disk after the failed
    // exports have had their chance to damage it.
    const QByteArray first = Export();
    const QString zipPath = QDir(Params.HtmlOptions.TargetFloder).filePath("Demo Shop.zip");

    // A missing template.
    TWireExportHtmlResource::SetTemplatePath(Folder.file("none/Html.zip"));
    TWireExportHtmlResource resource;
    QString result;
    EXPECT_EQ(testsupport::MessageOf<Exception>([&] { resource.ExportSource(Manager.get(), Params, result); }),
              MessageTexts[msgExportAppTemplateFileMissing]);
    // Put back before the next case, so that the failures below come from the target folder and
    // not from the template.
    TWireExportHtmlResource::SetTemplatePath(QStringLiteral(WIREFOLD_HTML_TEMPLATE));

    // A folder that cannot be written: the permission message, the old package untouched.
    if (geteuid() != 0) {
        // Without the write permission the folder can still be listed and entered, but no file can
        // be created in it. Root is not bound by permission bits, so the export would succeed
        // there and the case is left out.
        QFile::setPermissions(Params.HtmlOptions.TargetFloder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(testsupport::MessageOf<Exception>([&] { resource.ExportSource(Manager.get(), Params, result); }),
                  MessageTexts[msgExportHtmlFailByByPermission]);
        // The write permission has to come back before the rename and mkdir below, which change
        // the same folder, and before the temporary folder is cleared away.
        QFile::setPermissions(Params.HtmlOptions.TargetFloder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The target name taken by a folder: the export fails and leaves no temporary file.
    QDir(Params.HtmlOptions.TargetFloder).rename("Demo Shop.zip", "kept.zip");
    // A finished file cannot replace a folder of the same name, so the export fails at its last
    // step. The good package was renamed first so that its bytes can still be compared.
    ASSERT_TRUE(QDir(Params.HtmlOptions.TargetFloder).mkdir("Demo Shop.zip"));
    EXPECT_EQ(testsupport::MessageOf<Exception>([&] { resource.ExportSource(Manager.get(), Params, result); }),
              MessageTexts[msgExportFail]);
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // show. The folder in the way is no file and does not appear, which leaves the renamed package
    // as the only entry.
    EXPECT_EQ(QDir(Params.HtmlOptions.TargetFloder).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.zip"});
    QFile kept(QDir(Params.HtmlOptions.TargetFloder).filePath("kept.zip"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), first);

    // Unpacked into a folder instead of a zip file.
    Params.HtmlOptions.IsCompressZip = false;
    // The unpacked package goes to "Demo Shop" without the extension, so the folder that still
    // blocks "Demo Shop.zip" does not get in its way.
    resource.ExportSource(Manager.get(), Params, result);
    const QString folder = QDir(Params.HtmlOptions.TargetFloder).filePath("Demo Shop");
    EXPECT_TRUE(QFileInfo::exists(folder + "/index.html"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/app/pages/index.js"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/app/Main.xml"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/app/Master"));
}

// ---- in a browser ----

using TBrowser = testsupport::TWebBrowser;

// The browser the tests that play a package share: starting one takes seconds of CPU,
// and each test opens its own package in it. It ends with the test program.
class TBrowserEnvironment : public ::testing::Environment {
public:
    // The browser object is made on first use, so a run that selects no browser test never creates
    // one. Callers get a reference to the shared object and must not keep state in it that the
    // next test would trip over.
    TBrowser& Browser()
    {
        if (!FBrowser)
            FBrowser = std::make_unique<TBrowser>();
        return *FBrowser;
    }
    // googletest calls this after the last test, so the browser ends at a defined point and not
    // during the destruction of static objects.
    void TearDown() override { FBrowser.reset(); }

private:
    std::unique_ptr<TBrowser> FBrowser;
};
// googletest owns the environment, and this pointer is only borrowed. The registering call returns
// the base type, hence the cast back to reach Browser().
auto* const GBrowsers = static_cast<TBrowserEnvironment*>(::testing::AddGlobalTestEnvironment(new TBrowserEnvironment));

// The package unpacked into a folder and opened in the browser; AWhy says why not when the
// browser cannot start.
bool ExportAndOpen(TProjectManager* AManager, TExportHtmlParams AParams, TBrowser& ABrowser, QString& AWhy)
{
    // The parameters come in by value, so switching to an unpacked folder does not change the
    // caller's copy.
    AParams.HtmlOptions.IsCompressZip = false;
    TWireExportHtmlResource resource;
    QString result;
    resource.ExportSource(AManager, AParams, result);
    const QString index = QDir(AParams.HtmlOptions.TargetFloder).filePath("Demo Shop/index.html");
    EXPECT_TRUE(QFileInfo::exists(index));
    // False means only that there is no browser, and the caller skips its test. Failures of the
    // export or the page are recorded by the EXPECTs and leave the result true, which is why
    // callers check HasFailure() next.
    if (!ABrowser.Start(AWhy))
        return false;
    // The pointer back where a fresh browser has it, so that no element of the new page
    // starts under the spot an earlier test left it at.
    ABrowser.MoveTo(0, 0);
    // The page is opened straight from disk, so the package has to play without a web server.
    ABrowser.Call("POST", "/url", {{"url", "file://" + index.toStdString()}});
    // The tests read the page's state at once after this call, so it has to wait until the player
    // has marked itself ready.
    EXPECT_TRUE(ABrowser.WaitFor("return document.body.getAttribute('data-ready')", "true"));
    return true;
}

TEST_F(HtmlPackageExport, PlaysInABrowser)
{
    TBrowser& browser = GBrowsers->Browser();
    QString why;
    if (!ExportAndOpen(Manager.get(), Params, browser, why))
        GTEST_SKIP() << "No browser test: " << why.toStdString();
    // The EXPECTs in ExportAndOpen do not stop the test. Without this check a page that never
    // became ready would bring a row of misleading failures below.
    ASSERT_FALSE(HasFailure());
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

    // The text command swaps the label's picture.
    const std::string label = "return document.querySelector('.layer[data-com=\"" + kLabel.toStdString()
        + "\"]').getAttribute('src')";
    // The name of a command's picture ends in "-s", the state's number and ".png", while the
    // layer's first picture has no "-s". The click below has to bring up state 0, so the name then
    // ends in "-s0.png".
    EXPECT_EQ(browser.Script(label).find("-s"), std::string::npos);
    browser.Click(".hot.entry[data-com=\"" + kTextButton.toStdString() + "\"]");
    EXPECT_TRUE(browser.WaitFor("var s=document.querySelector('.layer[data-com=\"" + kLabel.toStdString()
                                    + "\"]').getAttribute('src');return String(/-s0\\.png$/.test(s))",
                                "true"));
    browser.Screenshot("html-package-home.png");
    // The link to Cart, then the screenshot.
    browser.Click(".hot.link[data-com=\"" + kLinkButton.toStdString() + "\"]");
    EXPECT_TRUE(browser.WaitFor("return document.body.getAttribute('data-page')", fx::Cart.toStdString()));
    browser.Screenshot("html-package-linked.png");
}

// ---- hover, pop-up, stack panel, scroll, remarks and comments ----

const QString kHoverButton = QStringLiteral("C0000000-0000-4000-8000-0000000000B1");
const QString kHoverTarget = QStringLiteral("C0000000-0000-4000-8000-0000000000B2");
const QString kStackButton = QStringLiteral("C0000000-0000-4000-8000-0000000000B3");
const QString kPopupButton = QStringLiteral("C0000000-0000-4000-8000-0000000000B4");
const QString kScrollButton = QStringLiteral("C0000000-0000-4000-8000-0000000000B5");
// The ampersand could not stand unescaped in the page's XML, so the text shows whether the
// remark's encoding is undone on the way into the package.
const QString kPageRemark = QStringLiteral("Checkout: card & cash");

// One event with one command on one target. All four texts are filled in by a single arg() call,
// which does not look for placeholders inside inserted text, so a percent sign in AParams does no
// harm.
QString EventXml(const char* AEvent, const QString& ATarget, const QString& ACommand, const QString& AParams)
{
    return QStringLiteral(R"X(<event eventType="%1" isChecked="True">
    <behaviour title="" isChecked="True" isWait="False" isLoop="False" execMode="emParallel">
      <target targetID="%2" isChecked="True" isAutoRecovery="False" isLoop="False" execMode="emSequence">
        <command name="%3" isChecked="True" descrition="">%4</command>
      </target>
    </behaviour></event>)X")
        .arg(QLatin1String(AEvent), ATarget, ACommand, AParams);
}

// AEvents may hold several events in a row, as the hover button needs. The area of 100 by 40
// covers the whole of the buttons that use it.
QString EntryXml(const QString& AEvents)
{
    return QStringLiteral(R"X(<interactiveData><entry title=""><area shape="0" alt="" coords="(0,0,100,40)"/>
  <events title="">%1</events></entry></interactiveData>)X")
        .arg(AEvents);
}

QString IntParam(const char* AName, int AValue)
{
    return QStringLiteral(R"(<param name="%1" value="%2" varType="3" description=""/>)").arg(QLatin1String(AName)).arg(AValue);
}

// The page the commands act on, made by the editor's own kinds: a stack panel whose second
// item holds a shape, a pop-up with a shape, a scroll view with a shape far below, a
// remarked shape and a comment; and the buttons of the commands.
struct TCommandsPage {
    // Controls is the XML of the whole control list. The other strings are the IDs the editor gave
    // out while the page was made; they are not known beforehand, so the tests have to take them
    // from here.
    QString Controls, Stack, Popup, View, Remarked, Comment;
};

TCommandsPage MakeCommandsPage()
{
    TCommandsPage p;
    // The page is made in a project of its own that ends with this function. Only strings leave
    // it, the XML and the IDs, and no pointer to a component may be kept.
    TExportFixture f(TWirePlatform::WtMobile, QSize(375, 667));
    TWirePage* page = f.AddPage(QStringLiteral("Made"), QString(), 375, 667);
    EXPECT_TRUE(f.Worker->LoadPage(page, false, false));
    TWireGroup* root = f.Worker->GetRootGroup();

    auto* stack = qobject_cast<TWireStackPanel*>(root->CreateNewCom("StackPanel", QPointF(200, 20), QString()));
    EXPECT_NE(stack, nullptr);
    if (!stack)
        return p;
    stack->SetItemCount(2);
    // A stack panel's item is itself a scroll view, so the shape has to go into the item's content
    // panel. Index 1 is the second item; the first stays empty, so the two pictures can be told
    // apart by whether they hold ink.
    auto* item = qobject_cast<TWireScrollView*>(stack->GetItem(1));
    EXPECT_NE(item, nullptr);
    if (item && item->ContentPanelChild())
        if (TWireComponent* s = item->ContentPanelChild()->CreateNewCom("Shape", QPointF(10, 10), QString()))
            s->SetSize(QSizeF(60, 40));

    auto* popup = qobject_cast<TWirePopupPanelBase*>(root->CreateNewCom("PopupPanel", QPointF(20, 560), QString()));
    EXPECT_NE(popup, nullptr);
    if (auto* content = popup ? qobject_cast<TWireGroup*>(popup->Content()) : nullptr) {
        // The flag is raised for this one creation only and lowered again before the page is
        // written out below.
        content->SetIsForceCreateChild(true);
        if (TWireComponent* s = content->CreateNewCom("Shape", QPointF(0, 0), QString()))
            s->SetSize(QSizeF(100, 60));
        content->SetIsForceCreateChild(false);
    }

    auto* view = qobject_cast<TWireScrollView*>(root->CreateNewCom("ScrollView", QPointF(200, 300), QString()));
    EXPECT_NE(view, nullptr);
    if (view) {
        // The view shows 100 units of height and the shape starts at 250 in its content, so it is
        // out of sight until the view is scrolled.
        view->SetSize(QSizeF(150, 100));
        if (TWireComponent* s = view->ContentPanelChild()->CreateNewCom("Shape", QPointF(10, 250), QString()))
            s->SetSize(QSizeF(80, 60));
    }
    TWireComponent* remarked = root->CreateNewCom("Shape", QPointF(200, 450), QString());
    remarked->SetSize(QSizeF(60, 30));
    remarked->SetRemarkText(QStringLiteral("Pays by <card>"));
    TWireComponent* comment = root->CreateNewCom("Shape", QPointF(280, 450), QString());
    comment->SetSize(QSizeF(60, 30));
    comment->SetIsCommentCom(true);

    p.Stack = stack->ID();
    p.Popup = popup ? popup->ID() : QString();
    p.View = view ? view->ID() : QString();
    p.Remarked = remarked->ID();
    p.Comment = comment->ID();
    // The editor's components are written out first. The buttons added after them name the IDs
    // collected above as their targets, so those have to be filled in by now.
    for (TWireComponent* c : root->Items())
        p.Controls += ComponentXmlText(c);
    // For "Change Visibility", 1 hides and 0 shows, so entering hides the target and leaving
    // brings it back whatever came before. The pop-up's value 2 toggles, so the same button opens
    // and closes it. ScrollTo 2 goes to the bottom, and index 0 is the stack's first item.
    p.Controls +=
        ExportCtl(kHoverButton, "Shape", 20, 20, 100, 40, 50, QString(),
                  EntryXml(EventXml("atMouseEnter", kHoverTarget, "Change Visibility", IntParam("Value", 1))
                           + EventXml("atMouseLeave", kHoverTarget, "Change Visibility", IntParam("Value", 0))))
        + ExportCtl(kHoverTarget, "Shape", 20, 80, 100, 40, 51)
        + ExportCtl(kStackButton, "Shape", 20, 140, 100, 40, 52, QString(),
                    EntryXml(EventXml("atClick", p.Stack, "Switch Stack Panel", IntParam("SelecedIndex", 0))))
        + ExportCtl(kPopupButton, "Shape", 20, 200, 100, 40, 53, QString(),
                    EntryXml(EventXml("atClick", p.Popup, "Popup State Change", IntParam("Value", 2))))
        + ExportCtl(kScrollButton, "Shape", 20, 260, 100, 40, 54, QString(),
                    EntryXml(EventXml("atClick", p.View, "Scroll Position", IntParam("ScrollTo", 2))));
    return p;
}

class HtmlPackageCommands : public HtmlPackageExport {
protected:
    QByteArray Archive() override
    {
        // Stored in the member because the test body needs the generated IDs; SetUp has called
        // Archive() by then.
        Page = MakeCommandsPage();
        TEntries entries = testsupport::FixtureProjectEntries();
        for (auto& [name, bytes] : entries)
            if (name == "WFX/" + fx::Home + ".wfx") {
                // The search leaves out the closing bracket so that an opening tag with attributes
                // is found too. Everything from there up to the closing tag is replaced, so the
                // page holds only the controls made here. Both tags have to be present in the
                // fixture page.
                const qsizetype from = bytes.indexOf("<controls");
                const qsizetype to = bytes.indexOf("</controls>");
                bytes = bytes.left(from) + "<param><remark>" + UrlEncodeSafe(kPageRemark).toUtf8() + "</remark></param>"
                    + "<controls>" + Page.Controls.toUtf8() + bytes.mid(to);
            }
        return ZipOf(entries);
    }
    // The command of the entry of the component, its first event's first command.
    static QJsonObject CommandOf(const QJsonObject& APage, const QString& ACom)
    {
        // Takes the first entry of the component. Without one the result is an empty object, so a
        // caller's check for "state" fails cleanly.
        for (const QJsonValue& e : APage["entries"].toArray())
            if (e["com"].toString() == ACom)
                return e["events"][0]["behaviours"][0]["targets"][0]["commands"][0].toObject();
        return {};
    }
    static QJsonObject LayerOf(const QJsonObject& APage, const QString& ACom)
    {
        for (const QJsonValue& l : APage["layers"].toArray())
            if (l["id"].toString() == ACom)
                return l.toObject();
        return {};
    }
    // Counts dark pixels that are not fully transparent: an empty pixel reads as black, so its
    // grey value alone would count as ink. The rectangle is cut to the image first, so one that
    // reaches over the edge, or an image that failed to load, is no error and adds nothing.
    static int Ink(const QImage& AImage, QRect ARect)
    {
        int ink = 0;
        ARect = ARect.intersected(AImage.rect());
        for (int y = ARect.top(); y <= ARect.bottom(); ++y)
            for (int x = ARect.left(); x <= ARect.right(); ++x)
                if (qAlpha(AImage.pixel(x, y)) > 0 && qGray(AImage.pixel(x, y)) < 200)
                    ++ink;
        return ink;
    }
    TCommandsPage Page;
};

TEST_F(HtmlPackageCommands, PopupsStackPanelsScrollsHoverRemarksAndCommentsTravelAsData)
{
    const QByteArray package = Export();
    TZipArchive zip(package, false);
    const QJsonObject home = PagesOf(zip)[fx::Home].toObject();
    QImage page;
    ASSERT_TRUE(page.loadFromData(zip.Read(home["image"].toString())));
    const QPoint origin(int(-home["imageX"].toDouble()), int(-home["imageY"].toDouble()));
    const auto picture = [&](const QJsonValue& AInfo) {
        QImage image;
        EXPECT_TRUE(image.loadFromData(zip.Read(AInfo["image"].toString()))) << AInfo["image"].toString().toStdString();
        return image;
    };
    // toRect() rounds to whole units, so two bounds that differ by a small fraction usually
    // compare equal.
    const auto rectOf = [](const QJsonValue& AInfo) {
        return QRectF(AInfo["x"].toDouble(), AInfo["y"].toDouble(), AInfo["w"].toDouble(), AInfo["h"].toDouble()).toRect();
    };

    // Hover: both events of the entry, in the editor's names.
    for (const QJsonValue& e : home["entries"].toArray())
        if (e["com"].toString() == kHoverButton) {
            ASSERT_EQ(e["events"].toArray().size(), 2);
            EXPECT_EQ(e["events"][0]["type"].toString(), "atMouseEnter");
            EXPECT_EQ(e["events"][1]["type"].toString(), "atMouseLeave");
        }
    EXPECT_FALSE(LayerOf(home, kHoverTarget).isEmpty());

    // The stack panel: its picture shows the item on top as loaded (the second, holding the
    // shape), the command's picture the first, empty one.
    const QJsonObject stackLayer = LayerOf(home, Page.Stack);
    ASSERT_FALSE(stackLayer.isEmpty());
    const QJsonObject toFirst = CommandOf(home, kStackButton);
    // Asked before the number is read, because toInt() gives 0 for a missing value and 0 is a
    // valid state number.
    ASSERT_TRUE(toFirst.contains("state"));
    const QJsonValue second = home["states"][QString::number(toFirst["state"].toInt())];
    ASSERT_TRUE(second.isObject());
    // The shape lies at 10,10 with a size of 60 by 40 in the item. Two pixels are added on each
    // side, which gives 8,8 and 64 by 44, so its outline is counted too.
    const QRect shape(8, 8, 64, 44);
    EXPECT_GT(Ink(picture(stackLayer), shape), 0);
    EXPECT_EQ(Ink(picture(second), shape), 0) << "the first item shows after the switch";
    // Both pictures cover the same bounds, so the player can swap one for the other without moving
    // the layer.
    EXPECT_EQ(rectOf(second), rectOf(stackLayer));

    // The scroll view: at the bottom its far shape shows, at the top it does not.
    const QJsonObject viewLayer = LayerOf(home, Page.View);
    ASSERT_FALSE(viewLayer.isEmpty());
    const QJsonObject toBottom = CommandOf(home, kScrollButton);
    ASSERT_TRUE(toBottom.contains("state"));
    const QJsonValue bottom = home["states"][QString::number(toBottom["state"].toInt())];
    ASSERT_TRUE(bottom.isObject());
    const QImage top = picture(viewLayer), scrolled = picture(bottom);
    // Three pixels are left out on each side so that the view's own border does not count as
    // content.
    const QRect inside = top.rect().adjusted(3, 3, -3, -3);
    EXPECT_EQ(Ink(top, inside), 0);
    EXPECT_GT(Ink(scrolled, inside), 0);
    EXPECT_EQ(rectOf(bottom), rectOf(viewLayer));

    // The pop-up: its content is a picture of its own, absent from the page picture, with
    // the settings the player opens it by; the pop-up is no layer.
    EXPECT_TRUE(LayerOf(home, Page.Popup).isEmpty());
    EXPECT_EQ(CommandOf(home, kPopupButton)["name"].toString(), "Popup State Change");
    const QJsonValue popup = home["popups"][Page.Popup];
    ASSERT_TRUE(popup.isObject());
    const QImage content = picture(popup);
    EXPECT_GT(Ink(content, content.rect()), 0);
    EXPECT_EQ(content.size(), rectOf(popup).size());
    // The pop-up's bounds are page positions, so they are shifted by the origin to reach the same
    // place in the page picture.
    EXPECT_EQ(Ink(page, rectOf(popup).translated(origin)), 0) << "the closed pop-up is not on the page";
    for (const char* key : {"left", "top", "dx", "dy", "policy", "ani", "duration", "delay", "close", "background"})
        EXPECT_TRUE(popup.toObject().contains(key)) << key;

    // Remarks: the page's own and the component's, at its bounds.
    EXPECT_EQ(home["remark"].toString(), kPageRemark);
    const QJsonArray remarks = home["remarks"].toArray();
    // The page's own remark has its own field and is not repeated in this list, which leaves the
    // one remarked shape.
    ASSERT_EQ(remarks.size(), 1);
    EXPECT_EQ(remarks[0]["com"].toString(), Page.Remarked);
    EXPECT_EQ(remarks[0]["text"].toString(), "Pays by <card>");
    EXPECT_EQ(rectOf(remarks[0]), QRect(200, 450, 60, 30));

    // The comment: a layer marked as one, not in the page picture.
    const QJsonObject comment = LayerOf(home, Page.Comment);
    ASSERT_FALSE(comment.isEmpty());
    EXPECT_TRUE(comment["comment"].toBool());
    EXPECT_GT(Ink(picture(comment), picture(comment).rect()), 0);
    // The comment covers 280,450 to 340,480. Only the area five units further in is tested, so an
    // outline running along its edge cannot count.
    EXPECT_EQ(Ink(page, QRect(QPoint(285, 455) + origin, QSize(50, 20))), 0);
}

TEST_F(HtmlPackageCommands, PlaysHoverPopupStackScrollRemarksAndCommentsInABrowser)
{
    // Set before the export because the options are written into the package; the comment is then
    // expected to show from the start.
    Params.HtmlOptions.RunCfg.DisplayMarkupCom = true;
    TBrowser& browser = GBrowsers->Browser();
    QString why;
    if (!ExportAndOpen(Manager.get(), Params, browser, why))
        GTEST_SKIP() << "No browser test: " << why.toStdString();
    ASSERT_FALSE(HasFailure());
    // Builds a script whose result tells the cases apart: "missing" when no element matches,
    // "null" when the element lacks the attribute. The selector is put between single quotes, so
    // it may contain only double ones.
    const auto attr = [](const QString& ASelector, const char* AName) {
        return "var e=document.querySelector('" + ASelector.toStdString() + "');return e?String(e.getAttribute('"
            + AName + "')):'missing'";
    };
    const auto layer = [](const QString& ACom) { return QStringLiteral(".layer[data-com=\"%1\"]").arg(ACom); };
    const auto entry = [](const QString& ACom) { return QStringLiteral(".hot.entry[data-com=\"%1\"]").arg(ACom).toStdString(); };

    // Hover: entering hides the target, leaving shows it again.
    EXPECT_EQ(browser.Script(attr(layer(kHoverTarget), "data-visible")), "true");
    browser.Hover(entry(kHoverButton));
    EXPECT_TRUE(browser.WaitFor(attr(layer(kHoverTarget), "data-visible"), "false"));
    browser.MoveTo(5, 5);
    EXPECT_TRUE(browser.WaitFor(attr(layer(kHoverTarget), "data-visible"), "true"));

    // The stack panel switches to its second item's picture.
    EXPECT_EQ(browser.Script(attr(layer(Page.Stack), "src")).find("-s"), std::string::npos);
    // The command asks for index 0, the first item. The pattern leaves the state number open,
    // because this page has more than one state picture and their numbering is not what the test
    // is about.
    browser.Click(entry(kStackButton));
    EXPECT_TRUE(browser.WaitFor("return String(/-s[0-9]+\\.png$/.test(document.querySelector('" + layer(Page.Stack).toStdString()
                                    + "').getAttribute('src')))",
                                "true"));

    // The scroll view shows its bottom.
    browser.Click(entry(kScrollButton));
    EXPECT_TRUE(browser.WaitFor("return String(/-s[0-9]+\\.png$/.test(document.querySelector('" + layer(Page.View).toStdString()
                                    + "').getAttribute('src')))",
                                "true"));

    // The pop-up opens (its picture loaded and shown), and the same toggle closes it.
    const QString popup = QStringLiteral(".popup[data-popup=\"%1\"]").arg(Page.Popup);
    EXPECT_EQ(browser.Script(attr(popup, "data-visible")), "false");
    browser.Click(entry(kPopupButton));
    EXPECT_TRUE(browser.WaitFor(attr(popup, "data-visible"), "true"));
    // The visible mark alone is not enough: the pop-up has to be laid out, fully opaque and its
    // picture decoded. Waiting for all of that also keeps the screenshot from catching it half
    // faded in.
    EXPECT_TRUE(browser.WaitFor("var e=document.querySelector('" + popup.toStdString() + "');"
                                "var i=e.querySelector('img');return String(getComputedStyle(e).display==='block'"
                                "&&getComputedStyle(e).opacity==='1'&&i.complete&&i.naturalWidth>0)",
                                "true"));
    browser.Screenshot("html-package-popup.png");
    browser.Click(entry(kPopupButton));
    EXPECT_TRUE(browser.WaitFor(attr(popup, "data-visible"), "false"));
    // A click outside its content closes it too.
    browser.Click(entry(kPopupButton));
    EXPECT_TRUE(browser.WaitFor(attr(popup, "data-visible"), "true"));
    browser.Click("#page-title");
    EXPECT_TRUE(browser.WaitFor(attr(popup, "data-visible"), "false"));

    // Remarks: the panel opens with the page's remark and the component's, flagged on the page.
    EXPECT_EQ(browser.Script("return document.body.getAttribute('data-remarks')"), "closed");
    browser.Click("#btn-remarks");
    // Read without waiting, so the panel has to change its state within the click itself.
    EXPECT_EQ(browser.Script("return document.body.getAttribute('data-remarks')"), "open");
    EXPECT_EQ(browser.Script("return document.getElementById('page-remark').textContent"), kPageRemark.toStdString());
    // textContent gives the text as a reader sees it. Had the remark been inserted as markup,
    // "<card>" would have become an element and vanished from the result.
    EXPECT_EQ(browser.Script("return document.querySelector('#remark-list li').textContent"), "Pays by <card>");
    EXPECT_EQ(browser.Script("var f=document.querySelector('.remark-flag');return f?getComputedStyle(f).display:'none'"),
              "block");
    browser.Screenshot("html-package-remarks.png");

    // Comments: shown as the options say, hidden by the tool bar's button.
    const std::string commentShown =
        "return getComputedStyle(document.querySelector('" + layer(Page.Comment).toStdString() + "')).display";
    EXPECT_EQ(browser.Script(commentShown), "block");
    browser.Click("#btn-comments");
    EXPECT_EQ(browser.Script(commentShown), "none");
}

// ---- stack and content panel switches ----

// A panel that a shape's click switches from its second item to its first, with the
// animation it is set to; the content panel's first item lies before the shown one, so it
// comes in from the left.
struct TSwitchCase {
    const char* Name;
    const char* Kind;
    TStackPanelAniType Ani;
    // True makes a content panel, false a stack panel. It is also the expected "byOrder": a
    // content panel chooses its direction by the order of the items, while the stack push brings
    // the new item in from the right.
    bool Content;
    // How many animations the player starts for one switch. Push and fade animate both pictures,
    // slide only the incoming one while the other stays put.
    int Animations;
    // A positive shift is to the right. In "stack push" half way, the incoming picture of a 150
    // wide panel stands 75 to the right and the outgoing one 75 to the left.
    double InShift, OutShift, InOpacity, OutOpacity; // half way, shifts in panel widths
};

// A row's index also places its panel and button and forms the button's ID. Rows are 120 apart
// from y 20, so the fourth panel ends at 480 on a page 667 high.
const TSwitchCase kSwitchCases[] = {
    {"stack push", "push", TStackPanelAniType::spaPush, false, 2, 0.5, -0.5, 1, 1},
    {"stack slide", "slide", TStackPanelAniType::spaSlide, false, 1, 0.5, 0, 1, 1},
    {"stack fade", "fade", TStackPanelAniType::spaFade, false, 2, 0, 0, 0.5, 0.5},
    {"content push", "push", TStackPanelAniType::spaPush, true, 2, -0.5, 0.5, 1, 1},
};

// The last group already has 11 characters, so the index has to be a single digit for the ID to
// keep its GUID form.
QString SwitchButtonID(size_t AIndex)
{
    return QStringLiteral("C0000000-0000-4000-8000-0000000000D%1").arg(AIndex);
}

struct TSwitchPage {
    QString Controls;
    // Runs parallel to kSwitchCases. That holds only if every panel was created, because a failed
    // one is left out and the later ones move up.
    QStringList Panels;
};

TSwitchPage MakeSwitchPage()
{
    TSwitchPage p;
    TExportFixture f(TWirePlatform::WtMobile, QSize(375, 667));
    TWirePage* page = f.AddPage(QStringLiteral("Switches"), QString(), 375, 667);
    EXPECT_TRUE(f.Worker->LoadPage(page, false, false));
    TWireGroup* root = f.Worker->GetRootGroup();
    for (size_t i = 0; i < std::size(kSwitchCases); ++i) {
        const TSwitchCase& c = kSwitchCases[i];
        const QPointF at(200, 20 + 120 * double(i));
        TWireComponent* panel = nullptr;
        if (c.Content) {
            auto* content = qobject_cast<TWireContentPanel*>(root->CreateNewCom("ContentPanel", at, QString()));
            EXPECT_NE(content, nullptr) << c.Name;
            if (!content)
                continue;
            while (content->Count() < 2)
                content->DoAddItem();
            // The second item has to be the one shown, so that the command for index 0 causes a
            // switch, and one that goes backwards in the order of the items.
            content->SetSelectedIndex(1);
            content->SetAniType(c.Ani);
            panel = content;
        } else {
            auto* stack = qobject_cast<TWireStackPanel*>(root->CreateNewCom("StackPanel", at, QString()));
            EXPECT_NE(stack, nullptr) << c.Name;
            if (!stack)
                continue;
            stack->SetItemCount(2);
            stack->SetAniType(c.Ani);
            panel = stack;
        }
        panel->SetSize(QSizeF(150, 100));
        p.Panels << panel->ID();
        p.Controls += ComponentXmlText(panel);
        p.Controls += ExportCtl(SwitchButtonID(i), "Shape", 20, 20 + 120 * int(i), 100, 40, 60 + int(i), QString(),
                                EntryXml(EventXml("atClick", panel->ID(), "Switch Stack Panel", IntParam("SelecedIndex", 0))));
    }
    return p;
}

class HtmlPackageSwitches : public HtmlPackageExport {
protected:
    QByteArray Archive() override
    {
        Page = MakeSwitchPage();
        TEntries entries = testsupport::FixtureProjectEntries();
        for (auto& [name, bytes] : entries)
            if (name == "WFX/" + fx::Home + ".wfx") {
                const qsizetype from = bytes.indexOf("<controls");
                const qsizetype to = bytes.indexOf("</controls>");
                bytes = bytes.left(from) + "<controls>" + Page.Controls.toUtf8() + bytes.mid(to);
            }
        return ZipOf(entries);
    }
    TSwitchPage Page;
};

// The package tells the player how each panel switches, as the preview does it: the kind,
// the length, the item shown and, per switch picture, the item it shows.
TEST_F(HtmlPackageSwitches, PanelsCarryTheirSwitchAnimation)
{
    // Checked before any lookup by index: with a panel left out, the rows and the panels would no
    // longer match.
    ASSERT_EQ(Page.Panels.size(), qsizetype(std::size(kSwitchCases)));
    const QByteArray package = Export();
    TZipArchive zip(package, false);
    const QJsonObject home = PagesOf(zip)[fx::Home].toObject();
    for (size_t i = 0; i < std::size(kSwitchCases); ++i) {
        const TSwitchCase& c = kSwitchCases[i];
        QJsonObject layer;
        for (const QJsonValue& l : home["layers"].toArray())
            if (l["id"].toString() == Page.Panels[qsizetype(i)])
                layer = l.toObject();
        ASSERT_FALSE(layer.isEmpty()) << c.Name;
        const QJsonObject sw = layer["switch"].toObject();
        EXPECT_EQ(sw["ani"].toString().toStdString(), c.Kind) << c.Name;
        // MakeSwitchPage sets no length, so 200 is what a panel has without a setting.
        EXPECT_EQ(sw["duration"].toInt(), 200) << c.Name;
        EXPECT_EQ(sw["index"].toInt(), 1) << c.Name;
        EXPECT_EQ(sw["byOrder"].toBool(), c.Content) << c.Name;
        // Stays -1 when the button or its command has no state. No picture has that key, so the
        // check below fails instead of taking state 0 by mistake.
        int state = -1;
        for (const QJsonValue& e : home["entries"].toArray())
            if (e["com"].toString() == SwitchButtonID(i))
                state = e["events"][0]["behaviours"][0]["targets"][0]["commands"][0]["state"].toInt(-1);
        const QJsonValue picture = home["states"][QString::number(state)];
        ASSERT_TRUE(picture.isObject()) << c.Name;
        // The expected index is 0, which a plain toInt() would also give for a missing field; the
        // default of -1 keeps the two apart.
        EXPECT_EQ(picture["index"].toInt(-1), 0) << c.Name;
    }
}

// In the browser the panels switch as the preview does: half way through, the pictures of
// both items stand where the animation puts them inside the panel's box; at the end the
// first item's picture shows alone. The test holds the animations and moves them itself,
// so it does not depend on how fast the browser runs.
TEST_F(HtmlPackageSwitches, PlaysTheSwitchAnimationsInABrowser)
{
    TBrowser& browser = GBrowsers->Browser();
    QString why;
    if (!ExportAndOpen(Manager.get(), Params, browser, why))
        GTEST_SKIP() << "No browser test: " << why.toStdString();
    ASSERT_FALSE(HasFailure());
    // Every animation the page makes starts held, and is kept for the test.
    EXPECT_EQ(browser.Script("var o=Element.prototype.animate;window.wfHeld=[];"
                             "Element.prototype.animate=function(k,t){var a=o.call(this,k,t);a.pause();"
                             "window.wfHeld.push(a);return a;};return 'held'"),
              "held");
    for (size_t i = 0; i < std::size(kSwitchCases); ++i) {
        const TSwitchCase& c = kSwitchCases[i];
        const std::string id = Page.Panels[qsizetype(i)].toStdString();
        const std::string layer = "document.querySelector('.layer[data-com=\"" + id + "\"]')";
        const std::string box = "document.querySelector('.switch-box[data-switch-of=\"" + id + "\"]')";
        EXPECT_EQ(browser.Script("return String(/-s[0-9]+\\.png$/.test(" + layer + ".getAttribute('src')))"), "false")
            << c.Name;
        browser.Click(".hot.entry[data-com=\"" + SwitchButtonID(i).toStdString() + "\"]");
        // The list of held animations is emptied after each panel, so its length is the number
        // this switch alone has started.
        ASSERT_TRUE(browser.WaitFor("return String(window.wfHeld.length)", std::to_string(c.Animations))) << c.Name;
        EXPECT_EQ(browser.Script("return String(" + layer + ".getAttribute('data-switching'))"), c.Kind) << c.Name;
        // While the switch runs, a box with both pictures stands in for the layer, which must not
        // show through beneath them.
        EXPECT_EQ(browser.Script("return " + layer + ".style.visibility"), "hidden") << c.Name;
        // Half way.
        const nlohmann::json half = nlohmann::json::parse(browser.Script(
            "window.wfHeld.forEach(function(a){a.currentTime=a.effect.getTiming().duration/2;});"
            "var b=" + box + ";if(!b)return '[]';"
            "var i=b.querySelector('img.incoming'),o=b.querySelector('img.outgoing');"
            "function tx(e){var t=getComputedStyle(e).transform;return t==='none'?0:new DOMMatrix(t).m41;}"
            "return JSON.stringify([tx(i)/b.clientWidth,tx(o)/b.clientWidth,+getComputedStyle(i).opacity,"
            "+getComputedStyle(o).opacity,b.getAttribute('data-ani')]);"));
        ASSERT_EQ(half.size(), 5u) << c.Name;
        EXPECT_NEAR(half[0].get<double>(), c.InShift, 0.02) << c.Name;
        EXPECT_NEAR(half[1].get<double>(), c.OutShift, 0.02) << c.Name;
        EXPECT_NEAR(half[2].get<double>(), c.InOpacity, 0.02) << c.Name;
        EXPECT_NEAR(half[3].get<double>(), c.OutOpacity, 0.02) << c.Name;
        EXPECT_EQ(half[4].get<std::string>(), c.Kind) << c.Name;
        // To the end: the box goes and the layer shows the first item's picture.
        browser.Script("window.wfHeld.forEach(function(a){a.finish();});window.wfHeld.length=0;return ''");
        // The finish handlers run later than the script that caused them, so the end state is
        // waited for: the box gone, the layer visible again with a state picture, and the kind of
        // switch noted on it.
        EXPECT_TRUE(browser.WaitFor("return String(!" + box + "&&" + layer + ".getAttribute('data-switched')==='"
                                        + c.Kind + "'&&/-s[0-9]+\\.png$/.test(" + layer + ".getAttribute('src'))&&"
                                        + layer + ".style.visibility==='visible')",
                                    "true"))
            << c.Name;
    }
    browser.Screenshot("html-package-switches.png");
}

} // namespace
