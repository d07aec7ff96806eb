/*
 * Keeps one application-wide activity status and wraps the clipboard in two layers. The free
 * status functions forward to a single lazily made manager, where the first status entered holds
 * until it is restored by the same value. Clipboard calls go first through a replaceable set of
 * functions, and an exception there leads to the plain Qt calls. The text reader and writer catch
 * what both layers throw and log only the second failure.
 */
#include "Libs/KvComs/UAppStatus.h"
#include "Tavren/Tavren.HandledException.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>

namespace {
std::unique_ptr<TWireAppStatusManager>& StatusHolder()
{
    static std::unique_ptr<TWireAppStatusManager> manager;
    return manager;
}

QClipboard* Clipboard()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // QGuiApplication::clipboard() needs a live GUI application, so a missing or console-only one
    // gives null here.
    return app ? QGuiApplication::clipboard() : nullptr;
}

TClipboardPack DefaultPack()
{
    TClipboardPack pack;
    pack.GetText = [] {
        QClipboard* cb = Clipboard();
        if (!cb)
            throw std::runtime_error("no clipboard");
        const QMimeData* data = cb->mimeData();
        return (data && data->hasText()) ? data->text() : QString();
    };
    pack.Clear = [] {
        QClipboard* cb = Clipboard();
        if (!cb)
            throw std::runtime_error("no clipboard");
        cb->clear();
    };
    pack.SetText = [](const QString& AText) {
        QClipboard* cb = Clipboard();
        if (!cb)
            throw std::runtime_error("no clipboard");
        auto* data = new QMimeData;
        data->setText(AText);
        // The clipboard takes ownership of data, so it must not be deleted here.
        cb->setMimeData(data);
    };
    return pack;
}

TClipboardPack& Pack()
{
    static TClipboardPack pack = DefaultPack();
    return pack;
}
} // namespace

void TWireAppStatusManager::SetAppStatus(TWireAppStatus AAppStatus)
{
    // The first status wins: with asExporting held, a request for asPreview is dropped, not
    // queued.
    if (AAppStatus == TWireAppStatus::asNormal || FIsAppStatusLocked)
        return;
    FAppStatus = AAppStatus;
    FIsAppStatusLocked = true;
    Q_EMIT Change(this);
}

void TWireAppStatusManager::RestoreAppStatus(TWireAppStatus AAppStatus)
{
    // With asExporting held, restoring asPreview changes nothing. When no status is held, asNormal
    // matches, so Change is emitted and a pending request runs at once.
    if (AAppStatus != FAppStatus)
        return;
    FAppStatus = TWireAppStatus::asNormal;
    FIsAppStatusLocked = false;
    Q_EMIT Change(this);
    if (StatusProc) {
        // Detached before the call, so the request runs once and the callback can store a new
        // StatusProc without it being wiped afterwards.
        const auto proc = std::move(StatusProc);
        StatusProc = nullptr;
        proc(FilePath);
    }
}

TWireAppStatusManager* AppStatusManager()
{
    if (!StatusHolder())
        StatusHolder() = std::make_unique<TWireAppStatusManager>();
    return StatusHolder().get();
}

void ReleaseAppStatusManager() { StatusHolder().reset(); }
TWireAppStatus CurrentAppStatus() { return StatusHolder() ? StatusHolder()->AppStatus() : TWireAppStatus::asNormal; }
void SetAppStatus(TWireAppStatus AAppStatus) { AppStatusManager()->SetAppStatus(AAppStatus); }
void RestoreAppStatus(TWireAppStatus AAppStatus) { AppStatusManager()->RestoreAppStatus(AAppStatus); }

void SetClipboardPack(const TClipboardPack& APack)
{
    const TClipboardPack def = DefaultPack();
    // Each function falls back separately, so a pack with only SetText still reads and clears the
    // default way.
    Pack().GetText = APack.GetText ? APack.GetText : def.GetText;
    Pack().Clear = APack.Clear ? APack.Clear : def.Clear;
    Pack().SetText = APack.SetText ? APack.SetText : def.SetText;
}

QString GetPlatformClipboardText()
{
    QClipboard* cb = Clipboard();
    return cb ? cb->text() : QString();
}

void SetPlatformClipboardText(const QString& AText)
{
    if (QClipboard* cb = Clipboard())
        cb->setText(AText);
}

QString GetClipboardText()
{
    try {
        return Pack().GetText();
    } catch (...) {
        try {
            return GetPlatformClipboardText();
        } catch (...) {
            LogHandledException(QStringLiteral("GetClipboardText"));
            return QString();
        }
    }
}

bool SetClipboardText(const QString& AText)
{
    try {
        Pack().Clear();
        // If this throws, the clipboard has already been cleared; the fallback then writes the
        // same text.
        Pack().SetText(AText);
        return true;
    } catch (...) {
        try {
            SetPlatformClipboardText(AText);
            return true;
        } catch (...) {
            LogHandledException(QStringLiteral("SetClipboardText"));
            return false;
        }
    }
}

#include "moc_UAppStatus.cpp"
