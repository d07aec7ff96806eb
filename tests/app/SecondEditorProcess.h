#pragma once
// A second editor in a process of its own: this test executable started again in a second
// editor's role, with its own home and data folders, carrying out the commands the test
// writes into a shared folder one at a time and answering each.
#include "support/ChildProcess.h"
#include "WindowTestSupport.h"
#include "support/AccountFixture.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <gtest/gtest.h>

namespace secondeditor {

inline QByteArray ReadAll(const QString& AName)
{
    QFile f(AName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteAtomically(const QString& AFile, const QByteArray& AData)
{
    QSaveFile file(AFile);
    return file.open(QIODevice::WriteOnly) && file.write(AData) == AData.size() && file.commit();
}

// The second editor's process, seen from the test: it carries out one command at a time
// ("cmd-<n>" in the shared folder) and answers each with a JSON object ("reply-<n>").
class TSecondEditor {
public:
    // AVariable names the shared folder to the started process, AHostVariable the
    // stand-in's address; AFilter is the test that runs the second editor's role.
    TSecondEditor(const QString& AHost, const char* AVariable, const char* AHostVariable, const char* AFilter)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Neither the test sandbox (emptied by a starting test main) nor the test runner's
        // options (repeats, shuffles, reports) belong to the second editor.
        env.remove(QStringLiteral("WIREFOLD_TEST_SANDBOX"));
        for (const QString& name : env.keys())
            if (name.startsWith(QLatin1String("GTEST_")))
                env.remove(name);
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = FFolder.file(QString::fromLatin1(name).toLower());
            QDir().mkpath(folder);
            env.insert(QString::fromLatin1(name), folder);
        }
        QFile::setPermissions(FFolder.file(QStringLiteral("xdg_runtime_dir")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QString::fromLatin1(AVariable), FFolder.path());
        env.insert(QString::fromLatin1(AHostVariable), AHost);
        // Its test output shows in this test's output.
        EXPECT_TRUE(FProcess.Start(QCoreApplication::applicationFilePath(),
                                   {QStringLiteral("--gtest_filter=") + QString::fromLatin1(AFilter)}, env));
    }
    // Sends a command and waits for its answer (empty when the process ended without one).
    QJsonObject Command(const QString& AText)
    {
        const QString n = QString::number(++FCount);
        const QString reply = FFolder.file(QStringLiteral("reply-") + n);
        EXPECT_TRUE(WriteAtomically(FFolder.file(QStringLiteral("cmd-") + n), AText.toUtf8()));
        const bool answered = testsupport::waitUntil(
            [&] { return QFileInfo::exists(reply) || !FProcess.Running(); }, 180000);
        EXPECT_TRUE(answered && QFileInfo::exists(reply)) << "no answer to " << AText.toStdString();
        return QJsonDocument::fromJson(ReadAll(reply)).object();
    }
    // Ends the process; true when its own checks all passed.
    bool Finish()
    {
        Command(QStringLiteral("quit"));
        FProcess.WaitForFinished(60000);
        return FProcess.NormalExit() && FProcess.ExitCode() == 0;
    }
    // The project file it downloads to.
    QString File() const { return FFolder.file(QStringLiteral("Shop.wf")); }

private:
    testsupport::TempFolder FFolder;
    TChildProcess FProcess;
    int FCount = 0;
};

// The second editor's start: the window environment, the stand-in named by AHostVariable
// as the services, sign-in dialogs that only record. Answers the shared folder.
inline QString PrepareSecondEditorSide(const char* AVariable, const char* AHostVariable)
{
    EnsureWindowEnvironment();
    SetServiceAddress(TServiceAddress::saIntlApiHost, qEnvironmentVariable(AHostVariable));
    TURLHelper::RefreshURLs(mslEnglish);
    TUserManager::RegisterDisplayClass([] { return std::make_unique<TRecordingDisplay>(); });
    return qEnvironmentVariable(AVariable);
}

// The second editor's side: waits for each command ("cmd-<n>"), hands its words to
// AHandle and writes the answer ("reply-<n>"); returns after answering "quit", which
// AHandle sees too.
inline void ServeCommands(const QString& AFolder, const std::function<QJsonObject(const QStringList& AWords)>& AHandle)
{
    for (int n = 1;; ++n) {
        const QString command = AFolder + QStringLiteral("/cmd-") + QString::number(n);
        ASSERT_TRUE(testsupport::waitUntil([&] { return QFileInfo::exists(command); }, 600000));
        const QStringList words = QString::fromUtf8(ReadAll(command)).split(QLatin1Char(' '));
        const QJsonObject reply = AHandle(words);
        ASSERT_TRUE(WriteAtomically(AFolder + QStringLiteral("/reply-") + QString::number(n), QJsonDocument(reply).toJson()));
        if (words[0] == QLatin1String("quit"))
            return;
    }
}

// Registers the second editor's test "<ASuite>.Run", only in a process started with
// AVariable set.
inline bool RegisterSecondEditorTest(const char* AVariable, const char* ASuite, ::testing::Test* (*AFactory)())
{
    if (qEnvironmentVariableIsEmpty(AVariable))
        return false;
    ::testing::RegisterTest(ASuite, "Run", nullptr, nullptr, __FILE__, __LINE__, AFactory);
    return true;
}

} // namespace secondeditor
