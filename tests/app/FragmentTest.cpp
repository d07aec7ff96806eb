// Component fragments: the ".cx" archive with its sheet, pictures and thumbnail; versions,
// old entry names and hostile picture names on import; and the two commands of the canvas's
// context menus on the shown window, export of the selection and import at the menu's point.
#include "CanvasWindowFixture.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/USysUtils.h"
#include "app/UComFragment.h"
#include "support/PageDom.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <pugixml.hpp>

namespace {

// Both values go in with one arg call, so a percent sign and digit inside AControls is left as it
// stands. AControls is raw XML and is not escaped. minAllowVersion stays 5.3 whatever AVersion
// says, so the version tests vary the version attribute alone.
QString Sheet(const QString& AVersion, const QString& AControls)
{
    return QStringLiteral(R"(<wireupfold_coms_sheet_EF393D76-9776-46DC-8480-5D1348813801 version="%1" minAllowVersion="5.3" platform="WtWeb" pageID="p" projectID="q">%2</wireupfold_coms_sheet_EF393D76-9776-46DC-8480-5D1348813801>)")
        .arg(AVersion, AControls);
}

// The name in the sheet (AURL) and the name of the stored entry (AEntry) are set apart, so a test
// can let them differ. With an empty AEntry the archive holds the sheet alone.
QByteArray FragmentWith(const QString& AVersion, const QString& AURL, const QString& AEntry)
{
    TZipArchive zip;
    zip.Write(QStringLiteral("index.xml"),
              Sheet(AVersion, QStringLiteral(R"(<control controlID="i" controlTypeID="Image"><URL>%1</URL></control>)").arg(AURL))
                  .toUtf8());
    if (!AEntry.isEmpty())
        zip.Write(AEntry, QByteArray("picture bytes"));
    return zip.Commit();
}

// A fragment whose one component holds ALevels nested elements.
QByteArray DeepFragment(int ALevels)
{
    QString nested;
    // An opening and a closing tag take 3 + 4 = 7 characters a level, so 20,000 levels make
    // 140,000 characters without growing the string on the way.
    nested.reserve(ALevels * 7);
    for (int i = 0; i < ALevels; ++i)
        nested += QStringLiteral("<e>");
    for (int i = 0; i < ALevels; ++i)
        nested += QStringLiteral("</e>");
    TZipArchive zip;
    zip.Write(QStringLiteral("index.xml"),
              Sheet(QStringLiteral("5.3"),
                    QStringLiteral(R"(<control controlID="d" controlTypeID="Shape" x="0" y="0" w="9" h="9" zOrder="0">%1</control>)")
                        .arg(nested))
                  .toUtf8());
    return zip.Commit();
}

// The root and the control lie around the nested elements, so a sheet is two levels deeper than
// the number passed: MaxXmlElementDepth + 1 gives a depth of MaxXmlElementDepth + 3.
TEST(ComFragmentArchive, DeepNestingIsRefusedByTheDepthBoundAndTheSheetGoesOnUnindented)
{
    QTemporaryDir out;
    // 20,000 levels (a file of some 400 bytes) took gigabytes when the sheet was written back
    // indented; 200,000 more than 16 GB. The depth bound refuses both as they are read.
    for (const int levels : {MaxXmlElementDepth + 1, 20000, 200000}) {
        SCOPED_TRACE(levels);
        // The catch is written out because the message is checked too. ADD_FAILURE does not leave
        // the loop, so the remaining depths still run.
        try {
            TComFragment::UnpackFragment(DeepFragment(levels), out.path());
            ADD_FAILURE() << "a fragment nested too deeply was read";
        } catch (const ETavrenError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("more than %1 levels").arg(MaxXmlElementDepth)))
                << e.Message().toStdString();
        }
    }
    // Nesting within the bound is read, and the sheet it gives on holds no indentation (which
    // grows with the square of the depth).
    const int levels = MaxXmlElementDepth - 10;
    const QByteArray fragment = DeepFragment(levels);
    const QString sheet = TComFragment::UnpackFragment(fragment, out.path());
    // The tags need at most 7 characters a level. Eight a level plus 1000 leaves room for the root
    // and the control, but not for an indentation that adds up over all levels.
    EXPECT_LT(sheet.size(), levels * 8 + 1000);
    pugi::xml_document back;
    ASSERT_TRUE(back.load_string(sheet.toUtf8().constData()));
    // Parsed again, the sheet must have every level left: the nested ones plus the root and the
    // control.
    EXPECT_EQ(XmlElementDepth(back), levels + 2);
}

TEST(ComFragmentArchive, PicturesTravelInsideAndComeOutInTheFolder)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("shown.png"));
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PNG data");
    // QFile buffers what is written, so the file is closed before packing reads it by its path.
    f.close();
    // Two components showing the same file: two copies under two names.
    const QString sheet = Sheet(QStringLiteral("5.3"), QStringLiteral(R"(<control controlID="a"><URL>%1</URL></control>)"
                                                                      R"(<control controlID="b"><URL>%1</URL><URL></URL></control>)")
                                                           .arg(picture));
    const QByteArray fragment = TComFragment::PackFragment(sheet, QByteArray("thumb"));
    TZipArchive zip(fragment, false);
    QStringList pictures, thumbs;
    for (const QString& name : zip.Names()) {
        // The slash belongs to the prefix, so a folder whose name merely starts the same way is
        // not counted.
        if (name.startsWith(QLatin1String(TComFragment::kPictureFolder) + u'/'))
            pictures << name;
        if (name.startsWith(QLatin1String(TComFragment::kThumbFolder) + u'/'))
            thumbs << name;
    }
    // Three URL elements give two entries: each filled one gets its own copy, and the empty one of
    // b neither adds an entry nor ends the export.
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_TRUE(pictures[0].endsWith(QLatin1String(".png")));
    EXPECT_EQ(thumbs.size(), 1);
    pugi::xml_document index;
    ASSERT_TRUE(index.load_string(zip.Read(QStringLiteral("index.xml")).constData()));
    // child() takes the first match, so this is the URL of component a. Comparing it with
    // pictures[0] relies on the archive listing that picture first.
    const QString stored = QString::fromUtf8(index.document_element().child("control").child("URL").text().get());
    EXPECT_EQ(QLatin1String(TComFragment::kPictureFolder) + u'/' + stored, pictures[0]) << "the bare entry name";

    QTemporaryDir out;
    const QString unpacked = TComFragment::UnpackFragment(fragment, out.path());
    pugi::xml_document back;
    ASSERT_TRUE(back.load_string(unpacked.toUtf8().constData()));
    // On unpacking, the bare entry name in the sheet has become the full path of the extracted
    // file, so the path can be opened as it is.
    const QString path = QString::fromUtf8(back.document_element().child("control").child("URL").text().get());
    // The picture lies directly in the given folder, without the archive's own picture folder in
    // between.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(out.path()).absoluteFilePath());
    QFile extracted(path);
    ASSERT_TRUE(extracted.open(QIODevice::ReadOnly));
    EXPECT_EQ(extracted.readAll(), QByteArray("PNG data"));

    // A missing picture ends the export.
    EXPECT_THROW(TComFragment::PackFragment(Sheet(QStringLiteral("5.3"), QStringLiteral("<control><URL>/no/such.png</URL></control>")), {}),
                 std::exception);
}

TEST(ComFragmentArchive, VersionsOldEntryNamesAndHostilePictureNames)
{
    QTemporaryDir out;
    const QString folder = QLatin1String(TComFragment::kPictureFolder);
    // This sheet says minAllowVersion 5.3 and version 5.2, and is still read: an older fragment is
    // not turned away.
    EXPECT_NO_THROW(TComFragment::UnpackFragment(FragmentWith("5.2", "x.png", folder + "/x.png"), out.path()));
    EXPECT_NO_THROW(TComFragment::UnpackFragment(FragmentWith("5.3", "y.png", folder + "/y.png"), out.path()));
    // A newer version is refused with the message for the user.
    try {
        TComFragment::UnpackFragment(FragmentWith("5.4", "z.png", folder + "/z.png"), out.path());
        ADD_FAILURE() << "a newer fragment was read";
    } catch (const ETavrenError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("higher version")));
    }
    // Pictures stored with a backslash after the folder, as older fragments have them.
    const QString old = TComFragment::UnpackFragment(FragmentWith("5.3", "w.png", folder + "\\w.png"), out.path());
    // The sheet names the bare w.png while the entry is the folder, a backslash and w.png. The two
    // must still be matched, and the file must come out without the folder part in its name.
    EXPECT_TRUE(QFile::exists(QDir(out.path()).filePath(QStringLiteral("w.png"))));
    EXPECT_TRUE(old.contains(QDir(out.path()).filePath(QStringLiteral("w.png"))));
    // A picture name that leads out of the folder is refused and nothing is written there.
    QTemporaryDir root;
    // The target is one level below the temporary root, so a name starting with ".." would land in
    // a place the test can look at and that is removed with it.
    const QString inner = QDir(root.path()).filePath(QStringLiteral("inner"));
    ASSERT_TRUE(QDir().mkpath(inner));
    for (const char* name : {"../evil.png", "..\\evil.png", "/tmp/evil.png", "sub/evil.png"}) {
        SCOPED_TRACE(name);
        // Only the URL in the sheet carries the odd name; the entry stays x.png. "sub/evil.png"
        // must be refused as well, though it would stay below the folder.
        EXPECT_THROW(TComFragment::UnpackFragment(FragmentWith("5.3", QString::fromLatin1(name), folder + "/x.png"), inner),
                     std::exception);
    }
    EXPECT_FALSE(QFile::exists(QDir(root.path()).filePath(QStringLiteral("evil.png"))));
}

namespace {
// Component a covers x 20 to 100 and y 20 to 60, b covers x 20 to 120 and y 80 to 100. The clicks
// at (60, 40) and (28, 90) therefore hit a and b, while (300, 300) is empty page.
const QString kFragmentControls = QStringLiteral(
    R"(<control controlID="a" controlTypeID="Shape" x="20" y="20" w="80" h="40" zOrder="0"/>)"
    R"(<control controlID="b" controlTypeID="Label" x="20" y="80" w="100" h="20" zOrder="1"><text>Hello</text></control>)");

// Stands in for the file dialogs: saving and opening both answer FTarget, so an import reads what
// the last export wrote.
class FragmentWindowTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(kFragmentControls);
        TMainFormDialogs dialogs;
        // The filter and the proposed name are kept for the test to compare. Each export
        // overwrites them, so they tell of the latest one.
        dialogs.SelectSaveFile = [this](const QString& AFilter, const QString& AProposed) {
            FFilter = AFilter;
            FProposed = AProposed;
            return FTarget;
        };
        dialogs.SelectOpenFile = [this](const QString&) { return FTarget; };
        SetMainFormDialogs(dialogs);
    }
    void TearDown() override
    {
        // The callbacks hold this fixture's pointer, so they are taken out before the fixture goes
        // away.
        SetMainFormDialogs({});
        CanvasWindowTest::TearDown();
    }
    bool ChooseFromCanvasMenu(const QPointF& AAt, const char* AAction)
    {
        const bool chosen = ChooseFromMenu(
            [&] {
                QWidget* vp = Area()->viewport();
                // The click goes to the top-level window, in its coordinates, rather than to the
                // viewport. Qt then delivers it like a real one and can raise the context menu
                // event, which a click sent straight to a widget does not bring.
                QTest::mouseClick(W()->windowHandle(), Qt::RightButton, Qt::NoModifier, vp->mapTo(W(), ViewOf(AAt)));
            },
            QString::fromLatin1(AAction));
        QApplication::processEvents();
        return chosen;
    }
    // Must stay declared before FTarget, whose initializer asks it for the path; members are
    // initialized in the order of declaration.
    QTemporaryDir FDir;
    QString FTarget = FDir.filePath(QStringLiteral("Parts.cx"));
    QString FFilter, FProposed;
};
} // namespace

TEST_F(FragmentWindowTest, ADeeplyNestedFragmentIsRefusedWithItsReason)
{
    QFile file(FTarget);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(DeepFragment(20000));
    file.close();
    const QString before = PageDom(Worker());
    const int steps = Steps();
    QString text;
    // Set up before the command is chosen, because the message box appears while the import runs.
    AnswerNextBox(&text, "BtnOk");
    ASSERT_TRUE(ChooseFromCanvasMenu({300, 300}, "Act_ImportControlFragment"));
    EXPECT_TRUE(text.contains(QStringLiteral("nested too deeply"))) << text.toStdString();
    // The refusal comes before the page is touched: no component is added and no undo step is left
    // behind.
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
    EXPECT_EQ(Steps(), steps);
}

TEST_F(FragmentWindowTest, ExportTheSelectionAndImportItAtTheMenusPoint)
{
    // One component: its catalogue name is the proposed file name.
    Click({60, 40});
    ASSERT_TRUE(ChooseFromCanvasMenu({60, 40}, "Act_ExportControlFragment"));
    EXPECT_EQ(FFilter, QStringLiteral("(*.cx)"));
    EXPECT_EQ(FProposed, Com(QStringLiteral("a"))->DisplayName());
    ASSERT_TRUE(QFile::exists(FTarget));

    // Two: no proposal; the archive holds both in the sheet and a thumbnail.
    Click({60, 40});
    Click({28, 90}, Qt::ShiftModifier);
    ASSERT_EQ(Root()->SelItems().size(), 2);
    // The right click on b must keep a selected too, or the sheet would hold a single control.
    ASSERT_TRUE(ChooseFromCanvasMenu({28, 90}, "Act_ExportControlFragment"));
    EXPECT_EQ(FProposed, QString());
    QFile file(FTarget);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The second export went to the same path, so finding two controls also shows that it replaced
    // the first archive, which held one.
    TZipArchive zip(file.readAll(), false);
    pugi::xml_document index;
    ASSERT_TRUE(index.load_string(zip.Read(QStringLiteral("index.xml")).constData()));
    EXPECT_EQ(std::distance(index.document_element().children("control").begin(),
                            index.document_element().children("control").end()),
              2);
    const QStringList names = zip.Names();
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const QString& n) {
        return n.startsWith(QLatin1String(TComFragment::kThumbFolder));
    }));

    // Imported where the page's menu was opened: two new components there, one undo step.
    const QString before = PageDom(Worker());
    const int count = Root()->Count();
    ASSERT_TRUE(ChooseFromCanvasMenu({300, 300}, "Act_ImportControlFragment"));
    ASSERT_EQ(Root()->Count(), count + 2);
    // The import leaves the new components selected, which is how the test gets hold of them.
    const QList<TWireComponent*> made = Root()->SelItems();
    ASSERT_EQ(made.size(), 2);
    // The menu's point becomes the top left corner of the box around both components, not of each
    // one. The tolerance of 1 allows for a click given in whole pixels.
    const QRectF placed = Root()->GetSelComsRect();
    EXPECT_NEAR(placed.left(), 300, 1);
    EXPECT_NEAR(placed.top(), 300, 1);
    for (TWireComponent* c : made)
        EXPECT_NE(c->ID(), QStringLiteral("a")) << "fresh identifiers";
    // A single Ctrl+Z has to take back both components; with one step for each, the page would
    // still differ.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
}

} // namespace
