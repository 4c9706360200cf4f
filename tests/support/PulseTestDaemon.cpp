// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/PulseTestDaemon.h"

#include "platform/audio/SinkControl.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a pulseaudio process inside a temporary folder and watches who is connected to it. The
// constructor makes the folder and derives the server address from it; Start forks, lets the child
// become the daemon and polls until it answers or ends. m_pid is above 0 only while there is a
// child to reap, and both Kill and a failed start set it back to -1. ListClients runs pactl
// against the daemon, and WaitClients repeats that look until the count fits. When a start fails
// after the fork, the daemon's log becomes part of the error text.
CPulseTestDaemon::CPulseTestDaemon()
{
    char pattern[] = "/tmp/tavrel-pulse-XXXXXX";
    if (const char* made = mkdtemp(pattern))
        m_folder = made;
    m_server = "unix:" + m_folder + "/run/native";
}

CPulseTestDaemon::~CPulseTestDaemon()
{
    // The daemon must be gone before its folder is removed, or it could still write there.
    Kill();
    if (!m_folder.empty())
        std::system(("rm -rf '" + m_folder + "'").c_str());
}

std::string CPulseTestDaemon::ReadLog() const
{
    std::ifstream log(m_folder + "/daemon.log");
    std::stringstream text;
    text << log.rdbuf();
    return text.str();
}

bool CPulseTestDaemon::Start()
{
    if (m_folder.empty()) {
        m_error = "no temporary folder";
        return false;
    }
    const std::string home = m_folder + "/home";
    const std::string run = m_folder + "/run";
    mkdir(home.c_str(), 0700);
    mkdir(run.c_str(), 0700);
    const std::string socket = run + "/native";
    const std::string logPath = m_folder + "/daemon.log";

    m_pid = fork();
    if (m_pid < 0) {
        m_error = "fork failed";
        return false;
    }
    if (m_pid == 0) {
        // Truncating the log means ReadLog shows the latest start alone.
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        // The daemon reads its places from the environment: keep it out of the user's.
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("PULSE_SERVER");
        // The null sink renders in the format of the built-in sounds, so what the monitor
        // records is sample for sample what was played.
        const std::string nullSink =
            "module-null-sink sink_name=null rate=16000 channels=1 format=s16le";
        const std::string native = "module-native-protocol-unix auth-anonymous=1 socket=" + socket;
        // -n skips the default script, so the two modules given here are the only ones asked for.
        // --daemonize=no keeps the daemon under the forked pid that waitpid and kill use, and the
        // idle time of -1 keeps it running without clients.
        execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
               "--disallow-exit", "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr",
               "--system=no", "-L", nullSink.c_str(), "-L", native.c_str(),
               static_cast<char*>(nullptr));
        std::perror("exec pulseaudio");
        // _exit skips the exit handlers and buffered output the child inherited from the test
        // process. The parent then sees the child end and reports the log, which holds the perror
        // text.
        _exit(127);
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // The child is reaped by now, and its pid may be given to another process, so Kill
            // must not use it again.
            m_pid = -1;
            m_error = "pulseaudio exited at start:\n" + ReadLog();
            return false;
        }
        // The socket file alone proves little, as one can remain from a killed daemon; only a
        // successful read shows that the server answers.
        if (access(socket.c_str(), F_OK) == 0 && CSinkControl(m_server).Read())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_error = "pulseaudio did not answer within 10 s:\n" + ReadLog();
    Kill();
    return false;
}

void CPulseTestDaemon::Kill()
{
    // This check is vital: kill with 0 would signal the whole process group, and with -1 every
    // process the user may signal.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    int status = 0;
    // Waiting reaps the child, so the daemon has really ended when Kill returns.
    waitpid(m_pid, &status, 0);
    m_pid = -1;
}

int CPulseTestDaemon::Clients::Others() const
{
    return int(std::count_if(clients.begin(), clients.end(),
                             [](const auto& c) { return c.second != "pactl"; }));
}

int CPulseTestDaemon::Clients::Newest() const
{
    int newest = -1;
    for (const auto& c : clients)
        newest = std::max(newest, c.first);
    return newest;
}

CPulseTestDaemon::Clients CPulseTestDaemon::ListClients() const
{
    Clients result;
    const std::string command = "pactl --server='" + m_server + "' list short clients";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        // The line end has to go, or the name would be "pactl" plus a line feed and Others would
        // count it.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // index, driver, name, separated by tabs
        const size_t tab = text.rfind('\t');
        if (tab == std::string::npos)
            continue;
        // For a line with 7, a driver and pactl, atoi stops at the first tab and gives 7, and the
        // text after the last tab gives pactl.
        result.clients.emplace_back(std::atoi(text.c_str()), text.substr(tab + 1));
    }
    pclose(pipe);
    return result;
}

bool CPulseTestDaemon::WaitClients(int count, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The list is looked at before the clock, so even a timeout of zero gets one look.
    do {
        if (ListClients().Others() == count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}
