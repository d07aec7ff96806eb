#pragma once
// Appenders receive the events a logger accepts.
#include "Tavren/Tavren.LoggingFormat.h"

#include <QMutex>
#include <QString>
#include <memory>
#include <vector>

class IAppender {
public:
    virtual ~IAppender() = default;
    virtual void Append(const TLoggingEvent* event) = 0;
    virtual QString GetName() = 0;
    virtual void SetName(const QString& name) = 0;
    virtual void SetFormat(std::shared_ptr<ILoggingFormat> format) = 0;
    virtual std::shared_ptr<ILoggingFormat> GetFormat() = 0;
};

class TAppender : public IAppender {
public:
    void Append(const TLoggingEvent* event) override { DoAppend(event); }
    QString GetName() override;
    void SetName(const QString& name) override;
    void SetFormat(std::shared_ptr<ILoggingFormat> format) override;
    std::shared_ptr<ILoggingFormat> GetFormat() override;

protected:
    virtual void DoAppend(const TLoggingEvent* event) = 0;

private:
    QMutex FLock;
    QString FName;
    std::shared_ptr<ILoggingFormat> FFormat;
};

// A locked list of appenders; it holds a reference to each.
class TAppendersCollection {
public:
    void Add(std::shared_ptr<IAppender> appender); // ignored when already listed
    void Clear();
    void Delete(const QString& name);
    // The first appender of the name, compared without regard to case.
    std::shared_ptr<IAppender> FindByName(const QString& name) const;
    std::shared_ptr<IAppender> GetAppender(int index) const;
    void SetAppender(int index, std::shared_ptr<IAppender> appender);
    int GetCount() const;
    // A copy to work on without holding the lock.
    std::vector<std::shared_ptr<IAppender>> Snapshot() const;

private:
    mutable QMutex FLock;
    std::vector<std::shared_ptr<IAppender>> FList;
};
