// The demo package's player file: the trailer written and read back, the unpacking of a
// package into a fresh preview folder, and the refusal of damaged or hostile packages,
// which leave no folder behind.
#include <gtest/gtest.h>

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "PWirefold/Export/UWireExportApp.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/UAppMode.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

// Assembles demo player files from raw parts and checks that they are unpacked again or refused. A
// player file is the program, the icon archive, the name, the extension and the project in a row,
// followed by a trailer with their lengths and a marker. SampleParts supplies sound parts, Player
// joins them and can falsify the lengths, and the tests write the result to disk for the functions
// that read it. The start-up test also changes process-wide modes and folders and has to undo
// them.
struct TPlayerParts {
    QByteArray Exe = QByteArray(1000, '\0');
    QByteArray Icons;
    QByteArray Name = QByteArray("Demo");
    QByteArray Extension = QByteArray("wf");
    QByteArray Project = QByteArray("PK project bytes");
};

// Each entry holds its own name after the word icon, so an unpacked file can be matched to the
// entry it came from.
QByteArray IconZip(const QStringList& ANames)
{
    TZipArchive zip;
    for (const QString& n : ANames)
        zip.Write(n, ("icon " + n).toUtf8());
    return zip.Commit();
}

// AEdit changes the lengths in the trailer and not the bytes, which lets a test make the two
// disagree. The order of the parts must follow the order of the lengths, with the trailer at the
// very end.
QByteArray Player(const TPlayerParts& P, std::function<void(TDemoPackageLayout&)> AEdit = nullptr)
{
    TDemoPackageLayout l;
    l.Exe = P.Exe.size();
    l.IconLib = P.Icons.size();
    l.Name = P.Name.size();
    l.Extension = P.Extension.size();
    l.Project = P.Project.size();
    if (AEdit)
        AEdit(l);
    return P.Exe + P.Icons + P.Name + P.Extension + P.Project + BuildDemoTrailer(l);
}

TPlayerParts SampleParts()
{
    TPlayerParts p;
    // Random bytes, so the program part may hold anything, but its size stays 1000, which the
    // layout check expects.
    for (char& c : p.Exe)
        c = char(QRandomGenerator::global()->bounded(256));
    p.Icons = IconZip({"svg/a.svg", "wireframe/b.png", "index.xml"});
    return p;
}

QStringList Folders(const QString& ARoot)
{
    return QDir(ARoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

TEST(DemoPackage, TheTrailerHoldsTheLengthsAndTheMarkerLittleEndian)
{
    TDemoPackageLayout l{1000, 20, 4, 2, 300};
    const QByteArray t = BuildDemoTrailer(l);
    // Five lengths and the marker take eight bytes each, 48 in all. The project's length is the
    // fifth and so starts at offset 32.
    ASSERT_EQ(t.size(), 48);
    EXPECT_EQ(qFromLittleEndian<qint64>(t.constData()), 1000);
    EXPECT_EQ(qFromLittleEndian<qint64>(t.constData() + 32), 300);
    // The marker is 0x499602D2 with its lowest byte first, padded with zeros to eight bytes.
    EXPECT_EQ(t.right(8), QByteArray::fromHex("D202964900000000")); // 1234567890
}

TEST(DemoPackage, APackageIsUnpackedIntoAFreshFolderAndNamesComeBackUnchanged)
{
    testsupport::TempFolder dir;
    struct Case {
        QByteArray Name, Extension;
    };
    // The lengths count UTF-8 bytes and not characters: Démo takes five bytes. The second name
    // would come back cut short if the two were mixed up.
    for (const Case& k : {Case{"Demo", "wf"}, Case{"Démo Ünïcode 项目", "wf"}, Case{"Team plan", "wft"}}) {
        TPlayerParts p = SampleParts();
        p.Name = k.Name;
        p.Extension = k.Extension;
        const QString exe = dir.write(QStringLiteral("player"), Player(p));
        ASSERT_TRUE(HasDemoPackageMarker(exe));
        const auto layout = ReadDemoPackageLayout(exe);
        ASSERT_TRUE(layout.has_value());
        EXPECT_EQ(layout->Exe, 1000);
        const QString root = dir.file(QStringLiteral("preview"));
        const TAppRestoreParams r = RestoreDemoPackage(exe, root);
        const QString folder = QFileInfo(r.PreviewDir).fileName();
        EXPECT_EQ(folder.size(), 10);
        EXPECT_EQ(QFileInfo(r.PreviewDir).absolutePath(), QFileInfo(root).absoluteFilePath());
        EXPECT_EQ(r.ProjectPath, r.PreviewDir + u'/' + QString::fromUtf8(k.Name) + u'.' + QString::fromUtf8(k.Extension));
        EXPECT_EQ(testsupport::readFile(r.ProjectPath), p.Project);
        EXPECT_EQ(r.IconLibPath, r.PreviewDir);
        EXPECT_EQ(testsupport::readFile(r.PreviewDir + QStringLiteral("/icons/svg/a.svg")), QByteArray("icon svg/a.svg"));
        EXPECT_TRUE(QFile::exists(r.PreviewDir + QStringLiteral("/icons/wireframe/b.png")));
        QDir(root).removeRecursively();
    }
}

TEST(DemoPackage, DamagedOrHostilePackagesAreRefusedWithoutLeftovers)
{
    testsupport::TempFolder dir;
    const TPlayerParts good = SampleParts();
    struct Case {
        const char* Why;
        QByteArray Bytes;
    };
    // Each bad package built from parts is a copy of the good one with one part changed, so the
    // refusal can be traced to that part.
    TPlayerParts escape = good;
    escape.Name = "../../outside";
    TPlayerParts slash = good;
    slash.Name = "a/b";
    TPlayerParts dot = good;
    dot.Name = "..";
    TPlayerParts exeExt = good;
    exeExt.Extension = "sh";
    TPlayerParts longName = good;
    // 1 KiB is 1024 bytes, so 1100 is past the limit while the trailer still gives the true
    // length.
    longName.Name = QByteArray(1100, 'n');
    TPlayerParts badIcons = good;
    badIcons.Icons = "not a zip at all";
    TPlayerParts climbingIcons = good;
    climbingIcons.Icons = IconZip({"ok.svg"});
    climbingIcons.Icons.replace("ok.svg", "../x.s"); // same length: the names in the archive now climb out
    const Case cases[] = {
        {"no marker", good.Exe + "tail of an ordinary program"},
        {"shorter than the marker", QByteArray("1234567")},
        {"lengths do not fill the file", Player(good, [](TDemoPackageLayout& l) { l.Exe -= 1; })},
        {"negative length", Player(good, [](TDemoPackageLayout& l) { l.Exe = -5; l.IconLib += 5; })},
        {"name longer than 1 KiB", Player(longName)},
        {"extension other than wf or wft", Player(exeExt)},
        {"name that climbs out", Player(escape)},
        {"name with a separator", Player(slash)},
        {"name that is a parent folder", Player(dot)},
        {"icon library that is no zip", Player(badIcons)},
        {"icon entries that climb out", Player(climbingIcons)},
    };
    for (const Case& k : cases) {
        const QString exe = dir.write(QStringLiteral("player"), k.Bytes);
        const QString root = dir.file(QStringLiteral("preview"));
        // The root exists beforehand, so an empty listing means that no folder was left in it and
        // not that it is missing.
        QDir().mkpath(root);
        bool refused = false;
        try {
            RestoreDemoPackage(exe, root);
        } catch (const std::exception&) {
            refused = true;
        }
        EXPECT_TRUE(refused) << k.Why;
        EXPECT_TRUE(Folders(root).isEmpty()) << k.Why;
        // From a folder inside the root, ../../outside leads to the folder above the root, where
        // this file would appear.
        EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/outside.wf"))) << k.Why;
        EXPECT_FALSE(QFile::exists(root + QStringLiteral("/x.s"))) << k.Why;
    }
    // A file that is too short and a missing one both give false instead of throwing.
    EXPECT_FALSE(HasDemoPackageMarker(dir.write(QStringLiteral("tiny"), "1234")));
    EXPECT_FALSE(HasDemoPackageMarker(dir.file(QStringLiteral("missing"))));
}

TEST(DemoPackage, StartUpRunsAPlayerOnlyForASoundPackage)
{
    testsupport::TempFolder dir;
    const QString tempBefore = GetTempFolder();
    {
        // An ordinary program: the editor starts as usual.
        TWireExportAppResource resource;
        resource.SetExecutablePath(dir.write(QStringLiteral("plain"), QByteArray(5000, 'x')));
        EXPECT_FALSE(RestorePreviewAppParams(resource));
        EXPECT_FALSE(IsPreviewAppMode());
    }
    {
        // A damaged one: no player, no folder.
        TWireExportAppResource resource;
        // The lengths add up to one byte more than the file holds. The marker is intact, so
        // start-up has to check the lengths as well.
        resource.SetExecutablePath(dir.write(QStringLiteral("damaged"), Player(SampleParts(), [](TDemoPackageLayout& l) {
                                                 l.Project += 1;
                                             })));
        EXPECT_FALSE(RestorePreviewAppParams(resource));
        EXPECT_FALSE(IsPreviewAppMode());
        EXPECT_TRUE(Folders(GetPreviewFolder()).isEmpty());
    }
    TWireExportAppResource resource;
    const TPlayerParts parts = SampleParts();
    resource.SetExecutablePath(dir.write(QStringLiteral("player"), Player(parts)));
    ASSERT_TRUE(RestorePreviewAppParams(resource));
    // A copy, so the folder can still be removed after the stored parameters have been cleared.
    const TAppRestoreParams r = PreviewAppRestoreParams();
    EXPECT_TRUE(IsPreviewAppMode());
    EXPECT_EQ(testsupport::readFile(r.ProjectPath), parts.Project);
    EXPECT_TRUE(GetTempFolder().startsWith(r.PreviewDir));
    EXPECT_EQ(GetIconsFolder(), r.PreviewDir + QStringLiteral("/icons"));
    // Back to the editor for the other tests.
    SetPreviewAppMode(false);
    // These settings belong to the process, so left alone they would put later tests in player
    // mode with redirected folders.
    SetDemoPlayerMode(false);
    SetPreviewAppRestoreParams({});
    SetTempBaseFolder(QString());
    SetIconsBaseFolder(QString());
    QDir(r.PreviewDir).removeRecursively();
    EXPECT_EQ(GetTempFolder(), tempBefore);
}

} // namespace
