// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/DisplayFormatEdit.h"

#include "platform/store/Profile.h"
#include "settings/DisplayFormat.h"
#include "settings/DisplayFormatList.h"
#include "settings/SettingNames.h"

namespace {

QString Section()
{
    return QLatin1String(SettingNames::SETTINGS_SECTION);
}

}  // namespace

void CDisplayFormatEdit::Load(const CProfile& profile, int languageId, int currentIndex)
{
    const QString stored =
        profile.GetProfileString(Section(), QLatin1String(SettingNames::DISPLAY_FORMATS.name),
                                 CDisplayFormatList::DefaultDisplayFormats(languageId));
    // Any text splits into at least one row, because an empty one is replaced by the fallback
    // format, so a row is current after loading. Rows arrive already cut to MAX_FORMAT_LENGTH.
    SetRows(CDisplayFormatList::SplitDisplayFormats(stored), currentIndex);
}

void CDisplayFormatEdit::SetRows(const QStringList& rows, int currentIndex)
{
    m_rows = rows;
    // IsRow tests against m_rows, so the rows must be assigned first. With three rows an index of
    // 3 becomes 0; -1 is kept for an empty list.
    m_current = m_rows.isEmpty() ? -1 : (IsRow(currentIndex) ? currentIndex : 0);
}

bool CDisplayFormatEdit::SetText(int row, const QString& text)
{
    // The same text counts as no change, so false covers both that and a row outside the list.
    if (!IsRow(row) || m_rows.at(row) == text)
        return false;
    m_rows[row] = text;
    return true;
}

int CDisplayFormatEdit::InsertNew()
{
    const int row = IsRow(m_current) ? m_current : 0;
    // The old current row moves down: with row 2 current, the new row is 2 and the old one 3.
    m_rows.insert(row, QString());
    m_current = row;
    return row;
}

bool CDisplayFormatEdit::Delete()
{
    // CanDelete refuses the last remaining row, so deleting never empties the list.
    if (!CanDelete())
        return false;
    m_rows.removeAt(m_current);
    // The index otherwise stays and now names the row that followed. Deleting row 2 of three
    // leaves two rows and makes row 1 current.
    if (m_current >= Count())
        m_current = std::max(0, Count() - 1);
    return true;
}

bool CDisplayFormatEdit::MoveUp()
{
    if (!CanMoveUp())
        return false;
    m_rows.swapItemsAt(m_current, m_current - 1);
    // The index follows the moved text, so repeated calls carry the same row further up.
    --m_current;
    return true;
}

bool CDisplayFormatEdit::MoveDown()
{
    if (!CanMoveDown())
        return false;
    m_rows.swapItemsAt(m_current, m_current + 1);
    ++m_current;
    return true;
}

bool CDisplayFormatEdit::LacksUnitKeyword(const QString& format)
{
    return !FormatHasKeyword(format, KEYWORD_ALL);
}

QString CDisplayFormatEdit::Joined() const
{
    QString joined;
    for (const QString& row : m_rows) {
        // Rows "", "A", "", "B" give "A", two line feeds and "B": the first row adds nothing, and
        // the third adds only its line feed.
        if (!joined.isEmpty())
            joined += u'\n';
        joined += row;
    }
    return joined;
}

void CDisplayFormatEdit::Save(CProfile& profile) const
{
    profile.WriteProfileString(Section(), QLatin1String(SettingNames::DISPLAY_FORMATS.name),
                               Joined());
    profile.WriteProfileInt(Section(), QLatin1String(SettingNames::DISPLAY_FORMAT_INDEX.name),
                            std::max(m_current, 0));
}
