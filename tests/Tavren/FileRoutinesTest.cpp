/*
 * Tests the file helpers against real files in a temporary folder: digests, folder creation,
 * copying, deletion, listing, path comparison and starting a program. A test builds a small tree,
 * calls the helper and then looks at the disk, often with a missing path as well, since some
 * helpers throw for it while others return zero, an empty list or do nothing. The deletion test
 * also replaces the program's clock, and has to give it back.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using testsupport::TempFolder;
using testsupport::readFile;

namespace {

TEST(Md5, UpperCaseDigestsOfTextsStreamsAndFiles)
{
    EXPECT_EQ(GetStringMD5(QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    // The well-known digest of "abc"; the file and the stream below hold the same bytes and must
    // give the same value.
    EXPECT_EQ(GetStringMD5(QStringLiteral("abc")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    // Texts are digested as UTF-8.
    EXPECT_EQ(GetStringMD5(QStringLiteral("\u00e9")), GetStringMD5(QString::fromUtf8("\xc3\xa9")));

    TempFolder tmp;
    const QByteArray bytes("abc");
    const QString file = tmp.write(QStringLiteral("a.bin"), bytes);
    EXPECT_EQ(GetFileMD5(file), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));

    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    // Digesting from the current position would cover "c" alone and give another value.
    stream.seek(2); // digested from the start whatever the position
    EXPECT_EQ(GetStreamMD5(stream), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));

    // A missing file is an error, not the digest of no bytes.
    EXPECT_THROW(GetFileMD5(tmp.file(QStringLiteral("missing.bin"))), EFileNotFoundError);
}

TEST(EnsureDirectory, CreatesMissingLevelsAndFailsClearly)
{
    TempFolder tmp;
    const QString cwd = QDir::currentPath();

    const QString deep = tmp.file(QStringLiteral("a/b/c"));
    EnsureDirectory(deep);
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EnsureDirectory(deep); // an existing folder is left alone
    // The last part of the path is taken as a file name: x and y are made, file.txt is not.
    EnsureFileDirectory(tmp.file(QStringLiteral("x/y/file.txt")));
    EXPECT_TRUE(QFileInfo(tmp.file(QStringLiteral("x/y"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("x/y/file.txt"))));

    // More than 100 missing levels: nothing is created.
    QString tooDeep = tmp.file(QStringLiteral("deep"));
    // The folder deep and 101 levels below it are missing. The limit has to be checked before the
    // first level is made, which is why the outermost one is looked for afterwards.
    for (int i = 0; i < 101; ++i)
        tooDeep += QStringLiteral("/d");
    try {
        EnsureDirectory(tooDeep);
        FAIL() << "no error for 101 missing levels";
    } catch (const EDirPathError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Dir is Invalid."));
    }
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("deep"))));

    // A file where a folder should be: a clear error, no crash.
    tmp.write(QStringLiteral("blocker"), "x");
    EXPECT_THROW(EnsureDirectory(tmp.file(QStringLiteral("blocker/sub"))), EDirPathError);

    // Relative paths lie in Documents; the current folder never changes.
    EXPECT_EQ(ExpandDocumentsPath(QStringLiteral("a\\b")), GetDocumentsFolder() + QStringLiteral("/a/b"));
    // An absolute path comes back unchanged; just relative ones are placed under Documents, with
    // backslashes turned into slashes.
    EXPECT_EQ(ExpandDocumentsPath(tmp.file(QStringLiteral("z"))), tmp.file(QStringLiteral("z")));
    EXPECT_EQ(QDir::currentPath(), cwd);
}

TEST(FileCopies, CopyFileForceAndCopyDirectory)
{
    TempFolder tmp;
    const QString src = tmp.write(QStringLiteral("src/one.txt"), "one");
    tmp.write(QStringLiteral("src/sub/two.txt"), "two");
    tmp.write(QStringLiteral("src/sub/deeper/three.txt"), "three");

    // A copy that removed its destination first would lose the file here.
    CopyFileForce(src, src); // the same text: nothing happens
    EXPECT_EQ(readFile(src), QByteArray("one"));

    // Over a read-only destination, into a folder made on the way; the copy is writable.
    const QString dst = tmp.write(QStringLiteral("out/one.txt"), "old");
    // Both sides are read-only: the old destination must not block the copy, and the source's
    // missing write permission must not be passed on to the result.
    QFile::setPermissions(dst, QFileDevice::ReadOwner);
    QFile::setPermissions(src, QFileDevice::ReadOwner);
    CopyFileForce(src, dst);
    EXPECT_EQ(readFile(dst), QByteArray("one"));
    EXPECT_TRUE(QFileInfo(dst).permissions() & QFileDevice::WriteOwner);
    CopyFileForce(src, tmp.file(QStringLiteral("new/dir/one.txt")));
    EXPECT_EQ(readFile(tmp.file(QStringLiteral("new/dir/one.txt"))), QByteArray("one"));
    QFile::setPermissions(src, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Just the base class is required here, so the exact error class may change.
    EXPECT_THROW(CopyFileForce(tmp.file(QStringLiteral("missing")), tmp.file(QStringLiteral("m2"))), Exception);

    CopyDirectory(tmp.file(QStringLiteral("src")), tmp.file(QStringLiteral("copy")));
    EXPECT_EQ(readFile(tmp.file(QStringLiteral("copy/one.txt"))), QByteArray("one"));
    EXPECT_EQ(readFile(tmp.file(QStringLiteral("copy/sub/two.txt"))), QByteArray("two"));
    EXPECT_EQ(readFile(tmp.file(QStringLiteral("copy/sub/deeper/three.txt"))), QByteArray("three"));
}

TEST(FileDeletion, FilesFoldersAndOldFiles)
{
    TempFolder tmp;
    const QString ro = tmp.write(QStringLiteral("ro.txt"), "x");
    QFile::setPermissions(ro, QFileDevice::ReadOwner);
    DeleteFileIfExists(ro, true);
    EXPECT_FALSE(QFileInfo::exists(ro));
    // Deleting is about the end state, so a file that is already gone counts as success.
    EXPECT_NO_THROW(DeleteFileIfExists(ro, true)); // gone already

    tmp.write(QStringLiteral("tree/a.txt"), "a");
    tmp.write(QStringLiteral("tree/sub/b.txt"), "b");
    DeleteDirectoryFiles(tmp.file(QStringLiteral("tree")), false, true);
    // Not recursive: the sub-folder keeps its file and the folder, not empty, stays.
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("tree/a.txt"))));
    EXPECT_TRUE(QFileInfo::exists(tmp.file(QStringLiteral("tree/sub/b.txt"))));
    // With the second argument true the sub-folder is emptied as well, so tree itself can now be
    // removed.
    DeleteDirectoryFiles(tmp.file(QStringLiteral("tree")), true, true);
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("tree"))));
    EXPECT_NO_THROW(DeleteDirectoryFiles(tmp.file(QStringLiteral("tree")), true, true));

    // Old files, with the program's clock moved forward three days.
    tmp.write(QStringLiteral("old/keep.log"), "k");
    tmp.write(QStringLiteral("old/go.log"), "g");
    tmp.write(QStringLiteral("old/sub/go2.log"), "g");
    const QDateTime now = QDateTime::currentDateTime();
    // now was taken once, so the moved clock stands still. The files were written just before it
    // and count as three days and a moment old: too young for a limit of 4, old enough for 3.
    SetNowFunction([now] { return now.addDays(3); });
    DeleteOldFiles(tmp.file(QStringLiteral("old")), 4);
    // Nothing was deleted; the listing does not descend, so go2.log in the sub-folder is not among
    // the two.
    EXPECT_EQ(GetDirectoryFiles(tmp.file(QStringLiteral("old"))).size(), 2);
    // The filter decides per file: keep.log is old enough, but false for its path spares it.
    DeleteOldFiles(tmp.file(QStringLiteral("old")), 3,
                   [](const QString& path) { return !path.endsWith(QLatin1String("keep.log")); });
    // The clock serves the whole program, so the fixed one is withdrawn as soon as the deletions
    // are done.
    SetNowFunction(nullptr);
    EXPECT_TRUE(QFileInfo::exists(tmp.file(QStringLiteral("old/keep.log"))));
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("old/go.log"))));
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("old/sub")))); // emptied sub-folder removed
    EXPECT_NO_THROW(DeleteOldFiles(tmp.file(QStringLiteral("missing")), 1));
}

TEST(FileListing, SizesAndFileLists)
{
    TempFolder tmp;
    tmp.write(QStringLiteral("a.PNG"), "12345");
    tmp.write(QStringLiteral("b.png"), "123");
    tmp.write(QStringLiteral("c.txt"), "1");
    tmp.write(QStringLiteral("sub/d.png"), "1234567");

    // 5 + 3 + 1 bytes at the top level; the 7 bytes of sub/d.png bring the recursive sum to 16.
    EXPECT_EQ(GetDirectorySize(tmp.path(), false), 9);
    EXPECT_EQ(GetDirectorySize(tmp.path(), true), 16);
    EXPECT_EQ(GetDirectorySize(tmp.file(QStringLiteral("missing")), true), 0);

    EXPECT_EQ(GetDirectoryFiles(tmp.path()),
              QStringList({tmp.file(QStringLiteral("a.PNG")), tmp.file(QStringLiteral("b.png")), tmp.file(QStringLiteral("c.txt"))}));
    // The ending is matched without regard to case, and the names come back as spelled on disk,
    // with their folder in front.
    EXPECT_EQ(GetFilesInDir(tmp.path(), QStringLiteral(".png")),
              QStringList({tmp.file(QStringLiteral("a.PNG")), tmp.file(QStringLiteral("b.png"))}));
    EXPECT_EQ(GetFilesInDir(tmp.path(), QString()).size(), 3);
    EXPECT_TRUE(GetFilesInDir(tmp.file(QStringLiteral("missing")), QStringLiteral(".png")).isEmpty());

    EXPECT_EQ(GetFileSizeByPath(tmp.file(QStringLiteral("a.PNG"))), 5);
    // A missing file gives the same answer as an empty one, so the size alone does not show
    // whether a file exists.
    EXPECT_EQ(GetFileSizeByPath(tmp.file(QStringLiteral("missing"))), 0);
}

TEST(FilePaths, SpellingsOfOneFileCompareEqual)
{
    TempFolder tmp;
    const QString file = tmp.write(QStringLiteral("P.wf"), "x");
    tmp.write(QStringLiteral("Q.wf"), "y");
    // The folder has to exist for the file system to resolve "sub/../P.wf".
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(QFile::link(file, tmp.file(QStringLiteral("L.wf"))));
    const struct { QString a, b; bool same; } cases[] = {
        {file, tmp.path() + QStringLiteral("/./P.wf"), true},
        {file, tmp.path() + QStringLiteral("/sub/../P.wf"), true},
        {file, tmp.path() + QStringLiteral("//P.wf"), true},
        {file, tmp.file(QStringLiteral("L.wf")), true},
        {file, QDir::current().relativeFilePath(file), true},
        {file, tmp.file(QStringLiteral("Q.wf")), false},
        {file, tmp.file(QStringLiteral("p.wf")), false},   // names are case-sensitive
        // A file that does not exist (yet) compares by its cleaned absolute path.
        {tmp.file(QStringLiteral("New.wf")), tmp.path() + QStringLiteral("/sub/../New.wf"), true},
        {QString(), QString(), false},
        {file, QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSameFilePath(c.a, c.b), c.same) << c.a.toStdString() << " | " << c.b.toStdString();
    // Compared with the canonical path, not with file itself, because the temporary folder may lie
    // behind a link.
    EXPECT_EQ(CanonicalFilePath(tmp.path() + QStringLiteral("/sub/../L.wf")), QFileInfo(file).canonicalFilePath());
    EXPECT_TRUE(CanonicalFilePath(QString()).isEmpty());
}

TEST(RunProgram, EachParameterArrivesAsOneArgument)
{
    TempFolder tmp;
    const QString out = tmp.file(QStringLiteral("args.txt"));
    // After -c and the script, sh takes the next argument as $0, here the output file, and the
    // rest as "$@". printf repeats its format for each of them, ending each with a bar. Writing to
    // a .tmp file and renaming it means the output appears complete or not at all.
    ASSERT_TRUE(RunProgram(QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QStringLiteral("printf '%s|' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\""), out,
                            QStringLiteral("-a"), QStringLiteral("C:/My Files/x")},
                           false));
    // The shell may still be running when RunProgram returns, so the renamed file is the sign that
    // it is done.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFileInfo::exists(out); }));
    // Had the space split the last parameter, this would read "-a|C:/My|Files/x|".
    EXPECT_EQ(readFile(out), QByteArray("-a|C:/My Files/x|"));
    // A program that cannot be started is reported by the result, not by an exception.
    EXPECT_FALSE(RunProgram(tmp.file(QStringLiteral("no-such-program")), {}, true));
}

} // namespace
