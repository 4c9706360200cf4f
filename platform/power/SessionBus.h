// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// Where this process finds the desktop session's D-Bus, without ever starting one.
//
// A D-Bus client that finds neither an address in DBUS_SESSION_BUS_ADDRESS nor the bus socket
// in the runtime folder falls back to autolaunching a bus of its own (dbus-launch and a
// dbus-daemon), which outlives the program. The toolkit itself opens the session bus (for
// accessibility), so the fallback is closed before the application object is made.
namespace SessionBus {

// True when a session bus can be reached: an address in the environment, or a socket at the
// runtime folder's "bus".
bool IsAvailable();

// When DBUS_SESSION_BUS_ADDRESS is empty, sets it to the runtime folder's bus socket, so that
// every client of this process and of its children connects there, or fails at once when no
// bus listens, instead of autolaunching one.
void PreventAutolaunch();

// The address of a socket path in D-Bus form ("unix:path=..."), with the bytes that D-Bus
// addresses do not take as they are escaped.
QByteArray UnixPathAddress(const QByteArray& path);

}  // namespace SessionBus
