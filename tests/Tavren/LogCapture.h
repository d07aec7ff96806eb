/*
 * Opens the root logger to every level and hangs a recording appender on it; the destructor takes
 * the appender off by name and puts the earlier level back. Writing and reading share one mutex,
 * so other threads may log while a test reads.
 */
#pragma once
// Collects the messages the root logger accepts while the object lives.
#include "Tavren/Tavren.Logger.h"

#include <QMutex>
#include <QStringList>

class TLogCapture {
public:
    TLogCapture() : FOldLevel(&TLogger::GetInstance()->GetLevel()), FAppender(std::make_shared<TCapture>())
    {
        FAppender->SetName(QStringLiteral("test-capture"));
        TLogger::GetInstance()->SetLevel(TLevel::All());
        TLogger::GetInstance()->AddAppender(FAppender);
    }
    ~TLogCapture()
    {
        TLogger::GetInstance()->RemoveAppender(QStringLiteral("test-capture"));
        TLogger::GetInstance()->SetLevel(*FOldLevel);
    }
    QStringList Messages() const
    {
        QMutexLocker lock(&FAppender->Lock);
        // The copy is made while the lock is held, so the caller's list no longer changes.
        return FAppender->Messages;
    }

private:
    struct TCapture : TAppender {
        QMutex Lock;
        QStringList Messages;
        void DoAppend(const TLoggingEvent* event) override
        {
            QMutexLocker lock(&Lock);
            Messages.append(event->Message());
        }
    };
    // Set before the constructor body changes the level. It keeps an address, so the level object
    // must outlive the capture.
    const TLevel* FOldLevel;
    std::shared_ptr<TCapture> FAppender;
};
