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
#include "support/RawZip.h"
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

// Archives written field by field live in support/RawZip.h.
using testsupport::PutU16;
using testsupport::PutU32;
using testsupport::PutU64;
using testsupport::RawZip;
using testsupport::StoredEntry;
using testsupport::TRawEntry;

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

// Each test starts with the default storage factory (the team flag and the write fault a
// test sets are given back by the test main after it).
class ProjectFilesTest : public ::testing::Test {
protected:
    void SetUp() override { TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>(); }
};

} // namespace pagestest
