#include "PCommon/Pages/UWireProjectCheck.h"

#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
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

// Starts every problem of a download that lacks listed pages.
const QString IncompleteMark = QStringLiteral("Incomplete download: ");

// The check of ProjectArchiveProblem; with AWhole the archive must also bring every page
// and master its index lists.
QString ArchiveProblem(const QByteArray& AArchive, const QStringList& ABrought,
                       const std::function<void(int, int)>& AProgress, bool AWhole)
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
        if (const QStringList& missing = document.MissingPageEntries(); AWhole && !missing.isEmpty())
            return IncompleteMark
                   + QStringLiteral("%1 pages or masters the index lists are missing (%2).")
                         .arg(missing.size())
                         .arg(QStringList(missing.mid(0, 5)).join(QStringLiteral(", ")));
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

QString FileProblem(const QString& AFileName, bool AWhole)
{
    try {
        const TMappedFile file(AFileName);
        return ArchiveProblem(file.Bytes(), {}, {}, AWhole);
    } catch (const std::exception& e) {
        // The reason is the answer: the caller refuses the file with it.
        return ExceptionMessage(e);
    }
}

} // namespace

QString ProjectArchiveProblem(const QByteArray& AArchive, const QStringList& ABrought,
                              const std::function<void(int, int)>& AProgress)
{
    return ArchiveProblem(AArchive, ABrought, AProgress, false);
}

QString ProjectFileProblem(const QString& AFileName)
{
    return FileProblem(AFileName, false);
}

QString DownloadedProjectProblem(const QByteArray& AArchive)
{
    return ArchiveProblem(AArchive, {}, {}, true);
}

QString DownloadedProjectFileProblem(const QString& AFileName)
{
    return FileProblem(AFileName, true);
}

QString DownloadRefusalText(const QString& AProblem, const QString& AOtherwise)
{
    return AProblem.startsWith(IncompleteMark) ? MessageTexts[msgDownloadIncompleteProject] : AOtherwise;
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
