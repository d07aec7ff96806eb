#pragma once
// Named loggers, one daily file each, safe to use from any thread.
//   TLogger::GetInstance()->Info(QStringLiteral("TFoo.Bar: done"));
#include "Tavren/Tavren.Appender.h"
#include "Tavren/Tavren.Level.h"
#include "Tavren/Tavren.LoggingEvent.h"

#include <QMetaObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <typeinfo>

class TLogger {
public:
    // The logger "ROOT".
    static TLogger* GetInstance();
    // The logger of the name (looked up without regard to case), made on first use.
    static TLogger* GetInstance(const QString& name);
    // The logger named by the class name.
    static TLogger* GetInstance(const QMetaObject& cls);
    // Forgets every logger made so far: the next GetInstance makes a fresh one with the
    // present settings. The old ones stay alive, without appenders, for callers that
    // kept them (between tests).
    static void ResetAll();
    template <class T>
    static TLogger* GetInstance()
    {
        if constexpr (requires { T::staticMetaObject; })
            return GetInstance(T::staticMetaObject);
        else
            return GetInstance(ClassName(typeid(T)));
    }

    void Log(const TLevel& level, const QString& message);
    void Log(const TLevel& level, std::exception_ptr exception, const QString& message);
    void Log(const TLoggingEvent* event); // a missing event fails an assertion
    void Fatal(const QString& message) { Log(TLevel::Fatal(), message); }
    void Error(const QString& message) { Log(TLevel::Error(), message); }
    void Warn(const QString& message) { Log(TLevel::Warn(), message); }
    void Info(const QString& message) { Log(TLevel::Info(), message); }
    void Debug(const QString& message) { Log(TLevel::Debug(), message); }
    void Trace(const QString& message) { Log(TLevel::Trace(), message); }

    void AddAppender(std::shared_ptr<IAppender> appender) { FAppenders.Add(std::move(appender)); }
    void RemoveAppender(const QString& name) { FAppenders.Delete(name); }
    std::shared_ptr<IAppender> GetAppender(const QString& name) const { return FAppenders.FindByName(name); }
    TAppendersCollection& GetAllAppenders() { return FAppenders; }
    void RemoveAllAppenders() { FAppenders.Clear(); }
    const TLevel& GetLevel() const { return *FLevel.load(); }
    void SetLevel(const TLevel& level) { FLevel.store(&level); }
    const QString& GetName() const { return FName; }

    TLogger(const QString& name, const TLevel& level); // an empty name fails an assertion
    ~TLogger();

private:
    static QString ClassName(const std::type_info& type);
    TAppendersCollection FAppenders;
    std::atomic<const TLevel*> FLevel;
    QString FName;
};

// Process-wide settings of the start-up code; they affect loggers made and events
// created afterwards.
void SetDefaultLogLevel(const TLevel& level);
void SetLogFolder(const QString& folder);
void SetLogProcessId(int32_t processId);
const TLevel& GetDefaultLogLevel();
QString GetLogFolder();
int32_t GetLogProcessId();

// The file name a logger of this name gets for the day: "2026-03-07.log" for
// "ROOT", "name-2026-03-07.log" for any other.
QString LogFileNameFor(const QString& loggerName, const QDate& day);

// Diagnostic hooks some code calls; the product writes nothing through them
// (the closure is not even run).
inline void DebugLog(const QString&) {}
inline void DebugLog(const std::function<QString()>&) {}
inline void DebugLogBegin(const QString&) {}
inline void DebugLogEnd(const QString&) {}
