// The application status, its pending open request, and the clipboard routines.
#include <gtest/gtest.h>

#include "Libs/KvComs/UAppStatus.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <stdexcept>

namespace {
// The status manager and the clipboard pack are shared by the whole process, so Fresh releases the
// manager on both sides of a test and puts an empty pack back at the end. The tests build it first
// and fetch AppStatusManager() afterwards.
struct Fresh {
    Fresh() { ReleaseAppStatusManager(); }
    ~Fresh()
    {
        ReleaseAppStatusManager();
        SetClipboardPack({});
    }
};
} // namespace

TEST(AppStatus, OneStatusAtATime)
{
    Fresh fresh;
    TWireAppStatusManager* m = AppStatusManager();
    QSignalSpy change(m, &TWireAppStatusManager::Change);
    // The manager starts at asNormal, so setting that status again changes nothing and reports
    // nothing.
    SetAppStatus(TWireAppStatus::asNormal);
    EXPECT_EQ(change.count(), 0);
    SetAppStatus(TWireAppStatus::asPreview);
    EXPECT_EQ(m->AppStatus(), TWireAppStatus::asPreview);
    EXPECT_TRUE(m->IsAppStatusLocked());
    // While asPreview holds, asExporting is refused, and restoring the refused status does not
    // release the holder. The count stays at the one change from entering asPreview.
    SetAppStatus(TWireAppStatus::asExporting);
    RestoreAppStatus(TWireAppStatus::asExporting);
    EXPECT_EQ(m->AppStatus(), TWireAppStatus::asPreview);
    EXPECT_EQ(change.count(), 1);
    RestoreAppStatus(TWireAppStatus::asPreview);
    EXPECT_EQ(m->AppStatus(), TWireAppStatus::asNormal);
    EXPECT_FALSE(m->IsAppStatusLocked());
    EXPECT_EQ(change.count(), 2);
}

TEST(AppStatus, PendingRequestRunsOnceOnRestore)
{
    Fresh fresh;
    TWireAppStatusManager* m = AppStatusManager();
    SetAppStatus(TWireAppStatus::asOpeningProject);
    QStringList opened;
    m->FilePath = "/tmp/a.wfp";
    m->StatusProc = [&](const QString& p) { opened << p; };
    // A restore that names a status other than the holder leaves the request waiting.
    RestoreAppStatus(TWireAppStatus::asClosingProject);
    EXPECT_TRUE(opened.isEmpty());
    RestoreAppStatus(TWireAppStatus::asOpeningProject);
    EXPECT_EQ(opened, QStringList({"/tmp/a.wfp"}));
    // Running the request clears StatusProc but keeps FilePath, so the second request below
    // receives the same path without setting it again.
    EXPECT_FALSE(m->StatusProc);
    EXPECT_EQ(m->FilePath, "/tmp/a.wfp");
    // Restoring asNormal while nothing holds still reports and runs a stored request.
    QSignalSpy change(m, &TWireAppStatusManager::Change);
    m->StatusProc = [&](const QString& p) { opened << p + "!"; };
    RestoreAppStatus(TWireAppStatus::asNormal);
    EXPECT_EQ(change.count(), 1);
    EXPECT_EQ(opened.last(), "/tmp/a.wfp!");
}

TEST(Clipboard, RoundTripAndFallbacks)
{
    Fresh fresh;
    EXPECT_TRUE(SetClipboardText("hello"));
    EXPECT_EQ(GetClipboardText(), "hello");
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(GetClipboardText(), "");
    // A failing first way falls back to the plain clipboard.
    TClipboardPack broken;
    // The exceptions must stay inside the clipboard routines, or the calls below would end the
    // test.
    broken.GetText = []() -> QString { throw std::runtime_error("pack"); };
    broken.Clear = [] { throw std::runtime_error("pack"); };
    SetClipboardPack(broken);
    EXPECT_TRUE(SetClipboardText("fallback"));
    EXPECT_EQ(GetClipboardText(), "fallback");
}
