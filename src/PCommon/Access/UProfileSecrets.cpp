/*
 * Stores, reads and removes account secrets in the desktop's keyring, turning each asynchronous
 * QtKeychain job into a call that returns a result. Write and Read first ask SecretServiceRunning,
 * then build a job and pass it to RunBounded, which spins a local event loop until the job ends or
 * the time is up. Timers and other non-input events are still delivered meanwhile, so other code
 * can run before the call returns.
 */
#include "PCommon/Access/UProfileSecrets.h"

#include "Tavren/Tavren.Logger.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <qt6keychain/keychain.h>

namespace {

const QString KServiceName = QStringLiteral("Wirefold");
const QString KSecretsBusName = QStringLiteral("org.freedesktop.secrets");

std::atomic<bool> GAllowed{true};

// Runs the job to its end, or until the wait is over (the job then finishes, and deletes
// itself, on its own). True when it ended without an error or, for a read or a removal,
// found no entry.
bool RunBounded(QKeychain::Job* AJob)
{
    AJob->setAutoDelete(true);
    AJob->setInsecureFallback(false);   // never a plain-text store in place of the service
    QEventLoop loop;
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString detail;
    // The handler writes to locals of this function by reference, so it must be disconnected
    // before returning from a wait that ran out: the job may still finish later.
    const QMetaObject::Connection done = QObject::connect(AJob, &QKeychain::Job::finished, &loop,
        [&](QKeychain::Job* AFinished) {
            finished = true;
            error = AFinished->error();
            detail = AFinished->errorString();
            loop.quit();
        });
    QTimer::singleShot(TProfileSecrets::KWaitMs, &loop, &QEventLoop::quit);
    AJob->start();
    // A job may finish inside start(). Quitting a loop that has not begun has no effect, so exec
    // would then wait for the timer.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    QObject::disconnect(done);
    if (!finished) {
        TLogger::GetInstance()->Warn(QStringLiteral("The Secret Service did not answer within %1 ms.").arg(TProfileSecrets::KWaitMs));
        return false;
    }
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound) {
        TLogger::GetInstance()->Warn(QStringLiteral("Secret Service: ") + detail);
        return false;
    }
    return true;
}

} // namespace

void TProfileSecrets::SetSecretServiceAllowed(bool AValue) { GAllowed = AValue; }

bool TProfileSecrets::SecretServiceRunning()
{
    if (!GAllowed)
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    QDBusConnectionInterface* names = bus.interface();
    if (names->isServiceRegistered(KSecretsBusName))
        return true;
    // A service that is not running still counts when the bus can start it on demand.
    const QDBusReply<QStringList> activatable = names->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(KSecretsBusName);
}

bool TProfileSecrets::Write(const QString& AKey, const QString& AValue)
{
    if (!SecretServiceRunning())
        return false;
    // An empty value becomes a removal, and RunBounded accepts a missing entry, so clearing a
    // secret that was never stored also succeeds.
    if (AValue.isEmpty()) {
        auto* job = new QKeychain::DeletePasswordJob(KServiceName);
        job->setKey(AKey);
        return RunBounded(job);
    }
    auto* job = new QKeychain::WritePasswordJob(KServiceName);
    job->setKey(AKey);
    job->setTextData(AValue);
    return RunBounded(job);
}

std::optional<QString> TProfileSecrets::Read(const QString& AKey)
{
    if (!SecretServiceRunning())
        return std::nullopt;
    auto* job = new QKeychain::ReadPasswordJob(KServiceName);
    job->setKey(AKey);
    // The value is shared because the job can outlive this call after a timeout. It stays empty
    // when the entry is not found, which is how "no entry" differs from the nullopt of a failed
    // call.
    auto value = std::make_shared<QString>();
    QObject::connect(job, &QKeychain::Job::finished, job, [value](QKeychain::Job* AJob) {
        if (AJob->error() == QKeychain::NoError)
            *value = static_cast<QKeychain::ReadPasswordJob*>(AJob)->textData();
    });
    if (!RunBounded(job))
        return std::nullopt;
    return *value;
}

QString TProfileSecrets::PasswordKey(const QString& AEmail) { return AEmail + QStringLiteral(" password"); }

QString TProfileSecrets::TokenKey(const QString& AEmail) { return AEmail + QStringLiteral(" session token"); }
