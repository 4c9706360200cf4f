// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

// The text of a ticker: a note scrolled through a field too narrow for it, from right to
// left, a number of passes, and then a final text that stops at the left edge. Each pass
// starts with as many blanks as fill the field, followed by the text; each step takes one
// column off the front. A double-width character leaves in two steps: first it becomes a
// blank, then the blank goes.
class CTickerText
{
public:
    // How many blanks fill the field now (its width over the width of one blank).
    using BlankCount = std::function<int()>;

    void SetPasses(int passes) { m_passesLeft = passes; }
    void SetRepeatingText(const QString& text) { m_repeatingText = text; }
    void SetFinalText(const QString& text) { m_finalText = text; }
    int PassesLeft() const { return m_passesLeft; }

    // Prepares the first pass and marks the ticker running; false (and nothing changes)
    // while a scroll is running.
    bool Start(BlankCount blanks);
    // One step; false once the scroll has ended, with the final text at the left edge.
    bool Step();
    bool IsRunning() const { return m_running; }
    const QString& Buffer() const { return m_buffer; }

    // A character of the East Asian Width classes Wide or Fullwidth takes two columns; every
    // other character one. The code point is taken whole, surrogate pairs included.
    static bool IsDoubleWidth(char32_t codePoint);

private:
    void PreparePass();

    int m_passesLeft = 0;
    QString m_repeatingText;
    QString m_finalText;
    bool m_running = false;
    QString m_buffer;
    BlankCount m_blanks;
};
