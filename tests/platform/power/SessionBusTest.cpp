// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/power/SessionBus.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Keeps the two variables the session bus is found by, and puts them back.
class SessionBusTest : public ::testing::Test
{
protected:
    // The old values must be saved before the assertion, because gtest still runs TearDown after a
    // fatal failure in SetUp and would then put back members that were never filled.
    void SetUp() override
    {
        m_address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        m_runtime = qgetenv("XDG_RUNTIME_DIR");
        ASSERT_TRUE(m_dir.isValid());
        // With an empty runtime folder and no address, neither variable leads to the bus of the
        // session the tests run in.
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toLocal8Bit());
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    void TearDown() override
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address);
        qputenv("XDG_RUNTIME_DIR", m_runtime);
    }

    QTemporaryDir m_dir;
    QByteArray m_address;
    QByteArray m_runtime;
};

TEST_F(SessionBusTest, WithoutABusTheClientsAreSentToTheRuntimeFolderInsteadOfAutolaunching)
{
    EXPECT_FALSE(SessionBus::IsAvailable());
    SessionBus::PreventAutolaunch();
    // The address names a socket that does not exist, as IsAvailable has just returned false.
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"),
              SessionBus::UnixPathAddress(m_dir.path().toLocal8Bit() + "/bus"));

    // An address the session gave is kept as it is.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:abstract=session");
    SessionBus::PreventAutolaunch();
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), "unix:abstract=session");
}

TEST_F(SessionBusTest, ABusSocketInTheRuntimeFolderIsASessionBus)
{
    const QByteArray path = m_dir.path().toLocal8Bit() + "/bus";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The strict comparison leaves one byte for the terminating zero, which the value-initialised
    // struct already holds.
    ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    // Binding creates the socket file. Nothing listens on it, so IsAvailable has to accept the
    // socket's mere presence.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_TRUE(SessionBus::IsAvailable());
    ::close(fd);
}

TEST(SessionBusAddressTest, BytesOutsideTheOptionallyEscapedSetAreEscaped)
{
    // Escaping works byte by byte with lowercase hex: a space (0x20) becomes %20, and the two
    // UTF-8 bytes of é become %c3%a9.
    const struct
    {
        QByteArray path;
        QByteArray address;
    } cases[] = {
        {"/run/user/1000/bus", "unix:path=/run/user/1000/bus"},
        {"/tmp/a b,c;d=e", "unix:path=/tmp/a%20b%2cc%3bd%3de"},
        {"/tmp/x_y-z.*\\", "unix:path=/tmp/x_y-z.*\\"},
        {"/tmp/\xc3\xa9", "unix:path=/tmp/%c3%a9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SessionBus::UnixPathAddress(c.path), c.address) << c.path.constData();
}

}  // namespace
