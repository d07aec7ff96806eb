// wirefold-services: serves the stand-in for the maker's web services on 127.0.0.1.
//   wirefold-services [--port N] [--data DIR] [--session-days N] [--disk-reserve-mb N]
//                     [--codes-per-minute N] [--log-kib N] [--test-control]
// A session lasts --session-days after its sign-in (30 by default). Uploads stop short of
// --disk-reserve-mb free on the data folder's disk (by default 1 GiB or a twentieth of it).
// The service sends at most --codes-per-minute verification codes a minute (30 by default),
// and its log, when its error output is a file, moves aside to "<log>.1" past --log-kib KiB
// (8192 by default).
// Prints "wirefold-services listening on 127.0.0.1:<port>" once it accepts requests and
// runs until SIGINT or SIGTERM.
#include "AccountService.h"
#include "StandInLog.h"
#include "StandInQuotas.h"
#include "StandInServer.h"
#include "StandInStore.h"
#include "StandInWork.h"
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// A decimal number from 0 to 65535 (a port, a number of days).
bool ParseSmallNumber(const char* text, int& value)
{
    if (!text || !*text)
        return false;
    long v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + (*p - '0');
        if (v > 65535)
            return false;
    }
    value = int(v);
    return true;
}

int Usage()
{
    std::fputs("usage: wirefold-services [--port N] [--data DIR] [--session-days N] [--disk-reserve-mb N]"
               " [--codes-per-minute N] [--log-kib N] [--test-control]\n",
               stderr);
    return 2;
}

// The data folder and all in it for the user alone: what an older run (or another tool)
// left open to others is closed, links are left as they are.
void CloseToOthers(const QString& folder)
{
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        if (info.isSymLink())
            continue;
        ::chmod(QFile::encodeName(info.filePath()).constData(), info.isDir() ? 0700 : 0600);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Everything the stand-in writes (accounts, kept revisions, libraries, its log) is the
    // user's alone.
    ::umask(077);
    int port = 0;
    QString data;
    bool control = false;
    int sessionDays = 30;
    int reserveMiB = -1;
    TStandInQuotas quotas;
    int codesPerMinute = quotas.codesPerMinute;
    int logKiB = int(standinlog::KDefaultMaxBytes >> 10);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--port" && i + 1 < argc) {
            if (!ParseSmallNumber(argv[++i], port))
                return Usage();
        } else if (a == "--data" && i + 1 < argc) {
            data = QString::fromLocal8Bit(argv[++i]);
        } else if (a == "--session-days" && i + 1 < argc) {
            if (!ParseSmallNumber(argv[++i], sessionDays) || sessionDays < 1)
                return Usage();
        } else if (a == "--disk-reserve-mb" && i + 1 < argc) {
            if (!ParseSmallNumber(argv[++i], reserveMiB))
                return Usage();
        } else if (a == "--codes-per-minute" && i + 1 < argc) {
            if (!ParseSmallNumber(argv[++i], codesPerMinute))
                return Usage();
        } else if (a == "--log-kib" && i + 1 < argc) {
            if (!ParseSmallNumber(argv[++i], logKiB) || logKiB < 1)
                return Usage();
        } else if (a == "--test-control") {
            control = true;
        } else {
            return Usage();
        }
    }
    // By default the user's own data folder, not a fixed name in the shared temporary one.
    if (data.isEmpty())
        data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/wirefold-services");
    QDir().mkpath(data);
    CloseToOthers(data);
    // What runs that ended left in their work folders is no one's now; the folders of runs
    // beside this one, on the same data folder, are theirs and stay.
    standinwork::ClearAbandonedRuns(data);
    // This run's own, held from now until it ends.
    standinwork::RunFolder(data);
    // Where runs of older versions unpacked archives: what is older than any request is
    // no one's.
    const QDateTime abandoned = QDateTime::currentDateTimeUtc().addSecs(-TStandInQuotas().sweepMarginSecs);
    for (const QFileInfo& f : QDir(data + QStringLiteral("/unpack")).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (f.lastModified().toUTC() < abandoned) {
            if (f.isDir())
                QDir(f.filePath()).removeRecursively();
            else
                QFile::remove(f.filePath());
        }

    // Block the stop signals in every thread; the main thread waits for them below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    standinlog::KeepBounded(qint64(logKiB) << 10);

    StandInServer server(data);
    quotas.codesPerMinute = codesPerMinute;
    server.setQuotas(quotas);
    AddStandardRoutes(server);
    // Kept files that no record names: what a run that was killed kept and never recorded.
    try {
        if (const int swept = standinquota::SweepKeptFiles(server, server.accounts()->Store()))
            std::fprintf(stderr, "wirefold-services: removed %d kept files that no record names\n", swept);
    } catch (const EStandInBusy& e) {
        // Another run holds the store: the next start sweeps.
        std::fprintf(stderr, "wirefold-services: kept files not swept, the store is busy: %s\n", e.what());
    }
    server.accounts()->SetSessionLifetime(std::int64_t(sessionDays) * 24 * 3600);
    server.setControlEnabled(control);
    if (reserveMiB >= 0)
        server.setDiskReserve(qint64(reserveMiB) << 20);
    const int bound = server.start(port);
    if (bound <= 0) {
        std::fprintf(stderr, "wirefold-services: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::fputs(("wirefold-services listening on 127.0.0.1:" + std::to_string(bound) + "\n").c_str(), stdout);
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}
