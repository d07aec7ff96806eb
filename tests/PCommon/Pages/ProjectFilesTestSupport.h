#pragma once
// Helpers of the project-file tests: the fixture project as an archive (with one-edit
// variants), archives written byte by byte for hostile cases, and a fixture that
// registers the default storage factory.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <zlib.h>

#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireDocumentDefaultFactory.h"
#include "PCommon/Pages/UWireProjectFile.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "support/EnglishTexts.h"
#include "support/ProjectFixture.h"
#include "support/TestSupport.h"

namespace pagestest {

namespace fx = testsupport::fixture;
using TEntries = QList<QPair<QString, QByteArray>>;

inline QString PagePath(const QString& AID) { return QStringLiteral("WFX/") + AID + QStringLiteral(".wfx"); }
inline QString MasterPath(const QString& AID) { return QStringLiteral("Master/") + AID + QStringLiteral(".wfx"); }
inline QString ThumbPath(const QString& AID) { return ThumbFolderName + QLatin1Char('/') + AID + QStringLiteral(".png"); }
inline QString AssetPath(const QString& AKey) { return AssetFolderName + QLatin1Char('/') + AKey; }

inline QByteArray ZipOf(const TEntries& AEntries)
{
    TZipArchive zip;
    for (const auto& [name, bytes] : AEntries)
        zip.Write(name, bytes);
    return zip.Commit();
}

inline QStringList EntryNamesOf(const QByteArray& AZip) { return TZipArchive(AZip, false).Names(); }
inline QByteArray EntryOf(const QByteArray& AZip, const QString& AName) { return TZipArchive(AZip, false).Read(AName); }

// The fixture's entries after AEdit.
inline TEntries FixtureWith(const std::function<void(TEntries&)>& AEdit = nullptr)
{
    TEntries entries = testsupport::FixtureProjectEntries();
    if (AEdit)
        AEdit(entries);
    return entries;
}

inline QByteArray FixtureArchive(const std::function<void(TEntries&)>& AEdit = nullptr)
{
    return ZipOf(FixtureWith(AEdit));
}

// Replaces text inside one entry; the text must be there.
inline void ReplaceIn(TEntries& AEntries, const QString& AEntry, const QString& AFrom, const QString& ATo)
{
    for (auto& [name, bytes] : AEntries)
        if (name == AEntry) {
            ASSERT_TRUE(bytes.contains(AFrom.toUtf8())) << AEntry.toStdString() << " lacks " << AFrom.toStdString();
            bytes.replace(AFrom.toUtf8(), ATo.toUtf8());
            return;
        }
    FAIL() << "no entry " << AEntry.toStdString();
}

inline void RemoveEntry(TEntries& AEntries, const QString& AEntry)
{
    AEntries.removeIf([&](const auto& AItem) { return AItem.first == AEntry; });
}

// An archive written field by field, so that tests can declare what a real writer never
// would (sizes, counts, names).
struct TRawEntry {
    QByteArray Name;
    QByteArray Data;           // as stored (deflated when Method is 8)
    quint16 Method = 0;
    quint32 Crc = 0;
    quint32 DeclaredSize = 0;  // the unpacked size the headers claim
};

inline void PutU16(QByteArray& A, quint16 V) { A.append(char(V & 0xFF)).append(char(V >> 8)); }
inline void PutU32(QByteArray& A, quint32 V) { PutU16(A, quint16(V & 0xFFFF)); PutU16(A, quint16(V >> 16)); }
inline void PutU64(QByteArray& A, quint64 V) { PutU32(A, quint32(V & 0xFFFFFFFFu)); PutU32(A, quint32(V >> 32)); }

inline QByteArray RawZip(const QList<TRawEntry>& AEntries)
{
    QByteArray out;
    QByteArray central;
    for (const TRawEntry& e : AEntries) {
        const quint32 offset = quint32(out.size());
        PutU32(out, 0x04034b50); PutU16(out, 20); PutU16(out, 0); PutU16(out, e.Method);
        PutU32(out, 0); PutU32(out, e.Crc); PutU32(out, quint32(e.Data.size())); PutU32(out, e.DeclaredSize);
        PutU16(out, quint16(e.Name.size())); PutU16(out, 0);
        out.append(e.Name).append(e.Data);
        PutU32(central, 0x02014b50); PutU16(central, 20); PutU16(central, 20); PutU16(central, 0);
        PutU16(central, e.Method); PutU32(central, 0); PutU32(central, e.Crc); PutU32(central, quint32(e.Data.size()));
        PutU32(central, e.DeclaredSize); PutU16(central, quint16(e.Name.size())); PutU16(central, 0); PutU16(central, 0);
        PutU16(central, 0); PutU16(central, 0); PutU32(central, 0); PutU32(central, offset);
        central.append(e.Name);
    }
    const quint64 centralAt = quint64(out.size());
    out.append(central);
    const quint64 count = quint64(AEntries.size());
    if (count > 0xFFFE) {
        const quint64 recordAt = quint64(out.size());
        PutU32(out, 0x06064b50); PutU64(out, 44); PutU16(out, 45); PutU16(out, 45); PutU32(out, 0); PutU32(out, 0);
        PutU64(out, count); PutU64(out, count); PutU64(out, quint64(central.size())); PutU64(out, centralAt);
        PutU32(out, 0x07064b50); PutU32(out, 0); PutU64(out, recordAt); PutU32(out, 1);
    }
    PutU32(out, 0x06054b50); PutU16(out, 0); PutU16(out, 0);
    PutU16(out, quint16(qMin<quint64>(count, 0xFFFF))); PutU16(out, quint16(qMin<quint64>(count, 0xFFFF)));
    PutU32(out, quint32(central.size())); PutU32(out, quint32(qMin<quint64>(centralAt, 0xFFFFFFFFu))); PutU16(out, 0);
    return out;
}

inline TRawEntry StoredEntry(const QByteArray& AName, const QByteArray& AData)
{
    TRawEntry e;
    e.Name = AName;
    e.Data = AData;
    e.Crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(AData.constData()), uInt(AData.size())));
    e.DeclaredSize = quint32(AData.size());
    return e;
}

// Every file below AFolder, relative to it.
inline QStringList FilesBelow(const QString& AFolder)
{
    QStringList files;
    QDir dir(AFolder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (info.isDir()) {
            for (const QString& inner : FilesBelow(info.absoluteFilePath()))
                files.append(info.fileName() + QLatin1Char('/') + inner);
        } else {
            files.append(info.fileName());
        }
    }
    files.sort();
    return files;
}

// Each test starts with the default storage factory, no team project and no write fault.
class ProjectFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        SetTeamProject(false);
        SetFileWriteFault(nullptr);
    }
    void TearDown() override
    {
        SetFileWriteFault(nullptr);
        SetTeamProject(false);
    }
};

} // namespace pagestest
