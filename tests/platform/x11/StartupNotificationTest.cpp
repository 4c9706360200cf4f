// SPDX-License-Identifier: GPL-3.0-or-later
// What a launcher and a window manager see of a completed startup: on a private X server,
// a client that listens on the root window as they do (PropertyChange for the startup
// messages, SubstructureRedirect for the activation request, which no window manager takes
// here) gets the "remove:" message of the id and the activation of the window with the
// id's timestamp.
#include "platform/x11/StartupNotification.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <poll.h>

namespace {

using StartupNotification::Complete;
using StartupNotification::RemoveMessage;
using StartupNotification::TimestampOf;

// Plain checks on strings that need no X server. The timestamp is whatever follows "_TIME", and
// the remove message carries its closing NUL as part of its length.
TEST(StartupIdTest, TheTimestampAndTheRemoveMessageOfAnId)
{
    EXPECT_EQ(TimestampOf("launcher-42_TIME1234567"), std::optional<uint32_t>(1234567));
    // The largest value that fits 32 bits. One more, 4294967296 in the list below, has to give no
    // timestamp rather than wrap round to 0.
    EXPECT_EQ(TimestampOf("launcher_TIME4294967295"), std::optional<uint32_t>(4294967295u));
    // In turn: no "_TIME" at all, no digits after it, a letter among the digits, and a number too
    // large.
    for (const char* none : {"launcher-42", "x_TIME", "x_TIME12a", "x_TIME4294967296"})
        EXPECT_FALSE(TimestampOf(none)) << none;
    // 21 bytes: 11 for "remove: ID=", 9 for the id and the NUL, which the receiver needs to find
    // the end.
    EXPECT_EQ(RemoveMessage("a-1_TIME5"), QByteArray("remove: ID=a-1_TIME5", 21));
    // A quote or backslash in the id puts the value in quotes and a backslash before each of the
    // two, so the 5 bytes of a"b\c become 9.
    EXPECT_EQ(RemoveMessage("a\"b\\c"), QByteArray("remove: ID=\"a\\\"b\\\\c\"", 21));
    for (const char* bad : {"", "two words", "line\nbreak", "tab\there"})
        EXPECT_FALSE(StartupNotification::IsUsableId(bad)) << bad;
    // 513 plain letters hold no blank or control character, so length alone must rule them out.
    EXPECT_FALSE(StartupNotification::IsUsableId(QByteArray(513, 'x')));
    EXPECT_FALSE(Complete("two words", 0, ":9999"));
}

// Each test gets its own Xvfb and one connection to it that plays the listener. Events queue on
// that connection, and StartupMessage and Messages take them off for good, dropping what they
// don't want, so one event can't be read by both. Call Listen before the action under test, since
// the server doesn't keep events for a client that hadn't asked for them.
class StartupNotificationTest : public ::testing::Test
{
protected:
    // A skip or a failed assertion here keeps the test body from running, but TearDown still runs,
    // so it must cope with a half-made fixture.
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
        m_xvfb.setStandardErrorFile(QProcess::nullDevice());
        // With -displayfd 1 the server picks a free display number itself and writes it to
        // standard output once it is ready, so tests running side by side don't clash over a fixed
        // number.
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("320x240x24"), QStringLiteral("-nolisten"),
                      QStringLiteral("tcp")});
        QByteArray number;
        QElapsedTimer waited;
        waited.start();
        // The number may arrive in parts. Only the newline shows it is whole: "1" read ahead of
        // "2\n" would name another display.
        while (!number.contains('\n') && waited.elapsed() < 20000) {
            m_xvfb.waitForReadyRead(100);
            number += m_xvfb.readAllStandardOutput();
        }
        ASSERT_TRUE(number.contains('\n')) << "Xvfb did not start";
        m_display = ':' + number.trimmed();
        m_connection = xcb_connect(m_display.constData(), nullptr);
        // xcb_connect returns an object even when it fails, so the error has to be asked for; a
        // null check would tell nothing.
        ASSERT_EQ(xcb_connection_has_error(m_connection), 0);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        Listen(XCB_EVENT_MASK_PROPERTY_CHANGE);
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        // Requests wait in this client's buffer until flushed, and Complete is given the display's
        // name, not this connection. The window must reach the server before it is named there.
        xcb_flush(m_connection);
    }

    // What the listener hears on the root window.
    void Listen(uint32_t mask)
    {
        // The mask replaces the one this client had, so a caller who wants more must repeat what
        // it already hears. Waiting for the check makes the mask take effect before Listen
        // returns; free accepts the null that success gives.
        std::free(xcb_request_check(
            m_connection, xcb_change_window_attributes_checked(m_connection, m_root,
                                                               XCB_CW_EVENT_MASK, &mask)));
    }

    // The startup message that reaches the listener first, put together from its pieces
    // (within 20 s).
    QByteArray StartupMessage()
    {
        const xcb_atom_t begin = Atom("_NET_STARTUP_INFO_BEGIN");
        const xcb_atom_t more = Atom("_NET_STARTUP_INFO");
        QByteArray message;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000 && !message.contains('\0')) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(
                xcb_poll_for_event(m_connection), &std::free);
            if (!event) {
                pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
                ::poll(&fd, 1, 50);
                continue;
            }
            // The top bit marks an event sent by another client, as client messages are: 33
            // arrives as 161. Without the mask none would match.
            if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
                continue;
            const auto* piece = reinterpret_cast<xcb_client_message_event_t*>(event.get());
            // A begin piece drops anything gathered so far, and a continuation counts only after a
            // begin, so a message joined midway is never taken for a whole one.
            if (piece->type == begin)
                message.clear();
            if (piece->type == begin || (piece->type == more && !message.isEmpty()))
                message.append(reinterpret_cast<const char*>(piece->data.data8), 20);
        }
        return message.left(message.indexOf('\0'));
    }

    void TearDown() override
    {
        // Still null if Xvfb was missing or never gave its number.
        if (m_connection)
            xcb_disconnect(m_connection);
        m_xvfb.kill();
        m_xvfb.waitForFinished();
    }

    xcb_atom_t Atom(const char* name) const
    {
        // The 0 has the server create the atom if nobody has used the name yet, so the order in
        // which the two clients ask doesn't matter.
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                m_connection,
                xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The client messages that reach the listener until the activation request (or 5 s).
    std::vector<xcb_client_message_event_t> Messages(xcb_atom_t last)
    {
        // Keeps client messages of every type in order of arrival, with the awaited one last.
        // After a timeout the list is merely what came, so callers check the last type or the
        // count.
        std::vector<xcb_client_message_event_t> messages;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(
                xcb_poll_for_event(m_connection), &std::free);
            if (!event) {
                pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
                ::poll(&fd, 1, 50);
                continue;
            }
            if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
                continue;
            messages.push_back(*reinterpret_cast<xcb_client_message_event_t*>(event.get()));
            if (messages.back().type == last)
                break;
        }
        return messages;
    }

    QProcess m_xvfb;
    QByteArray m_display;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
};

TEST_F(StartupNotificationTest, TheLauncherHearsTheRemoveAndTheWindowIsActivatedAtItsTime)
{
    // The activation request goes to the root window for whoever holds the redirect, which the
    // server grants to one client at a time.
    Listen(XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
    // Long enough for three pieces of the message.
    const QByteArray id = "launcher-4242-host-tavrel-0_TIME987654";
    ASSERT_TRUE(Complete(id, m_window, m_display));
    const xcb_atom_t active = Atom("_NET_ACTIVE_WINDOW");
    const std::vector<xcb_client_message_event_t> messages = Messages(active);
    ASSERT_FALSE(messages.empty());
    ASSERT_EQ(messages.back().type, active);

    QByteArray message;
    const xcb_atom_t begin = Atom("_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom("_NET_STARTUP_INFO");
    // All but the last are pieces of 20 bytes. Text and NUL make 11 + 38 + 1 = 50 bytes, hence one
    // begin and two continuations.
    for (size_t i = 0; i + 1 < messages.size(); ++i) {
        EXPECT_EQ(messages[i].type, i == 0 ? begin : more);
        EXPECT_EQ(messages[i].format, 8);
        message.append(reinterpret_cast<const char*>(messages[i].data.data8), 20);
    }
    EXPECT_EQ(message.left(message.indexOf('\0')), "remove: ID=" + id);

    const xcb_client_message_event_t& activation = messages.back();
    EXPECT_EQ(activation.window, m_window);
    EXPECT_EQ(activation.format, 32);
    EXPECT_EQ(activation.data.data32[0], 1u);  // from an application
    EXPECT_EQ(activation.data.data32[1], 987654u);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> userTime(
        xcb_get_property_reply(m_connection,
                               xcb_get_property(m_connection, 0, m_window,
                                                Atom("_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL,
                                                0, 1),
                               nullptr),
        &std::free);
    ASSERT_TRUE(userTime);
    // The length is in bytes: 4 is one 32-bit value, and a missing property would give 0.
    ASSERT_EQ(xcb_get_property_value_length(userTime.get()), 4);
    EXPECT_EQ(*static_cast<uint32_t*>(xcb_get_property_value(userTime.get())), 987654u);
}

TEST_F(StartupNotificationTest, AnIdWithoutATimeIsRemovedAndTheWindowAskedForNow)
{
    Listen(XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
    ASSERT_TRUE(Complete("plain-id", m_window, m_display));
    const std::vector<xcb_client_message_event_t> messages = Messages(Atom("_NET_ACTIVE_WINDOW"));
    // "remove: ID=plain-id" is 19 bytes and its NUL the 20th, so it fills one piece exactly; the
    // activation is the second message.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(messages[0].data.data8)),
              QByteArray("remove: ID=plain-id"));
    EXPECT_EQ(messages[1].data.data32[1], uint32_t(XCB_CURRENT_TIME));
}

// The real program under X11: a second start with a startup id (as a launcher gives it) is
// taken over by the running program, which tells the launcher that the start has come up.
TEST_F(StartupNotificationTest, TheRunningProgramCompletesALaterStartsStartup)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QDir(home.path()).mkpath(QStringLiteral("config"));
    QDir(home.path()).mkpath(QStringLiteral("run"));
    // A runtime directory is meant to be open to its owner alone.
    QFile::setPermissions(home.path() + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // An id inherited from the shell that runs the tests would make the first start send a message
    // too, and StartupMessage returns the first it hears.
    env.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/run"));
    env.insert(QStringLiteral("TAVREL_DIAGNOSTICS"), QStringLiteral("1"));
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent"));
    const QString binary = qEnvironmentVariable("TAVREL_BINARY_DIR") + QStringLiteral("/tavrel");

    QProcess running;
    running.setProcessEnvironment(env);
    running.start(binary, {});
    ASSERT_TRUE(running.waitForStarted());
    QString log;
    QElapsedTimer waited;
    waited.start();
    // The later start needs a program that is already up to take it over. The log is gathered
    // across reads, so a line split between two is still found.
    while (!log.contains(QLatin1String("first panel shown")) && waited.elapsed() < 20000) {
        running.waitForReadyRead(50);
        log += QString::fromUtf8(running.readAllStandardError());
    }
    ASSERT_TRUE(log.contains(QLatin1String("first panel shown"))) << log.toStdString();

    QProcess later;
    // The first process was given its environment before this, so the id belongs to the later
    // start alone.
    env.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("launcher-7-tavrel_TIME4242"));
    later.setProcessEnvironment(env);
    later.start(binary, {});
    ASSERT_TRUE(later.waitForFinished(20000));
    EXPECT_EQ(later.exitCode(), 0);
    // What arrived while the processes ran is still queued. The 37 characters and the NUL come in
    // two pieces.
    EXPECT_EQ(StartupMessage(), QByteArray("remove: ID=launcher-7-tavrel_TIME4242"));

    running.terminate();
    EXPECT_TRUE(running.waitForFinished(15000));
}

}  // namespace
