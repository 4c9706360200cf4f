// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QSocketNotifier;
struct wl_display;
struct wl_registry;
struct xdg_activation_v1;
struct xdg_activation_token_v1;

// Asks the Wayland compositor for xdg-activation tokens on a connection of its own, for a
// window that has nothing to get one through: a window activates itself by handing the token
// to its own connection (Qt takes it from XDG_ACTIVATION_TOKEN). The compositor decides what
// a token without an input event behind it may do; most mark the window as wanting attention
// or bring it forward.
//
// The connection is opened at the first Request and kept; its events are read by the event
// loop, so nothing waits on the compositor after the connection's first round trip (which is
// bounded). Used on the user-interface thread only.
class CActivationTokenSource : public QObject
{
    Q_OBJECT

public:
    // display names the compositor's socket as WAYLAND_DISPLAY does (a name in the runtime
    // folder or a path); empty is the environment's.
    explicit CActivationTokenSource(QString display = QString(), QObject* parent = nullptr);
    ~CActivationTokenSource() override;

    // Asks for a token for the program with this application id; done gets it from the
    // event loop once the compositor has made it. False, and done is never called, when no
    // compositor can be reached or it offers no xdg-activation. A new request before the
    // compositor answered the last one replaces it.
    bool Request(const QString& appId, std::function<void(const QString& token)> done);

    // Whether the compositor offers xdg-activation (opens the connection if needed).
    bool IsOffered();

    // The error of the last failed connection, for the diagnostics.
    QString Error() const { return m_error; }

private:
    bool Connect();
    void Disconnect();
    void OnReadable();
    bool RoundTrip(int timeoutMs);
    void Dispatch();

    static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                         uint32_t version);
    static void OnGlobalRemove(void* data, wl_registry* registry, uint32_t name);
    static void OnTokenDone(void* data, xdg_activation_token_v1* token, const char* text);

    QString m_display;
    QString m_error;
    wl_display* m_connection = nullptr;
    wl_registry* m_registry = nullptr;
    xdg_activation_v1* m_activation = nullptr;
    uint32_t m_activationName = 0;
    bool m_connectTried = false;
    xdg_activation_token_v1* m_pending = nullptr;
    std::function<void(const QString&)> m_done;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
