// SPDX-License-Identifier: GPL-3.0-or-later
/* Asks the window of a process to close as a window manager's close button does: the
 * WM_DELETE_WINDOW message of the WM_PROTOCOLS the window takes part in. Used by
 * scripts/measure-exit.py under X11 (Xvfb), where no window manager runs.
 *
 * usage: close-window PID   (DISPLAY names the server); exit status 0 when a window was found
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>

// Looks through the direct children of the root window for those whose _NET_WM_PID equals the
// argument, and sends the close message to each match that is viewable. The atoms are resolved
// first, because both the property lookup and the message are built from them. Every query waits
// for its reply, which is freed by the function that asked for it. Exit status 1 means that no
// such window was found, 2 a wrong argument count or no connection.
static xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return atom;
}

static int WindowPid(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t pidAtom)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
        NULL);
    int pid = -1;
    // A window without the property gives an empty reply, so the length check leaves -1 for it.
    if (reply && xcb_get_property_value_length(reply) == 4)
        pid = (int)*(uint32_t*)xcb_get_property_value(reply);
    free(reply);
    return pid;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: close-window PID\n");
        return 2;
    }
    const int pid = atoi(argv[1]);
    xcb_connection_t* connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection))
        return 2;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t pidAtom = Atom(connection, "_NET_WM_PID");
    const xcb_atom_t protocols = Atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = Atom(connection, "WM_DELETE_WINDOW");

    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), NULL);
    int found = 0;
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            if (WindowPid(connection, children[i], pidAtom) != pid)
                continue;
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[i]), NULL);
            // A window destroyed since the tree was read has no attributes and counts as not
            // viewable, like an unmapped one.
            const int viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attributes);
            if (!viewable)
                continue;
            xcb_client_message_event_t event;
            memset(&event, 0, sizeof event);
            event.response_type = XCB_CLIENT_MESSAGE;
            // Format 32 makes the data five 32-bit words; the memset leaves the three unused ones
            // zero.
            event.format = 32;
            event.window = children[i];
            event.type = protocols;
            event.data.data32[0] = deleteWindow;
            event.data.data32[1] = XCB_CURRENT_TIME;
            // With an empty event mask the server delivers the event to the client that created
            // the window, whatever events it selected.
            xcb_send_event(connection, 0, children[i], XCB_EVENT_MASK_NO_EVENT,
                           (const char*)&event);
            found = 1;
        }
        free(tree);
    }
    // The events may still sit in the output buffer, and disconnecting does not send them.
    xcb_flush(connection);
    xcb_disconnect(connection);
    return found ? 0 : 1;
}
