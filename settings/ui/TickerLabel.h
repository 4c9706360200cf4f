// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/TickerText.h"

#include <QLabel>

// A static text too narrow for its note that scrolls the note through itself from right to
// left, like a news ticker, a given number of passes, and then stops with the final text at
// its left edge. Templates name it "CTickerLabel".
class CTickerLabel : public QLabel
{
    Q_OBJECT

public:
    // The id of its window timer.
    static constexpr uint32_t TIMER_ID = 1;

    explicit CTickerLabel(QWidget* parent = nullptr);
    ~CTickerLabel() override;

    // Makes the template class "CTickerLabel" build this control; safe to call again.
    static void RegisterControlClass();

    void SetPasses(int passes) { m_ticker.SetPasses(passes); }
    void SetRepeatingText(const QString& text) { m_ticker.SetRepeatingText(text); }
    void SetFinalText(const QString& text) { m_ticker.SetFinalText(text); }

    // Starts scrolling with a step every intervalMs; nothing happens while a scroll runs.
    void StartTicker(uint32_t intervalMs);
    bool IsRunning() const { return m_ticker.IsRunning(); }
    // One step, as the window timer makes it.
    void OnTickerTimer();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int BlanksThatFill() const;
    void StopTimer();

    CTickerText m_ticker;
    int m_qtTimer = 0;  // the toolkit's id of the running window timer, 0 when none
};
