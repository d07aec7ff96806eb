// wirefold-services: serves the stand-in for the maker's web services on 127.0.0.1.
//   wirefold-services [--port N] [--data DIR] [--test-control]
// Prints "wirefold-services listening on 127.0.0.1:<port>" once it accepts requests and
// runs until SIGINT or SIGTERM.
#include "StandInServer.h"
#include <QDir>
#include <QStandardPaths>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool ParsePort(const char* text, int& port)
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
    port = int(v);
    return true;
}

int Usage()
{
    std::fputs("usage: wirefold-services [--port N] [--data DIR] [--test-control]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int port = 0;
    QString data;
    bool control = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--port" && i + 1 < argc) {
            if (!ParsePort(argv[++i], port))
                return Usage();
        } else if (a == "--data" && i + 1 < argc) {
            data = QString::fromLocal8Bit(argv[++i]);
        } else if (a == "--test-control") {
            control = true;
        } else {
            return Usage();
        }
    }
    // By default the user's own data folder, not a fixed name in the shared temporary one.
    if (data.isEmpty())
        data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/wirefold-services");

    // Block the stop signals in every thread; the main thread waits for them below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    StandInServer server(data);
    AddStandardRoutes(server);
    server.setControlEnabled(control);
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
