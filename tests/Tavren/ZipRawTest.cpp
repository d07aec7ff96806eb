// Archive-to-archive copies that keep entries as stored: merge order, removals by exact
// name, selection, digests, and that copied entries are never deflated again.
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Tavren.ZipRaw.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <zip.h>

namespace {

// Packs the pairs in the order given, all at one compression level, and returns the archive's
// bytes. Level 0 makes stored entries.
QByteArray Archive(const QList<QPair<QString, QByteArray>>& AEntries, int ALevel = ZipCompressionLevel)
{
    TZipArchive zip;
    for (const auto& [name, data] : AEntries)
        zip.Write(name, data, ALevel);
    return zip.Commit();
}

// Unpacks into an ordered list, so one comparison covers names, order and contents. Empty input
// gives an empty list without being opened, because a merge of nothing returns no bytes at all and
// not an empty archive.
QList<QPair<QString, QByteArray>> Entries(const QByteArray& ABytes)
{
    QList<QPair<QString, QByteArray>> out;
    if (ABytes.isEmpty())
        return out;
    TZipArchive zip(ABytes, false);
    for (const QString& name : zip.Names())
        out.append({ name, zip.Read(name) });
    return out;
}

// The stored (compressed) bytes of one entry.
QByteArray StoredBytes(const QByteArray& AArchive, const char* AName)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. The bytes still belong to AArchive, which has to
    // outlive the handle.
    zip_source_t* source = zip_source_buffer_create(AArchive.constData(), zip_uint64_t(AArchive.size()), 0, &error);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!zip)
        return {};
    QByteArray out;
    // Without flags the name must match exactly, including case. A missing entry gives a negative
    // index and so an empty result.
    const zip_int64_t index = zip_name_locate(zip, AName, 0);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (index >= 0 && zip_stat_index(zip, zip_uint64_t(index), 0, &stat) == 0) {
        out.resize(qsizetype(stat.comp_size));
        // With this flag libzip hands out the data as it lies in the archive, not inflated, which
        // is why the buffer is sized by comp_size and not by the entry's full size.
        zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(index), ZIP_FL_COMPRESSED);
        if (f) {
            out.resize(qsizetype(zip_fread(f, out.data(), zip_uint64_t(out.size()))));
            zip_fclose(f);
        }
    }
    // Closes the handle without writing anything back.
    zip_discard(zip);
    return out;
}

// Repeatable text of 4000 numbers below 1000; seed 1 begins 1 920 839. Each seed gives other
// content, and the text is long enough for compression levels to produce different bytes.
QByteArray Text(int ASeed)
{
    QByteArray out;
    for (int i = 0; i < 4000; ++i)
        out += QByteArray::number((i * 7919 + ASeed) % 1000) + ' ';
    return out;
}

} // namespace

TEST(ZipRaw, MergeKeepsOrderReplacesAndRemovesByExactName)
{
    const QByteArray base = Archive({ { "Main.wfk", "main-old" }, { "WFX/a.wfx", "a" }, { "WFX/b.wfx", "b" },
                                      { "WFX/C.wfx", "c" }, { "WFX/d.wfx", "d" } });
    const QByteArray patch = Archive({ { "WFX/new.wfx", "new" }, { "Main.wfk", "main-new" } });
    struct Case {
        const char* what;
        QSet<QString> removed;
        QList<QPair<QString, QByteArray>> expected;
    };
    // In the second row WFX/c.wfx removes nothing, since the entry is spelled with a capital C.
    // Main.wfk is removed from the base only: the patch brings it back, still in first place. A
    // name the base does not have goes to the end, although the patch lists it first.
    const Case cases[] = {
        { "no removals", {},
          { { "Main.wfk", "main-new" }, { "WFX/a.wfx", "a" }, { "WFX/b.wfx", "b" }, { "WFX/C.wfx", "c" },
            { "WFX/d.wfx", "d" }, { "WFX/new.wfx", "new" } } },
        { "removals by exact name only", { "WFX/b.wfx", "WFX/c.wfx", "Main.wfk" },
          { { "Main.wfk", "main-new" }, { "WFX/a.wfx", "a" }, { "WFX/C.wfx", "c" }, { "WFX/d.wfx", "d" },
            { "WFX/new.wfx", "new" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Entries(MergeZipRaw(base, patch, c.removed)), c.expected);
    }
    // With no base the result is the patch in its own order, so new.wfx comes before Main.wfk
    // here.
    EXPECT_EQ(Entries(MergeZipRaw({}, patch)), Entries(patch));
    // An empty patch still allows removals: one of five entries goes and four remain.
    EXPECT_EQ(Entries(MergeZipRaw(base, {}, { "WFX/a.wfx" })).size(), 4);
    EXPECT_TRUE(MergeZipRaw({}, {}).isEmpty());
    EXPECT_THROW(MergeZipRaw("not a zip at all", patch), EZipRawError);
}

// An entry deflated at level 1 stays byte for byte as it was stored: it is not inflated
// and deflated again at another level.
TEST(ZipRaw, CopiesKeepTheStoredBytes)
{
    // Base and patch use different levels, so an entry compressed again at some common level would
    // differ from at least one of them.
    const QByteArray base = Archive({ { "WFX/a.wfx", Text(1) }, { "WFX/b.wfx", Text(2) } }, 1);
    const QByteArray patch = Archive({ { "WFX/b.wfx", Text(3) } }, 9);
    const QByteArray merged = MergeZipRaw(base, patch);
    EXPECT_EQ(StoredBytes(merged, "WFX/a.wfx"), StoredBytes(base, "WFX/a.wfx"));
    EXPECT_EQ(StoredBytes(merged, "WFX/b.wfx"), StoredBytes(patch, "WFX/b.wfx"));
    // Shows that levels 1 and 9 really give different bytes for this text. Without that, the two
    // equalities above would prove nothing.
    EXPECT_NE(StoredBytes(base, "WFX/a.wfx"), StoredBytes(Archive({ { "WFX/a.wfx", Text(1) } }, 9), "WFX/a.wfx"));

    // A requested name that the archive lacks is passed over without an error.
    const QByteArray selected = SelectZipEntriesRaw(base, { "WFX/b.wfx", "WFX/missing.wfx" });
    EXPECT_EQ(Entries(selected), (QList<QPair<QString, QByteArray>> { { "WFX/b.wfx", Text(2) } }));
    EXPECT_EQ(StoredBytes(selected, "WFX/b.wfx"), StoredBytes(base, "WFX/b.wfx"));
    EXPECT_TRUE(SelectZipEntriesRaw(base, {}).isEmpty());
}

// A stored entry (a picture, compressed already) is copied stored, by every copy: the
// library is not left to deflate it on the way.
TEST(ZipRaw, StoredEntriesStayStored)
{
    const QByteArray stored = Archive({ { "images/p.png", Text(4) } }, 0);
    // The raw bytes equal the plain text, so the entry is really stored. The checks below depend
    // on this.
    ASSERT_EQ(StoredBytes(stored, "images/p.png"), Text(4));
    const QByteArray deflated = Archive({ { "WFX/a.wfx", Text(1) } });
    // The four ways an entry can reach a new archive: from either side of a merge, by selection,
    // and as the neighbour of a replaced entry.
    const struct {
        const char* what;
        QByteArray copy;
    } cases[] = {
        { "merged from the base", MergeZipRaw(stored, deflated) },
        { "merged from the patch", MergeZipRaw(deflated, stored) },
        { "selected", SelectZipEntriesRaw(stored, { "images/p.png" }) },
        { "beside a replaced entry", ReplaceZipEntry(stored, "Main.wfk", "main") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StoredBytes(c.copy, "images/p.png"), Text(4));
        // The raw bytes alone would not show a wrong method in the entry's header; reading the
        // entry normally does.
        EXPECT_EQ(ZipEntryBytes(c.copy, "images/p.png"), Text(4));
    }
}

TEST(ZipRaw, DigestsLeaveOutFoldersAndExcludedFolders)
{
    TZipArchive zip;
    zip.Write("Main.wfk", "m");
    zip.Write("thumbs/p1.png", "t");
    zip.Write("WFX/p1.wfx", "p");
    const QByteArray bytes = zip.Commit();
    const auto digests = ZipEntryDigests(bytes, { "thumbs" });
    ASSERT_EQ(digests.size(), 2u);
    EXPECT_EQ(digests[0].Name, "Main.wfk");
    // The digest is taken over the unpacked content and written in capital hexadecimal digits, so
    // how an entry was compressed does not affect it.
    EXPECT_EQ(digests[0].MD5, QString::fromLatin1(QCryptographicHash::hash("m", QCryptographicHash::Md5).toHex().toUpper()));
    EXPECT_EQ(digests[1].Name, "WFX/p1.wfx");
    EXPECT_EQ(ZipEntryDigests(bytes).size(), 3u);
    // The third argument bounds the number of entries: three against a limit of 2 raise an error,
    // and the list is not cut short. The fourth is a separate bound, and 0 is exceeded even though
    // 100 entries would be allowed.
    EXPECT_THROW(ZipEntryDigests(bytes, {}, 2), EZipRawError);
    EXPECT_THROW(ZipEntryDigests(bytes, {}, 100, 0), EZipRawError);
    EXPECT_EQ(ZipEntryBytes(bytes, "WFX/p1.wfx"), QByteArray("p"));
    // Names are matched with their case here as well, and a miss raises an error instead of
    // returning empty bytes.
    EXPECT_THROW(ZipEntryBytes(bytes, "wfx/p1.wfx"), EZipRawError);
    // A cut archive is refused, never read as fewer entries.
    EXPECT_THROW(ZipEntryDigests(bytes.left(bytes.size() / 2)), EZipRawError);
}
