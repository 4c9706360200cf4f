// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mpris/MediaPlayers.h"

#include "platform/power/SessionBus.h"

#include <dbus/dbus.h>

#include <memory>

namespace {

// Talks to media players over D-Bus with blocking libdbus calls on one private connection. Listing
// asks the bus for its names, keeps those under the player prefix and resolves each to the unique
// name of its owner; status, pause and play then go to that unique name. Requests pass through
// Call(), which turns a missing connection, an unusable name, an error or a timeout into an empty
// reply, so the methods report failure as an empty result or false.
const char* const BUS_SERVICE = "org.freedesktop.DBus";
const char* const BUS_PATH = "/org/freedesktop/DBus";
const char* const BUS_INTERFACE = "org.freedesktop.DBus";
const char* const PLAYER_PATH = "/org/mpris/MediaPlayer2";
const char* const PLAYER_INTERFACE = "org.mpris.MediaPlayer2.Player";
const char* const PROPERTIES_INTERFACE = "org.freedesktop.DBus.Properties";

struct MessageUnref
{
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// Gives a registered connection that the caller owns, or null; the reason for a failure is
// dropped.
DBusConnection* Connect(const QString& address)
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = nullptr;
    if (!address.isEmpty()) {
        bus = dbus_connection_open_private(address.toUtf8().constData(), &error);
        // A connection opened by address has not introduced itself to the bus yet and has no
        // unique name until it registers. dbus_bus_get_private() below does this step itself.
        if (bus && !dbus_bus_register(bus, &error)) {
            dbus_connection_close(bus);
            dbus_connection_unref(bus);
            bus = nullptr;
        }
    } else if (SessionBus::IsAvailable()) {
        // Without a session bus, asking for one would start a bus of our own.
        bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    }
    dbus_error_free(&error);
    // By default libdbus ends the whole process when a connection from dbus_bus_get_private() is
    // lost.
    if (bus)
        dbus_connection_set_exit_on_disconnect(bus, false);
    return bus;
}

// A name that came from outside (a player's, or one read back from the store) is used only
// when the bus would take it.
bool ValidName(const QByteArray& name)
{
    // Unique names such as :1.42 pass too, which the calls to a player's owner rely on.
    return !name.isEmpty() && dbus_validate_bus_name(name.constData(), nullptr);
}

// A method call with string arguments; its reply, or none when it failed or timed out.
Message Call(DBusConnection* bus, const QByteArray& service, const char* path,
             const char* interface, const char* method, std::vector<QByteArray> args = {})
{
    if (!bus || !ValidName(service))
        return {};
    Message call(dbus_message_new_method_call(service.constData(), path, interface, method));
    if (!call)
        return {};
    for (const QByteArray& arg : args) {
        // libdbus wants the address of a char pointer, hence the local variable. Text that is not
        // UTF-8 is turned away first, as libdbus treats appending it as a programming error.
        const char* text = arg.constData();
        if (!dbus_validate_utf8(text, nullptr) ||
            !dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID))
            return {};
    }
    DBusError error;
    dbus_error_init(&error);
    // An error reply comes back as null with the error filled in, so a non-null reply means the
    // method returned.
    Message reply(dbus_connection_send_with_reply_and_block(bus, call.get(),
                                                            CMediaPlayers::CALL_TIMEOUT_MS,
                                                            &error));
    dbus_error_free(&error);
    return reply;
}

// The reply's first argument as a string, looking into a variant.
QString FirstString(DBusMessage* reply)
{
    DBusMessageIter iter;
    if (!reply || !dbus_message_iter_init(reply, &iter))
        return {};
    DBusMessageIter inner;
    // A property's Get wraps its value in a variant, while GetNameOwner returns a plain string.
    // One level is opened; a value of another type gives an empty string.
    if (dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
        dbus_message_iter_recurse(&iter, &inner);
        iter = inner;
    }
    if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRING)
        return {};
    const char* text = nullptr;
    dbus_message_iter_get_basic(&iter, &text);
    // The text belongs to the message, so it is copied before the reply is freed.
    return QString::fromUtf8(text);
}

}  // namespace

CMediaPlayers::CMediaPlayers(const QString& busAddress) : m_bus(Connect(busAddress)) {}

CMediaPlayers::~CMediaPlayers()
{
    // A private connection must be closed before its last reference goes.
    if (m_bus) {
        dbus_connection_close(m_bus);
        dbus_connection_unref(m_bus);
    }
}

bool CMediaPlayers::IsConnected() const
{
    return m_bus && dbus_connection_get_is_connected(m_bus);
}

// One call fetches the names and each match costs another: three players take four calls, at worst
// 4 x 200 = 800 ms.
std::vector<CMediaPlayers::Player> CMediaPlayers::List() const
{
    std::vector<Player> players;
    const Message reply = Call(m_bus, BUS_SERVICE, BUS_PATH, BUS_INTERFACE, "ListNames");
    if (!reply)
        return players;
    DBusMessageIter iter, names;
    if (!dbus_message_iter_init(reply.get(), &iter) ||
        dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY)
        return players;
    const QString prefix = QLatin1String(NAME_PREFIX);
    for (dbus_message_iter_recurse(&iter, &names);
         dbus_message_iter_get_arg_type(&names) == DBUS_TYPE_STRING;
         dbus_message_iter_next(&names)) {
        const char* text = nullptr;
        dbus_message_iter_get_basic(&names, &text);
        const QString name = QString::fromUtf8(text);
        if (!name.startsWith(prefix) || name.size() == prefix.size())
            continue;
        // A player that quit after the names were listed has no owner any more and is left out.
        const QString owner = OwnerOf(name);
        if (!owner.isEmpty())
            players.push_back({name, owner});
    }
    return players;
}

QString CMediaPlayers::OwnerOf(const QString& name) const
{
    const QByteArray bytes = name.toUtf8();
    if (!ValidName(bytes))
        return {};
    // The temporary reply lives until the whole expression ends, so the raw pointer stays valid
    // inside FirstString().
    return FirstString(
        Call(m_bus, BUS_SERVICE, BUS_PATH, BUS_INTERFACE, "GetNameOwner", {bytes}).get());
}

QString CMediaPlayers::Status(const Player& player) const
{
    const Message reply = Call(m_bus, player.owner.toUtf8(), PLAYER_PATH, PROPERTIES_INTERFACE,
                               "Get", {PLAYER_INTERFACE, "PlaybackStatus"});
    if (!reply || dbus_message_get_type(reply.get()) != DBUS_MESSAGE_TYPE_METHOD_RETURN)
        return {};
    return FirstString(reply.get());
}

bool CMediaPlayers::Pause(const Player& player) const
{
    // True means the player answered without an error, not that playback has stopped. After a
    // timeout it may still act on the call.
    return bool(Call(m_bus, player.owner.toUtf8(), PLAYER_PATH, PLAYER_INTERFACE, "Pause"));
}

bool CMediaPlayers::Play(const Player& player) const
{
    return bool(Call(m_bus, player.owner.toUtf8(), PLAYER_PATH, PLAYER_INTERFACE, "Play"));
}
