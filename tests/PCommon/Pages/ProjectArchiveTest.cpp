// The archive under a project: entry order and replacement, the strategy's bracket, the
// data store, the opening prompt threshold, and archives built to do harm.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "PCommon/Pages/UWirePages.Desktop.h"
#include "PCommon/Pages/UWirePages.h"
#include "ProjectFilesTestSupport.h"

using namespace pagestest;

namespace {

const auto* const registeredTexts = ::testing::AddGlobalTestEnvironment(new testsupport::EnglishTexts);

class ProjectArchiveTest : public ProjectFilesTest {};

TEST_F(ProjectArchiveTest, RewrittenEntriesMoveToTheEndAndStayUniqueWhateverTheirCase)
{
    TZipArchive zip;
    zip.Write(QStringLiteral("WFX/A.wfx"), "one");
    zip.Write(QStringLiteral("Main.wfk"), "index");
    zip.Write(QStringLiteral("wfx/a.wfx"), "two");
    // What was written is readable before the archive is closed.
    EXPECT_EQ(zip.Read(QStringLiteral("wfx/A.WFX")), QByteArray("two"));
    const QByteArray bytes = zip.Commit();

    EXPECT_EQ(EntryNamesOf(bytes), (QStringList{QStringLiteral("Main.wfk"), QStringLiteral("wfx/a.wfx")}));
    EXPECT_EQ(EntryOf(bytes, QStringLiteral("wfx/a.wfx")), QByteArray("two"));

    TZipArchive again(bytes, true);
    again.Write(QStringLiteral("MAIN.WFK"), "index 2");
    again.Remove(QStringLiteral("WFX/a.wfx"));
    const QByteArray rewritten = again.Commit();
    EXPECT_EQ(EntryNamesOf(rewritten), QStringList{QStringLiteral("MAIN.WFK")});
    EXPECT_EQ(EntryOf(rewritten, QStringLiteral("MAIN.WFK")), QByteArray("index 2"));
}

TEST_F(ProjectArchiveTest, StrategyOpensOneArchiveAtATimeAndADiscardKeepsTheStream)
{
    TProjectDefaultDocumentStrategy strategy;
    QByteArray stream = ZipOf({{QStringLiteral("Main.wfk"), "old"}});
    const QByteArray original = stream;

    strategy.BeforeSave(&stream, TDocumentOpenMode::omReadWrite);
    EXPECT_EQ(testsupport::MessageOf<Exception>([&] { strategy.BeforeSave(&stream, TDocumentOpenMode::omRead); }),
              QStringLiteral("zip object is not freed."));
    strategy.AddResource(QStringLiteral("Main.wfk"), "new");
    EXPECT_EQ(strategy.LoadResource(QStringLiteral("Main.wfk")), QByteArray("new"));
    strategy.DiscardSave();
    EXPECT_EQ(stream, original);

    strategy.BeforeSave(&stream, TDocumentOpenMode::omReadWrite);
    strategy.AddResource(QStringLiteral("Config/Colors.xml"), "colors");
    strategy.AfterSave();
    EXPECT_EQ(EntryNamesOf(stream), (QStringList{QStringLiteral("Main.wfk"), QStringLiteral("Config/Colors.xml")}));

    // A read-only bracket never changes the stream.
    const QByteArray before = stream;
    strategy.BeforeSave(&stream, TDocumentOpenMode::omRead);
    EXPECT_TRUE(strategy.IsExist(QStringLiteral("Main.wfk")));
    EXPECT_FALSE(strategy.IsExist(QStringLiteral("main.wfk")));
    EXPECT_THROW(strategy.AddResource(QStringLiteral("x"), "y"), EZipArchiveError);
    strategy.AfterSave();
    EXPECT_EQ(stream, before);
}

TEST_F(ProjectArchiveTest, DataStoreIgnoresLetterCaseAndRefusesWhatItDoesNotHold)
{
    TProjectDefaultDocumentDataStore store;
    store.AddResource(QStringLiteral("WFX/A.wfx"), "first");
    store.AddResource(QStringLiteral("wfx/a.wfx"), "second");
    EXPECT_EQ(store.Count(), 1);
    EXPECT_TRUE(store.IsExist(QStringLiteral("Wfx/A.WFX")));
    EXPECT_EQ(store.LoadResource(QStringLiteral("WFX/A.wfx")), QByteArray("second"));
    store.RemoveResource(QStringLiteral("WFX/A.WFX"));
    EXPECT_EQ(testsupport::MessageOf<Exception>([&] { store.LoadResource(QStringLiteral("WFX/A.wfx")); }),
              QStringLiteral("ID not exist."));
    EXPECT_THROW(store.AddResource(QString(), "x"), EAssertionFailed);
}

TEST_F(ProjectArchiveTest, DesktopAlertPromptsFromTwoHundredKilobytes)
{
    const testsupport::TempFolder folder;
    TProjectDesktopManagerAlert alert;
    const struct {
        qint64 Size;
        bool Prompt;
    } cases[] = {{204799, false}, {204800, true}, {0, false}};
    for (const auto& c : cases) {
        const QString path = folder.write(QStringLiteral("p%1.wf").arg(c.Size), QByteArray(c.Size, 'x'));
        EXPECT_EQ(alert.IsOpenProjectShowPrompt(path), c.Prompt) << c.Size;
    }
    EXPECT_FALSE(alert.IsOpenProjectShowPrompt(folder.file(QStringLiteral("missing.wf"))));
}

TEST_F(ProjectArchiveTest, EntryNamesThatLeaveTheArchiveTreeAreRefused)
{
    const struct {
        const char* Name;
        bool Safe;
    } cases[] = {
        {"WFX/A.wfx", true},           {"Main.wfk", true},         {"../x.png", false},
        {"a/../../x", false},          {"/etc/passwd", false},     {"C:/x", false},
        {"a\\..\\x", false},         {"\\x", false},            {"a\\b.png", true},           {"a/\x01" "b", false}, {"a/\x1f", false},         {"..x/y", true},
        {"..", false},                 {"a/..", false},            {"a/b\\..", false},        {"a/b../c", true},
        {"a/.../b", true},             {"a/./b", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSafeZipEntryName(QString::fromLatin1(c.Name)), c.Safe) << c.Name;
        if (!c.Safe) {
            EXPECT_THROW(TZipArchive(RawZip({StoredEntry(c.Name, "data")}), false), EZipArchiveError) << c.Name;
        }
    }
}

TEST_F(ProjectArchiveTest, DamagedAndOversizedArchivesAreRefusedBeforeAnythingIsInflated)
{
    const QByteArray good = FixtureArchive();
    // A bomb: a deflated entry of 64 MiB of zeros whose headers declare 1 KB. Any size
    // past the declared one shows the refusal; this one is a bomb by the archive's own
    // bounds too (above MaxZipPlainInflatedSize).
    TRawEntry bomb;
    bomb.Name = "Main.wfk";
    bomb.Method = 8;
    bomb.DeclaredSize = 1024;
    {
        z_stream z{};
        ASSERT_EQ(deflateInit2(&z, 1, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
        const QByteArray zeros(1 << 20, '\0');
        QByteArray out(1 << 16, Qt::Uninitialized);
        constexpr int KChunks = 64;
        static_assert(qint64(KChunks) << 20 > MaxZipPlainInflatedSize);
        for (int chunk = 0; chunk < KChunks; ++chunk) {
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
            z.avail_in = uInt(zeros.size());
            const int flush = chunk == KChunks - 1 ? Z_FINISH : Z_NO_FLUSH;
            do {
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = uInt(out.size());
                deflate(&z, flush);
                bomb.Data.append(out.constData(), out.size() - int(z.avail_out));
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
    }
    const QByteArray bombZip = RawZip({bomb});
    TZipArchive opened(bombZip, false);
    EXPECT_THROW(opened.Read(QStringLiteral("Main.wfk")), EZipArchiveError);

    // One entry more than an archive may hold: refused from the directory's count alone.
    constexpr int KMany = int(MaxZipEntryCount) + 1;
    QList<TRawEntry> many;
    many.reserve(KMany);
    for (int i = 0; i < KMany; ++i)
        many.append(StoredEntry(QByteArray::number(i), QByteArray()));
    const QByteArray manyZip = RawZip(many);
    EXPECT_EQ(DeclaredZipEntryCount(manyZip), KMany);
    EXPECT_THROW(TZipArchive(manyZip, false), EZipArchiveError);

    // An entry declaring more than an entry may hold.
    TRawEntry huge = StoredEntry("Main.wfk", "x");
    huge.DeclaredSize = 0xF0000000u;
    EXPECT_THROW(TZipArchive(RawZip({huge}), false), EZipArchiveError);

    const QList<QByteArray> refused = {good.left(good.size() / 2), good.left(good.size() - 10),
                                       QByteArray("PK\x03\x04 this is no zip at all"), QByteArray(),
                                       QByteArray(4096, 'x')};
    for (const QByteArray& bytes : refused) {
        EXPECT_THROW(TZipArchive(bytes, false), EZipArchiveError) << bytes.size();
        EXPECT_FALSE(TProjectManager::ValidateFileFormat(bytes));
    }
    EXPECT_TRUE(TProjectManager::ValidateFileFormat(good));
    EXPECT_FALSE(TProjectManager::ValidateFileFormat(ZipOf({{QStringLiteral("main.wfk"), "x"}})));
}

TEST_F(ProjectArchiveTest, ADamagedEntryFailsItsReadNotTheOthers)
{
    TRawEntry badCrc = StoredEntry("WFX/A.wfx", "page data");
    badCrc.Crc ^= 1;
    const QByteArray zip = RawZip({StoredEntry("Main.wfk", "index"), badCrc});
    TZipArchive archive(zip, false);
    EXPECT_EQ(archive.Read(QStringLiteral("Main.wfk")), QByteArray("index"));
    EXPECT_THROW(archive.Read(QStringLiteral("WFX/A.wfx")), EZipArchiveError);
    EXPECT_THROW(archive.Read(QStringLiteral("missing")), EZipArchiveError);
}

TEST_F(ProjectArchiveTest, TwoEntriesOfOneNameAreRefusedAndCaseVariantsAreAllReplaced)
{
    // Twins as the reader finds them: the same bytes. Of these a write replaced only the
    // first, and the stale twin was read back after a save that reported success.
    const QList<QList<TRawEntry>> twins = {
        {StoredEntry("Main.wfk", "index"), StoredEntry("WFX/A.wfx", "page"), StoredEntry("Main.wfk", "stale")},
        {StoredEntry("WFX/A.wfx", "one"), StoredEntry("WFX/A.wfx", "two")},
    };
    for (const QList<TRawEntry>& entries : twins) {
        const QByteArray zip = RawZip(entries);
        EXPECT_THROW(TZipArchive(zip, false), EZipArchiveError);
        EXPECT_THROW(TZipArchive(zip, true), EZipArchiveError);
        EXPECT_FALSE(TProjectManager::ValidateFileFormat(zip));
    }

    // Names that differ in letter case are different entries to the reader; a write of
    // either replaces both, so no older one can be read back.
    const QByteArray variants = RawZip({StoredEntry("main.wfk", "old lower"), StoredEntry("Main.wfk", "old upper"),
                                        StoredEntry("WFX/A.wfx", "page")});
    TZipArchive zip(variants, true);
    EXPECT_EQ(zip.Read(QStringLiteral("Main.wfk")), QByteArray("old upper"));
    zip.Write(QStringLiteral("Main.wfk"), "new");
    const QByteArray written = zip.Commit();
    EXPECT_EQ(EntryNamesOf(written), (QStringList{QStringLiteral("WFX/A.wfx"), QStringLiteral("Main.wfk")}));
    EXPECT_EQ(EntryOf(written, QStringLiteral("Main.wfk")), QByteArray("new"));

    TZipArchive again(variants, true);
    again.Remove(QStringLiteral("MAIN.WFK"));
    EXPECT_EQ(EntryNamesOf(again.Commit()), QStringList{QStringLiteral("WFX/A.wfx")});
}

TEST_F(ProjectArchiveTest, EntriesThatInflateFarBeyondTheirStoredSizeAreRefusedAtOpen)
{
    // Deflated as the archive writes it: zeros shrink about a thousand times.
    const auto deflated = [](const QString& AName, qint64 ASize, char AFill) {
        TZipArchive zip;
        zip.Write(AName, QByteArray(qsizetype(ASize), AFill));
        return zip.Commit();
    };
    const qint64 limit = MaxZipPlainInflatedSize;
    // At the size bound any ratio is accepted; above it only up to 200 times.
    EXPECT_NO_THROW(TZipArchive(deflated(QStringLiteral("WFX/A.wfx"), limit, '\0'), false));
    const QByteArray bomb = deflated(QStringLiteral("WFX/A.wfx"), limit + 1, '\0');
    EXPECT_THROW(TZipArchive(bomb, false), EZipArchiveError);
    EXPECT_FALSE(TProjectManager::ValidateFileFormat(bomb));

    // Data that does not shrink that far passes, however large within the entry bound.
    QByteArray mixed(qsizetype(limit + 4096), Qt::Uninitialized);
    quint32 state = 12345;
    for (qsizetype i = 0; i < mixed.size(); ++i) {
        state = state * 1103515245u + 12345u;
        mixed[i] = char((state >> 16) & 0x0F);
    }
    TZipArchive mixedZip;
    mixedZip.Write(QStringLiteral("WFX/B.wfx"), mixed);
    const TZipArchive opened(mixedZip.Commit(), false);
    EXPECT_EQ(opened.Read(QStringLiteral("WFX/B.wfx")).size(), mixed.size());

    // The ratio is taken as declared: exactly 200 times its stored size passes, a byte
    // less stored does not.
    constexpr qsizetype stored = 84100;
    static_assert(200 * stored > MaxZipPlainInflatedSize);
    TRawEntry edge = StoredEntry("WFX/C.wfx", QByteArray(200, 'x'));
    edge.Method = 8;
    edge.DeclaredSize = quint32(200 * stored);
    edge.Data = QByteArray(stored, 'd');
    EXPECT_NO_THROW(TZipArchive(RawZip({edge}), false));
    edge.Data.chop(1);
    EXPECT_THROW(TZipArchive(RawZip({edge}), false), EZipArchiveError);
}

TEST_F(ProjectArchiveTest, EntriesThatTogetherInflateFarBeyondTheArchiveAreRefusedAtOpen)
{
    // Entries each within the single entry's bound, where any ratio passes: only their
    // total against the whole archive's size decides. Declared sizes do not change the
    // archive's length, so the total is set once that length is known.
    const auto archive = [](int ACount, qsizetype AStored, const std::function<qint64(qint64)>& ATotalFor) {
        QList<TRawEntry> entries;
        for (int i = 0; i < ACount; ++i) {
            TRawEntry e;
            e.Name = QByteArray("WFX/") + QByteArray::number(i) + QByteArray(".wfx");
            e.Method = 8;
            e.Data = QByteArray(AStored, 'd');
            entries << e;
        }
        const qint64 total = ATotalFor(RawZip(entries).size());
        for (int i = 0; i < ACount; ++i)
            entries[i].DeclaredSize = quint32(total / ACount + (i == 0 ? total % ACount : 0));
        EXPECT_LE(qint64(entries[0].DeclaredSize), MaxZipPlainInflatedSize);
        return RawZip(entries);
    };
    const auto plain = [](qint64) { return MaxZipPlainTotalSize; };
    const auto plainAndOne = [](qint64) { return MaxZipPlainTotalSize + 1; };
    const auto ratio = [](qint64 ALength) { return MaxZipInflateRatio * ALength; };
    const auto ratioAndOne = [](qint64 ALength) { return MaxZipInflateRatio * ALength + 1; };
    const struct {
        const char* Case;
        QByteArray Bytes;
        bool Refused;
    } cases[] = {
        {"up to the plain total any ratio passes", archive(4, 10, plain), false},
        {"a byte more from a tiny archive", archive(5, 10, plainAndOne), true},
        {"200 times the archive's size", archive(6, 70000, ratio), false},
        {"a byte more than 200 times", archive(6, 70000, ratioAndOne), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        if (c.Refused) {
            EXPECT_THROW(TZipArchive(c.Bytes, false), EZipArchiveBoundError);
            EXPECT_THROW(TZipArchive(c.Bytes, true), EZipArchiveBoundError);
        } else {
            EXPECT_NO_THROW(TZipArchive(c.Bytes, false));
        }
    }
}

} // namespace

TEST(ZipArchiveRewriteTest, RemovingEntriesFromAnExistingArchiveKeepsItReadable)
{
    // Rewrites that keep the start of the archive (a removal, a last entry replaced) once
    // had the library free bytes it did not own.
    const QByteArray base = FixtureArchive();
    for (const QString& removed : {IndexEntryName, LinkSourceEntryName, ThumbPath(fx::Home)}) {
        QByteArray bytes = base;
        {
            TZipArchive zip(bytes, true);
            zip.Remove(removed);
            bytes = zip.Commit();
        }
        {
            TZipArchive zip(bytes, true);
            zip.Write(QStringLiteral("Wire.property"), QByteArray("a=1"));
            zip.Write(QStringLiteral("Wire.property"), QByteArray("a=2"));
            bytes = zip.Commit();
        }
        const TZipArchive check(bytes, false);
        EXPECT_FALSE(check.Contains(removed)) << removed.toStdString();
        EXPECT_EQ(check.Read(QStringLiteral("Wire.property")), QByteArray("a=2"));
        EXPECT_EQ(check.Names().size(), EntryNamesOf(base).size()) << removed.toStdString();
    }
}
