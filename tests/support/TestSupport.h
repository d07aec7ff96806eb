#pragma once
#include <QColor>
// Helpers shared by the test suites: temporary folders, fixtures, event-loop waits.
#include <QString>
#include <QTemporaryDir>
#include <QByteArray>
#include <functional>
#include <mutex>
#include <string>

class QDialog;
class QTimer;

namespace testsupport {

// A value a test changes between requests while the stand-in's handler threads read it.
template <class T>
class SharedValue {
public:
    explicit SharedValue(T value = T()) : FValue(std::move(value)) {}
    // The last handler that read the value let go of the lock before it goes.
    ~SharedValue() { std::lock_guard<std::mutex> lock(FLock); }
    SharedValue(const SharedValue&) = delete;
    SharedValue& operator=(const SharedValue&) = delete;
    void Set(T value)
    {
        std::lock_guard<std::mutex> lock(FLock);
        FValue = std::move(value);
    }
    T Get() const
    {
        std::lock_guard<std::mutex> lock(FLock);
        return FValue;
    }

private:
    mutable std::mutex FLock;
    T FValue;
};

// A fresh folder removed with its contents when the object goes away.
class TempFolder {
public:
    TempFolder();
    QString path() const { return FDir.path(); }
    QString file(const QString& name) const { return FDir.filePath(name); }
    // Writes bytes to a file below the folder (creating sub-folders) and returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;
private:
    QTemporaryDir FDir;
};

// Puts the process-wide registries back as a fresh process has them: log settings and
// every logger made so far, the service registry (then the baseline below), the root UI,
// runtime flags, the clock, the deferred-call failure handler, the request group (open
// again after a shutdown) and its settings, and the
// component options snapshot. The test main calls it before every pass; a test that
// needs a clean slate in the middle calls it too.
void ResetProcessState();
// What the suite registers at start and wants back after every reset.
void SetProcessBaseline(std::function<void()> baseline);

// Path of a fixture file checked in under tests/support/fixtures.
QString fixturePath(const QString& relative);
QByteArray readFile(const QString& path);
// A PNG file's bytes: a square of ASize pixels in one colour.
QByteArray SolidPngBytes(QColor AColor, int ASize = 8);
// A PNG file's bytes: a picture of that size in one colour.
QByteArray SolidPngBytes(QColor AColor, QSize ASize);

// Runs the action on the next modal dialog as soon as it shows (a modal box runs its own
// event loop, so the test cannot act on it from the line after the call).
void OnModal(std::function<void(QDialog*)> action);
// A polling timer for a helper that waits for a dialog or menu; it ends with the running
// test (StopModalWatches), so an unanswered watch cannot act on the next test's dialog.
QTimer* NewModalWatch();
// Stops and frees every watch still waiting; run after each test.
void StopModalWatches();

// A TCP port of 127.0.0.1 that nothing listens on right now.
int FreePort();

// Runs the event loop until pred() is true or timeoutMs passes; returns pred().
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// The message of the exception of type E that action raises, or "<no exception>".
template <class E, class F>
QString MessageOf(F&& action)
{
    try {
        action();
    } catch (const E& e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

// Switches the C library's number format to a decimal comma for the scope, so that a
// test shows which texts must not depend on it.
class CommaLocale {
public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
private:
    std::string FOld;
};

// Sets the request-signing secret for the scope and clears it after.
class SignSecretScope {
public:
    explicit SignSecretScope(const QString& ASecret);
    ~SignSecretScope();
    SignSecretScope(const SignSecretScope&) = delete;
    SignSecretScope& operator=(const SignSecretScope&) = delete;
};

} // namespace testsupport
