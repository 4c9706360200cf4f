// SPDX-License-Identifier: GPL-3.0-or-later
// syscall() is no POSIX call; glibc and musl declare it under _DEFAULT_SOURCE.
#define _DEFAULT_SOURCE 1
#include "platform/opener/Opener.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace {

constexpr const char* OPENER = "xdg-open";
// Where the kernel cannot hand out a descriptor for the child, its end is polled.
constexpr int POLL_MS = 250;

// Watches one started opener until it ends, reaps it, and reports a failure status. Lives as
// a child of the caller's context (or of the application), so it goes with it; it never
// signals the opener.
// Has the child close every descriptor above stderr. glibc does it in one action; elsewhere
// (musl) each descriptor open now that would survive the exec gets an action of its own.
void CloseOthersInChild(posix_spawn_file_actions_t* actions)
{
#ifdef TAVREL_HAVE_ADDCLOSEFROM_NP
    posix_spawn_file_actions_addclosefrom_np(actions, STDERR_FILENO + 1);
#else
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return;
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != 0 || fd <= STDERR_FILENO || fd == own)
            continue;
        const int flags = ::fcntl(int(fd), F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            posix_spawn_file_actions_addclose(actions, int(fd));
    }
    ::closedir(folder);
#endif
}

class COpenerWatch : public QObject
{
public:
    COpenerWatch(pid_t pid, std::function<void()> failed, QObject* parent)
        : QObject(parent), m_pid(pid), m_failed(std::move(failed))
    {
        // Through syscall(): glibc 2.36 declares its wrapper without C linkage.
        m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (m_pidfd >= 0) {
            auto* notifier = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, [this] { Check(); });
        } else {
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this] { Check(); });
            timer->start(POLL_MS);
        }
    }

    ~COpenerWatch() override
    {
        if (m_pidfd >= 0)
            ::close(m_pidfd);
    }

private:
    void Check()
    {
        if (m_ended)
            return;
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == 0)
            return;
        // Reaped, or reaped by someone else (then its status is unknown): nothing more to watch.
        m_ended = true;
        deleteLater();
        const bool failedStatus = done == m_pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (failedStatus && m_failed) {
            // The report may open a box with an event loop of its own: this object goes only
            // after it, and is not asked again meanwhile.
            const std::function<void()> failed = std::move(m_failed);
            failed();
        }
    }

    pid_t m_pid;
    int m_pidfd = -1;
    bool m_ended = false;
    std::function<void()> m_failed;
};

QString OpenerArgument(const QString& pathOrUrl)
{
    // A local path with a fragment ("help.htm#Main_Contents") keeps the fragment.
    const int hash = pathOrUrl.indexOf(QLatin1Char('#'));
    const QString path = hash < 0 ? pathOrUrl : pathOrUrl.left(hash);
    if (!QFileInfo(path).isAbsolute())
        return pathOrUrl;
    QUrl url = QUrl::fromLocalFile(path);
    if (hash >= 0)
        url.setFragment(pathOrUrl.mid(hash + 1));
    return url.toString(QUrl::FullyEncoded);
}

}  // namespace

bool OpenWithDesktop(const QString& pathOrUrl, QObject* context, std::function<void()> failed)
{
    QByteArray program(OPENER);
    QByteArray argument = OpenerArgument(pathOrUrl).toLocal8Bit();
    char* argv[] = {program.data(), argument.data(), nullptr};

    // The opener and the viewer it starts may outlive us: they get none of our descriptors
    // (the single-instance lock among them) and no terminal output of ours.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    CloseOthersInChild(&actions);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;

    QObject* parent = context ? context : QCoreApplication::instance();
    if (parent)
        new COpenerWatch(pid, context ? std::move(failed) : std::function<void()>(), parent);
    return true;
}
