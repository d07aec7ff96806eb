/*
 * Gives the suites what they share: files and images to feed the program, waits that keep the
 * event loop running, watches that answer modal dialogs, and guards that undo a process-wide
 * setting at scope end. Code that would block in a dialog is driven from timers armed beforehand,
 * which all hang on one owner object, so that a single call ends those still waiting. The process
 * state is reset in one place, followed by a baseline function the test program hands over once at
 * its start.
 */
#include "TestSupport.h"
#include <QImage>
#include <QBuffer>
#include "Libs/KvComs/URootUI.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/Tavren.Level.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/UAppMode.h"
#include "Tavren/UWireServices.h"
#include "components/model/UAppRuntimeOptions.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QDialog>
#include <QTcpServer>
#include <QPointer>
#include <QTimer>
#include <clocale>

namespace testsupport {

TempFolder::TempFolder() : FDir(QDir::tempPath() + QStringLiteral("/wirefold-test-XXXXXX")) {}

// Makes the folders above the file first, as QFile creates none: "a/b.txt" gets its "a" here.
QString TempFolder::write(const QString& name, const QByteArray& bytes) const
{
    const QString p = file(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return p;
}

namespace {
std::function<void()>& Baseline()
{
    static std::function<void()> baseline;
    return baseline;
}
} // namespace

void SetProcessBaseline(std::function<void()> baseline)
{
    Baseline() = std::move(baseline);
}

void ResetProcessState()
{
    SetNowFunction(nullptr);
    SetPreviewAppMode(false);
    SetDefaultLogLevel(TLevel::All());
    SetLogProcessId(0);
    SetLogFolder(QString());
    TLogger::ResetAll();
    SetDeferredCallFailureHandler(nullptr);
    TNetworkServiceGroup::Instance().Reopen();
    THttpRequestSetting::Instance().SetProxyParams(nullptr);
    THttpRequestSetting::Instance().SetNonceSource(nullptr);
    TAppRuntimeOptions::Reset();
    TRootUI::Reset();
    TWireServices::Reset();
    ResetAppOption();
    // Runs after the resets, so that what it registers stands on the cleared state. It is empty
    // until SetProcessBaseline was called, and calling an empty std::function throws.
    if (Baseline())
        Baseline()();
}

QString fixturePath(const QString& relative)
{
    return QStringLiteral(WIREFOLD_TEST_FIXTURES) + QLatin1Char('/') + relative;
}

// A file that cannot be opened and an empty one both give empty bytes.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool waitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The wait below sleeps until an event comes: the tick bounds it, so that a condition
    // another thread makes true without an event to this one is still seen soon, and the
    // deadline is kept. Polling instead kept a core busy for every second a test waited.
    QTimer tick;
    tick.start(10);
    while (!pred()) {
        // One last look, as the condition may have come true since the loop tested it. With a
        // timeout of 0 it is tested twice and no event runs.
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // processEvents outside an event loop leaves deleteLater() pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

int FreePort()
{
    // Port 0 lets the system choose; the probe stops listening on return, which leaves the port
    // for the caller to bind.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QByteArray SolidPngBytes(QColor AColor, int ASize)
{
    return SolidPngBytes(AColor, QSize(ASize, ASize));
}

QByteArray SolidPngBytes(QColor AColor, QSize ASize)
{
    QImage img(ASize, QImage::Format_ARGB32);
    img.fill(AColor);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

namespace {
// Owns the watches of the running test, so that they end with it.
QObject* WatchOwner()
{
    // Turns null when the application deletes the owner, so a later call makes a new one instead
    // of using a dangling pointer.
    static QPointer<QObject> owner;
    if (!owner)
        owner = new QObject(qApp);
    return owner;
}
} // namespace

QTimer* NewModalWatch()
{
    return new QTimer(WatchOwner());
}

void StopModalWatches()
{
    for (QTimer* watch : WatchOwner()->findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) {
        watch->stop();
        watch->deleteLater();
    }
}

// Arm it before the dialog opens: exec() blocks the caller, and the timer then fires inside the
// dialog's own event loop. It acts on one dialog only.
void OnModal(std::function<void(QDialog*)> action)
{
    auto* poll = NewModalWatch();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        // Stopped before the action, which may run an event loop itself and would be entered again
        // by the next tick. Deletion is deferred because this is the timer's own signal.
        poll->stop();
        poll->deleteLater();
        action(dlg);
    });
    poll->start();
}

// The name is taken before the body changes the locale, as setlocale may overwrite the string it
// returned.
CommaLocale::CommaLocale() : FOld(std::setlocale(LC_ALL, nullptr))
{
    std::setlocale(LC_ALL, "de_DE.UTF-8");
}

CommaLocale::~CommaLocale()
{
    std::setlocale(LC_ALL, FOld.c_str());
}

SignSecretScope::SignSecretScope(const QString& ASecret)
{
    SetSignSecret(ASecret);
}

SignSecretScope::~SignSecretScope()
{
    SetSignSecret(QString());
}

} // namespace testsupport
