#pragma once
// Demo packages: a player executable with the project appended, which runs the prototype
// without the editor. The Windows package is "<name>-Win.zip" holding "<name>.exe"; the
// Linux package is "<name>-Linux.zip" holding the executable "<name>"; both carry, after
// the player, a zip of the icon library, the project name and extension (UTF-8), the
// project archive and a 48-byte trailer: the five lengths and the marker 1234567890,
// signed 64-bit little-endian. The macOS package is a copy of the bundle template with
// the project added inside it. Packages are written atomically: a failed export leaves
// no half package and the previous one as it was.
#include "Tavren/UAppMode.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class TProjectManager;

inline constexpr qint64 KDemoPackageMarker = 1234567890;
inline constexpr int KDemoTrailerSize = 48;

struct TExportAppParams {
    QString SavePath;              // the target folder; must not be empty
    bool IsExportSelected = false; // only the pages selected in the page tree
};

// The lengths of the five parts that follow each other from the start of the file.
struct TDemoPackageLayout {
    qint64 Exe = 0, IconLib = 0, Name = 0, Extension = 0, Project = 0;
    qint64 FileSize() const { return Exe + IconLib + Name + Extension + Project + KDemoTrailerSize; }
};

// The trailer of the lengths.
QByteArray BuildDemoTrailer(const TDemoPackageLayout& ALayout);
// Whether the file ends with the marker (a file shorter than 8 bytes never does).
bool HasDemoPackageMarker(const QString& AExecutable);
// The layout of a player file when its trailer is sound: the lengths add up to the file's
// size, none is negative, the name and extension are at most 1 KiB, the extension is
// "wf" or "wft". Otherwise none.
std::optional<TDemoPackageLayout> ReadDemoPackageLayout(const QString& AExecutable);
// Unpacks the package at the end of the executable into a new folder "<root>/<ten random
// letters and digits>": the icon library into its "icons" folder, the project as
// "<name>.<extension>". The name must be a safe single file name and the icon entries
// stay inside their folder. Raises on any fault and leaves no folder behind.
TAppRestoreParams RestoreDemoPackage(const QString& AExecutable, const QString& APreviewRoot);

class IExportAppResource {
public:
    virtual ~IExportAppResource() = default;
    // Writes the package into the target folder and returns its path. Raises
    // EIngoreInfoError for what the user can mend, ETavrenError otherwise.
    virtual QString PackSource(TProjectManager* AProjectManager, const TExportAppParams& AParams) = 0;
    // Unpacks the running player's package; all empty when this executable is none.
    virtual TAppRestoreParams ResotreSource() = 0;
    virtual bool GetIsPreview() = 0;
};

class TWireExportAppResource;

// The player executable with the package appended (Windows: "WindowsApp.zip" holds
// "Wirefold.exe"; Linux: "LinuxApp.zip" holds "Wirefold").
class TWireExportTrailerAppResource : public IExportAppResource {
public:
    enum class TTarget { Windows, Linux };
    TWireExportTrailerAppResource(TWireExportAppResource* AOwner, TTarget ATarget);
    QString PackSource(TProjectManager* AProjectManager, const TExportAppParams& AParams) override;
    TAppRestoreParams ResotreSource() override;
    bool GetIsPreview() override;
    QString TemplatePath() const;
    QString PackagePath(const QString& AFolder, const QString& AProjectName) const;

private:
    TWireExportAppResource* FAppResource;
    TTarget FTarget;
};

// The macOS bundle template "MacApp.zip" with "Wirefold.app/Contents/preview/demo.wf" added.
class TWireExportMacAppResource : public IExportAppResource {
public:
    explicit TWireExportMacAppResource(TWireExportAppResource* AOwner) : FAppResource(AOwner) {}
    QString PackSource(TProjectManager* AProjectManager, const TExportAppParams& AParams) override;
    TAppRestoreParams ResotreSource() override;
    bool GetIsPreview() override;
    static QString PackagePath(const QString& AFolder, const QString& AProjectName);

private:
    TWireExportAppResource* FAppResource;
};

class TWireExportAppResource {
public:
    TWireExportAppResource();
    ~TWireExportAppResource();

    IExportAppResource* Windows() const { return FWindows.get(); }
    IExportAppResource* Mac() const { return FMac.get(); }
    IExportAppResource* Linux() const { return FLinux.get(); }
    // The target whose player this platform runs: the Linux one here.
    IExportAppResource* Default() const { return FLinux.get(); }

    // "<dat folder>/WindowsApp.zip", "MacApp.zip", "LinuxApp.zip".
    QString GetWindowsTemplatePath() const;
    QString GetMacTemplatePath() const;
    QString GetLinuxTemplatePath() const;
    // The running executable the detectors read; tests point it elsewhere.
    QString ExecutablePath() const;
    void SetExecutablePath(const QString& APath) { FExecutablePath = APath; }
    // The folder of the templates; empty: the "dat" folder beside the executable. New
    // objects start with the process-wide default (tests set one).
    void SetTemplateFolder(const QString& AFolder) { FTemplateFolder = AFolder; }
    static QString& DefaultTemplateFolder();

private:
    std::unique_ptr<TWireExportTrailerAppResource> FWindows;
    std::unique_ptr<TWireExportMacAppResource> FMac;
    std::unique_ptr<TWireExportTrailerAppResource> FLinux;
    QString FExecutablePath;
    QString FTemplateFolder;
};

// The start-up decision: when this executable carries a demo package whose project can
// be restored, the program runs as its player (temporary and icon folders inside the
// unpacked package, no multi-instance coordination). True in that case.
bool RestorePreviewAppParams(TWireExportAppResource& AResource);
