// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/notify/DesktopNotifier.h"

#include <QString>

#include <cstdint>

class IPanelHost;

// The count as the desktop shows it while it runs and its window is not the active window
// (COUNTING_NOTICE, on unless turned off in General): a quiet, resident notification with the
// count text, the time of the end point ("Ends at 14:05") and, in the Snooze mode, the
// interval, with Stop and "+1 min". It is told again at most once a minute of the value, and
// every ten seconds in the last minute of a count down; the engine's waits of an unseen count
// end on those seconds, so telling it costs no wake-up of its own. A change the user makes
// (a new end point, another mode) is told at once.
//
// It shares the notifier of the alerts, so the notice of an end point replaces it where it
// is; while that notice is up this one stays away (see Yield).
class CCountingNotice
{
public:
    static inline const QString ACTION_ADD_MINUTE = QStringLiteral("add-minute");
    static constexpr int64_t ADD_MINUTE_S = 60;
    // The value's step between two updates, in s: a minute, and ten seconds in the last one.
    static constexpr int64_t MINUTE_STEP_S = 60;
    static constexpr int64_t LAST_MINUTE_STEP_S = 10;

    CCountingNotice(IPanelHost& host, CDesktopNotifier& notifier);

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

    // Shows, updates or withdraws the notice for the count as it is now; windowSeen tells
    // whether the window is the active one. Returns true when the notifier was used.
    bool Refresh(bool windowSeen);
    // Another notice took the notifier (and replaced this one where the server shows it).
    void Yield();
    // The user closed the notice: it stays away until the next count.
    void OnDismissed();
    bool IsShown() const { return m_shown; }
    // The notice's own actions; false for a key it does not offer.
    bool OnAction(const QString& key);

    // Whether "+1 min" can add to the count that runs now.
    bool CanAddTime() const;

private:
    // What the notice said, to tell whether it must be said again.
    struct Told
    {
        int64_t step = -1;  // the value's minute or ten seconds, see StepOf
        bool pastEnd = false;
        uint32_t mode = 0;
        int64_t endPointMs = 0;  // the next alert on the boot-time clock, 0 for none
        uint32_t snoozeMs = 0;
        bool canAdd = false;
        bool operator==(const Told&) const = default;
    };
    Told Now() const;
    void Show(const Told& told);
    void Withdraw();

    IPanelHost& m_host;
    CDesktopNotifier& m_notifier;
    bool m_enabled = true;
    bool m_shown = false;
    bool m_closedByUser = false;  // until the count stops
    Told m_told;
};
