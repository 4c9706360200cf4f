// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/power/RunProgram.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Runs a program with its standard streams on /dev/null and blocks the calling thread until it
// ends or its time is up. RunProgram builds the arguments and spawns the child; ReapChild polls,
// and kills it at the deadline.
extern char** environ;

int RunProgram(const QString& program, const QStringList& arguments, uint32_t timeoutMs)
{
    std::vector<QByteArray> storage;
    storage.reserve(static_cast<size_t>(arguments.size()) + 1);
    storage.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    // argv points into the byte arrays of storage, so it is filled only once storage is complete,
    // and storage must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;

    return ReapChild(pid, std::chrono::milliseconds(timeoutMs));
}

int ReapChild(pid_t pid, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // An exit with 3 returns 3; an end by a signal returns -1.
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // An interrupted call is tried again; other errors, such as a pid that is no child of
        // ours, end the wait.
        if (done < 0 && errno != EINTR)
            return -1;
        // Checked after waitpid, so even with a wait of 0 a child that has already ended yields
        // its status.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
