// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/CountingNotice.h"
#include "panels/PanelHost.h"
#include "platform/notify/DesktopNotifier.h"
#include "res/ResourceIds.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

// Reaches a user who does not see the window when an alert begins: a critical, resident
// desktop notification with the count text as shown and a Stop action, which does what the
// panel's Stop does, and in the Snooze mode a Snooze action, which silences this alert and
// lets the count run on to the next. Activating it brings the window forward with the activation
// token the server gave. It is withdrawn when the alert is stopped in the window; an alert that
// ends with nobody answering leaves one quiet notice of the time it began. Between alerts, a
// count that runs while the window is not the active one is told by the quiet counting notice
// (CCountingNotice) on the same notifier, which the alert's notice replaces.
class CAlertNotifications : public QObject
{
    Q_OBJECT

public:
    static constexpr int PREPARE_DELAY_MS = 1000;
    static inline const QString ACTION_STOP = QStringLiteral("stop");
    static inline const QString ACTION_SNOOZE = QStringLiteral("snooze");
    static inline const QString ACTION_DEFAULT = QStringLiteral("default");

    // busAddress names a bus for tests; empty is the session bus.
    explicit CAlertNotifications(IPanelHost& host, const QString& busAddress = QString());
    // Withdraws the notice of an alert, whose Stop nobody would answer once the program has
    // ended; a missed notice stays.
    ~CAlertNotifications() override;

    void OnAlertEvent(AlertEvent event);
    // The panel showed the display text: the counting notice follows the count.
    void OnDisplayShown();
    void SetCountingNoticeEnabled(bool enabled);
    const CCountingNotice& Counting() const { return m_counting; }
    // Told the server's id of the resident notice of an alert when it is known, and 0 when
    // that notice is gone, so that the program can store it: a notice left by a program
    // that was killed is withdrawn at the next start with WithdrawLeftOver.
    void SetAlertNoticeHandler(std::function<void(uint id)> handler);
    void WithdrawLeftOver(uint id);
    // The sound of the alert about to end could not be played (text says why): the notice of
    // an alert nobody answered says so. After a silent failure (nothing rang) the alert's
    // own notice stays, critical and with the desktop's sound, as the alarm that reaches the
    // user; after the built-in sound rang instead, the quiet notice names the file.
    void OnSoundFailed(const QString& text, bool silent)
    {
        m_soundFailure = text;
        m_soundSilent = silent;
    }
    // The phones named were rung (or pinged) for the end point: its notice says so.
    void OnPhonesReached(const QStringList& names, bool rung);
    // The built-in sound rings in place of the chosen one (text names the file): the notice
    // of the alert ringing now says so at once.
    void OnSoundReplaced(const QString& text);

    // What is on the desktop now.
    enum class State
    {
        None,
        Alerting,
        Missed,
    };
    State GetState() const { return m_state; }

private:
    bool IsWindowSeen() const;
    // A count in the Snooze mode with an interval, running past its end point.
    bool IsSnoozing() const;
    void OnActionInvoked(const QString& key, const QString& token);
    // The notice of an alert; failure is a line on the sound that could not be played. again
    // tells the notice shown anew (the phones rung), keeping its time, as a failure does.
    void ShowAlert(const QString& failure = QString(), bool again = false);
    void ShowMissed();
    // The quiet notice of an end point found too late to ring.
    void ShowMissedEndPoint();
    // The stored id of the alert's notice is no longer wanted.
    void ForgetAlertNotice();
    // Tells the handler of the id of a resident notice, when it changed.
    void TellNoticeId(uint id);
    void RefreshCounting();

    IPanelHost& m_host;
    CDesktopNotifier m_notifier;
    CCountingNotice m_counting{m_host, m_notifier};
    State m_state = State::None;
    uint m_toldNoticeId = 0;  // what the handler was told last
    std::function<void(uint)> m_alertNoticeHandler;
    int64_t m_alertUtc = 0;  // when the alert shown began, in s of the count's clock
    QString m_soundFailure;  // told of the alert that is ending; empty: its sound rang
    bool m_soundSilent = false;  // and nothing rang in its place
    QString m_phones;            // the phones rung for the alert shown ("Rang Pixel 7")
    QString m_replaced;          // the sound the built-in one replaces in the alert shown
};
