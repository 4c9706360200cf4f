// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/power/SessionBus.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The socket a session bus listens on when the session has one in the usual place.
QByteArray RuntimeBusPath()
{
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = "/run/user/" + QByteArray::number(::geteuid());
    return runtime + "/bus";
}

bool IsSocket(const QByteArray& path)
{
    struct stat st
    {
    };
    return ::stat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

namespace SessionBus {

bool IsAvailable()
{
    return !qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty() || IsSocket(RuntimeBusPath());
}

void PreventAutolaunch()
{
    if (!qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty())
        return;
    // The clients look in the same place by themselves when the runtime folder is known, so
    // naming it changes nothing but the fallback; without $XDG_RUNTIME_DIR it names the
    // session's usual folder, which they would not look in.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", UnixPathAddress(RuntimeBusPath()).constData(), 1);
}

QByteArray UnixPathAddress(const QByteArray& path)
{
    QByteArray address = "unix:path=";
    for (const char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '/' || c == '.' ||
                           c == '\\' || c == '*';
        if (plain) {
            address += c;
        } else {
            address += '%';
            address += QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
        }
    }
    return address;
}

}  // namespace SessionBus
