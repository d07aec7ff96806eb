/*
 * Provides the default storage of a project: a strategy working on a zip archive in the caller's
 * byte array, and a separate in-memory store keyed by path. BeforeSave opens the archive, the
 * resource calls reach it through Zip(), and AfterSave or DiscardSave ends the session. The
 * strategy holds the caller's pointer for that time, so the array must outlive it.
 */
#include "PCommon/Pages/UWireDocumentDefaultFactory.h"

#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Tavren.Error.h"

// ---- strategy ---------------------------------------------------------------------------

TProjectDefaultDocumentStrategy::TProjectDefaultDocumentStrategy() = default;
// Defined here because the header only declares TZipArchive, and deleting it through unique_ptr
// needs the full type.
TProjectDefaultDocumentStrategy::~TProjectDefaultDocumentStrategy() = default;

void TProjectDefaultDocumentStrategy::BeforeSave(QByteArray* AStream, TDocumentOpenMode AOpenMode)
{
    // One session at a time: a second BeforeSave throws until AfterSave or DiscardSave has ended
    // the first.
    if (FZipFile)
        throw Exception(QStringLiteral("zip object is not freed."));
    if (!AStream)
        throw EAssertionFailed(QStringLiteral("No archive stream (PCommon/Pages/UWireDocumentDefaultFactory)"));
    // If opening throws, both members are still empty and BeforeSave can be called again.
    FZipFile = std::make_unique<TZipArchive>(*AStream, AOpenMode == TDocumentOpenMode::omReadWrite);
    FStream = AStream;
}

void TProjectDefaultDocumentStrategy::AfterSave()
{
    if (!FZipFile)
        return;
    // The zip is freed whether or not closing succeeds.
    std::unique_ptr<TZipArchive> zip = std::move(FZipFile);
    // Both members are cleared before Commit, so the strategy can start a new session even if that
    // throws.
    QByteArray* stream = FStream;
    FStream = nullptr;
    // After a read-only session the caller's array is not assigned.
    if (zip->IsWritable())
        *stream = zip->Commit();
}

void TProjectDefaultDocumentStrategy::DiscardSave()
{
    // Ends the session without Commit, so changes made in it are not written back.
    FZipFile.reset();
    FStream = nullptr;
}

TZipArchive& TProjectDefaultDocumentStrategy::Zip()
{
    // Every resource call passes this test and so throws outside a session.
    if (!FZipFile)
        throw Exception(QStringLiteral("zip object is not opened."));
    return *FZipFile;
}

QByteArray TProjectDefaultDocumentStrategy::LoadResource(const QString& APath) { return Zip().Read(APath); }

void TProjectDefaultDocumentStrategy::AddResource(const QString& APath, const QByteArray& AStream)
{
    Zip().Write(APath, AStream);
}

void TProjectDefaultDocumentStrategy::RemoveResource(const QString& APath) { Zip().Remove(APath); }

bool TProjectDefaultDocumentStrategy::IsExist(const QString& APath) { return Zip().Contains(APath); }

QStringList TProjectDefaultDocumentStrategy::GetFileNames() { return Zip().Names(); }

// ---- data store -------------------------------------------------------------------------

bool TProjectDefaultDocumentDataStore::IsExist(const QString& APath) const
{
    return FCacheStream.contains(APath.toLower());
}

QByteArray TProjectDefaultDocumentDataStore::LoadResource(const QString& APath) const
{
    const auto found = FCacheStream.constFind(APath.toLower());
    if (found == FCacheStream.cend())
        throw Exception(QStringLiteral("ID not exist."));
    return found.value();
}

void TProjectDefaultDocumentDataStore::AddResource(const QString& APath, const QByteArray& AData)
{
    if (APath.isEmpty())
        throw EAssertionFailed(QStringLiteral("Empty data path (PCommon/Pages/UWireDocumentDefaultFactory)"));
    // Paths that differ only in letter case share one entry, and the later data replaces the
    // earlier.
    FCacheStream.insert(APath.toLower(), AData);
}

void TProjectDefaultDocumentDataStore::RemoveResource(const QString& APath) { FCacheStream.remove(APath.toLower()); }

// ---- factory ----------------------------------------------------------------------------

std::unique_ptr<IProjectAlert> TProjectDefaultFactory::CreateProjectAlert()
{
    return std::make_unique<TProjectDefaultAlert>();
}

std::unique_ptr<IDocumentStrategy> TProjectDefaultFactory::CreateDocumentStrategy()
{
    return std::make_unique<TProjectDefaultDocumentStrategy>();
}

std::unique_ptr<IDocumentDataStore> TProjectDefaultFactory::CreateDocumentProxy()
{
    return std::make_unique<TProjectDefaultDocumentDataStore>();
}
