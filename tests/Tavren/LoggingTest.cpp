/*
 * Drives the loggers through a fixture that fixes the clock, the process id, the default level and
 * a temporary log folder, then reads the written files back and compares whole lines. A logger
 * takes its level, its folder and the day in its file name when it is first looked up, so a test
 * must change those settings before that call. The clock and the process id are read anew for
 * later lines. Further tests cover the level constants, writing from several threads, a folder
 * that cannot be made, and appenders added and removed by name.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "Tavren/Tavren.FileAppender.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <thread>

using testsupport::TempFolder;
using testsupport::readFile;

namespace {

// Month, day and each part of the time have one digit, so the expected "2026-03-07 09:05:03" also
// proves the padding with zeros.
const QDateTime kMorning(QDate(2026, 3, 7), QTime(9, 5, 3));

// Fixes the program's clock and the log settings for one test; restores them after.
class LoggingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loggers of an earlier test (or pass) write to folders that are gone.
        testsupport::ResetProcessState();
        SetLogFolder(FTmp.file(QStringLiteral("logs")));
        SetLogProcessId(4711);
        SetDefaultLogLevel(TLevel::Info());
        SetClock(kMorning);
    }
    void TearDown() override
    {
        // The installed function captures this fixture, so it must be gone before the fixture is
        // destroyed.
        SetNowFunction(nullptr);
        SetDefaultLogLevel(TLevel::All());
        SetLogProcessId(0);
        SetLogFolder(QString());
    }
    void SetClock(const QDateTime& t)
    {
        FNow = t;
        // The function reads FNow at each call, so what it returns follows the member and not the
        // value at installation.
        SetNowFunction([this] { return FNow; });
    }
    QString LogFile(const QString& name) const { return FTmp.file(QStringLiteral("logs/") + name); }
    QStringList Lines(const QString& name) const
    {
        // Each line ends in CR LF, so "a\r\nb\r\n" splits into "a", "b" and an empty rest, which
        // is dropped. A bare line feed would stay inside a line and fail the comparison.
        QStringList lines = QString::fromUtf8(readFile(LogFile(name))).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    TempFolder FTmp;
    QDateTime FNow;
};

TEST(Level, SharedLevelsAndComparisons)
{
    const struct {
        const TLevel& level;
        const char* name;
        // 64 bits wide, as the table runs from -2147483648 to 2147483647, the ends of the 32-bit
        // range. Off is therefore at or above every level here, and All at or below.
        qint64 value;
    } cases[] = {
        {TLevel::Off(), "OFF", 2147483647},  {TLevel::Fatal(), "Fatal", 60000}, {TLevel::Error(), "Error", 50000},
        {TLevel::Warn(), "Warn", 40000},     {TLevel::Info(), "Info", 30000},   {TLevel::Debug(), "Debug", 20000},
        {TLevel::Trace(), "Trace", 10000},   {TLevel::All(), "ALL", -2147483648LL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.level.ToString(), QString::fromLatin1(c.name));
        EXPECT_EQ(c.level.IntValue(), c.value);
        EXPECT_TRUE(c.level.Equal(&c.level));
        EXPECT_FALSE(c.level.Equal(nullptr));
        EXPECT_TRUE(c.level.IsGreaterOrEqual(TLevel::All()));
        EXPECT_TRUE(TLevel::Off().IsGreaterOrEqual(c.level));
    }
    EXPECT_FALSE(TLevel::Debug().IsGreaterOrEqual(TLevel::Info()));
    EXPECT_THROW(TLevel(5, QString()), EAssertionFailed);
}

TEST_F(LoggingTest, LineFormatFileNameAndLevelFilter)
{
    TLogger* log = TLogger::GetInstance(QStringLiteral("FormatCase"));
    EXPECT_EQ(TLogger::GetInstance(QStringLiteral("formatcase")), log); // the look-up ignores case
    // Seven calls follow and five lines are expected: Debug (20000) and Trace (10000) lie below
    // the fixture's Info (30000). The file is read right after the calls, so a line must be in it
    // once the call returns.
    log->Info(QStringLiteral("application start."));
    log->Debug(QStringLiteral("dropped"));
    log->Trace(QStringLiteral("dropped"));
    log->Warn(QStringLiteral("w"));
    log->Error(QStringLiteral("e \u00fc"));
    log->Fatal(QStringLiteral("f"));
    // Id 0 leaves the number and its blank out of the line. It works on a logger that already
    // exists, unlike the default level.
    SetLogProcessId(0);
    log->Info(QStringLiteral("no process"));
    EXPECT_EQ(Lines(QStringLiteral("FormatCase-2026-03-07.log")),
              QStringList({QStringLiteral("4711 2026-03-07 09:05:03 Info: application start."),
                           QStringLiteral("4711 2026-03-07 09:05:03 Warn: w"),
                           QStringLiteral("4711 2026-03-07 09:05:03 Error: e \u00fc"),
                           QStringLiteral("4711 2026-03-07 09:05:03 Fatal: f"),
                           QStringLiteral("2026-03-07 09:05:03 Info: no process")}));

    // SetLevel changes one logger only.
    log->SetLevel(TLevel::Error());
    // Warn is 40000 and the logger now asks for 50000, so the file stays at five lines.
    log->Warn(QStringLiteral("now dropped"));
    EXPECT_EQ(Lines(QStringLiteral("FormatCase-2026-03-07.log")).size(), 5);
    EXPECT_EQ(TLogger::GetInstance(QStringLiteral("OtherCase"))->GetLevel().IntValue(), TLevel::Info().IntValue());

    // The root logger's file is named by the date alone; its look-up ignores case too.
    EXPECT_EQ(LogFileNameFor(QStringLiteral("ROOT"), QDate(2026, 3, 7)), QStringLiteral("2026-03-07.log"));
    // The file name depends on the exact spelling: only "ROOT" gives the date alone, while "root"
    // is treated as an ordinary name. The look-up below finds the same logger for both.
    EXPECT_EQ(LogFileNameFor(QStringLiteral("root"), QDate(2026, 3, 7)), QStringLiteral("root-2026-03-07.log"));
    EXPECT_EQ(TLogger::GetInstance(QStringLiteral("root")), TLogger::GetInstance());
    EXPECT_EQ(TLogger::GetInstance()->GetName(), TLogger::GetInstance(QStringLiteral("ROOT"))->GetName());
}

TEST_F(LoggingTest, SettingsTakeEffectForLoggersMadeAfterwards)
{
    SetDefaultLogLevel(TLevel::All());
    TLogger* early = TLogger::GetInstance(QStringLiteral("EarlyCase"));
    SetDefaultLogLevel(TLevel::Info());
    TLogger* late = TLogger::GetInstance(QStringLiteral("LateCase"));
    // The first logger was made under All and still accepts Debug after the default went up to
    // Info; the second was made under Info and drops it.
    early->Debug(QStringLiteral("kept"));
    late->Debug(QStringLiteral("dropped"));
    EXPECT_EQ(Lines(QStringLiteral("EarlyCase-2026-03-07.log")), QStringList({QStringLiteral("4711 2026-03-07 09:05:03 Debug: kept")}));
    // Making a logger creates no file, and neither does a dropped line; the file comes with the
    // first accepted one.
    EXPECT_FALSE(QFileInfo::exists(LogFile(QStringLiteral("LateCase-2026-03-07.log"))));

    // A logger keeps the folder it was made with; a missing folder is made on the first line.
    const QString other = FTmp.file(QStringLiteral("elsewhere/deeper"));
    SetLogFolder(other);
    TLogger::GetInstance(QStringLiteral("ElsewhereCase"))->Info(QStringLiteral("x"));
    // Written after the folder changed, yet it becomes the second line in the old folder's file.
    early->Info(QStringLiteral("y"));
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/ElsewhereCase-2026-03-07.log")));
    EXPECT_EQ(Lines(QStringLiteral("EarlyCase-2026-03-07.log")).size(), 2);
}

TEST_F(LoggingTest, TheDayIsFixedWhenTheLoggerIsMade)
{
    SetClock(QDateTime(QDate(2026, 3, 7), QTime(23, 59, 59)));
    TLogger* log = TLogger::GetInstance(QStringLiteral("MidnightCase"));
    log->Info(QStringLiteral("before"));
    // Two seconds later, on the next day. The new line carries the new date in its text but goes
    // into the file named for the 7th, as the name was settled when the logger was made.
    SetClock(QDateTime(QDate(2026, 3, 8), QTime(0, 0, 1)));
    log->Info(QStringLiteral("after"));
    EXPECT_EQ(Lines(QStringLiteral("MidnightCase-2026-03-07.log")),
              QStringList({QStringLiteral("4711 2026-03-07 23:59:59 Info: before"),
                           QStringLiteral("4711 2026-03-08 00:00:01 Info: after")}));
    EXPECT_FALSE(QFileInfo::exists(LogFile(QStringLiteral("MidnightCase-2026-03-08.log"))));
}

TEST_F(LoggingTest, ManyThreadsWriteWholeLinesInTheirOrder)
{
    SetNowFunction(nullptr); // real time: the clock is read on every thread
    constexpr int kThreads = 8, kLines = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Every thread looks the logger up itself: the registry is shared too.
            for (int i = 0; i < kLines; ++i)
                TLogger::GetInstance(QStringLiteral("ThreadCase"))->Info(QStringLiteral("thread %1 line %2").arg(t).arg(i));
        });
    // All threads must have ended before the file is read, or the count of 8 * 150 = 1200 lines
    // could not be relied on.
    for (auto& th : threads)
        th.join();
    // The clock is real here, so the date in the file name is not known beforehand; the appender's
    // own name supplies it.
    const QString file = TLogger::GetInstance(QStringLiteral("ThreadCase"))->GetAllAppenders().GetAppender(0)->GetName();
    const QStringList lines = Lines(file);
    ASSERT_EQ(lines.size(), kThreads * kLines);
    // One digit is enough for the thread, as the numbers run from 0 to 7. The anchors make a line
    // fail when two writes got mixed.
    const QRegularExpression shape(QStringLiteral("^4711 \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d Info: thread (\\d) line (\\d+)$"));
    // Holds the line number expected next from each thread. Threads may interleave freely, but
    // thread 3 must show its 0, 1, 2 and so on in that order; together with the total this rules
    // out lost and doubled lines.
    std::vector<int> next(kThreads, 0);
    for (const QString& line : lines) {
        const auto m = shape.match(line);
        ASSERT_TRUE(m.hasMatch()) << qPrintable(line);
        const int t = m.captured(1).toInt();
        EXPECT_EQ(m.captured(2).toInt(), next[size_t(t)]++);
    }
}

TEST_F(LoggingTest, AWriteFailureDropsTheLinesAndNeverReachesTheCaller)
{
    // A plain file stands where a folder is needed, so "blocked/logs" cannot be made until the
    // file is removed.
    const QString blocked = FTmp.write(QStringLiteral("blocked"), "a file where the folder should be");
    SetLogFolder(blocked + QStringLiteral("/logs"));
    TLogger* log = TLogger::GetInstance(QStringLiteral("BlockedCase"));
    EXPECT_NO_THROW(log->Error(QStringLiteral("lost")));
    QFile::remove(blocked);
    // The same logger tries the folder again and now makes it. The file holds this line alone, so
    // the failed one was not kept back for later.
    log->Error(QStringLiteral("written"));
    EXPECT_EQ(QString::fromUtf8(readFile(blocked + QStringLiteral("/logs/BlockedCase-2026-03-07.log"))),
              QStringLiteral("4711 2026-03-07 09:05:03 Error: written\r\n"));
}

// An appender that keeps what it gets.
class TRecordingAppender : public TAppender {
public:
    QStringList Got;

protected:
    // Formats at once and keeps the text, not the event pointer, since the event may live only as
    // long as the call. A format has to be set before the first event arrives.
    void DoAppend(const TLoggingEvent* event) override { Got << GetFormat()->Format(event); }
};

TEST_F(LoggingTest, AppenderCollection)
{
    TLogger* log = TLogger::GetInstance(QStringLiteral("AppenderCase"));
    ASSERT_EQ(log->GetAllAppenders().GetCount(), 1);
    EXPECT_EQ(log->GetAllAppenders().GetAppender(0)->GetName(), QStringLiteral("AppenderCase-2026-03-07.log"));

    auto rec = std::make_shared<TRecordingAppender>();
    rec->SetName(QStringLiteral("Recorder"));
    rec->SetFormat(std::make_shared<TNormalFileFormat>());
    log->AddAppender(rec);
    log->AddAppender(rec); // the same appender twice: one entry
    EXPECT_EQ(log->GetAllAppenders().GetCount(), 2);
    EXPECT_EQ(log->GetAppender(QStringLiteral("RECORDER")), rec);
    EXPECT_EQ(log->GetAppender(QStringLiteral("none")), nullptr);

    // The line comes out without 4711 although the fixture has set that id: the number belongs to
    // the event and is not added by the format. The time still comes from the fixed clock.
    const TLoggingEvent event(TLevel::Warn(), QStringLiteral("given event"));
    log->Log(&event); // no process id of its own
    EXPECT_EQ(rec->Got, QStringList({QStringLiteral("2026-03-07 09:05:03 Warn: given event")}));
    EXPECT_THROW(log->Log(nullptr), EAssertionFailed);

    log->RemoveAppender(QStringLiteral("recorder"));
    log->Info(QStringLiteral("after removal"));
    // Removal by a name in other letter case worked: the count is still the one line from before.
    EXPECT_EQ(rec->Got.size(), 1);
    log->RemoveAllAppenders();
    EXPECT_EQ(log->GetAllAppenders().GetCount(), 0);
    // A logger without appenders stays usable and simply writes nowhere.
    EXPECT_NO_THROW(log->Info(QStringLiteral("nowhere")));
    EXPECT_THROW(TLogger::GetInstance(QString()), EAssertionFailed);
}

} // namespace
