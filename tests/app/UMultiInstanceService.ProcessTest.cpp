// Running instances as real processes: a second start hands its project to the instance
// that holds it and shows no window; after a kill -9 of that instance the next start
// recovers and opens the project itself.
#include "app/UMultiInstanceService.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// One probe process and the lines it printed.
class InstanceProbe {
public:
    InstanceProbe(const QString& AFolder, const QString& AProject)
    {
        FProcess.setProgram(QStringLiteral(WIREFOLD_INSTANCE_PROBE));
        QStringList args{QStringLiteral("start"), AFolder};
        if (!AProject.isEmpty())
            args << AProject;
        FProcess.setArguments(args);
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start();
    }
    ~InstanceProbe()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
    // Waits for a line starting with APrefix; returns it (empty when none came in time).
    QString WaitForLine(const QString& APrefix, int ATimeoutMs = 15000)
    {
        QString found;
        testsupport::waitUntil([&] {
            ReadLines();
            for (const QString& line : FLines)
                if (line.startsWith(APrefix)) {
                    found = line;
                    return true;
                }
            return false;
        }, ATimeoutMs);
        return found;
    }
    QStringList Lines()
    {
        ReadLines();
        return FLines;
    }
    void Send(const QByteArray& ACommand) { FProcess.write(ACommand + '\n'); }
    int Count()
    {
        FLines.removeIf([](const QString& l) { return l.startsWith(QLatin1String("count ")); });
        Send("count");
        return WaitForLine(QStringLiteral("count ")).mid(6).toInt();
    }
    bool WaitForEnd(int ATimeoutMs = 15000)
    {
        testsupport::waitUntil([&] { return FProcess.state() == QProcess::NotRunning; }, ATimeoutMs);
        ReadLines();
        return FProcess.state() == QProcess::NotRunning;
    }
    void KillHard()
    {
        FProcess.kill(); // SIGKILL: nothing of the instance gets to clean up
        FProcess.waitForFinished(5000);
    }
    qint64 Pid() const { return FProcess.processId(); }
    int ExitCode() const { return FProcess.exitCode(); }

private:
    void ReadLines()
    {
        while (FProcess.canReadLine())
            FLines << QString::fromUtf8(FProcess.readLine()).trimmed();
    }
    QProcess FProcess;
    QStringList FLines;
};

} // namespace

TEST(MultiInstanceProcesses, ASecondStartHandsOverAndAKilledHolderIsRecovered)
{
    testsupport::TempFolder folder;
    const QString runtime = folder.file(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString project = folder.write(QStringLiteral("projects/Shop App.wfp"), "PK");
    const QString canonical = QFileInfo(project).canonicalFilePath();

    auto first = std::make_unique<InstanceProbe>(runtime, project);
    ASSERT_FALSE(first->WaitForLine(QStringLiteral("ready")).isEmpty()) << first->Lines().join('\n').toStdString();

    // The second start with the same project: handed over, no window, ends at once.
    {
        InstanceProbe second(runtime, folder.path() + QStringLiteral("/projects/../projects/Shop App.wfp"));
        ASSERT_TRUE(second.WaitForEnd());
        EXPECT_EQ(second.ExitCode(), 0);
        EXPECT_EQ(second.Lines(), QStringList{QStringLiteral("handed-over")});
    }
    EXPECT_FALSE(first->WaitForLine(QStringLiteral("activate")).isEmpty());
    EXPECT_EQ(first->WaitForLine(QStringLiteral("open ")), QStringLiteral("open ") + canonical);

    // A start without a project is a second running instance.
    InstanceProbe other(runtime, QString());
    ASSERT_FALSE(other.WaitForLine(QStringLiteral("ready")).isEmpty());
    EXPECT_EQ(first->Count(), 2);

    first->KillHard();
    first.reset();
    EXPECT_EQ(other.Count(), 1) << "the killed instance no longer counts";

    // The next start with the project opens it itself.
    InstanceProbe recovered(runtime, project);
    const QString ready = recovered.WaitForLine(QStringLiteral("ready"));
    ASSERT_FALSE(ready.isEmpty()) << recovered.Lines().join('\n').toStdString();
    EXPECT_EQ(recovered.Count(), 2);

    // And it is now the holder that a further start hands over to.
    {
        InstanceProbe again(runtime, project);
        ASSERT_TRUE(again.WaitForEnd());
        EXPECT_EQ(again.Lines(), QStringList{QStringLiteral("handed-over")});
    }
    EXPECT_EQ(recovered.WaitForLine(QStringLiteral("open ")), QStringLiteral("open ") + canonical);
    EXPECT_TRUE(other.Lines().filter(QStringLiteral("open ")).isEmpty()) << "only the holder is asked";

    // Ending cleanly deregisters.
    recovered.Send("quit");
    ASSERT_TRUE(recovered.WaitForEnd());
    EXPECT_EQ(other.Count(), 1);
}
