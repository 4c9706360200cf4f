// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/StartupNotification.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace StartupNotification {

namespace {

constexpr qsizetype MAX_ID = 512;
constexpr int PIECE = 20;  // the data of one format-8 client message

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void SendToRoot(xcb_connection_t* connection, xcb_window_t root, const xcb_client_message_event_t& event,
                uint32_t mask)
{
    // The event is sent as the fixed 32 bytes of an X event.
    char raw[32] = {};
    static_assert(sizeof(xcb_client_message_event_t) == 32);
    std::memcpy(raw, &event, sizeof event);
    xcb_send_event(connection, 0, root, mask, raw);
}

}  // namespace

bool IsUsableId(const QByteArray& id)
{
    if (id.isEmpty() || id.size() > MAX_ID)
        return false;
    for (const char c : id) {
        if (c <= ' ' || c > '~')
            return false;
    }
    return true;
}

std::optional<uint32_t> TimestampOf(const QByteArray& id)
{
    const qsizetype at = id.lastIndexOf("_TIME");
    if (at < 0)
        return std::nullopt;
    bool ok = false;
    const qulonglong time = id.mid(at + 5).toULongLong(&ok);
    if (!ok || time > 0xFFFFFFFFull)
        return std::nullopt;
    return uint32_t(time);
}

QByteArray RemoveMessage(const QByteArray& id)
{
    // A value with a blank, a quote or a backslash is quoted; the last two are escaped.
    QByteArray value = id;
    if (value.contains(' ') || value.contains('"') || value.contains('\\')) {
        value.replace('\\', "\\\\").replace('"', "\\\"");
        value = '"' + value + '"';
    }
    QByteArray message = "remove: ID=" + value;
    message.append('\0');
    return message;
}

bool Complete(const QByteArray& id, uint32_t window, const QByteArray& display)
{
    if (!IsUsableId(id))
        return false;
    int screenNumber = 0;
    const QByteArray name = display.isEmpty() ? qgetenv("DISPLAY") : display;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber), &xcb_disconnect);
    if (!connection || xcb_connection_has_error(connection.get()))
        return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return false;
    const xcb_window_t root = screens.data->root;

    // The message goes out as a first piece of type _NET_STARTUP_INFO_BEGIN and the rest of
    // type _NET_STARTUP_INFO, each on a window of the sender's own, to PropertyChange
    // listeners of the root window.
    const xcb_atom_t begin = Atom(connection.get(), "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(connection.get(), "_NET_STARTUP_INFO");
    const xcb_window_t sender = xcb_generate_id(connection.get());
    xcb_create_window(connection.get(), XCB_COPY_FROM_PARENT, sender, root, -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const QByteArray message = RemoveMessage(id);
    for (qsizetype offset = 0; offset < message.size(); offset += PIECE) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, message.constData() + offset,
                    size_t(std::min<qsizetype>(PIECE, message.size() - offset)));
        SendToRoot(connection.get(), root, event, XCB_EVENT_MASK_PROPERTY_CHANGE);
    }
    xcb_destroy_window(connection.get(), sender);

    if (window != 0) {
        // An application's request (source 1) with the time of the user's act that started
        // it, as the window manager's rules on focus stealing want it.
        const std::optional<uint32_t> time = TimestampOf(id);
        const xcb_atom_t userTime = Atom(connection.get(), "_NET_WM_USER_TIME");
        if (time && userTime != XCB_ATOM_NONE)
            xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, window, userTime,
                                XCB_ATOM_CARDINAL, 32, 1, &*time);
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = Atom(connection.get(), "_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 1;
        event.data.data32[1] = time.value_or(XCB_CURRENT_TIME);
        SendToRoot(connection.get(), root, event,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
    }
    // The requests are sent before the connection goes; a round trip makes sure the server
    // has them.
    std::free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()),
                                        nullptr));
    return !xcb_connection_has_error(connection.get());
}

}  // namespace StartupNotification
