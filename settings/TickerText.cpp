// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/TickerText.h"

#include <unicode/uchar.h>

#include <algorithm>

bool CTickerText::IsDoubleWidth(char32_t codePoint)
{
    const auto width =
        UEastAsianWidth(u_getIntPropertyValue(UChar32(codePoint), UCHAR_EAST_ASIAN_WIDTH));
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH;
}

bool CTickerText::Start(BlankCount blanks)
{
    // Refusing here keeps a running scroll's buffer and blank source untouched.
    if (m_running)
        return false;
    m_blanks = std::move(blanks);
    PreparePass();
    m_running = true;
    return true;
}

void CTickerText::PreparePass()
{
    // With 2 passes set, the repeating text runs at counts 2 and 1, then the final text at 0.
    const QString& text = m_passesLeft != 0 ? m_repeatingText : m_finalText;
    // The width is asked for again at each pass, so a resized field counts from the next pass on.
    const int blanks = m_blanks ? std::max(0, m_blanks()) : 0;
    m_buffer = QString(blanks, u' ') + text;
}

bool CTickerText::Step()
{
    if (!m_running)
        return false;
    if (!m_buffer.isEmpty()) {
        // Both halves of a surrogate pair must leave together, or half a character would stay in
        // front.
        const bool pair =
            m_buffer.size() > 1 && m_buffer[0].isHighSurrogate() && m_buffer[1].isLowSurrogate();
        const char32_t first =
            pair ? QChar::surrogateToUcs4(m_buffer[0], m_buffer[1]) : m_buffer[0].unicode();
        if (IsDoubleWidth(first))
            m_buffer.replace(0, pair ? 2 : 1, u' ');
        else
            m_buffer.remove(0, pair ? 2 : 1);
        // On the last pass the scroll stops as soon as the final text stands at the left edge.
        if (m_passesLeft == 0 && m_buffer.size() <= m_finalText.size())
            m_running = false;
        return m_running;
    }
    // An empty buffer ends a pass; this step only prepares the next one and scrolls nothing.
    --m_passesLeft;
    if (m_passesLeft < 0) {
        m_running = false;
        return false;
    }
    PreparePass();
    return true;
}
