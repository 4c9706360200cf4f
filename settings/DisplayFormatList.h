// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class CProfile;
class CTimerCount;

// The user's list of display formats and the text and colours of the count display built
// from it. The application owns one; every panel and the full-screen panel ask it for their
// text on each display refresh.
class CDisplayFormatList
{
public:
    static constexpr int LANGUAGE_JAPANESE = 1041;
    static constexpr uint32_t DIGIT_ENTRY_COLOR = 0xCC3300;  // 0x00BBGGRR
    static constexpr uint32_t OVER_TIME_COLOR = 0x0000FF;    // pure red
    static constexpr uint32_t OVER_TIME_ON_RED_COLOR = 0x4040FF;
    static constexpr uint32_t COUNT_AFTER_RED = 0x80;  // bit of COUNT_AFTER_FORMAT
    static constexpr uint32_t COUNT_AFTER_MINUS = 1;
    static constexpr uint32_t COUNT_AFTER_BRACKETS = 2;

    explicit CDisplayFormatList(const CTimerCount& count);

    // The format shown when the list is empty or the stored list is an empty text.
    static const QString& FallbackFormat();
    // The default list for a UI language id, joined with line feeds.
    static QString DefaultDisplayFormats(int languageId);
    // The longest format, in UTF-16 code units: about what the widest window shows in one
    // line at a size that can still be read. A longer one would shrink the display's text to
    // nothing; the Display Format dialog's edit takes no more, an import refuses more, and a
    // longer stored one is read cut to it.
    static constexpr int MAX_FORMAT_LENGTH = 100;

    // Rebuilds the list from DISPLAY_FORMATS, with the default list of the language when the
    // value is absent.
    void LoadDisplayFormats(const CProfile& profile, int languageId);
    // Rebuilds the list from a stored value: the formats joined with line feeds. An empty
    // value gives the fallback format, an empty line an empty format, a line feed at the end
    // nothing.
    void SetDisplayFormats(const QString& stored);
    // The formats of a stored value, split as SetDisplayFormats does.
    static QStringList SplitDisplayFormats(const QString& stored);

    // The panel text for format, or for the current format when format is null. While the
    // ten-key entry is open the text is the entered digits.
    void GetDisplayText(QString& output, const QString* format = nullptr) const;
    // Starts both colours from the plain panel colours; returns true when the colours given
    // are to be used instead of the plain ones.
    bool GetDisplayColors(uint32_t& fontColor, uint32_t& backgroundColor) const;
    // The Change Display command: the next format, after the last the first.
    void NextDisplayFormat();
    int GetDisplayFormatCount() const { return static_cast<int>(m_formats.size()); }
    // Null for an index outside the list.
    const QString* GetDisplayFormat(int index) const;
    const QStringList& Formats() const { return m_formats; }

    // DISPLAY_FORMAT_INDEX as held by the application; an index outside the list shows the
    // first format.
    int GetDisplayFormatIndex() const { return m_index; }
    void SetDisplayFormatIndex(int index) { m_index = index; }
    // Reads DISPLAY_FORMAT_INDEX and sets it to 0 when it names no entry of the list.
    void LoadDisplayFormatIndex(const CProfile& profile);
    bool SaveDisplayFormatIndex(CProfile& profile) const;

    // The plain colours PANEL_COLOR_FONT and PANEL_COLOR_BACKGROUND (0x00BBGGRR).
    void SetPanelColors(uint32_t fontColor, uint32_t backgroundColor);
    void LoadPanelColors(const CProfile& profile);
    uint32_t GetPanelFontColor() const { return m_fontColor; }
    uint32_t GetPanelBackgroundColor() const { return m_backgroundColor; }

private:
    const QString& CurrentFormat() const;
    void DigitEntryText(QString& output) const;

    const CTimerCount& m_count;
    QStringList m_formats;
    int m_index = 0;
    uint32_t m_fontColor = 0x000000;
    uint32_t m_backgroundColor = 0xFFFFFF;
};
