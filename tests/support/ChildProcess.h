#pragma once
// A process a test starts (a second editor, a probe, the test browser's driver), started by
// posix_spawn and not by QProcess: Qt starts its children with a vfork-like clone that
// ThreadSanitizer takes for a fork of the whole test process, after which the tool checks
// nothing on that thread and ends the test at its next new thread (the stand-in's pool
// grows with each connection).
#include "support/TestSupport.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

class TChildProcess {
public:
    TChildProcess() = default;
    ~TChildProcess()
    {
        if (Running()) {
            Kill();
            WaitForFinished(10000);
        }
        if (FOut >= 0)
            ::close(FOut);
    }
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // Starts AProgram; its standard output is kept for StandardOutput when ACapture, and
    // is the test's own otherwise (its standard error always is). False when it cannot start.
    bool Start(const QString& AProgram, const QStringList& AArguments,
               const QProcessEnvironment& AEnvironment = QProcessEnvironment::systemEnvironment(),
               bool ACapture = false)
    {
        std::vector<std::string> words{AProgram.toStdString()};
        for (const QString& argument : AArguments)
            words.push_back(argument.toStdString());
        std::vector<std::string> variables;
        for (const QString& variable : AEnvironment.toStringList())
            variables.push_back(variable.toStdString());
        std::vector<char*> argv = Pointers(words);
        std::vector<char*> envp = Pointers(variables);

        int pipeEnds[2] = {-1, -1};
        if (ACapture && ::pipe2(pipeEnds, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (ACapture)
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        const int result = ::posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (ACapture) {
            ::close(pipeEnds[1]);
            FOut = pipeEnds[0];
            ::fcntl(FOut, F_SETFL, ::fcntl(FOut, F_GETFL) | O_NONBLOCK);
        }
        if (result != 0)
            FPid = -1;
        return result == 0;
    }

    // Whether it still runs; its end is collected here.
    bool Running()
    {
        if (FPid < 0 || FEnded)
            return false;
        int status = 0;
        if (::waitpid(FPid, &status, WNOHANG) == FPid) {
            FEnded = true;
            FStatus = status;
        }
        return !FEnded;
    }

    void Kill()
    {
        if (Running())
            ::kill(FPid, SIGKILL);
    }

    // True when it ended within AMs; the events of the test's window go on meanwhile.
    bool WaitForFinished(int AMs)
    {
        return testsupport::waitUntil(
            [&] {
                Drain();
                return !Running();
            },
            AMs);
    }

    bool NormalExit() const { return FEnded && WIFEXITED(FStatus); }
    int ExitCode() const { return NormalExit() ? WEXITSTATUS(FStatus) : -1; }

    // Its standard output so far (when captured).
    QByteArray StandardOutput()
    {
        Drain();
        return FOutput;
    }

private:
    static std::vector<char*> Pointers(std::vector<std::string>& AWords)
    {
        std::vector<char*> pointers;
        for (std::string& word : AWords)
            pointers.push_back(word.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    // Takes what waits in the pipe, so that a child writing much never blocks on it.
    void Drain()
    {
        if (FOut < 0)
            return;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(FOut, buffer, sizeof buffer);
            if (n > 0)
                FOutput.append(buffer, qsizetype(n));
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break;
        }
    }

    pid_t FPid = -1;
    bool FEnded = false;
    int FStatus = 0;
    int FOut = -1;
    QByteArray FOutput;
};
