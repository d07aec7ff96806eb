// The parts of the personal cloud sync that need no window: the decision after a
// comparison, reading the comparison, the size question, the sync record, and merging a
// download into the project file (which never harms the file when the download is bad).
#include "PCommon/DataFolderScope.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocumentDefaultFactory.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Tavren.ZipRaw.h"
#include "cloud/personal/UCloudStateManager.h"
#include "cloud/personal/UPersonalCloudManager.h"
#include "support/ProjectFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QDir>
#include <QTemporaryDir>

namespace {

// The project reader makes its documents through the factory the editor registers.
void UseProjectReader()
{
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
}

// Builds a whole project archive in memory. Tests keep the returned bytes as the original and
// compare the file with them byte for byte after a refused merge.
QByteArray FixtureArchive()
{
    TZipArchive zip;
    for (const auto& [name, data] : testsupport::FixtureProjectEntries())
        zip.Write(name, data);
    return zip.Commit();
}

// A file that cannot be opened reads as empty, so a project that vanished would fail the
// comparison with its non-empty original rather than stop the test.
QByteArray ReadFile(const QString& AName)
{
    QFile f(AName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The helper returns void because ASSERT_TRUE needs that, and a failed assertion leaves only this
// helper, not the calling test.
void WriteFile(const QString& AName, const QByteArray& AData)
{
    // The file is closed, and so flushed, when f goes out of scope, so the code under test sees
    // all the bytes as soon as the helper returns.
    QFile f(AName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AData);
}

// The merge tests replace the first page through patches. The second is only named for removal, in
// the wrong letter case.
const QString KHomePage = QStringLiteral("WFX/A0000000-0000-4000-8000-000000000001.wfx");
const QString KCartPage = QStringLiteral("WFX/A0000000-0000-4000-8000-000000000003.wfx");

// The match is exact, letter case included, and an unknown name gives an empty array instead of a
// failure. A caller that edits the result has to check for that itself.
QByteArray FixtureEntry(const QString& AName)
{
    for (const auto& [name, data] : testsupport::FixtureProjectEntries())
        if (name == AName)
            return data;
    return {};
}

// A patch of the entries given (each replacing the fixture's entry of that name).
QByteArray PatchOf(const QList<QPair<QString, QByteArray>>& AEntries)
{
    TZipArchive zip;
    for (const auto& [name, data] : AEntries)
        zip.Write(name, data);
    return zip.Commit();
}

} // namespace

// The table fixes how state, trigger and setting combine. A pull found on opening runs at once
// when promptOnOpen is false but shows progress when it is true, while a conflict on opening shows
// progress even with false. Opening and closing mirror each other: a push finishes quietly on open
// and shows progress on close, and a pull on close just finishes.
TEST(CloudSyncDecision, FollowsTheRulesInOrder)
{
    using S = TCloudCheckedState;
    using T = TSyncTrigger;
    using R = TSyncStep;
    struct Case {
        S state;
        T trigger;
        bool promptOnOpen;
        R step;
    };
    const Case cases[] = {
        { S::csNone, T::stCustom, true, R::ssNoDiff },
        { S::csNone, T::stOpen, true, R::ssInStep },
        { S::csNone, T::stClose, true, R::ssInStep },
        { S::csNone, T::stPublish, true, R::ssContinuePublish },
        { S::csPush, T::stOpen, true, R::ssFinish },
        { S::csPush, T::stOpen, false, R::ssFinish },
        { S::csPull, T::stOpen, false, R::ssPullAtOnce },
        { S::csPull, T::stOpen, true, R::ssShowProgress },
        { S::csConflict, T::stOpen, false, R::ssShowProgress },
        { S::csPull, T::stClose, true, R::ssFinish },
        { S::csConflict, T::stClose, true, R::ssFinish },
        { S::csPush, T::stClose, true, R::ssShowProgress },
        { S::csPull, T::stCustom, true, R::ssShowProgress },
        { S::csPush, T::stCustom, true, R::ssShowProgress },
        { S::csConflict, T::stCustom, true, R::ssShowProgress },
        { S::csPush, T::stPublish, true, R::ssShowProgress },
        { S::csConflict, T::stPublish, false, R::ssShowProgress },
    };
    // The states and triggers are printed as numbers, which together with the setting identify the
    // failing row.
    for (const Case& c : cases)
        EXPECT_EQ(DecideSyncStep(c.state, c.trigger, c.promptOnOpen), c.step)
            << int(c.state) << " " << int(c.trigger) << " " << c.promptOnOpen;
}

TEST(CloudSyncReply, CountsPushAndPullAsTheServiceMeansThem)
{
    struct Case {
        const char* reply;
        TCloudCheckedState state;
    };
    // Every reply in the table leaves its outer object open, and this tail supplies the shared
    // fields and the closing brace. The first row thus becomes a complete object with push, pull,
    // ID, page count and time.
    const char* tail = R"(,"ID":"c","latestVersionPageCount":3,"latestVersionTime":0})";
    // A push counts once its index has "added" or "updated", even as an empty list, whereas an
    // index with only "removed" counts as nothing. A pull counts unless it is an explicit null:
    // both an empty object and a missing field give csPull. When both count, the state is
    // csConflict.
    const Case cases[] = {
        { R"({"push":null,"pull":null)", TCloudCheckedState::csNone },
        { R"({"push":{"index":{"updated":[]}},"pull":null)", TCloudCheckedState::csPush },
        { R"({"push":{"index":{"removed":[{"name":"x"}]}},"pull":null)", TCloudCheckedState::csNone },
        { R"({"push":null,"pull":{})", TCloudCheckedState::csPull },
        { R"({"push":null)", TCloudCheckedState::csPull },
        { R"({"push":{"index":{"added":[]}},"pull":{"index":{}})", TCloudCheckedState::csConflict },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // The tail is joined on before parsing, since the row alone is not valid JSON.
        const TCloudSyncInfo info = ParseSyncInfo(TWireJson::parse(std::string(c.reply) + tail));
        EXPECT_EQ(info.State, c.state);
        EXPECT_EQ(info.CloudID, QStringLiteral("c"));
        EXPECT_EQ(info.PageCount, 3);
    }
    // Replies without the fields the sync needs are refused with a message, not read as 0.
    const char* incomplete[] = {
        R"({"push":null,"pull":null})",
        R"({"push":null,"pull":null,"ID":"c","latestVersionPageCount":3})",
        R"({"push":null,"pull":null,"ID":7,"latestVersionPageCount":3,"latestVersionTime":0})",
        R"({"push":null,"pull":null,"ID":"c","latestVersionPageCount":"3","latestVersionTime":0})",
        R"([1,2])",
    };
    // Each of these texts is valid JSON, so the parser accepts it and the refusal has to come from
    // ParseSyncInfo. They cover missing fields, a numeric ID, a page count given as a string, and
    // an array where an object belongs. An exception of another type would fail the check too.
    for (const char* reply : incomplete)
        EXPECT_THROW(ParseSyncInfo(TWireJson::parse(reply)), ECloudSyncError) << reply;
}

TEST(CloudSyncSize, AsksOnlyPastTheLimits)
{
    // Both limits are inclusive: 52428800 bytes (50 * 1024 * 1024) with a count of 200 still
    // passes. One more on either side is enough to ask, so 10 bytes with a count of 201 is too
    // large.
    EXPECT_FALSE(IsPatchTooLarge(52428800, 200));
    EXPECT_TRUE(IsPatchTooLarge(52428801, 200));
    EXPECT_TRUE(IsPatchTooLarge(10, 201));
    EXPECT_FALSE(IsPatchTooLarge(0, 0));
}

TEST(CloudSyncRecord, IsWrittenAtOnceAndReadBack)
{
    DataFolderScope home;
    QTemporaryDir dir;
    // The "sync" folder does not exist yet in the new temporary directory, so the manager has to
    // create it before its first write can succeed.
    const QString file = dir.filePath(QStringLiteral("sync/syncRecord.xml"));
    {
        TCloudStateManager records(file);
        // The name is chosen for its awkward characters: a space, an ampersand, a slash and a
        // percent sign must all survive the trip through the XML file.
        records.AddRecord(QStringLiteral("P1"), QStringLiteral("C1"), QStringLiteral("Shop & Co/100%"));
        // This shares P1 with the record above, so a lookup has to use both the first value and
        // the name to tell C1 from C2.
        records.AddRecord(QStringLiteral("P1"), QStringLiteral("C2"), QStringLiteral("Other"));
        records.AddRecord(QStringLiteral("P2"), QStringLiteral("C3"), QStringLiteral("Gone"));
        // Clears the flag of one record only. The record with the awkward name keeps the value it
        // was added with, which the checks below rely on.
        records.UnPushWhenClosing(QStringLiteral("P1"), QStringLiteral("Other"));
        records.RemoveRecord(QStringLiteral("P2"), QStringLiteral("Gone"));
        // Written with every change: a crash now loses nothing.
        const TCloudStateManager reread(file);
        // Read while the first manager is still alive, so the count cannot depend on its
        // destructor saving anything. Three records were added and one removed, which leaves two.
        ASSERT_EQ(reread.Items().size(), 2u);
    }
    // A second reading after the first manager is gone shows that its destruction did not alter
    // the file.
    const TCloudStateManager reread(file);
    EXPECT_EQ(reread.GetCloudIDBy(QStringLiteral("P1"), QStringLiteral("Shop & Co/100%")), QStringLiteral("C1"));
    EXPECT_TRUE(reread.IsNeedPushWhenClosing(QStringLiteral("P1"), QStringLiteral("Shop & Co/100%")));
    EXPECT_EQ(reread.GetCloudIDBy(QStringLiteral("P1"), QStringLiteral("Other")), QStringLiteral("C2"));
    EXPECT_FALSE(reread.IsNeedPushWhenClosing(QStringLiteral("P1"), QStringLiteral("Other")));
    // Names are compared with letter case, so "other" does not find "Other", and a lookup that
    // finds nothing returns an empty string.
    EXPECT_EQ(reread.GetCloudIDBy(QStringLiteral("P1"), QStringLiteral("other")), QString());
    EXPECT_EQ(reread.GetCloudIDBy(QStringLiteral("P2"), QStringLiteral("Gone")), QString());
    const QByteArray text = ReadFile(file);
    EXPECT_TRUE(text.contains("<wirefold_sync_record>")) << text.toStdString();
    // In the file the name is percent-encoded: the space becomes %20, the ampersand %26, the slash
    // %2F and the percent sign %25.
    EXPECT_TRUE(text.contains("Shop%20%26%20Co%2F100%25")) << text.toStdString();
    // Exactly one of the two remaining records still has the flag set, because a new record starts
    // with it and UnPushWhenClosing cleared the other.
    EXPECT_EQ(text.count("isNeedPushWhenClosing=\"True\""), 1);
}

TEST(CloudSyncMerge, AppliesAPatchAndRefusesBadOnesWithoutHarm)
{
    UseProjectReader();
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("shop.wf"));
    const QByteArray original = FixtureArchive();
    WriteFile(project, original);

    TZipArchive patchZip;
    // A trailing XML comment changes the bytes of the page yet leaves it readable as a page, so
    // the good patch differs from the fixture but passes the checks.
    const QByteArray changedHome = FixtureEntry(KHomePage) + "<!-- changed -->";
    patchZip.Write(KHomePage, changedHome);
    const QByteArray patch = patchZip.Commit();
    struct Bad {
        const char* what;
        QByteArray bytes;
        TWireMessageID message;
    };
    // This archive is sound in itself. Only the project index inside it is broken, so the failure
    // appears one step later than for bytes that are no archive.
    TZipArchive badMain;
    badMain.Write(QStringLiteral("Main.wfk"), "<project");
    // The rows fail at different depths: no zip at all, a zip cut in half and so without the
    // directory stored at its end, and a readable zip whose index is not XML.
    const Bad bad[] = {
        { "not an archive", "<html>502 Bad Gateway</html>", msgCloudDownloadNotProject },
        { "cut short", patch.left(patch.size() / 2), msgCloudDownloadNotProject },
        { "unreadable index", badMain.Commit(), msgCloudDownloadNotProject },
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        try {
            MergePatchIntoFile(project, b.bytes, {});
            ADD_FAILURE() << "merged";
        } catch (const ECloudSyncError& e) {
            // Only the beginning is compared, because a reason may follow the standard text.
            EXPECT_TRUE(e.Message().startsWith(MessageTexts[b.message])) << e.Message().toStdString();
        }
        // Checked after every bad patch, which also ensures that the good merge below starts from
        // the untouched project.
        EXPECT_EQ(ReadFile(project), original);
    }

    // A removed name that differs in letter case from a local entry leaves it.
    MergePatchIntoFile(project, patch, { KCartPage.toLower(), QStringLiteral("Config/Colors.xml") });
    // Opened from the bytes now on disk, so the checks see what was really saved.
    const TZipArchive merged(ReadFile(project), false);
    EXPECT_EQ(merged.Read(KHomePage), changedHome);
    EXPECT_TRUE(merged.Contains(KCartPage));
    // This name was given in its exact letter case, so it is removed, unlike the lower-case page
    // name.
    EXPECT_FALSE(merged.Contains(QStringLiteral("Config/Colors.xml")));
    // Neither the patch nor the removed list names this picture, yet the merged project must not
    // contain it. The index test expects names in the same folder to be left out as well.
    EXPECT_FALSE(merged.Contains(QStringLiteral("9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E/A0000000-0000-4000-8000-000000000001.png")));
    EXPECT_TRUE(merged.Contains(QStringLiteral("Main.wfk")));
}

TEST(CloudSyncIndex, ListsEntriesAndRefusesWhatIsNoProject)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("shop.wf"));
    WriteFile(project, FixtureArchive());
    // The index is a JSON array with one object per entry, holding at least its name and its MD5.
    const TWireJson index = TWireJson::parse(BuildEntryIndex(project).toStdString());
    ASSERT_TRUE(index.is_array());
    QStringList names;
    for (const auto& e : index) {
        names << QString::fromStdString(e["name"].get<std::string>());
        // An MD5 digest has 16 bytes, which makes 32 hexadecimal digits.
        EXPECT_EQ(e["MD5"].get<std::string>().size(), 32u);
    }
    EXPECT_TRUE(names.contains(QStringLiteral("Main.wfk")));
    EXPECT_TRUE(names.contains(KHomePage));
    for (const QString& n : names)
        EXPECT_FALSE(n.startsWith(QStringLiteral("9A5BF20F"))) << n.toStdString();

    const QString broken = dir.filePath(QStringLiteral("broken.wf"));
    TZipArchive zip;
    zip.Write(QStringLiteral("Main.wfk"), "not xml <");
    WriteFile(broken, zip.Commit());
    // An unreadable index inside a sound archive and a file that does not exist are reported
    // alike. The message is compared whole here, so no reason may be appended.
    for (const QString& file : { broken, dir.filePath(QStringLiteral("missing.wf")) }) {
        try {
            BuildEntryIndex(file);
            ADD_FAILURE() << file.toStdString();
        } catch (const ECloudSyncError& e) {
            EXPECT_EQ(e.Message(), MessageTexts[msgCloudFileIndexError]);
        }
    }
}

// A patch whose archive and index read but that would leave a project that no longer
// opens is refused before anything is replaced, and the refusal says why: each page it
// brings must read as a page, and the index must read as the project reader reads one.
TEST(CloudSyncMerge, RefusesAPatchThatWouldLeaveTheProjectUnopenable)
{
    UseProjectReader();
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("shop.wf"));
    const QByteArray original = FixtureArchive();
    WriteFile(project, original);
    const QByteArray main = FixtureEntry(QStringLiteral("Main.wfk"));
    // The doctype and climbing cases are edits of this text. If it were empty, the replacements
    // would change nothing and those rows would test something else.
    ASSERT_FALSE(main.isEmpty());
    // Every opened element is closed again, so the text is well-formed and its depth is the only
    // thing to refuse.
    QByteArray deep = "<project version=\"2.9\">";
    for (int i = 0; i < 100000; ++i)
        deep += "<page>";
    for (int i = 0; i < 100000; ++i)
        deep += "</page>";
    deep += "</project>";
    QByteArray doctype = main;
    // The declaration goes in front of the root element, where XML allows one, so the index is
    // refused for having a document type and not for bad syntax.
    doctype.replace("<project ", "<!DOCTYPE project [<!ENTITY e \"x\">]><project ");
    QByteArray climbing = main;
    // Turns the ID of the first page into a relative path, which would lead out of the archive's
    // folder if it were used to build an entry name.
    climbing.replace("A0000000-0000-4000-8000-000000000001", "../../x");
    const QString master = QStringLiteral("Master/B0000000-0000-4000-8000-000000000001.wfx");
    // The index has no page with this ID, so the check must go through the pages the patch brings
    // and not only those the index lists.
    const QString unlisted = QStringLiteral("WFX/A0000000-0000-4000-8000-0000000000FF.wfx");
    const struct {
        const char* what;
        QByteArray patch;
        const char* reason;   // a part of the reason the message gives
    } cases[] = {
        { "a page that is no page", PatchOf({ { KHomePage, "\xff\xfe not a page" } }), "WFX/A0000000" },
        { "a master that is no master", PatchOf({ { master, "<nothing" } }), "Master/B0000000" },
        { "a page the index does not list", PatchOf({ { unlisted, "\xff\xfe not a page" } }), "0000000000FF" },
        { "an index nested 100000 deep", PatchOf({ { QStringLiteral("Main.wfk"), deep } }), "" },
        { "an index with a document type", PatchOf({ { QStringLiteral("Main.wfk"), doctype } }), "document type" },
        { "a page whose ID climbs", PatchOf({ { QStringLiteral("Main.wfk"), climbing } }), "../../x" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            MergePatchIntoFile(project, c.patch, {});
            ADD_FAILURE() << "merged";
        } catch (const ECloudSyncError& e) {
            EXPECT_TRUE(e.Message().startsWith(MessageTexts[msgCloudDownloadNotProject])) << e.Message().toStdString();
            // The message must exceed the standard text by at least two characters, so a lone
            // separator after it does not count as a reason.
            EXPECT_GT(e.Message().size(), MessageTexts[msgCloudDownloadNotProject].size() + 1) << "says why";
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.reason))) << e.Message().toStdString();
        }
        EXPECT_EQ(ReadFile(project), original) << "the file stays byte for byte";
        // Hidden files are listed too, so a temporary file left behind by a refused merge would
        // show up as a second name.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("shop.wf") })
            << "nothing left beside it";
    }
}

// A patch of far more entries than any project holds is refused before it is read.
TEST(CloudSyncMerge, RefusesAPatchOfTooManyEntries)
{
    UseProjectReader();
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("shop.wf"));
    const QByteArray original = FixtureArchive();
    WriteFile(project, original);
    QList<QPair<QString, QByteArray>> entries;
    // The entries are empty, so neither size nor content can be the cause of the refusal, only
    // their number. 60000 still fits the 16-bit entry count of a plain zip.
    for (int i = 0; i < 60000; ++i)
        entries << qMakePair(QStringLiteral("extra/%1").arg(i), QByteArray());
    const QByteArray patch = MakeZipArchive(entries);
    try {
        MergePatchIntoFile(project, patch, {});
        ADD_FAILURE() << "merged";
    } catch (const ECloudSyncError& e) {
        // The count in the message shows that the patch was refused for its number of entries and
        // not for some later fault.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("60000 entries"))) << e.Message().toStdString();
    }
    EXPECT_EQ(ReadFile(project), original);
}
