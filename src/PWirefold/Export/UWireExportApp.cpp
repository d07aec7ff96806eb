/*
 * Packs a project with a player into a zip for Windows, Linux or macOS, and unpacks it again when
 * such a player starts. For Windows and Linux the player executable is followed by the icons,
 * name, extension and project, then a trailer with their lengths; PackSource writes this and
 * RestoreDemoPackage reads it, so both must keep the same order. For macOS the project becomes an
 * entry of the template bundle and is opened where it lies. At start-up RestorePreviewAppParams
 * asks the default target whether this is a package, restores it and only then switches the
 * program to preview mode.
 */
#include "PWirefold/Export/UWireExportApp.h"

#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "PCommon/Pages/UWireProjectFragment.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "PWirefold/Caches/UWireCache.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

// The longest project name, in UTF-8 bytes, that a trailer may claim.
constexpr qint64 kMaxNameBytes = 1024;
const char* const kMacProjectEntry = "Wirefold.app/Contents/preview/demo.wf";

TLogger* ExportAppLog()
{
    return TLogger::GetInstance(QStringLiteral("ExportApp"));
}

QString ProjectExtension(TProjectManager* AManager)
{
    // The condition groups as (a || b) ? x : y, so either team flag gives "wft".
    // ReadDemoPackageLayout and RestoreDemoPackage accept just these two extensions; a new one has
    // to be added there too.
    return IsTeamProject() || AManager->GetIsTeamProject() ? QStringLiteral("wft") : QStringLiteral("wf");
}

// The package's name part: the project's name as one safe file name.
QString PackageName(TProjectManager* AManager)
{
    // RestoreDemoPackage refuses a name that SafeTitle would change, so the name packed must be
    // one that SafeTitle leaves as it is.
    return WireCache::SafeTitle(AManager->GetName());
}

// This can write the project file: pending changes are saved here. PackSource therefore calls it
// before ProjectSource reads that file.
void CheckSaved(TProjectManager* AManager)
{
    // A never-saved project, or one whose changes cannot be saved, has no file to pack.
    if (AManager->CanSaveAs() || (AManager->CanSave() && !AManager->Save()))
        throw EIngoreInfoError(MessageTexts[msgExportAppBeforeSave]);
}

QByteArray ReadWholeFile(const QString& APath)
{
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        throw ETavrenError(QStringLiteral("Cannot read ") + APath + QStringLiteral(": ") + f.errorString());
    return f.readAll();
}

// The project archive: the saved file, or a fragment of the pages selected in the tree.
QByteArray ProjectSource(TProjectManager* AManager, bool AIsExportSelected)
{
    if (!AIsExportSelected)
        return ReadWholeFile(AManager->FileName());
    // A folder of its own, removed afterwards: two exports never share a name.
    EnsureDirectory(GetTempFolder());
    // Qt replaces the X's with random characters and deletes the folder with its contents when dir
    // goes out of scope.
    QTemporaryDir dir(QDir(GetTempFolder()).filePath(QStringLiteral("demo-XXXXXX")));
    if (!dir.isValid())
        throw ETavrenError(QStringLiteral("Cannot create a temporary folder in ") + GetTempFolder());
    const QString file = dir.filePath(PackageName(AManager) + u'.' + ProjectExtension(AManager));
    TProjectFragment(AManager).ExportFragmentThrowError(file);
    // The bytes are in memory before dir is destroyed and takes the file with it.
    return ReadWholeFile(file);
}

// The contents of the icons folder as a zip, names relative to it.
QByteArray ZipIconsFolder()
{
    const QString folder = GetIconsFolder();
    if (!QFileInfo(folder).isDir())
        throw ETavrenError(MessageTexts[msgAssetIconDirectoryNotExist]);
    TZipArchive zip;
    const QDir base(folder);
    // Hidden files and those in subfolders are packed too.
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The relative path is kept as the entry name, so RestoreDemoPackage can rebuild the same
        // tree below its own icons folder.
        zip.Write(base.relativeFilePath(path), ReadWholeFile(path));
    }
    QByteArray bytes = zip.Commit();
    if (bytes.isEmpty())
        throw ETavrenError(QStringLiteral("zip icon lib error."));
    return bytes;
}

// Replaces the file with the bytes, or leaves the old file as it was.
void SavePackage(const QString& APath, const QByteArray& ABytes)
{
    EnsureFileDirectory(APath);
    QSaveFile out(APath);
    // Without the fallback, open fails where no temporary file can be made, instead of writing
    // over the old package directly.
    out.setDirectWriteFallback(false);
    // The checks run from left to right, so a short write never reaches commit. An uncommitted
    // QSaveFile discards its temporary file and the old package stays.
    if (!out.open(QIODevice::WriteOnly) || out.write(ABytes) != ABytes.size() || !out.commit())
        throw EIngoreInfoError(MessageTexts[msgExportAppSaveFileError] + QStringLiteral("\r\n\r\n") + APath);
}

// AData needs 8 readable bytes but no alignment, so it may point anywhere into a buffer.
qint64 ReadInt64(const char* AData)
{
    return qFromLittleEndian<qint64>(AData);
}

} // namespace

// Six little-endian numbers of 8 bytes, 48 in all: the lengths of player, icons, name, extension
// and project at offsets 0, 8, 16, 24 and 32, and the marker at 40. The lengths stand in the order
// of the parts in the file. ReadDemoPackageLayout uses the same offsets, so a change here must be
// made there as well.
QByteArray BuildDemoTrailer(const TDemoPackageLayout& ALayout)
{
    QByteArray t(KDemoTrailerSize, '\0');
    const qint64 values[6] = {ALayout.Exe, ALayout.IconLib, ALayout.Name, ALayout.Extension, ALayout.Project,
                              KDemoPackageMarker};
    for (int i = 0; i < 6; ++i)
        qToLittleEndian<qint64>(values[i], t.data() + i * 8);
    return t;
}

// Looks only at the last 8 bytes, which is quick enough to ask of any executable at start-up. True
// means that the marker is there, not that the lengths before it make sense; ReadDemoPackageLayout
// decides that.
bool HasDemoPackageMarker(const QString& AExecutable)
{
    QFile f(AExecutable);
    // The size is compared first, as a shorter file would give a negative position to seek to.
    if (!f.open(QIODevice::ReadOnly) || f.size() < 8 || !f.seek(f.size() - 8))
        return false;
    const QByteArray last = f.read(8);
    return last.size() == 8 && ReadInt64(last.constData()) == KDemoPackageMarker;
}

// Reads the trailer from the end of the file and returns nothing if the file cannot be read, the
// marker is missing or the lengths do not add up. Parts of 1000, 200, 4, 2 and 300 bytes make
// 1506, so with the 48 of the trailer the file must have exactly 1554 bytes.
std::optional<TDemoPackageLayout> ReadDemoPackageLayout(const QString& AExecutable)
{
    QFile f(AExecutable);
    if (!f.open(QIODevice::ReadOnly) || f.size() < KDemoTrailerSize || !f.seek(f.size() - KDemoTrailerSize))
        return std::nullopt;
    const QByteArray t = f.read(KDemoTrailerSize);
    if (t.size() != KDemoTrailerSize || ReadInt64(t.constData() + 40) != KDemoPackageMarker)
        return std::nullopt;
    TDemoPackageLayout l;
    l.Exe = ReadInt64(t.constData());
    l.IconLib = ReadInt64(t.constData() + 8);
    l.Name = ReadInt64(t.constData() + 16);
    l.Extension = ReadInt64(t.constData() + 24);
    l.Project = ReadInt64(t.constData() + 32);
    // The trailer comes from a file anyone can edit: every length must be plausible and
    // the parts must fill the file exactly (checked without overflow).
    const qint64 parts[5] = {l.Exe, l.IconLib, l.Name, l.Extension, l.Project};
    qint64 sum = KDemoTrailerSize;
    for (qint64 p : parts) {
        // Each length is held to the file size before it is added, which keeps the sum far below
        // the limit of 64 bits.
        if (p < 0 || p > f.size())
            return std::nullopt;
        sum += p;
    }
    // Player and icons may have length 0, but name and project may not. An extension of 2 or 3
    // bytes leaves room for "wf" and "wft"; the text itself is compared in RestoreDemoPackage.
    if (sum != f.size() || l.Name < 1 || l.Name > kMaxNameBytes || l.Extension < 2 || l.Extension > 3 || l.Project < 1)
        return std::nullopt;
    return l;
}

// Unpacks the parts behind the player into a new folder under APreviewRoot and returns the paths.
// It gives a complete folder or raises: once the folder exists, any error removes it again and
// passes on.
TAppRestoreParams RestoreDemoPackage(const QString& AExecutable, const QString& APreviewRoot)
{
    const std::optional<TDemoPackageLayout> layout = ReadDemoPackageLayout(AExecutable);
    if (!layout)
        throw ETavrenError(QStringLiteral("The demo package's trailer is damaged."));
    ExportAppLog()->Debug(QStringLiteral("Extract ExeSource: ") + QString::number(layout->Exe));
    ExportAppLog()->Debug(QStringLiteral("Extract IconLibSource: ") + QString::number(layout->IconLib));
    ExportAppLog()->Debug(QStringLiteral("Extract ProjectSource: ") + QString::number(layout->Project));
    ExportAppLog()->Debug(QStringLiteral("Extract ProjectFilename: ") + QString::number(layout->Name));
    ExportAppLog()->Debug(QStringLiteral("Extract ProjectFileExtension: ") + QString::number(layout->Extension));

    QString folder;
    // Draws another random name while the last one is taken, so an earlier preview's folder is not
    // reused.
    do {
        folder = QDir(APreviewRoot).filePath(RandomString(10));
    } while (QFileInfo::exists(folder));
    if (!QDir().mkpath(folder))
        throw ETavrenError(QStringLiteral("Cannot create ") + folder);
    try {
        QFile f(AExecutable);
        // The player comes first, so its length is the position of the icons; the four reads below
        // then follow one another without further seeks.
        if (!f.open(QIODevice::ReadOnly) || !f.seek(layout->Exe))
            throw ETavrenError(QStringLiteral("Cannot read ") + AExecutable);
        const QByteArray icons = f.read(layout->IconLib);
        const QByteArray nameBytes = f.read(layout->Name);
        const QByteArray extBytes = f.read(layout->Extension);
        const QByteArray project = f.read(layout->Project);
        // A read can return less than asked for, and a cut part must not be written out as if it
        // were whole.
        if (icons.size() != layout->IconLib || nameBytes.size() != layout->Name
            || extBytes.size() != layout->Extension || project.size() != layout->Project)
            throw ETavrenError(QStringLiteral("The demo package is cut short."));
        const QString name = QString::fromUtf8(nameBytes);
        const QString ext = QString::fromUtf8(extBytes);
        if (ext != QLatin1String("wf") && ext != QLatin1String("wft"))
            throw ETavrenError(QStringLiteral("The demo package names no project type."));
        // The name becomes part of a path below, so it has to be a plain file name already; it is
        // refused, not repaired. A leading dot is refused as well.
        if (name != WireCache::SafeTitle(name) || name.startsWith(u'.'))
            throw ETavrenError(QStringLiteral("The demo package's project name is no file name."));
        // The icon library: the archive refuses names that climb out of its folder.
        const QDir iconDir(QDir(folder).filePath(QStringLiteral("icons")));
        // An icon part of length 0 is no zip at all, so it is not opened as one.
        if (layout->IconLib > 0) {
            const TZipArchive zip(icons, false);
            for (const QString& entry : zip.Names()) {
                // Entries ending in a slash are folders. They hold no data, and the folders that
                // files need are made by EnsureFileDirectory.
                if (entry.endsWith(u'/'))
                    continue;
                const QString target = iconDir.filePath(entry);
                EnsureFileDirectory(target);
                QFile out(target);
                const QByteArray data = zip.Read(entry);
                if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
                    throw ETavrenError(QStringLiteral("Cannot write ") + target);
            }
        }
        // Made even when no icon was unpacked, so the folder exists in every restored preview.
        QDir().mkpath(iconDir.path());
        TAppRestoreParams params;
        params.PreviewDir = folder;
        // This is the parent of the "icons" folder, not that folder itself; the macOS target
        // returns the parent too.
        params.IconLibPath = folder;
        params.ProjectPath = QDir(folder).filePath(name + u'.' + ext);
        QFile out(params.ProjectPath);
        if (!out.open(QIODevice::WriteOnly) || out.write(project) != project.size())
            throw ETavrenError(QStringLiteral("Cannot write ") + params.ProjectPath);
        ExportAppLog()->Debug(QStringLiteral("PreviewDir: ") + params.PreviewDir);
        ExportAppLog()->Debug(QStringLiteral("ProjectPath: ") + params.ProjectPath);
        ExportAppLog()->Debug(QStringLiteral("IconLibPath: ") + params.IconLibPath);
        return params;
    } catch (...) {
        // The files opened in the try block are closed by now, which Windows needs before it lets
        // them be deleted.
        QDir(folder).removeRecursively();
        throw;
    }
}

// ---- the targets with a player executable ------------------------------------------------

TWireExportTrailerAppResource::TWireExportTrailerAppResource(TWireExportAppResource* AOwner, TTarget ATarget)
    : FAppResource(AOwner), FTarget(ATarget)
{
}

QString TWireExportTrailerAppResource::TemplatePath() const
{
    return FTarget == TTarget::Windows ? FAppResource->GetWindowsTemplatePath() : FAppResource->GetLinuxTemplatePath();
}

QString TWireExportTrailerAppResource::PackagePath(const QString& AFolder, const QString& AProjectName) const
{
    return QDir(AFolder).filePath(AProjectName + (FTarget == TTarget::Windows ? QStringLiteral("-Win.zip")
                                                                               : QStringLiteral("-Linux.zip")));
}

// Builds the package in memory and writes it in one step at the end, so an error on the way leaves
// an earlier package untouched. Returns the path of the zip. The project is saved first, and a
// missing template is noticed before the archives are read and built.
QString TWireExportTrailerAppResource::PackSource(TProjectManager* AProjectManager, const TExportAppParams& AParams)
{
    AssertCondition(AProjectManager != nullptr && !AParams.SavePath.isEmpty(),
                    QStringLiteral("TWireExportAppResource.PackSource: no project or folder"));
    CheckSaved(AProjectManager);
    const QString templatePath = TemplatePath();
    if (!QFileInfo::exists(templatePath))
        throw ETavrenError(MessageTexts[msgExportAppTemplateFileMissing]);
    const QByteArray project = ProjectSource(AProjectManager, AParams.IsExportSelected);
    const QString playerEntry = FTarget == TTarget::Windows ? QStringLiteral("Wirefold.exe") : QStringLiteral("Wirefold");
    QByteArray player;
    try {
        player = TZipArchive(ReadWholeFile(templatePath), false).Read(playerEntry);
    } catch (const EZipArchiveError& e) {
        // The log keeps the archive's own error, while the user gets the same message as for a
        // missing template.
        ExportAppLog()->Error(QStringLiteral("Template ") + templatePath + QStringLiteral(": ") + e.Message());
        throw ETavrenError(MessageTexts[msgExportAppTemplateFileMissing]);
    }
    const QByteArray icons = ZipIconsFolder();
    const QString name = PackageName(AProjectManager);
    const QByteArray nameBytes = name.toUtf8();
    const QByteArray extBytes = ProjectExtension(AProjectManager).toUtf8();

    TDemoPackageLayout layout;
    // Lengths are counted in bytes of the packed form: a name with an accented letter is longer in
    // UTF-8 than in characters.
    layout.Exe = player.size();
    layout.IconLib = icons.size();
    layout.Name = nameBytes.size();
    layout.Extension = extBytes.size();
    layout.Project = project.size();
    ExportAppLog()->Debug(QStringLiteral("Write ExeSource: ") + QString::number(layout.Exe));
    ExportAppLog()->Debug(QStringLiteral("Write IconLibSource: ") + QString::number(layout.IconLib));
    ExportAppLog()->Debug(QStringLiteral("Write ProjectSource: ") + QString::number(layout.Project));
    ExportAppLog()->Debug(QStringLiteral("Write ProjectFilename: ") + QString::number(layout.Name));
    ExportAppLog()->Debug(QStringLiteral("Write ProjectExtension: ") + QString::number(layout.Extension));
    ExportAppLog()->Debug(QStringLiteral("Write Key: ") + QString::number(KDemoPackageMarker));
    QByteArray packed;
    packed.reserve(layout.FileSize());
    // The same order as the reads in RestoreDemoPackage. The trailer has to come last, because it
    // is looked for from the end of the file.
    packed += player;
    packed += icons;
    packed += nameBytes;
    packed += extBytes;
    packed += project;
    packed += BuildDemoTrailer(layout);

    TZipArchive zip;
    // The Linux entry carries the Unix mode of a regular file with rwxr-xr-x, so that the player
    // can be started once unpacked. The Windows one needs only its .exe ending.
    if (FTarget == TTarget::Windows)
        zip.Write(name + QStringLiteral(".exe"), packed);
    else
        zip.Write(name, packed, ZipCompressionLevel, 0100755);
    const QString path = PackagePath(AParams.SavePath, name);
    SavePackage(path, zip.Commit());
    return path;
}

bool TWireExportTrailerAppResource::GetIsPreview()
{
    return HasDemoPackageMarker(FAppResource->ExecutablePath());
}

// A program that is no package gets empty parameters; a package with a damaged trailer or content
// raises from RestoreDemoPackage. RestorePreviewAppParams treats both as not restored.
TAppRestoreParams TWireExportTrailerAppResource::ResotreSource()
{
    if (!GetIsPreview())
        return {};
    return RestoreDemoPackage(FAppResource->ExecutablePath(), GetPreviewFolder());
}

// ---- the macOS bundle --------------------------------------------------------------------

QString TWireExportMacAppResource::PackagePath(const QString& AFolder, const QString& AProjectName)
{
    return QDir(AFolder).filePath(AProjectName + QStringLiteral("-Mac.zip"));
}

// Adds the project to a copy of the template bundle held in memory; the template file is only
// read. No icon library is packed here, and ResotreSource accordingly points to the program's own
// icons.
QString TWireExportMacAppResource::PackSource(TProjectManager* AProjectManager, const TExportAppParams& AParams)
{
    AssertCondition(AProjectManager != nullptr && !AParams.SavePath.isEmpty(),
                    QStringLiteral("TWireExportAppResource.PackSource: no project or folder"));
    CheckSaved(AProjectManager);
    const QString templatePath = FAppResource->GetMacTemplatePath();
    if (!QFileInfo::exists(templatePath))
        throw ETavrenError(MessageTexts[msgExportAppTemplateFileMissing]);
    const QByteArray project = ProjectSource(AProjectManager, AParams.IsExportSelected);
    QByteArray bytes;
    try {
        TZipArchive zip(ReadWholeFile(templatePath), true);
        zip.Write(QString::fromLatin1(kMacProjectEntry), project);
        bytes = zip.Commit();
    } catch (const EZipArchiveError& e) {
        ExportAppLog()->Error(QStringLiteral("Template ") + templatePath + QStringLiteral(": ") + e.Message());
        throw ETavrenError(MessageTexts[msgExportAppTemplateFileMissing]);
    }
    // Written beside the target and renamed: the user's previous package stays whole
    // until the new one is complete.
    const QString path = PackagePath(AParams.SavePath, PackageName(AProjectManager));
    SavePackage(path, bytes);
    return path;
}

// There is no trailer on this platform: a project file in the preview folder beside the executable
// is the sign of a package.
bool TWireExportMacAppResource::GetIsPreview()
{
    return QFileInfo::exists(QDir(QFileInfo(FAppResource->ExecutablePath()).absolutePath())
                                 .filePath(QStringLiteral("preview/demo.wf")));
}

// Nothing is unpacked: the project is opened where it lies, and PreviewDir is only a new random
// path that is not created here. Empty parameters mean that there is no project file.
TAppRestoreParams TWireExportMacAppResource::ResotreSource()
{
    TAppRestoreParams p;
    p.PreviewDir = QDir(GetPreviewFolder()).filePath(RandomString(10));
    p.ProjectPath = QDir(QFileInfo(FAppResource->ExecutablePath()).absolutePath()).filePath(QStringLiteral("preview/demo.wf"));
    // The absolutePath of a folder's QFileInfo is its parent, which is what IconLibPath holds for
    // the other targets too.
    p.IconLibPath = QFileInfo(GetIconsFolder()).absolutePath();
    ExportAppLog()->Debug(QStringLiteral("PreviewDir: ") + p.PreviewDir);
    ExportAppLog()->Debug(QStringLiteral("ProjectPath: ") + p.ProjectPath);
    ExportAppLog()->Debug(QStringLiteral("IconLibPath: ") + p.IconLibPath);
    if (!QFileInfo::exists(p.ProjectPath))
        return {};
    return p;
}

// ---- the owner ---------------------------------------------------------------------------

TWireExportAppResource::TWireExportAppResource()
    : FWindows(std::make_unique<TWireExportTrailerAppResource>(this, TWireExportTrailerAppResource::TTarget::Windows)),
      FMac(std::make_unique<TWireExportMacAppResource>(this)),
      FLinux(std::make_unique<TWireExportTrailerAppResource>(this, TWireExportTrailerAppResource::TTarget::Linux)),
      FTemplateFolder(DefaultTemplateFolder())
{
}

// Returned by reference so that a caller can set it; the constructor takes its template folder
// from here. While it is empty, the templates are looked for in GetDatFolder.
QString& TWireExportAppResource::DefaultTemplateFolder()
{
    static QString folder;
    return folder;
}

TWireExportAppResource::~TWireExportAppResource() = default;

QString TWireExportAppResource::ExecutablePath() const
{
    // A path set in FExecutablePath stands in for the running program, so the checks and the
    // restore can work on another file.
    return FExecutablePath.isEmpty() ? QCoreApplication::applicationFilePath() : FExecutablePath;
}

QString TWireExportAppResource::GetWindowsTemplatePath() const
{
    return QDir(FTemplateFolder.isEmpty() ? GetDatFolder() : FTemplateFolder).filePath(QStringLiteral("WindowsApp.zip"));
}

QString TWireExportAppResource::GetMacTemplatePath() const
{
    return QDir(FTemplateFolder.isEmpty() ? GetDatFolder() : FTemplateFolder).filePath(QStringLiteral("MacApp.zip"));
}

QString TWireExportAppResource::GetLinuxTemplatePath() const
{
    return QDir(FTemplateFolder.isEmpty() ? GetDatFolder() : FTemplateFolder).filePath(QStringLiteral("LinuxApp.zip"));
}

// Returns true once the program is set up to show the packed project. On false none of the
// settings below has been touched, and the caller can go on as the editor.
bool RestorePreviewAppParams(TWireExportAppResource& AResource)
{
    IExportAppResource* target = AResource.Default();
    if (!target->GetIsPreview())
        return false;
    TAppRestoreParams params;
    try {
        params = target->ResotreSource();
    } catch (...) {
        // A package that cannot be restored: the program starts as the editor.
        ExportAppLog()->Error(QStringLiteral("Demo package not restored: ") + ExceptionMessage(std::current_exception()));
        return false;
    }
    // Catches the empty parameters of a target that found nothing, and a project path without a
    // file behind it.
    if (params.ProjectPath.isEmpty() || !QFileInfo::exists(params.ProjectPath))
        return false;
    // The global settings change only from here on, after everything that can refuse the package.
    SetPreviewAppRestoreParams(params);
    SetTempBaseFolder(params.PreviewDir);
    SetIconsBaseFolder(params.IconLibPath);
    SetPreviewAppMode(true);
    SetDemoPlayerMode(true);
    return true;
}
