// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

// The X11 startup notification of a start that a running instance answered: the launcher
// shows a busy cursor or a task entry for the start's DESKTOP_STARTUP_ID until a window
// says it has come up. The instance that takes the start over says so for it ("remove:" on
// the root window) and asks the window manager to activate its window with the start's
// timestamp, which lets focus-stealing prevention see that the user asked for it. Both go out
// on an X connection of its own, so they need no window system the program itself uses.
namespace StartupNotification {

// Whether an id can be passed on: printable ASCII without blanks, at most 512 bytes.
bool IsUsableId(const QByteArray& id);
// The X server time a launcher put in the id ("..._TIME<n>"), if any.
std::optional<uint32_t> TimestampOf(const QByteArray& id);
// The "remove:" message of the id, as it goes to the root window (quoted as the protocol
// asks, ending in its NUL), split into the 20-byte pieces of its client messages.
QByteArray RemoveMessage(const QByteArray& id);

// Sends the "remove:" message for id on display (empty: $DISPLAY) and, when window is not
// 0, asks the window manager to activate it with the id's timestamp. False when the display
// could not be reached.
bool Complete(const QByteArray& id, uint32_t window, const QByteArray& display = QByteArray());

}  // namespace StartupNotification
