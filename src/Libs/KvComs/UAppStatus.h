#pragma once
// Which long, exclusive activity the application is in (opening or closing a project,
// exporting, previewing, a modal tool, quitting), so that other code can refuse or defer
// work meanwhile; plus one deferred request to open a project file when it ends.
// Also the plain-text clipboard routines that never raise.
#include <QObject>
#include <QString>
#include <functional>

enum class TWireAppStatus { asNormal, asOpeningProject, asClosingProject, asExporting, asPreview, asSuspend, asQuitApp };

class TWireAppStatusManager : public QObject {
    Q_OBJECT
public:
    TWireAppStatus AppStatus() const { return FAppStatus; }
    bool IsAppStatusLocked() const { return FIsAppStatusLocked; }
    // Enters a status; ignored for asNormal and while another one holds.
    void SetAppStatus(TWireAppStatus AAppStatus);
    // Leaves the status when it is the one that holds, then runs the pending request.
    void RestoreAppStatus(TWireAppStatus AAppStatus);

    QString FilePath;
    std::function<void(const QString&)> StatusProc;

Q_SIGNALS:
    void Change(QObject* ASender);

private:
    TWireAppStatus FAppStatus = TWireAppStatus::asNormal;
    bool FIsAppStatusLocked = false;
};

// The one manager, made on first use.
TWireAppStatusManager* AppStatusManager();
// Frees the manager (the next call makes a fresh one).
void ReleaseAppStatusManager();
// The manager's status, without making one: asNormal when there is none.
TWireAppStatus CurrentAppStatus();
void SetAppStatus(TWireAppStatus AAppStatus);
void RestoreAppStatus(TWireAppStatus AAppStatus);

// The clipboard's text; empty when it holds none or cannot be read.
QString GetClipboardText();
// Clears the clipboard and puts the text on it; false when neither way worked.
bool SetClipboardText(const QString& AText);
QString GetPlatformClipboardText();
void SetPlatformClipboardText(const QString& AText);

// The first way to the clipboard (the rich one, which clears other formats); tests
// replace it to see the fallback at work. Empty functions restore the default.
struct TClipboardPack {
    std::function<QString()> GetText;
    std::function<void()> Clear;
    std::function<void(const QString&)> SetText;
};
void SetClipboardPack(const TClipboardPack& APack);
