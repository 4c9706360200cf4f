// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panels/PanelHost.h"
#include "settings/CountMoments.h"

#include <QString>

#include <memory>

class CSpeechDispatcher;

// The count's status spoken aloud for a user who does not look at the screen and runs no
// screen reader (SPEAK_STATUS, off by default): the time left at each check point and "Time is
// up" at the end point, in the language of the current resource module, through
// speech-dispatcher.
//
// It never speaks over an alert: the text of a check point or end point, whose alert starts on
// the same tick, waits until that alert has ended (and is dropped when the user stops it), and
// an alert that starts cancels what is being said. The speech connection is made at the first
// text, so an unused setting costs nothing.
class CSpokenStatus
{
public:
    CSpokenStatus();
    ~CSpokenStatus();

    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }

    void OnCountMoment(CountMoment moment, const CountView& view);
    void OnAlertEvent(AlertEvent event);

    // The text waiting for the alert to end, for tests.
    const QString& HeldText() const { return m_held; }

private:
    void Speak(const QString& text);

    bool m_enabled = false;
    bool m_alertPlaying = false;
    QString m_held;
    std::unique_ptr<CSpeechDispatcher> m_speech;
};
