// SPDX-License-Identifier: GPL-3.0-or-later
// The module of a plain `tavrel --status` (or `--status --json`): one property read on the
// session bus through
// libdbus, as dbus-send makes it, so that a status bar asking every second loads neither the
// toolkit's core nor the program's libraries. It answers only when the running program does;
// every other case (no bus, nobody holding the name yet, an error, more options) goes back to
// the launcher, which hands the command line to the windowless module that knows them all.
#include "entry/ModuleEntry.h"

#include <dbus/dbus.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The program's name on the bus, its object and the property, as app/ControlService gives
// them (app/ApplicationId.h, CControlService::OBJECT_PATH).
constexpr const char* SERVICE = "org.tavrel.Tavrel";
constexpr const char* OBJECT_PATH = "/org/tavrel/Tavrel";
constexpr const char* PROPERTY = "DisplayText";
constexpr const char* JSON_PROPERTY = "StatusJson";
// As long as the windowless module waits for the program's answer, in ms.
constexpr int CALL_TIMEOUT_MS = 10000;

// The session bus's address as the windowless module finds it, and never one that would
// start a bus daemon: the variable, else the socket in the runtime folder; empty for none.
std::string SessionBusAddress()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder =
        runtime && *runtime ? std::string(runtime) : "/run/user/" + std::to_string(::geteuid());
    const std::string path = folder + "/bus";
    struct stat file
    {
    };
    if (::stat(path.c_str(), &file) != 0 || !S_ISSOCK(file.st_mode))
        return {};
    std::string address = "unix:path=";
    for (const char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || std::strchr("-_/.\\*", c) != nullptr;
        if (plain) {
            address += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02x", static_cast<unsigned char>(c));
            address += escaped;
        }
    }
    return address;
}

// The display text on one line, as the windowless module prints it: a format may break it.
std::string OneLine(const char* text)
{
    std::string line;
    for (const char* c = text; *c; ++c) {
        if (*c == '\r' && c[1] == '\n') {
            line += ' ';
            ++c;
        } else {
            line += (*c == '\n' || *c == '\r') ? ' ' : *c;
        }
    }
    return line;
}

// The text of a reply to Properties.Get: a variant that holds a string; false otherwise.
bool TextOfReply(DBusMessage* reply, const char** text)
{
    DBusMessageIter iter;
    DBusMessageIter variant;
    if (!dbus_message_iter_init(reply, &iter) ||
        dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_VARIANT)
        return false;
    dbus_message_iter_recurse(&iter, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_STRING)
        return false;
    dbus_message_iter_get_basic(&variant, text);
    return true;
}

// The display text read from the running program; false when this module cannot tell.
bool ReadDisplayText(const std::string& address, const char* property, std::string* line)
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
    if (!bus) {
        dbus_error_free(&error);
        return false;
    }
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    bool read = false;
    if (dbus_bus_register(bus, &error)) {
        DBusMessage* call = dbus_message_new_method_call(SERVICE, OBJECT_PATH,
                                                         "org.freedesktop.DBus.Properties", "Get");
        const char* interface = SERVICE;
        if (call && dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING,
                                             &property, DBUS_TYPE_INVALID)) {
            // No bus daemon is to start a program for the call.
            dbus_message_set_auto_start(call, FALSE);
            DBusMessage* reply =
                dbus_connection_send_with_reply_and_block(bus, call, CALL_TIMEOUT_MS, &error);
            const char* text = nullptr;
            if (reply && TextOfReply(reply, &text)) {
                *line = OneLine(text);
                read = true;
            }
            if (reply)
                dbus_message_unref(reply);
        }
        if (call)
            dbus_message_unref(call);
    }
    dbus_error_free(&error);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return read;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int TavrelModuleMain(int argc, char** argv,
                                                                       int64_t)
{
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0 && !json)
            json = true;
        else if (std::strcmp(argv[i], "--status") != 0)
            return TAVREL_NOT_ANSWERED;
    }
    if (argc != (json ? 3 : 2))
        return TAVREL_NOT_ANSWERED;
    const std::string address = SessionBusAddress();
    std::string line;
    if (address.empty() || !ReadDisplayText(address, json ? JSON_PROPERTY : PROPERTY, &line))
        return TAVREL_NOT_ANSWERED;
    line += '\n';
    return std::fwrite(line.data(), 1, line.size(), stdout) == line.size() &&
                   std::fflush(stdout) == 0
               ? 0
               : 1;
}
