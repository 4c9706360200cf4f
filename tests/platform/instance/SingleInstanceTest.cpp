// SPDX-License-Identifier: GPL-3.0-or-later
// The single instance in one process: two objects on one folder stand for two starts of the
// program. The requests go through the real lock file and the real socket.
#include "platform/instance/SingleInstance.h"
#include "tests/support/EventLoopWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path() + QStringLiteral("/run");
        ASSERT_TRUE(QDir().mkdir(m_folder));
        ASSERT_EQ(::chmod(QFile::encodeName(m_folder).constData(), 0700), 0);
        qunsetenv("XDG_ACTIVATION_TOKEN");
    }

    // Connects to the socket as a client of our own and sends the bytes as they are. With
    // held, the connection is only shut for writing and kept there, so that the test can see
    // when the program is done with it (HandledAll).
    bool SendRaw(const CSingleInstance& instance, const QByteArray& bytes,
                 std::vector<int>* held = nullptr)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(instance.SocketPath());
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const bool sent =
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
        if (held && sent && ::shutdown(fd, SHUT_WR) == 0)
            held->push_back(fd);
        else
            ::close(fd);
        return sent;
    }

    // Whether the program has closed every held connection: it closes one only after it has
    // acted on what came (or decided it is no request). The held connections are then closed.
    static bool HandledAll(std::vector<int>& held)
    {
        for (const int fd : held) {
            pollfd look{fd, POLLIN, 0};
            char byte = 0;
            if (::poll(&look, 1, 0) != 1 || ::recv(fd, &byte, 1, MSG_DONTWAIT) != 0)
                return false;
        }
        for (const int fd : held)
            ::close(fd);
        held.clear();
        return true;
    }

    QTemporaryDir m_dir;
    QString m_folder;
};

TEST_F(SingleInstanceTest, ALaterStartForwardsItsTokenEvenBeforeTheFirstListensForIt)
{
    CSingleInstance first(m_folder);
    ASSERT_EQ(first.Start(), CSingleInstance::Role::Primary);
    EXPECT_TRUE(QFileInfo::exists(first.SocketPath()));

    // The first is still starting up: no handler yet, the request waits in the socket.
    qputenv("XDG_ACTIVATION_TOKEN", "token-1");
    {
        CSingleInstance second(m_folder);
        EXPECT_EQ(second.Start(), CSingleInstance::Role::Forwarded);
    }
    qunsetenv("XDG_ACTIVATION_TOKEN");
    {
        CSingleInstance third(m_folder);
        EXPECT_EQ(third.Start(), CSingleInstance::Role::Forwarded);
    }

    QStringList tokens;
    first.SetShowRequestHandler([&tokens](const QString& token) { tokens << token; });
    ASSERT_TRUE(ProcessUntil([&] { return tokens.size() == 2; })) << tokens.join(',').toStdString();
    EXPECT_EQ(tokens, (QStringList{QStringLiteral("token-1"), QString()}));
}

TEST_F(SingleInstanceTest, ALaterStartAsksForAPanelBeforeItAsksToBeShown)
{
    CSingleInstance first(m_folder);
    ASSERT_EQ(first.Start(), CSingleInstance::Role::Primary);
    qputenv("XDG_ACTIVATION_TOKEN", "token-2");
    {
        CSingleInstance second(m_folder);
        second.SetPanelRequest(QStringLiteral("tenkey"));
        EXPECT_EQ(second.Start(), CSingleInstance::Role::Forwarded);
    }
    qunsetenv("XDG_ACTIVATION_TOKEN");
    // A name that could break the request line is not sent: only the show request goes.
    {
        CSingleInstance third(m_folder);
        third.SetPanelRequest(QStringLiteral("simple 2\nPANEL x"));
        EXPECT_EQ(third.Start(), CSingleInstance::Role::Forwarded);
    }
    std::vector<int> held;
    ASSERT_TRUE(SendRaw(first, "PANEL Simple\n", &held));

    QStringList events;
    first.SetPanelRequestHandler([&events](const QString& panel) { events << "panel " + panel; });
    first.SetShowRequestHandler([&events](const QString& token) { events << "show " + token; });
    ASSERT_TRUE(ProcessUntil([&] { return events.size() == 3; })) << events.join(',').toStdString();
    ASSERT_TRUE(ProcessUntil([&] { return HandledAll(held); }));
    EXPECT_EQ(events, (QStringList{QStringLiteral("panel tenkey"), QStringLiteral("show token-2"),
                                   QStringLiteral("show ")}));
}

// A later start under X11 passes its startup notification id on with its show request, for
// the running instance to complete; an id that could break the request line stays behind.
TEST_F(SingleInstanceTest, ALaterStartPassesItsStartupIdOn)
{
    CSingleInstance first(m_folder);
    ASSERT_EQ(first.Start(), CSingleInstance::Role::Primary);
    const struct
    {
        const char* token;
        const char* startupId;
        const char* panel;
    } starts[] = {
        {nullptr, "launcher-42-host-tavrel-0_TIME1234567", nullptr},
        {"token-3", "launcher-43_TIME99", "tenkey"},
        {nullptr, "two words_TIME1", nullptr},
    };
    for (const auto& start : starts) {
        if (start.token)
            qputenv("XDG_ACTIVATION_TOKEN", start.token);
        qputenv("DESKTOP_STARTUP_ID", start.startupId);
        CSingleInstance later(m_folder);
        if (start.panel)
            later.SetPanelRequest(QString::fromLatin1(start.panel));
        EXPECT_EQ(later.Start(), CSingleInstance::Role::Forwarded);
        qunsetenv("XDG_ACTIVATION_TOKEN");
        qunsetenv("DESKTOP_STARTUP_ID");
    }
    QStringList events;
    first.SetPanelRequestHandler([&events](const QString& panel) { events << "panel " + panel; });
    first.SetStartupIdHandler(
        [&events](const QByteArray& id) { events << "startup " + QString::fromLatin1(id); });
    first.SetShowRequestHandler([&events](const QString& token) { events << "show " + token; });
    ASSERT_TRUE(ProcessUntil([&] { return events.size() == 6; })) << events.join(',').toStdString();
    EXPECT_EQ(events, (QStringList{QStringLiteral("startup launcher-42-host-tavrel-0_TIME1234567"),
                                   QStringLiteral("show "), QStringLiteral("panel tenkey"),
                                   QStringLiteral("startup launcher-43_TIME99"),
                                   QStringLiteral("show token-3"), QStringLiteral("show ")}));
}

TEST_F(SingleInstanceTest, RequestsThatAreNotShowRequestsAreIgnored)
{
    CSingleInstance first(m_folder);
    ASSERT_EQ(first.Start(), CSingleInstance::Role::Primary);
    int shown = 0;
    first.SetShowRequestHandler([&shown](const QString&) { ++shown; });

    const QByteArray requests[] = {
        "HELLO\n",
        "",                     // connected and gone without a word
        QByteArray(5000, 'S'),  // too long and never ends its line
        "SHOW",                 // no end of line: cut off, not a request
    };
    std::vector<int> held;
    for (const QByteArray& request : requests)
        EXPECT_TRUE(SendRaw(first, request, &held) || request.isEmpty());
    ASSERT_TRUE(ProcessUntil([&] { return HandledAll(held); }));
    EXPECT_EQ(shown, 0);

    // The socket still answers a proper request after those.
    ASSERT_TRUE(SendRaw(first, "SHOW\n"));
    EXPECT_TRUE(ProcessUntil([&] { return shown == 1; }));
}

TEST_F(SingleInstanceTest, APrimaryThatDiedLeavesNothingInTheWayOfTheNext)
{
    // The first start dies without a word, leaving its lock file and its socket file.
    const pid_t child = ::fork();
    if (child == 0) {
        CSingleInstance dying(m_folder);
        ::_exit(dying.Start() == CSingleInstance::Role::Primary ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    CSingleInstance probe(m_folder);
    EXPECT_TRUE(QFileInfo::exists(probe.SocketPath()));
    EXPECT_TRUE(QFileInfo::exists(probe.LockPath()));

    // The kernel let the lock go with the process: the next start runs and listens anew.
    CSingleInstance next(m_folder);
    ASSERT_EQ(next.Start(), CSingleInstance::Role::Primary);
    int shown = 0;
    next.SetShowRequestHandler([&shown](const QString&) { ++shown; });
    CSingleInstance later(m_folder);
    EXPECT_EQ(later.Start(), CSingleInstance::Role::Forwarded);
    EXPECT_TRUE(ProcessUntil([&] { return shown == 1; }));

    // A primary that has stopped listening is ending; once it has gone the next one runs.
    next.StopListening();
    EXPECT_FALSE(QFileInfo::exists(next.SocketPath()));
}

TEST_F(SingleInstanceTest, AFolderNotOursAloneIsRefusedOrMadePrivate)
{
    // A folder of ours that others may enter is closed to them.
    ASSERT_EQ(::chmod(QFile::encodeName(m_folder).constData(), 0755), 0);
    {
        CSingleInstance first(m_folder);
        EXPECT_EQ(first.Start(), CSingleInstance::Role::Primary);
        struct stat st
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(m_folder).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u);
    }

    // A symbolic link is not taken as the folder, even to a folder of ours.
    const QString link = m_dir.path() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(m_folder, link));
    CSingleInstance linked(link);
    EXPECT_EQ(linked.Start(), CSingleInstance::Role::Failed);
    EXPECT_FALSE(linked.Error().isEmpty());

    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder of another user needs root to make";
    const QString foreign = m_dir.path() + QStringLiteral("/foreign");
    ASSERT_TRUE(QDir().mkdir(foreign));
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(foreign).constData(), 0700), 0);
    CSingleInstance theirs(foreign);
    EXPECT_EQ(theirs.Start(), CSingleInstance::Role::Failed);
    EXPECT_FALSE(QFileInfo::exists(foreign + QStringLiteral("/tavrel.lock")));
}

TEST_F(SingleInstanceTest, ARequestFromAnotherUserIsNotHeard)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's request needs root to send";
    CSingleInstance first(m_folder);
    ASSERT_EQ(first.Start(), CSingleInstance::Role::Primary);
    int shown = 0;
    first.SetShowRequestHandler([&shown](const QString&) { ++shown; });

    // The folder is closed to the other user, as a runtime folder is; here it is opened so
    // that the other user can reach the socket at all, which the peer check must still stop.
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0711), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(m_folder).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(first.SocketPath()).constData(), 0777), 0);
    const QByteArray path = QFile::encodeName(first.SocketPath());
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            ::_exit(3);
        ::_exit(::send(fd, "SHOW\n", 5, MSG_NOSIGNAL) == 5 ? 0 : 4);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the other user could not send";
    // A connection of this user's own, made after it, is taken after it.
    std::vector<int> held;
    ASSERT_TRUE(SendRaw(first, "HELLO\n", &held));
    ASSERT_TRUE(ProcessUntil([&] { return HandledAll(held); }));
    EXPECT_EQ(shown, 0);
    ::chmod(QFile::encodeName(m_folder).constData(), 0700);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
