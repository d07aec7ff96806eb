/*
 * Keeps a process-wide registry of named loggers and the settings they are made with. GetInstance
 * finds a logger or makes one with the default level and a file appender; Log then drops events
 * below the logger's level and passes the others to its appenders. Level and folder are read when
 * a logger is made, so they must be set before the first GetInstance for that name. The registry
 * lock is taken before the settings lock, so code holding the settings lock must not ask for a
 * logger.
 */
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.FileAppender.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QMutex>
#include <cxxabi.h>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// Lock guards DefaultLevel and Folder; ProcessId is atomic because it is read for each event that
// passes the level test, without the lock.
struct TLogSettings {
    QMutex Lock;
    const TLevel* DefaultLevel = &TLevel::All();
    QString Folder; // empty: the default below
    std::atomic<int32_t> ProcessId{0};
};

TLogSettings& Settings()
{
    // Built on first use, so loggers requested during static initialisation already find the
    // settings.
    static TLogSettings s;
    return s;
}

// Loggers by upper-cased name, in order; they live until the program ends.
struct TLoggerRegistry {
    QMutex Lock;
    std::map<QString, std::unique_ptr<TLogger>> Loggers;
    // Loggers taken out by ResetAll, still owned here so that pointers given out by GetInstance
    // stay valid.
    std::vector<std::unique_ptr<TLogger>> Retired;
};

TLoggerRegistry& Registry()
{
    static TLoggerRegistry r;
    return r;
}

} // namespace

void SetDefaultLogLevel(const TLevel& level)
{
    QMutexLocker lock(&Settings().Lock);
    // Stores the address, not a copy: the level must outlive its use, as the shared TLevel
    // instances do.
    Settings().DefaultLevel = &level;
}

const TLevel& GetDefaultLogLevel()
{
    QMutexLocker lock(&Settings().Lock);
    return *Settings().DefaultLevel;
}

void SetLogFolder(const QString& folder)
{
    QMutexLocker lock(&Settings().Lock);
    Settings().Folder = folder;
}

QString GetLogFolder()
{
    QMutexLocker lock(&Settings().Lock);
    if (!Settings().Folder.isEmpty())
        return Settings().Folder;
    return GetRoamingAppDataFolder() + QStringLiteral("/Logs");
}

void SetLogProcessId(int32_t processId) { Settings().ProcessId.store(processId); }

int32_t GetLogProcessId() { return Settings().ProcessId.load(); }

QString LogFileNameFor(const QString& loggerName, const QDate& day)
{
    const QString date = LogDateText(day);
    if (loggerName == QLatin1String("ROOT"))
        return date + QStringLiteral(".log");
    return loggerName + u'-' + date + QStringLiteral(".log");
}

TLogger::TLogger(const QString& name, const TLevel& level) : FLevel(&level), FName(name)
{
    AssertCondition(!name.isEmpty(), QStringLiteral("TLogger: the name must not be empty."));
}

TLogger::~TLogger() { FAppenders.Clear(); }

namespace {
std::shared_ptr<IAppender> NewFileAppender(const QString& loggerName)
{
    // The day is fixed now: a program running past midnight keeps this file.
    const QString fileName = LogFileNameFor(loggerName, GetNow().date());
    auto appender = std::make_shared<TFileAppender>(GetLogFolder() + u'/' + fileName);
    appender->SetName(fileName);
    appender->SetFormat(std::make_shared<TNormalFileFormat>());
    return appender;
}
} // namespace

TLogger* TLogger::GetInstance() { return GetInstance(QStringLiteral("ROOT")); }

TLogger* TLogger::GetInstance(const QMetaObject& cls) { return GetInstance(QString::fromLatin1(cls.className())); }

TLogger* TLogger::GetInstance(const QString& name)
{
    AssertCondition(!name.isEmpty(), QStringLiteral("TLogger: the name must not be empty."));
    TLoggerRegistry& reg = Registry();
    // The key ignores case, but the logger and its file keep the spelling of the first request:
    // after "Foo", a request for "FOO" returns the logger named "Foo".
    const QString key = name.toUpper();
    // Held from look-up to insertion, so two threads asking for a new name get the same logger.
    QMutexLocker lock(&reg.Lock);
    auto it = reg.Loggers.find(key);
    if (it != reg.Loggers.end())
        return it->second.get();
    auto logger = std::make_unique<TLogger>(name, GetDefaultLogLevel());
    logger->AddAppender(NewFileAppender(name));
    // Taken before the move below empties the unique_ptr.
    TLogger* result = logger.get();
    reg.Loggers.emplace(key, std::move(logger));
    return result;
}

void TLogger::ResetAll()
{
    TLoggerRegistry& reg = Registry();
    QMutexLocker lock(&reg.Lock);
    for (auto& [key, logger] : reg.Loggers) {
        logger->RemoveAllAppenders();
        // The move leaves null pointers in the map; the clear after the loop must happen under the
        // same lock, or GetInstance could return one.
        reg.Retired.push_back(std::move(logger));
    }
    reg.Loggers.clear();
}

QString TLogger::ClassName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = status == 0 && demangled ? QString::fromLatin1(demangled) : QString::fromLatin1(type.name());
    // __cxa_demangle allocates with malloc, hence free; on failure the pointer is null, which free
    // accepts.
    std::free(demangled);
    // Only the part after the last "::" is kept: "Ns::TFoo" gives "TFoo".
    const int cut = name.lastIndexOf(QLatin1String("::"));
    return cut >= 0 ? name.mid(cut + 2) : name;
}

void TLogger::Log(const TLevel& level, const QString& message)
{
    if (!level.IsGreaterOrEqual(GetLevel()))
        return; // not even an event to make
    TLoggingEvent event(level, message);
    event.SetProcessId(GetLogProcessId());
    // The event is a local of this call, so an appender may use the pointer only until Append
    // returns. The level is tested again there, since callers can also pass events of their own.
    Log(&event);
}

void TLogger::Log(const TLevel& level, std::exception_ptr exception, const QString& message)
{
    if (!level.IsGreaterOrEqual(GetLevel()))
        return;
    TLoggingEvent event(level, std::move(exception), message);
    event.SetProcessId(GetLogProcessId());
    Log(&event);
}

void TLogger::Log(const TLoggingEvent* event)
{
    AssertCondition(event != nullptr, QStringLiteral("TLogger.Log: the event is missing."));
    if (!event->Level().IsGreaterOrEqual(GetLevel()))
        return;
    for (const std::shared_ptr<IAppender>& appender : FAppenders.Snapshot())
        appender->Append(event);
}
