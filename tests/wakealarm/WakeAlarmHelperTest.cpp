// SPDX-License-Identifier: GPL-3.0-or-later
#include "wakealarm/WakeAlarmStatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// How long a test waits for the helper before it counts as hung: far above what any step
// takes, so that it only ends a test that would otherwise never end.
constexpr auto HANG = std::chrono::seconds(20);

// A helper started with pipes on stdin and stdout.
struct Helper
{
    pid_t pid = -1;
    int in = -1;   // the write end of the helper's stdin
    int out = -1;  // the read end of the helper's stdout

    ~Helper()
    {
        if (in >= 0)
            ::close(in);
        if (out >= 0)
            ::close(out);
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    void CloseStdin()
    {
        ::close(in);
        in = -1;
    }

    // The exit status once the helper ends, -1 for a signal, nullopt when it hangs.
    std::optional<int> Wait()
    {
        const auto deadline = std::chrono::steady_clock::now() + HANG;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }

    // One line of the helper's stdout, empty at its end.
    std::string ReadLine()
    {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + HANG;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd fd{out, POLLIN, 0};
            if (::poll(&fd, 1, 50) <= 0)
                continue;
            char c = 0;
            if (::read(out, &c, 1) != 1)
                return line;
            line += c;
            if (c == '\n')
                return line;
        }
        return line;
    }
};

// Starts program with arguments (argv[0] is program); stdin and stdout are pipes.
std::unique_ptr<Helper> Start(const std::vector<std::string>& arguments)
{
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    auto helper = std::make_unique<Helper>();
    const int spawned =
        ::posix_spawnp(&helper->pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    helper->in = in[1];
    helper->out = out[0];
    if (spawned != 0) {
        helper->pid = -1;
        return nullptr;
    }
    return helper;
}

std::string Self()
{
    return std::to_string(::getpid());
}

// The wall clock as the helper reads it (time() reads a coarser clock that lags by a tick).
int64_t Now()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec);
}

// What /proc/PID/fdinfo tells of the helper's timerfd.
struct TimerInfo
{
    int clockId = -1;
    int settimeFlags = -1;
    int64_t remainingSeconds = -1;
};

std::optional<TimerInfo> ReadTimer(pid_t pid)
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const QByteArray path = QFile::encodeName(fd.filePath());
        if (::readlink(path.constData(), target, sizeof(target) - 1) < 0 ||
            std::string(target) != "anon_inode:[timerfd]")
            continue;
        QFile file(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd.fileName()));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        TimerInfo info;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith("clockid:"))
                info.clockId = line.mid(8).trimmed().toInt();
            else if (line.startsWith("settime flags:"))
                info.settimeFlags = line.mid(14).trimmed().toInt(nullptr, 8);
            else if (line.startsWith("it_value:"))
                info.remainingSeconds = line.mid(line.indexOf('(') + 1).split(',')[0].toLongLong();
        }
        return info;
    }
    return std::nullopt;
}

// The effective capabilities of a process, from /proc/PID/status.
uint64_t EffectiveCapabilities(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return ~0ull;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("CapEff:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    }
    return ~0ull;
}

constexpr int CLOCK_ID_REALTIME_ALARM = 8;
constexpr int TFD_ABSTIME_FLAG = 1;

// Arms the helper for a due time, checks the timer the kernel holds for it, and checks that
// it gave up its capability once armed.
void ExpectArmed(Helper& helper, int64_t due)
{
    ASSERT_EQ(helper.ReadLine(), WAKE_ALARM_ARMED_LINE);
    const std::optional<TimerInfo> timer = ReadTimer(helper.pid);
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->clockId, CLOCK_ID_REALTIME_ALARM);
    EXPECT_EQ(timer->settimeFlags, TFD_ABSTIME_FLAG);
    const int64_t left = due - Now();
    EXPECT_LE(timer->remainingSeconds, left);
    EXPECT_GE(timer->remainingSeconds, left - 2);
    EXPECT_EQ(EffectiveCapabilities(helper.pid), 0u);
}

TEST(WakeAlarmHelperTest, RefusesWhatItCannotPlace)
{
    struct Case
    {
        std::vector<std::string> arguments;  // after the program
        int status;
    };
    const std::string past = std::to_string(Now() - 10);
    const std::string now = std::to_string(Now());
    const std::string soon = std::to_string(Now() + 600);
    const Case cases[] = {
        {{}, WAKE_ALARM_USAGE},
        {{soon}, WAKE_ALARM_USAGE},
        {{soon, Self(), "x"}, WAKE_ALARM_USAGE},
        {{"", Self()}, WAKE_ALARM_NOT_A_NUMBER},
        {{"abc", Self()}, WAKE_ALARM_NOT_A_NUMBER},
        {{soon + "x", Self()}, WAKE_ALARM_NOT_A_NUMBER},
        {{"-" + soon, Self()}, WAKE_ALARM_NOT_A_NUMBER},
        {{"+" + soon, Self()}, WAKE_ALARM_NOT_A_NUMBER},
        {{" " + soon, Self()}, WAKE_ALARM_NOT_A_NUMBER},
        {{soon + ".5", Self()}, WAKE_ALARM_NOT_A_NUMBER},
        {{"0x10", Self()}, WAKE_ALARM_NOT_A_NUMBER},
        {{"99999999999999999999x", Self()}, WAKE_ALARM_NOT_A_NUMBER},
        {{soon, "me"}, WAKE_ALARM_NOT_A_NUMBER},
        {{soon, "99999999999"}, WAKE_ALARM_NOT_A_NUMBER},
        {{"99999999999999999999", Self()}, WAKE_ALARM_OVERFLOW},
        {{"9223372036854775808", Self()}, WAKE_ALARM_OVERFLOW},
        {{"9223372036", Self()}, WAKE_ALARM_OVERFLOW},
        {{"0", Self()}, WAKE_ALARM_PAST},
        {{past, Self()}, WAKE_ALARM_PAST},
        {{now, Self()}, WAKE_ALARM_PAST},
        // A parent that is not the helper's: it has ended before the helper could ask for
        // the parent-death signal.
        {{soon, "1"}, WAKE_ALARM_ORPHAN},
        {{soon, "0"}, WAKE_ALARM_ORPHAN},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {TAVREL_WAKE_ALARM};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        std::unique_ptr<Helper> helper = Start(arguments);
        ASSERT_TRUE(helper);
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += "'" + argument + "' ";
        EXPECT_EQ(helper->ReadLine(), "") << shown;  // never armed
        EXPECT_EQ(helper->Wait(), c.status) << shown;
    }
}

TEST(WakeAlarmHelperTest, HoldsARealtimeAlarmUntilToldToStop)
{
    for (const char* stop : {"stdin", "SIGTERM", "SIGINT", "SIGHUP"}) {
        const int64_t due = Now() + 600;
        std::unique_ptr<Helper> helper = Start({TAVREL_WAKE_ALARM, std::to_string(due), Self()});
        ASSERT_TRUE(helper);
        ExpectArmed(*helper, due);
        if (std::string(stop) == "stdin")
            helper->CloseStdin();
        else
            ::kill(helper->pid, std::string(stop) == "SIGTERM"  ? SIGTERM
                                : std::string(stop) == "SIGINT" ? SIGINT
                                                                : SIGHUP);
        EXPECT_EQ(helper->Wait(), WAKE_ALARM_STOPPED) << stop;
    }
}

TEST(WakeAlarmHelperTest, EndsAtTheDueTime)
{
    const int64_t due = Now() + 2;
    std::unique_ptr<Helper> helper = Start({TAVREL_WAKE_ALARM, std::to_string(due), Self()});
    ASSERT_TRUE(helper);
    ASSERT_EQ(helper->ReadLine(), WAKE_ALARM_ARMED_LINE);
    EXPECT_EQ(helper->Wait(), WAKE_ALARM_DUE);
    EXPECT_GE(Now(), due);
}

// The parent-death signal ends a helper whose parent is killed outright, even where stdin is
// no pipe from the parent. The test process takes in the orphaned helper (a child subreaper)
// so that it sees the helper's status.
TEST(WakeAlarmHelperTest, EndsWhenItsParentIsKilled)
{
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const int64_t due = Now() + 600;
    // A shell starts the helper in the background, where its stdin is /dev/null, and waits.
    // It ignores SIGTERM for its children, as nohup does SIGHUP: the helper, which blocks the
    // signal and reads it from a signalfd, still gets the parent-death signal.
    std::unique_ptr<Helper> shell =
        Start({"sh", "-c", "trap '' TERM; \"$0\" \"$1\" $$ & echo $!; wait", TAVREL_WAKE_ALARM,
               std::to_string(due)});
    ASSERT_TRUE(shell);
    pid_t helper = -1;
    bool armed = false;
    for (int i = 0; i < 2; ++i) {
        const std::string line = shell->ReadLine();
        if (line == WAKE_ALARM_ARMED_LINE)
            armed = true;
        else
            helper = static_cast<pid_t>(std::stol(line));
    }
    ASSERT_TRUE(armed);
    ASSERT_GT(helper, 0);
    const std::optional<TimerInfo> timer = ReadTimer(helper);
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->clockId, CLOCK_ID_REALTIME_ALARM);

    ::kill(shell->pid, SIGKILL);
    ASSERT_EQ(shell->Wait(), -1);
    Helper orphan;
    orphan.pid = helper;
    EXPECT_EQ(orphan.Wait(), WAKE_ALARM_STOPPED);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

constexpr int CLOCK_ID_BOOTTIME_ALARM = 9;

// The helper's stderr for a run with these arguments, and its status.
std::pair<std::string, int> RunRefused(const std::vector<std::string>& arguments)
{
    std::string command = "'" + std::string(TAVREL_WAKE_ALARM) + "'";
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    command += " 2>&1 </dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string text;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof(buffer), pipe))
        text += buffer;
    const int status = pipe ? ::pclose(pipe) : -1;
    return {text, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The expiry of a count's alarm: a relative time in ms, after now and at most a year ahead.
// A refusal comes with a line on stderr.
TEST(WakeAlarmHelperTest, RelativeExpiryRefusesWhatItCannotPlace)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int status;
        const char* told;
    };
    // popen's shell is the helper's parent.
    const Case cases[] = {
        {{"--in", "0", "1"}, WAKE_ALARM_PAST, "after now"},
        {{"--in", "-5000", "1"}, WAKE_ALARM_NOT_A_NUMBER, "no plain number"},
        {{"--in", "1e3", "1"}, WAKE_ALARM_NOT_A_NUMBER, "no plain number"},
        {{"--in", "31708800001", "1"}, WAKE_ALARM_OVERFLOW, "more than a year"},
        {{"--in", "99999999999999999999999", "1"}, WAKE_ALARM_OVERFLOW, "more than a year"},
        {{"--in", "5000", "x"}, WAKE_ALARM_NOT_A_NUMBER, "no process id"},
        {{"--in", "5000"}, WAKE_ALARM_USAGE, "usage"},
    };
    for (const Case& c : cases) {
        const auto [told, status] = RunRefused(c.arguments);
        EXPECT_EQ(status, c.status) << c.arguments[1];
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_EQ(told.rfind("tavrel-wake-alarm: ", 0), 0u) << told;
    }
}

// A count's alarm runs on the boot-time alarm clock with a relative expiry. Only the stop line
// or SIGTERM ends it early: the end of stdin and SIGHUP leave it armed, and it ends at its
// due time.
TEST(WakeAlarmHelperTest, CountAlarmHoldsUntilStoppedOrDue)
{
    for (const char* stop : {"line", "SIGTERM"}) {
        std::unique_ptr<Helper> helper = Start({TAVREL_WAKE_ALARM, "--in", "600000", Self()});
        ASSERT_TRUE(helper);
        ASSERT_EQ(helper->ReadLine(), WAKE_ALARM_ARMED_LINE);
        const std::optional<TimerInfo> timer = ReadTimer(helper->pid);
        ASSERT_TRUE(timer);
        EXPECT_EQ(timer->clockId, CLOCK_ID_BOOTTIME_ALARM);
        EXPECT_EQ(timer->settimeFlags, 0);
        EXPECT_GE(timer->remainingSeconds, 598);
        EXPECT_LE(timer->remainingSeconds, 600);
        EXPECT_EQ(EffectiveCapabilities(helper->pid), 0u);
        ::kill(helper->pid, SIGHUP);
        if (std::string(stop) == "line") {
            // The line may come in parts.
            ASSERT_EQ(::write(helper->in, "st", 2), 2);
            ASSERT_EQ(::write(helper->in, "op\n", 3), 3);
        } else {
            ::kill(helper->pid, SIGTERM);
        }
        EXPECT_EQ(helper->Wait(), WAKE_ALARM_STOPPED) << stop;
    }

    std::unique_ptr<Helper> helper = Start({TAVREL_WAKE_ALARM, "--in", "1500", Self()});
    ASSERT_TRUE(helper);
    ASSERT_EQ(helper->ReadLine(), WAKE_ALARM_ARMED_LINE);
    const auto armed = std::chrono::steady_clock::now();
    ::kill(helper->pid, SIGHUP);
    helper->CloseStdin();
    EXPECT_EQ(helper->Wait(), WAKE_ALARM_DUE);
    EXPECT_GE(std::chrono::steady_clock::now() - armed, std::chrono::milliseconds(1400));
}

// A count's alarm outlives a parent that is killed, and ends at its due time, never later.
TEST(WakeAlarmHelperTest, CountAlarmOutlivesItsParentUntilDue)
{
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    std::unique_ptr<Helper> shell = Start(
        {"sh", "-c", "\"$0\" --in 2000 $$ & echo $!; wait", TAVREL_WAKE_ALARM});
    ASSERT_TRUE(shell);
    pid_t helper = -1;
    bool armed = false;
    for (int i = 0; i < 2; ++i) {
        const std::string line = shell->ReadLine();
        if (line == WAKE_ALARM_ARMED_LINE)
            armed = true;
        else
            helper = static_cast<pid_t>(std::stol(line));
    }
    ASSERT_TRUE(armed);
    const auto start = std::chrono::steady_clock::now();
    ::kill(shell->pid, SIGKILL);
    ASSERT_EQ(shell->Wait(), -1);
    Helper orphan;
    orphan.pid = helper;
    EXPECT_EQ(orphan.Wait(), WAKE_ALARM_DUE);
    const auto held = std::chrono::steady_clock::now() - start;
    EXPECT_GE(held, std::chrono::milliseconds(1500));
    EXPECT_LE(held, std::chrono::milliseconds(10000));
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// A normal user gets the alarm through the helper's file capability, and a clear refusal from
// a copy without it.
TEST(WakeAlarmHelperTest, ANormalUserNeedsTheFileCapability)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to set a file capability and to change user";
    const QString setcap = QStandardPaths::findExecutable(
        QStringLiteral("setcap"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setcap.isEmpty() || setpriv.isEmpty())
        GTEST_SKIP() << "setcap (libcap2-bin) and setpriv (util-linux) are needed";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther);
    const QString with = dir.filePath(QStringLiteral("with"));
    const QString without = dir.filePath(QStringLiteral("without"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVREL_WAKE_ALARM), with));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVREL_WAKE_ALARM), without));
    const auto executable =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    QFile::setPermissions(with, executable);
    QFile::setPermissions(without, executable);
    std::unique_ptr<Helper> set =
        Start({setcap.toStdString(), "cap_wake_alarm=ep", with.toStdString()});
    ASSERT_TRUE(set);
    ASSERT_EQ(set->Wait(), 0) << "the file system of " << dir.path().toStdString()
                              << " takes no capabilities";

    const std::vector<std::string> asNobody = {setpriv.toStdString(), "--reuid=65534",
                                               "--regid=65534", "--clear-groups"};
    const int64_t due = Now() + 600;
    {
        std::vector<std::string> arguments = asNobody;
        arguments.insert(arguments.end(), {with.toStdString(), std::to_string(due), Self()});
        std::unique_ptr<Helper> helper = Start(arguments);
        ASSERT_TRUE(helper);
        ExpectArmed(*helper, due);
        helper->CloseStdin();
        EXPECT_EQ(helper->Wait(), WAKE_ALARM_STOPPED);
    }
    for (const char* check : {"arm", "--check"}) {
        std::vector<std::string> arguments = asNobody;
        arguments.push_back(without.toStdString());
        if (std::string(check) == "arm")
            arguments.insert(arguments.end(), {std::to_string(due), Self()});
        else
            arguments.push_back(check);
        std::unique_ptr<Helper> helper = Start(arguments);
        ASSERT_TRUE(helper);
        EXPECT_EQ(helper->ReadLine(), "") << check;
        EXPECT_EQ(helper->Wait(), WAKE_ALARM_NO_PERMISSION) << check;
    }
    std::vector<std::string> arguments = asNobody;
    arguments.insert(arguments.end(), {with.toStdString(), "--check"});
    std::unique_ptr<Helper> check = Start(arguments);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->Wait(), 0);
}

}  // namespace
