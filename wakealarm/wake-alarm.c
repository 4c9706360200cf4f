// SPDX-License-Identifier: GPL-3.0-or-later
/* tavrel-wake-alarm: wakes the machine from suspension at a given time.
 *
 *   tavrel-wake-alarm DUE PARENT        arm the alarm for DUE (seconds since the epoch, UTC)
 *                                       and hold it for the process PARENT
 *   tavrel-wake-alarm --in MS PARENT    arm the alarm MS milliseconds from now on the
 *                                       boot-time clock, for a count started by PARENT
 *   tavrel-wake-alarm --check           tell by the exit status whether an alarm can be armed
 *
 * Arming a timer on an alarm clock needs CAP_WAKE_ALARM, which a user's programs lack; this
 * helper is installed with that one file capability so that the timer can wake the machine
 * for a normal user. It takes nothing but numbers, drops the capability as soon as the timer
 * is armed, and never outlives the due time.
 *
 * DUE is a time of day: the timer runs on CLOCK_REALTIME_ALARM in absolute time, so a change
 * of the wall clock moves the due time with it, and it is held only while the program that
 * started it lives: the helper ends when stdin (a pipe from the parent) is closed, on
 * SIGTERM, SIGINT or SIGHUP, and when its parent ends (the parent-death signal).
 *
 * --in is the end point of a count, which no setting of the clock moves: the timer runs on
 * CLOCK_BOOTTIME_ALARM with a relative expiry (at most a year). It outlives the program that
 * started it, so that a count whose program was ended (the session closed, the program
 * killed) still wakes the machine, where the user's timer starts the program again. It ends
 * early only when told to: the line "stop" on stdin, SIGTERM or SIGINT. The end of stdin
 * without that line, SIGHUP and the end of the parent leave the alarm armed.
 *
 * Once armed it writes "armed" on stdout. The exit statuses are in WakeAlarmStatus.h; a
 * refused argument is also told on stderr. */

#define _GNU_SOURCE
#include "wakealarm/WakeAlarmStatus.h"

#include <errno.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

/* Reads a plain decimal number: digits only, no sign, no spaces. Returns WAKE_ALARM_DUE (0)
 * with the value, or the status that refuses the text. */
static int ParseNumber(const char* text, long long max, long long* value)
{
    if (*text == '\0')
        return WAKE_ALARM_NOT_A_NUMBER;
    long long result = 0;
    int overflow = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return WAKE_ALARM_NOT_A_NUMBER;
        /* The remaining digits are still checked, so "99999999999999999999x" is no number. */
        if (!overflow && result > (max - (*p - '0')) / 10)
            overflow = 1;
        if (!overflow)
            result = result * 10 + (*p - '0');
    }
    if (overflow)
        return WAKE_ALARM_OVERFLOW;
    *value = result;
    return 0;
}

static int CreateAlarmTimer(clockid_t clock, int* fd)
{
    *fd = timerfd_create(clock, TFD_CLOEXEC);
    if (*fd >= 0)
        return 0;
    if (errno == EPERM)
        return WAKE_ALARM_NO_PERMISSION;
    /* Without a real-time clock that can wake the machine the alarm clocks do not exist. */
    if (errno == EINVAL || errno == ENODEV || errno == EOPNOTSUPP)
        return WAKE_ALARM_UNSUPPORTED;
    return WAKE_ALARM_FAILED;
}

/* Gives up every capability; the armed timer needs none to run or to be read. */
static void DropCapabilities(void)
{
    struct __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    struct __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3];
    memset(data, 0, sizeof(data));
    syscall(SYS_capset, &header, data);
}

static int WriteAll(int fd, const char* text)
{
    size_t left = strlen(text);
    while (left > 0) {
        const ssize_t written = write(fd, text, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return -1;
        text += written;
        left -= (size_t)written;
    }
    return 0;
}

/* Whether fd is a pipe or a socket: only then does its end mean the parent's request to stop.
 * A helper run by hand with stdin on a terminal or /dev/null holds its alarm. */
static int IsStopChannel(int fd)
{
    struct stat info;
    if (fstat(fd, &info) != 0)
        return 0;
    return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}

/* Writes one line on stderr: "tavrel-wake-alarm: " and the text. */
static int Refuse(int status, const char* text)
{
    const int saved = errno;
    WriteAll(STDERR_FILENO, "tavrel-wake-alarm: ");
    WriteAll(STDERR_FILENO, text);
    WriteAll(STDERR_FILENO, "\n");
    errno = saved;
    return status;
}

/* Whether the bytes read from stdin so far end a line "stop". Keeps the last few bytes. */
static int SawStop(char* tail, size_t size, const char* bytes, ssize_t got)
{
    for (ssize_t i = 0; i < got; ++i) {
        memmove(tail, tail + 1, size - 2);
        tail[size - 2] = bytes[i];
        tail[size - 1] = '\0';
        if (strcmp(tail + size - 1 - 5, "stop\n") == 0)
            return 1;
    }
    return 0;
}

/* How an armed timer is held before it is due. A time of day is held only while the program
 * that asked for it lives: the end of stdin and SIGHUP stop it too. The end point of a count
 * outlives its program: only the line "stop" on stdin, SIGTERM or SIGINT stop it. */
enum Holding
{
    WHILE_PARENT_LIVES,
    UNTIL_TOLD_TO_STOP
};

static int Hold(int timer, int signals, int watchStdin, enum Holding holding)
{
    struct pollfd fds[3] = {
        {timer, POLLIN, 0},
        {signals, POLLIN, 0},
        {STDIN_FILENO, POLLIN, 0},
    };
    char tail[8] = {0};
    nfds_t count = watchStdin ? 3 : 2;
    for (;;) {
        if (poll(fds, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            return WAKE_ALARM_FAILED;
        }
        if (fds[0].revents & POLLIN) {
            uint64_t expirations = 0;
            if (read(timer, &expirations, sizeof(expirations)) == (ssize_t)sizeof(expirations))
                return WAKE_ALARM_DUE;
            /* A clock change may make a read fail with ECANCELED; the timer stays armed. */
        }
        if (fds[1].revents & POLLIN) {
            if (holding == WHILE_PARENT_LIVES)
                return WAKE_ALARM_STOPPED;
            struct signalfd_siginfo info;
            if (read(signals, &info, sizeof(info)) == (ssize_t)sizeof(info) &&
                info.ssi_signo != SIGHUP)
                return WAKE_ALARM_STOPPED;
        }
        if (count == 3 && fds[2].revents) {
            char bytes[64];
            const ssize_t got = read(STDIN_FILENO, bytes, sizeof(bytes));
            if (holding == UNTIL_TOLD_TO_STOP && got > 0 && SawStop(tail, sizeof(tail), bytes, got))
                return WAKE_ALARM_STOPPED;
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
                /* The parent closed its end or ended. */
                if (holding == WHILE_PARENT_LIVES)
                    return WAKE_ALARM_STOPPED;
                count = 2;
            }
        }
    }
}

/* Blocks the stop signals and opens a signalfd for them, so that each ends the helper with its
 * status. Returns the descriptor, or -1. */
static int OpenStopSignals(void)
{
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGHUP);
    if (sigprocmask(SIG_BLOCK, &stops, NULL) != 0)
        return -1;
    signal(SIGPIPE, SIG_IGN);
    return signalfd(-1, &stops, SFD_CLOEXEC);
}

/* The timer is armed: the capability goes, "armed" is told (the parent may stop reading; the
 * alarm is held all the same), and the timer is held until it is due or stopped. */
static int HoldArmed(int timer, int signals, enum Holding holding)
{
    DropCapabilities();
    WriteAll(STDOUT_FILENO, WAKE_ALARM_ARMED_LINE);
    return Hold(timer, signals, IsStopChannel(STDIN_FILENO), holding);
}

/* The latest relative expiry accepted, in ms: a year. A count is never longer. */
#define WAKE_ALARM_MAX_IN_MS (366LL * 24 * 3600 * 1000)

static int ArmIn(const char* inText, const char* parentText)
{
    long long in = 0;
    long long parent = 0;
    int status = ParseNumber(inText, INT64_MAX, &in);
    if (status == WAKE_ALARM_NOT_A_NUMBER)
        return Refuse(status, "the expiry is no plain number of milliseconds");
    if (status != 0 || in > WAKE_ALARM_MAX_IN_MS)
        return Refuse(WAKE_ALARM_OVERFLOW, "the expiry lies more than a year ahead");
    if (in == 0)
        return Refuse(WAKE_ALARM_PAST, "the expiry must lie after now");
    status = ParseNumber(parentText, INT32_MAX, &parent);
    if (status != 0)
        return Refuse(WAKE_ALARM_NOT_A_NUMBER, "the parent is no process id");

    const int signals = OpenStopSignals();
    if (signals < 0)
        return WAKE_ALARM_FAILED;
    if (getppid() != (pid_t)parent)
        return WAKE_ALARM_ORPHAN;

    int timer = -1;
    status = CreateAlarmTimer(CLOCK_BOOTTIME_ALARM, &timer);
    if (status != 0)
        return status;
    struct itimerspec when;
    memset(&when, 0, sizeof(when));
    when.it_value.tv_sec = (time_t)(in / 1000);
    when.it_value.tv_nsec = (long)(in % 1000) * 1000000L;
    if (timerfd_settime(timer, 0, &when, NULL) != 0)
        return WAKE_ALARM_FAILED;
    return HoldArmed(timer, signals, UNTIL_TOLD_TO_STOP);
}

int main(int argc, char* argv[])
{
    if (argc >= 2 && strcmp(argv[1], "--in") == 0) {
        if (argc != 4)
            return Refuse(WAKE_ALARM_USAGE, "usage: tavrel-wake-alarm --in MS PARENT");
        return ArmIn(argv[2], argv[3]);
    }
    if (argc == 2 && strcmp(argv[1], "--check") == 0) {
        int timer = -1;
        return CreateAlarmTimer(CLOCK_REALTIME_ALARM, &timer);
    }
    if (argc != 3)
        return WAKE_ALARM_USAGE;

    long long due = 0;
    long long parent = 0;
    int status = ParseNumber(argv[1], WAKE_ALARM_MAX_SECONDS, &due);
    if (status != 0)
        return status;
    status = ParseNumber(argv[2], INT32_MAX, &parent);
    if (status != 0)
        return status == WAKE_ALARM_OVERFLOW ? WAKE_ALARM_NOT_A_NUMBER : status;

    /* The stop signals are taken through a signalfd, so that each ends the helper with its
     * status; the parent-death signal among them. They are blocked before the parent-death
     * signal is asked for, so that none is lost in between. */
    const int signals = OpenStopSignals();
    if (signals < 0)
        return WAKE_ALARM_FAILED;
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0)
        return WAKE_ALARM_FAILED;
    /* A parent that ended before the signal was asked for would never send it. */
    if (getppid() != (pid_t)parent)
        return WAKE_ALARM_ORPHAN;

    struct timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        return WAKE_ALARM_FAILED;
    if (due <= (long long)now.tv_sec)
        return WAKE_ALARM_PAST;

    int timer = -1;
    status = CreateAlarmTimer(CLOCK_REALTIME_ALARM, &timer);
    if (status != 0)
        return status;
    struct itimerspec when;
    memset(&when, 0, sizeof(when));
    when.it_value.tv_sec = (time_t)due;
    if (timerfd_settime(timer, TFD_TIMER_ABSTIME, &when, NULL) != 0)
        return errno == EINVAL ? WAKE_ALARM_OVERFLOW : WAKE_ALARM_FAILED;
    return HoldArmed(timer, signals, WHILE_PARENT_LIVES);
}
