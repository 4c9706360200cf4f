// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class CProfile;

// The list of display formats as the Display Format dialog edits it: the rows in order, the
// row being edited, and what OK stores. It holds no window, so the list edits and the stored
// text are checked without a display; the dialog mirrors its rows in the list view.
class CDisplayFormatEdit
{
public:
    // Reads DISPLAY_FORMATS (the default list of the language when absent) and splits it as
    // the application does; currentIndex outside the rows becomes 0.
    void Load(const CProfile& profile, int languageId, int currentIndex);
    void SetRows(const QStringList& rows, int currentIndex);

    const QStringList& Rows() const { return m_rows; }
    int Count() const { return int(m_rows.size()); }
    // The row being edited; -1 when there is none.
    int Current() const { return m_current; }
    void SetCurrent(int row) { m_current = IsRow(row) ? row : -1; }
    bool IsRow(int row) const { return row >= 0 && row < Count(); }
    QString Text(int row) const { return IsRow(row) ? m_rows.at(row) : QString(); }
    // Writes text into the row; true when it changed.
    bool SetText(int row, const QString& text);

    // An empty row before the current one (at 0 without one), which becomes current; its
    // index.
    int InsertNew();
    bool CanDelete() const { return Count() > 1 && IsRow(m_current); }
    // Deletes the current row; after the last row the one above becomes current.
    bool Delete();
    bool CanMoveUp() const { return m_current >= 1 && IsRow(m_current); }
    bool CanMoveDown() const { return IsRow(m_current) && m_current + 1 < Count(); }
    // Exchange the current row with its neighbour, which becomes current.
    bool MoveUp();
    bool MoveDown();

    // True when the format shows no part of the time: the question before it is kept.
    static bool LacksUnitKeyword(const QString& format);
    // The rows joined for DISPLAY_FORMATS: a line feed before every row but while the text
    // is still empty, so empty rows at the top are dropped and inner ones kept.
    QString Joined() const;
    // Writes DISPLAY_FORMATS and DISPLAY_FORMAT_INDEX (0 without a current row).
    void Save(CProfile& profile) const;

private:
    QStringList m_rows;
    int m_current = -1;
};
