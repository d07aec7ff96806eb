#include "PCommon/Pages/UWireProjectCheck.h"

#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.MappedFile.h"

#include <QScopeGuard>

#include <memory>

namespace {

// The page document that reads an entry of that name; none for what is no page entry.
std::unique_ptr<TWireAbstractPageDocument> PageReaderFor(const QString& AName)
{
    if (!AName.endsWith(QLatin1String(".wfx")))
        return nullptr;
    if (AName.startsWith(QLatin1String("WFX/")))
        return std::make_unique<Pages::TWirePageDocument>();
    if (AName.startsWith(QLatin1String("Master/")))
        return std::make_unique<TWireMasterDocument>();
    return nullptr;
}

} // namespace

QString ProjectArchiveProblem(const QByteArray& AArchive, const QStringList& ABrought,
                              const std::function<void(int, int)>& AProgress)
{
    // Reading a project sets the process's team-project flag to what it claims; the
    // project open in the window keeps its own.
    const bool team = IsTeamProject();
    const auto restore = qScopeGuard([team] { SetTeamProject(team); });
    try {
        // A read-only open never writes back into the bytes it was given.
        QByteArray bytes = AArchive;
        TWireDocument document;
        document.Open(&bytes, TDocumentOpenMode::omRead, QString());
        // An entry the index does not list yet would be read once a later index lists it.
        const TZipArchive archive(AArchive, false);
        int done = 0;
        for (const QString& name : ABrought) {
            if (AProgress)
                AProgress(done++, int(ABrought.size()));
            std::unique_ptr<TWireAbstractPageDocument> reader = PageReaderFor(name);
            if (!reader || !archive.Contains(name))
                continue;
            try {
                reader->LoadFromStream(archive.Read(name));
            } catch (const Exception& e) {
                return QStringLiteral("The page data \"%1\" is damaged: %2").arg(name, e.Message());
            }
        }
        return QString();
    } catch (const std::exception& e) {
        // The reason is the answer: the caller refuses the bytes with it.
        return ExceptionMessage(e);
    }
}

QString ProjectFileProblem(const QString& AFileName)
{
    try {
        const TMappedFile file(AFileName);
        return ProjectArchiveProblem(file.Bytes());
    } catch (const std::exception& e) {
        // The reason is the answer, as above.
        return ExceptionMessage(e);
    }
}

QString ServiceArchiveProblem(const QByteArray& AArchive)
{
    const qint64 declared = DeclaredZipEntryCount(AArchive);
    if (declared < 0)
        return QStringLiteral("Not a zip archive.");
    if (declared > MaxServiceArchiveEntries)
        return QStringLiteral("The archive holds %1 entries, more than %2.").arg(declared).arg(MaxServiceArchiveEntries);
    return QString();
}
