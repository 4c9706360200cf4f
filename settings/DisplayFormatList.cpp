// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/DisplayFormatList.h"

#include "count/CountMode.h"
#include "count/TimerCount.h"
#include "platform/store/Profile.h"
#include "settings/DisplayFormat.h"
#include "settings/SettingNames.h"

namespace {

QString Section()
{
    return QLatin1String(SettingNames::SETTINGS_SECTION);
}

// The first four formats of both default lists.
QString CommonDefaults()
{
    // The last format here also ends in a line feed, because DefaultDisplayFormats appends the
    // fifth one directly; without it the fourth and fifth would run together.
    return QStringLiteral("%0TM%:%0S%\n"
                          "%0TM%:%0S%/R%R%\n"
                          "%0TM%:%0S%/P%0ETM%:%0ES%\n"
                          "%0TH%:%0M%:%0S%\n");
}

}  // namespace

CDisplayFormatList::CDisplayFormatList(const CTimerCount& count) : m_count(count) {}

const QString& CDisplayFormatList::FallbackFormat()
{
    // Being static, the string outlives every call, so CurrentFormat and SplitDisplayFormats can
    // hold a reference to it.
    static const QString format = QStringLiteral("%0H%:%0M%:%0S%");
    return format;
}

QString CDisplayFormatList::DefaultDisplayFormats(int languageId)
{
    if (languageId == LANGUAGE_JAPANESE)
        return CommonDefaults() + QStringLiteral("あと %0TM%分 %0S%秒");
    return CommonDefaults() + QStringLiteral("%0TM%Min %0S%Sec LEFT !");
}

void CDisplayFormatList::LoadDisplayFormats(const CProfile& profile, int languageId)
{
    SetDisplayFormats(profile.GetProfileString(Section(),
                                               QLatin1String(SettingNames::DISPLAY_FORMATS.name),
                                               DefaultDisplayFormats(languageId)));
}

void CDisplayFormatList::SetDisplayFormats(const QString& stored)
{
    m_formats = SplitDisplayFormats(stored);
}

QStringList CDisplayFormatList::SplitDisplayFormats(const QString& stored)
{
    QStringList formats;
    // Both choices are existing strings, so this binds a reference and copies no text.
    const QString& text = stored.isEmpty() ? FallbackFormat() : stored;
    // One pass over the text: each line feed ends a format, the rest after the last one is
    // the last format when it is not empty.
    qsizetype start = 0;
    // For "A", two line feeds and "B", start goes 0, 2, 3 and the result is "A", "", "B". For "A"
    // and one line feed, start reaches the size after the first format and the loop ends without
    // an empty entry.
    while (start < text.size()) {
        const qsizetype feed = text.indexOf(u'\n', start);
        if (feed < 0) {
            // The final format has no line feed to measure from, so it is taken to the end of the
            // text and then cut to the limit.
            formats.append(text.mid(start).left(MAX_FORMAT_LENGTH));
            break;
        }
        formats.append(text.mid(start, std::min<qsizetype>(feed - start, MAX_FORMAT_LENGTH)));
        // The next search starts behind the line feed, not behind the cut, so the excess of a line
        // over 100 units is dropped instead of turning into another format.
        start = feed + 1;
    }
    return formats;
}

const QString* CDisplayFormatList::GetDisplayFormat(int index) const
{
    if (index < 0 || index >= m_formats.size())
        return nullptr;
    // The pointer leads into m_formats and must not be kept across a call that rebuilds the list.
    return &m_formats.at(index);
}

const QString& CDisplayFormatList::CurrentFormat() const
{
    // This check must come first, since front() below needs at least one entry.
    if (m_formats.isEmpty())
        return FallbackFormat();
    const QString* format = GetDisplayFormat(m_index);
    return format ? *format : m_formats.front();
}

void CDisplayFormatList::NextDisplayFormat()
{
    const int count = GetDisplayFormatCount();
    // The format shown for an index outside the list is the first, so the next is the second.
    const int shown = m_index >= 0 && m_index < count ? m_index : 0;
    // With five formats, index 4 wraps to 0, and an outside index such as 9 counts as 0 and gives
    // 1. An empty list or a single format gives 0.
    m_index = shown + 1 >= count ? 0 : shown + 1;
}

void CDisplayFormatList::DigitEntryText(QString& output) const
{
    const CTimerCount& c = m_count;
    auto digit = [&c](int place) {
        // The second remainder keeps the result within 0 to 9 even for a negative digit: -3 % 10
        // is -3, plus 10 is 7. The character is therefore always a decimal digit.
        return static_cast<char16_t>(u'0' + (c.GetTenKeyDigit(place) % 10 + 10) % 10);
    };
    // Six digits and two colons fill the eight places exactly.
    char16_t text[8];
    int n = 0;
    const int length = c.GetTenKeyLength();
    // Place 0 is the rightmost digit. Length 6 gives the shape 12:34:56 and length 5 gives
    // 1:23:45; any other length shows four digits, as in 23:45.
    if (length == 6) {
        text[n++] = digit(5);
        text[n++] = digit(4);
        text[n++] = u':';
    } else if (length == 5) {
        text[n++] = digit(4);
        text[n++] = u':';
    }
    text[n++] = digit(3);
    text[n++] = digit(2);
    text[n++] = u':';
    text[n++] = digit(1);
    text[n++] = digit(0);
    // The size is set before the characters are written by index, and the caller's string is
    // reused instead of building a new one.
    output.resize(n);
    for (int i = 0; i < n; ++i)
        output[i] = QChar(text[i]);
}

void CDisplayFormatList::GetDisplayText(QString& output, const QString* format) const
{
    // Digit entry goes before everything else: the given format is ignored and no over-time mark
    // is added.
    if (m_count.IsTenKeyEntry()) {
        DigitEntryText(output);
        return;
    }
    const QString& used = format ? *format : CurrentFormat();
    // The value is read once, so the expanded text and the zero test below refer to the same
    // moment.
    const uint32_t value = m_count.GetCountValue();
    ExpandDisplayFormat(m_count.Engine(), output, used, value);

    const uint32_t mode = m_count.GetMode();
    // Only continue and snooze modes mark the time past the end, and a value of exactly 0 ms gets
    // no mark.
    if ((mode != COUNT_MODE_CONTINUE && mode != COUNT_MODE_SNOOZE) || !m_count.IsPastEnd() ||
        value == 0)
        return;
    // The red bit shares the setting with the mark and is removed before comparing: 0x81 becomes
    // 1, the minus, and 0x82 becomes 2, the brackets. Any other remainder leaves the text
    // unmarked.
    const uint32_t mark = m_count.GetCountAfterFormat() & ~COUNT_AFTER_RED;
    if (mark == COUNT_AFTER_MINUS) {
        // A text that shows the elapsed time would read as a negative elapsed time.
        if (!FormatHasKeyword(used, KEYWORD_ELAPSED))
            output.prepend(QLatin1String("- "));
    } else if (mark == COUNT_AFTER_BRACKETS) {
        output.prepend(u'(');
        output.append(u')');
    }
}

bool CDisplayFormatList::GetDisplayColors(uint32_t& fontColor, uint32_t& backgroundColor) const
{
    fontColor = m_fontColor;
    backgroundColor = m_backgroundColor;
    // The entry colour applies in every mode and replaces only the font colour; the background
    // stays that of the panel.
    if (m_count.IsTenKeyEntry()) {
        fontColor = DIGIT_ENTRY_COLOR;
        return true;
    }
    const uint32_t mode = m_count.GetMode();
    if (mode == COUNT_MODE_STOP || mode == COUNT_MODE_REPEAT ||
        (m_count.GetCountAfterFormat() & COUNT_AFTER_RED) == 0)
        return false;
    // Before the end both outputs still hold the plain colours. Count-up mode returns true with
    // them, the other modes reaching this point return false.
    if (!m_count.IsPastEnd())
        return mode == COUNT_MODE_COUNT_UP;
    // Pure red text would vanish on a pure red panel, so that one background gets a different red.
    fontColor = m_backgroundColor == OVER_TIME_COLOR ? OVER_TIME_ON_RED_COLOR : OVER_TIME_COLOR;
    return true;
}

void CDisplayFormatList::LoadDisplayFormatIndex(const CProfile& profile)
{
    const SettingNames::IntSetting& setting = SettingNames::DISPLAY_FORMAT_INDEX;
    // The formats must be loaded before this, because the index is checked against the present
    // list. With an empty list every stored index becomes 0.
    m_index = profile.GetProfileInt(Section(), QLatin1String(setting.name), setting.defaultValue);
    if (m_index < 0 || m_index >= GetDisplayFormatCount())
        m_index = 0;
}

bool CDisplayFormatList::SaveDisplayFormatIndex(CProfile& profile) const
{
    return profile.WriteProfileInt(Section(),
                                   QLatin1String(SettingNames::DISPLAY_FORMAT_INDEX.name), m_index);
}

void CDisplayFormatList::SetPanelColors(uint32_t fontColor, uint32_t backgroundColor)
{
    m_fontColor = fontColor;
    m_backgroundColor = backgroundColor;
}

void CDisplayFormatList::LoadPanelColors(const CProfile& profile)
{
    using namespace SettingNames;
    // Only the three colour bytes are a colour; a stored value above 0xFFFFFF keeps them,
    // as the Display Panel dialog shows it.
    m_fontColor =
        static_cast<uint32_t>(profile.GetProfileInt(Section(), QLatin1String(PANEL_COLOR_FONT.name),
                                                    PANEL_COLOR_FONT.defaultValue)) &
        0xFFFFFF;
    // The cast to unsigned comes before the mask, so a negative stored number also yields a colour
    // within 24 bits: -1 becomes 0xFFFFFF.
    m_backgroundColor = static_cast<uint32_t>(profile.GetProfileInt(
                            Section(), QLatin1String(PANEL_COLOR_BACKGROUND.name),
                            PANEL_COLOR_BACKGROUND.defaultValue)) &
                        0xFFFFFF;
}
