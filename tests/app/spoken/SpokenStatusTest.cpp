// SPDX-License-Identifier: GPL-3.0-or-later
// The spoken status through the real libspeechd, against a speech-dispatcher of the test's
// own: a Unix socket in SPEECHD_ADDRESS that answers the SSIP commands as the server does and
// records the texts it was given. Nothing is said over an alert, and a server that hangs or is
// missing holds up nothing.
#include "app/SpokenStatus.h"
#include "platform/speech/SpeechDispatcher.h"

#include "tests/support/WaitFor.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A speech-dispatcher that keeps what it is told. With hang, it takes connections and never
// answers.
class CFakeSpeechServer
{
public:
    explicit CFakeSpeechServer(bool hang = false) : m_hang(hang)
    {
        m_path = m_dir.filePath(QStringLiteral("speechd.sock")).toStdString();
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", m_path.c_str());
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_listener, 4);
        qputenv("SPEECHD_ADDRESS", QByteArray("unix_socket:") + m_path.c_str());
        m_thread = std::thread([this] { Serve(); });
    }

    ~CFakeSpeechServer()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        {
            std::lock_guard lock(m_mutex);
            for (int client : m_clients)
                ::shutdown(client, SHUT_RDWR);
        }
        m_thread.join();
        ::close(m_listener);
        qunsetenv("SPEECHD_ADDRESS");
    }

    std::vector<std::string> Said() const
    {
        std::lock_guard lock(m_mutex);
        return m_said;
    }
    std::vector<std::string> Commands() const
    {
        std::lock_guard lock(m_mutex);
        return m_commands;
    }

private:
    void Serve()
    {
        while (!m_stop) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                return;
            {
                std::lock_guard lock(m_mutex);
                m_clients.push_back(client);
            }
            Talk(client);
        }
    }

    void Talk(int client)
    {
        std::string buffer;
        bool receiving = false;
        std::string text;
        char chunk[512];
        while (true) {
            const ssize_t got = ::recv(client, chunk, sizeof(chunk), 0);
            if (got <= 0)
                return;
            buffer.append(chunk, size_t(got));
            size_t end;
            while ((end = buffer.find("\r\n")) != std::string::npos) {
                const std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                if (m_hang)
                    continue;
                std::string reply;
                if (receiving) {
                    if (line == ".") {
                        receiving = false;
                        {
                            std::lock_guard lock(m_mutex);
                            m_said.push_back(text);
                        }
                        text.clear();
                        reply = "225-1\r\n225 OK MESSAGE QUEUED\r\n";
                    } else {
                        text += (text.empty() ? "" : "\n") + line;
                    }
                } else {
                    // SSIP commands are not case sensitive; they are kept in upper case.
                    std::string command = line;
                    for (char& c : command)
                        c = char(std::toupper(static_cast<unsigned char>(c)));
                    {
                        std::lock_guard lock(m_mutex);
                        m_commands.push_back(command);
                    }
                    if (command == "SPEAK") {
                        receiving = true;
                        reply = "230 OK RECEIVING DATA\r\n";
                    } else if (command == "QUIT") {
                        reply = "231 HAPPY HACKING\r\n";
                    } else {
                        reply = "200 OK\r\n";
                    }
                }
                if (!reply.empty())
                    ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
        }
    }

    QTemporaryDir m_dir;
    std::string m_path;
    bool m_hang;
    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<int> m_clients;
    std::vector<std::string> m_said;
    std::vector<std::string> m_commands;
    std::thread m_thread;
};

CountView CheckPointAt(uint32_t ms)
{
    return CountView{true, CountSide::Left, ms, 1};
}

class SpokenStatusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!CSpeechDispatcher::IsAvailable())
            GTEST_SKIP() << "no libspeechd";
    }
};

// A check point without a sound of its own is said at once, in the module's language; the end
// point's text waits for its alert and is said when the alert ends.
TEST_F(SpokenStatusTest, SpeaksCheckPointsAndTheEndAfterTheAlert)
{
    CFakeSpeechServer server;
    {
        CSpokenStatus status;
        status.SetEnabled(true);
        status.OnCountMoment(CountMoment::CheckPoint, CheckPointAt(252'000));
        ASSERT_TRUE(WaitFor([&] { return server.Said().size() == 1; }));
        EXPECT_EQ(server.Said()[0], "4 minutes 12 seconds left");

        status.OnAlertEvent(AlertEvent::Started);
        status.OnCountMoment(CountMoment::EndPoint, CountView{false, CountSide::Left, 0, 2});
        EXPECT_EQ(status.HeldText(), QStringLiteral("Time is up"));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(server.Said().size(), 1u) << "nothing is said while the alarm sounds";
        status.OnAlertEvent(AlertEvent::Ended);
        ASSERT_TRUE(WaitFor([&] { return server.Said().size() == 2; }));
        EXPECT_EQ(server.Said()[1], "Time is up");

        // The other moments are a screen reader's, not the spoken status's.
        status.OnCountMoment(CountMoment::WholeMinute, CountView{true, CountSide::Left, 60'000, 2});
        status.OnCountMoment(CountMoment::LastSeconds, CountView{true, CountSide::Left, 5'000, 2});
    }
    EXPECT_EQ(server.Said().size(), 2u);
    const std::vector<std::string> commands = server.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "SET SELF LANGUAGE EN"), commands.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(), "SET SELF PRIORITY MESSAGE"),
              commands.end());
}

// Off (the default) nothing is said; an alert the user stops drops the held text, and an alert
// that starts cancels speech.
TEST_F(SpokenStatusTest, OffSaysNothingAndAStoppedAlertDropsTheText)
{
    CFakeSpeechServer server;
    {
        CSpokenStatus status;
        EXPECT_FALSE(status.IsEnabled());
        status.OnCountMoment(CountMoment::CheckPoint, CheckPointAt(60'000));
        status.OnCountMoment(CountMoment::EndPoint, CountView{false, CountSide::Left, 0, 1});

        status.SetEnabled(true);
        status.OnCountMoment(CountMoment::CheckPoint, CheckPointAt(61'000));
        ASSERT_TRUE(WaitFor([&] { return server.Said().size() == 1; }));
        status.OnAlertEvent(AlertEvent::Started);
        ASSERT_TRUE(WaitFor([&] {
            const auto commands = server.Commands();
            return std::find(commands.begin(), commands.end(), "CANCEL SELF") != commands.end();
        }));
        status.OnCountMoment(CountMoment::EndPoint, CountView{false, CountSide::Left, 0, 1});
        status.OnAlertEvent(AlertEvent::StoppedByUser);
        EXPECT_TRUE(status.HeldText().isEmpty());
        status.OnAlertEvent(AlertEvent::Ended);
    }
    const std::vector<std::string> said = server.Said();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "1 minute 1 second left");
}

// A server that takes the connection and never answers, or none at all: each call returns at
// once, and the end of the program does not wait for the server.
TEST_F(SpokenStatusTest, AHangingOrMissingServerHoldsUpNothing)
{
    for (const bool hang : {true, false}) {
        SCOPED_TRACE(hang ? "hanging" : "missing");
        std::unique_ptr<CFakeSpeechServer> server;
        if (hang)
            server = std::make_unique<CFakeSpeechServer>(true);
        else
            qputenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/speechd.sock");
        {
            CSpeechDispatcher speech;
            for (int i = 0; i < 20; ++i)
                speech.Say(QStringLiteral("Time is up"), QStringLiteral("en"));
            speech.Cancel();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        // Reaching this line is the test: the end shuts a read that hangs, so the worker is
        // joined rather than waiting on the server for ever.
        qunsetenv("SPEECHD_ADDRESS");
    }
}

}  // namespace
