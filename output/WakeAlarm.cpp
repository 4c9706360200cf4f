// SPDX-License-Identifier: GPL-3.0-or-later
// pipe2 is declared under _GNU_SOURCE by glibc and musl, which the C++ compiler sets anyway.
#define _GNU_SOURCE 1
#include "output/WakeAlarm.h"

#include "platform/install/InstallPaths.h"
#include "platform/power/RunProgram.h"
#include "wakealarm/WakeAlarmStatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

extern char** environ;

namespace {

// The helper answers within milliseconds; these only bound a helper that hangs.
constexpr int ANSWER_WAIT_MS = 2000;
constexpr auto END_WAIT = std::chrono::milliseconds(1000);

constexpr const char* HELPER_NAME = "tavrel-wake-alarm";

// Starts the helper with the arguments, its stdin on a socket and its stdout on a pipe that
// only it and we hold (our ends are closed in every other child). Returns its pid, or -1.
// The stdin socket lets the stop line go to a helper that has ended without a SIGPIPE.
pid_t Spawn(const QString& path, const QList<QByteArray>& arguments, int* in, int* out)
{
    int stdinPipe[2];
    int stdoutPipe[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, stdinPipe) != 0)
        return -1;
    if (::pipe2(stdoutPipe, O_CLOEXEC) != 0) {
        ::close(stdinPipe[0]);
        ::close(stdinPipe[1]);
        return -1;
    }
    const QByteArray program = QFile::encodeName(path);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.constData()));
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdinPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, stdoutPipe[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(stdinPipe[0]);
    ::close(stdoutPipe[1]);
    if (spawned != 0) {
        ::close(stdinPipe[1]);
        ::close(stdoutPipe[0]);
        return -1;
    }
    *in = stdinPipe[1];
    *out = stdoutPipe[0];
    return pid;
}

// Reads the helper's first line: true when it is the armed line, false at its end (the
// helper failed) or when none came in time.
bool ReadArmed(int fd)
{
    QByteArray line;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(ANSWER_WAIT_MS);
    while (!line.endsWith('\n')) {
        // The time left is worked out anew for each poll, so a line that comes in pieces cannot
        // stretch the limit: after 1500 ms the next poll waits at most 500.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buffer[16];
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        line.append(buffer, got);
    }
    // Everything received is compared, the newline included, so other text before the armed line
    // also counts as a failure.
    return line == WAKE_ALARM_ARMED_LINE;
}

}  // namespace

CWakeAlarm::CWakeAlarm(QString helperPath) : m_helperPath(std::move(helperPath)) {}

CWakeAlarm::~CWakeAlarm()
{
    End();
}

int CWakeAlarm::Arm(int64_t dueUtcSeconds)
{
    return Start({QByteArray::number(static_cast<qint64>(dueUtcSeconds)),
                  QByteArray::number(static_cast<qint64>(::getpid()))},
                 false);
}

int CWakeAlarm::ArmIn(int64_t inMs)
{
    return Start({QByteArrayLiteral("--in"), QByteArray::number(static_cast<qint64>(inMs)),
                  QByteArray::number(static_cast<qint64>(::getpid()))},
                 true);
}

int CWakeAlarm::Start(const QList<QByteArray>& arguments, bool outlives)
{
    End();
    if (m_helperPath.isEmpty())
        return NOT_STARTED;
    int in = -1;
    int out = -1;
    const pid_t pid = Spawn(m_helperPath, arguments, &in, &out);
    if (pid < 0)
        return NOT_STARTED;
    const bool armed = ReadArmed(out);
    ::close(out);
    if (armed) {
        m_pid = pid;
        m_stdin = in;
        m_outlives = outlives;
        return ARMED;
    }
    ::close(in);
    // A helper that refused has ended; one that did not answer is ended here.
    const int status = ReapChild(pid, END_WAIT);
    return status < 0 ? NOT_STARTED : status;
}

void CWakeAlarm::End()
{
    if (m_pid <= 0)
        return;
    // The stop line, then the end of stdin, is the request to end (the end alone is enough
    // for an alarm at a time of day); a helper whose due time came has ended already.
    if (m_outlives) {
        static constexpr char STOP[] = "stop\n";
        [[maybe_unused]] const ssize_t sent = ::send(m_stdin, STOP, sizeof(STOP) - 1, MSG_NOSIGNAL);
    }
    ::close(m_stdin);
    m_stdin = -1;
    ReapChild(m_pid, END_WAIT);
    m_pid = -1;
}

void CWakeAlarm::Release()
{
    if (m_pid <= 0)
        return;
    // Without the stop line the alarm of a count holds to its due time; the helper is no
    // longer this object's to reap.
    ::close(m_stdin);
    m_stdin = -1;
    if (!m_outlives)
        ReapChild(m_pid, END_WAIT);
    m_pid = -1;
}

int64_t CWakeAlarm::StartTimeOf(pid_t pid)
{
    if (pid <= 0)
        return -1;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The name in parentheses may hold blanks and parentheses; the fields after the last
    // ')' are the third onwards, and the start time is the 22nd.
    const QByteArray stat = file.readAll();
    const qsizetype name = stat.lastIndexOf(')');
    if (name < 0)
        return -1;
    const QList<QByteArray> fields = stat.mid(name + 1).simplified().split(' ');
    if (fields.size() < 20)
        return -1;
    bool ok = false;
    const qint64 start = fields[19].toLongLong(&ok);
    return ok ? start : -1;
}

bool CWakeAlarm::EndLeftOver(pid_t pid, int64_t startTime)
{
    if (pid <= 1 || pid == ::getpid() || startTime < 0 || StartTimeOf(pid) != startTime)
        return false;
    // The helper itself, or the interpreter that runs it, is named first on its command line.
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> words = file.readAll().split('\0');
    bool helper = false;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i)
        helper = helper ||
                 QFileInfo(QFile::decodeName(words[i])).fileName() == QLatin1String(HELPER_NAME);
    // SIGTERM withdraws a count's alarm, as the stop line does.
    return helper && ::kill(pid, SIGTERM) == 0;
}

int CWakeAlarm::Check(const QString& helperPath)
{
    if (helperPath.isEmpty())
        return NOT_STARTED;
    int in = -1;
    int out = -1;
    const pid_t pid = Spawn(helperPath, {QByteArrayLiteral("--check")}, &in, &out);
    if (pid < 0)
        return NOT_STARTED;
    ::close(in);
    ::close(out);
    const int status = ReapChild(pid, std::chrono::milliseconds(ANSWER_WAIT_MS));
    return status < 0 ? NOT_STARTED : status;
}

QString CWakeAlarm::DefaultHelperPath()
{
    const QDir folder(InstallPaths::ProgramFolder());
    for (const QString& candidate :
         {folder.filePath(QLatin1String(HELPER_NAME)),
          QDir(InstallPaths::HelperFolder()).filePath(QLatin1String(HELPER_NAME))}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return QString();
}

QString CWakeAlarm::StatusText(int status)
{
    switch (status) {
    // Arm reports success as ARMED and Check as 0, so both share one text.
    case ARMED:
    case 0:
        return QStringLiteral("the wake alarm works");
    case WAKE_ALARM_NO_PERMISSION:
        return QStringLiteral("tavrel-wake-alarm lacks the capability cap_wake_alarm "
                              "(sudo setcap cap_wake_alarm=ep on it, or install Tavrel)");
    case WAKE_ALARM_UNSUPPORTED:
        return QStringLiteral("this machine has no real-time clock that can wake it");
    case NOT_STARTED:
        return QStringLiteral("tavrel-wake-alarm is missing or does not answer");
    default:
        return QStringLiteral("tavrel-wake-alarm failed with status %1").arg(status);
    }
}
