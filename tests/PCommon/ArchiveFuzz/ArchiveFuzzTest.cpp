// The archive reader under hostile bytes: a fixed-seed run over 1,200 archives made from
// the fixture project by byte flips, truncations, repeated entries, deep nesting and
// inflation bombs, each read as the editor reads a project. None may crash, hang or take
// memory without bound; each either opens or is refused with an exception of ours.
#include <QByteArray>
#include <QList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <sys/resource.h>
#include <thread>

#include "../Pages/ProjectFilesTestSupport.h"
#include "PCommon/Pages/UWirePages.h"

using namespace pagestest;

namespace {

const auto* const registeredTexts = ::testing::AddGlobalTestEnvironment(new testsupport::EnglishTexts);

constexpr unsigned KSeed = 20261214;
constexpr int KInputs = 1200;

using TRandom = std::mt19937;

int Pick(TRandom& ARandom, int ALow, int AHigh) { return std::uniform_int_distribution<int>(ALow, AHigh)(ARandom); }

QList<TRawEntry> FixtureEntries()
{
    QList<TRawEntry> entries;
    for (const auto& [name, bytes] : FixtureWith())
        entries.append(StoredEntry(name.toUtf8(), bytes));
    return entries;
}

QByteArray Nested(const char* AOpen, const char* AClose, int ALevels)
{
    QByteArray data;
    data.reserve(qsizetype(ALevels) * qsizetype(std::strlen(AOpen) + std::strlen(AClose)));
    for (int i = 0; i < ALevels; ++i)
        data += AOpen;
    for (int i = 0; i < ALevels; ++i)
        data += AClose;
    return data;
}

// The kinds of damage, each made from the fixture with the random source.
class TInputs {
public:
    TInputs() : FRandom(KSeed), FFixture(FixtureEntries()), FPlain(RawZip(FFixture)), FWritten(FixtureArchive())
    {
        // 64 MiB of zeros deflate to some 64 KiB: the material of the bombs.
        FZeros = QByteArray(64 << 20, '\0');
        FZerosDeflated = testsupport::Deflated(FZeros, 9);
        FZeros.clear();
        FZeros.squeeze();
    }

    QByteArray Make(int AIndex)
    {
        switch (AIndex % 8) {
        case 0: return Flipped(Pick(FRandom, 0, 1) ? FPlain : FWritten, Pick(FRandom, 1, 8));
        case 1: return Truncated(Pick(FRandom, 0, 1) ? FPlain : FWritten);
        case 2: return Duplicated();
        case 3: return DeepPage();
        case 4: return DeepIndexOrNames();
        case 5: return Bomb();
        case 6: return Flipped(Duplicated(), Pick(FRandom, 1, 4));
        default: return Garbage();
        }
    }

private:
    QByteArray Flipped(QByteArray ABytes, int AFlips)
    {
        for (int i = 0; i < AFlips && !ABytes.isEmpty(); ++i) {
            const int at = Pick(FRandom, 0, int(ABytes.size()) - 1);
            ABytes[at] = char(ABytes[at] ^ char(1 << Pick(FRandom, 0, 7)));
        }
        return ABytes;
    }

    QByteArray Truncated(const QByteArray& ABytes)
    {
        return ABytes.left(Pick(FRandom, 0, int(ABytes.size()) - 1));
    }

    // An entry twice (same name, or the name in other letter case), its twin stale or empty.
    QByteArray Duplicated()
    {
        QList<TRawEntry> entries = FFixture;
        const int which = Pick(FRandom, 0, int(entries.size()) - 1);
        TRawEntry twin = entries[which];
        switch (Pick(FRandom, 0, 2)) {
        case 0: twin = StoredEntry(twin.Name, QByteArray("<project/>")); break;
        case 1: twin = StoredEntry(twin.Name.toLower(), twin.Data.left(twin.Data.size() / 2)); break;
        default: break;
        }
        entries.insert(Pick(FRandom, 0, int(entries.size())), twin);
        return RawZip(entries);
    }

    QByteArray WithEntry(const QByteArray& AName, const QByteArray& AData)
    {
        QList<TRawEntry> entries = FFixture;
        for (TRawEntry& e : entries)
            if (e.Name == AName) {
                e = StoredEntry(AName, AData);
                return RawZip(entries);
            }
        entries.append(StoredEntry(AName, AData));
        return RawZip(entries);
    }

    // Groups nested around and past what a page may hold, in both layouts.
    QByteArray DeepPage()
    {
        static const int levels[] = {150, 200, 201, 450, 999, 1000, 1001, 5000, 60000};
        const int depth = levels[Pick(FRandom, 0, int(std::size(levels)) - 1)];
        const bool old = Pick(FRandom, 0, 1);
        const QByteArray inner = old ? Nested("<control controlTypeID=\"__group__\"><controlProperties><groupChildrenDescriptors>",
                                              "</groupChildrenDescriptors></controlProperties></control>", depth)
                                     : Nested("<control controlTypeID=\"__group__\"><groupChildrenDescriptors>",
                                              "</groupChildrenDescriptors></control>", depth);
        const QByteArray page = QByteArray("<wireup version=\"") + (old ? "2.0" : "5.3") + "\" ID=\"" + fx::Home.toUtf8()
                                + "\"><controls>" + inner + "</controls></wireup>";
        return WithEntry(PagePath(fx::Home).toUtf8(), page);
    }

    // Folders nested deep in the index, elements nested deep in a configuration file,
    // and entry names of many folders.
    QByteArray DeepIndexOrNames()
    {
        const int depth = Pick(FRandom, 100, 30000);
        switch (Pick(FRandom, 0, 2)) {
        case 0: {
            QByteArray index;
            for (const TRawEntry& e : FFixture)
                if (e.Name == IndexEntryName.toUtf8())
                    index = e.Data;
            index.replace("</pages>", Nested("<page name=\"F\" ID=\"X\" isfolder=\"True\">", "</page>", depth) + "</pages>");
            return WithEntry(IndexEntryName.toUtf8(), index);
        }
        case 1:
            return WithEntry(PreviewEntryName.toUtf8(), "<previews version=\"1.0\">" + Nested("<a>", "</a>", depth) + "</previews>");
        default: {
            QByteArray name;
            for (int i = 0; i < depth / 100 + 1; ++i)
                name += "d/";
            return WithEntry(name + "x.wfx", "data");
        }
        }
    }

    // Entries that claim one size and inflate to another, or inflate far past their
    // stored size, alone or many of them.
    QByteArray Bomb()
    {
        QList<TRawEntry> entries = FFixture;
        TRawEntry bomb;
        bomb.Name = Pick(FRandom, 0, 1) ? PagePath(fx::Home).toUtf8() : QByteArray("WFX/Bomb.wfx");
        bomb.Method = 8;
        bomb.Data = FZerosDeflated;
        bomb.Crc = 0;
        static const quint32 declared[] = {1024, 16u << 20, (16u << 20) + 1, 64u << 20, 512u << 20, 0xF0000000u};
        bomb.DeclaredSize = declared[Pick(FRandom, 0, int(std::size(declared)) - 1)];
        entries.removeIf([&](const TRawEntry& e) { return e.Name == bomb.Name; });
        const int copies = Pick(FRandom, 1, 6);
        for (int i = 0; i < copies; ++i) {
            entries.append(bomb);
            bomb.Name = "WFX/Bomb" + QByteArray::number(i) + ".wfx";
        }
        return RawZip(entries);
    }

    QByteArray Garbage()
    {
        QByteArray bytes(Pick(FRandom, 0, 4096), Qt::Uninitialized);
        for (char& c : bytes)
            c = char(Pick(FRandom, 0, 255));
        // Half of them end in a directory record, so that the reader gets past its first look.
        if (Pick(FRandom, 0, 1))
            bytes += FPlain.right(Pick(FRandom, 22, 200));
        return bytes;
    }

    TRandom FRandom;
    const QList<TRawEntry> FFixture;
    const QByteArray FPlain;
    const QByteArray FWritten;
    QByteArray FZeros;
    QByteArray FZerosDeflated;
};

// What the editor does with a project file's bytes: the format check, then the open that
// reads every entry and page, read-only and on a copy that may be written.
void ReadAsTheEditorDoes(const QByteArray& ABytes)
{
    TProjectManager::ValidateFileFormat(ABytes);
    try {
        const TZipArchive zip(ABytes, false);
        for (const QString& name : zip.Names())
            zip.Read(name);
    } catch (const Exception&) {
    }
    for (const TDocumentOpenMode mode : {TDocumentOpenMode::omRead, TDocumentOpenMode::omReadWrite}) {
        QByteArray copy = ABytes;
        try {
            TWireDocument document;
            document.Open(&copy, mode, QStringLiteral("Fuzz"));
            // Every page read as the canvas and the link index read them.
            document.TraverseAllNodes(
                [](TWireAbstractNode* ANode) {
                    try {
                        TWireAbstractPageDocument* page = static_cast<TWireAbstractPage*>(ANode)->AbstractPageDocument();
                        page->GetAllComIds();
                        page->TraversalAllLink([](const QString&, pugi::xml_node) {});
                    } catch (const Exception&) {
                    }
                },
                TNodeDataTypes{TNodeDataType::ndtPageData, TNodeDataType::ndtMasterPageData}, true);
            QByteArray written;
            if (mode == TDocumentOpenMode::omReadWrite)
                document.Write(&written, true, true);
        } catch (const Exception&) {
        }
    }
}

// Ends the process with the input's number when one input takes far longer than any
// should: a hang is a failure, not a wait for the suite's time-out.
class THangGuard {
public:
    THangGuard()
        : FThread([this] {
              std::unique_lock<std::mutex> lock(FLock);
              while (!FDone) {
                  const int seen = FInput;
                  if (FChanged.wait_for(lock, std::chrono::seconds(60), [&] { return FDone || FInput != seen; }))
                      continue;
                  std::fprintf(stderr, "archive input %d did not finish within a minute\n", seen);
                  std::abort();
              }
          })
    {
    }
    ~THangGuard()
    {
        {
            std::lock_guard<std::mutex> lock(FLock);
            FDone = true;
        }
        FChanged.notify_all();
        FThread.join();
    }
    void Starting(int AInput)
    {
        {
            std::lock_guard<std::mutex> lock(FLock);
            FInput = AInput;
        }
        FChanged.notify_all();
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    int FInput = -1;
    bool FDone = false;
    std::thread FThread;
};

class ArchiveFuzz : public ProjectFilesTest {};

TEST_F(ArchiveFuzz, HostileArchivesOpenOrAreRefusedWithoutCrashHangOrUnboundedMemory)
{
    TInputs inputs;
    THangGuard guard;
    int refusedByFormat = 0;
    for (int i = 0; i < KInputs; ++i) {
        guard.Starting(i);
        const QByteArray bytes = inputs.Make(i);
        if (!TProjectManager::ValidateFileFormat(bytes))
            ++refusedByFormat;
        try {
            ReadAsTheEditorDoes(bytes);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "input " << i << " raised something not of ours: " << e.what();
        }
    }
    // The run is not vacuous: damage of every kind was refused, and some passed.
    EXPECT_GT(refusedByFormat, KInputs / 4);
    EXPECT_LT(refusedByFormat, KInputs);
#if !defined(__SANITIZE_ADDRESS__)
    // The bounds of the reader (512 MiB an entry, 2 GiB in all, 200 times the stored size
    // past 16 MiB) keep every input's memory far below what the bombs claim.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, 1536L << 10) << "peak resident KiB";
#endif
}

} // namespace
