// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "count/TimerEngine.h"

#include <QString>

#include <cstdint>

class CFSDStatic;
class IClock;

// The preview of a display format that the Display Format and Display Panel dialogs show: a
// count-down of two hours less some seconds with an hour of earlier running, so every
// keyword shows a value of its own, on an engine of its own that never wakes the machine.
// The dialog starts it on its window, hands it the ticks of TIMER_ID and redraws nothing
// itself: Update draws the text only when it changed.
class CFormatPreview
{
public:
    static constexpr uint32_t INTERVAL_MS = 500;
    static constexpr int32_t ACCUMULATED_MS = 3585000;
    static constexpr uint32_t COUNT_MS = 7215000;
    // The window timer of the ticks; the owning dialog uses no other timer of this id.
    static constexpr uint32_t TIMER_ID = 1;

    explicit CFormatPreview(const IClock& clock);
    ~CFormatPreview();
    CFormatPreview(const CFormatPreview&) = delete;
    CFormatPreview& operator=(const CFormatPreview&) = delete;

    // Starts the count on owner's timer; a running preview starts again from its beginning.
    void Start(HWND owner);
    void Stop();
    // Shows format expanded on the preview's count in control, and redraws it when the text
    // changed; does nothing while stopped or without a control.
    void Update(CFSDStatic* control, const QString& format);

    const CTimerEngine& Engine() const { return m_engine; }

private:
    CTimerEngine m_engine;
    QString m_expanded;  // kept between ticks so that an unchanged text allocates nothing
};
