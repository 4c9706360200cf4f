// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <vector>

// Moves the keyboard focus of a panel or dialog with the direction pad and Tab over a grid of
// control ids. A control may fill several neighbouring cells (the same id in each); an id of
// 0 or -1 marks an empty cell. A cell counts only while its control exists in the lookup
// window and is visible and enabled, so hidden and disabled controls are passed over.
//
// The grid only answers which control should get the focus; the owner sets it.
class CFocusGrid
{
public:
    enum class Wrap
    {
        Off,
        On,
    };

    CFocusGrid() = default;
    CFocusGrid(const CFocusGrid&) = delete;
    CFocusGrid& operator=(const CFocusGrid&) = delete;

    // Takes a grid of columns x rows ids given row after row. Refuses a null id table and a
    // size below one column or one row; the start cell is clamped into the grid. The window
    // is where ids are looked up (null: every id counts without a check).
    bool Setup(int columns, int rows, const int32_t* ids, Wrap wrap, int startColumn, int startRow,
               QWidget* window);
    // Drops the grid; position and sizes return to -1.
    void Reset();

    // The id of the cell when its control is usable, else 0 (also outside the grid).
    int IdAt(int column, int row) const;
    int CurrentId() const { return IdAt(m_column, m_row); }
    // Makes the first cell, row by row and column by column, whose usable id is id the
    // current one; the current cell stays when it holds id already. False when none does.
    bool SyncTo(int id);

    // The id of the control to focus for the key pressed while focusId has the focus, or 0
    // for no move. Keys are Qt::Key_Left, Key_Up, Key_Right, Key_Down, Key_Tab (with
    // Qt::ShiftModifier for backwards) and Key_Backtab; any other key gives the current id.
    int Move(int focusId, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    int Column() const { return m_column; }
    int Row() const { return m_row; }
    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    QWidget* Window() const { return m_window; }

private:
    // The raw id stored in a cell inside the grid.
    int32_t Cell(int column, int row) const { return m_grid[size_t(row)][size_t(column)]; }
    // One direction step along the current row (horizontal) or column, or 0.
    int Step(bool horizontal, int direction);
    // The next (or previous) tab stop of the lookup window after the focused control.
    int NextTabStop(int focusId, bool backwards) const;

    int32_t m_column = -1;  // current column, -1 before set-up
    int32_t m_row = -1;     // current row, -1 before set-up
    int32_t m_columns = -1;
    int32_t m_rows = -1;
    int32_t m_wrap = 1;
    // A guarded pointer, so a grid that outlives its window checks no dead widget.
    QPointer<QWidget> m_window;
    // Whether a lookup window was given: once it is gone, no control of it is usable.
    bool m_hasWindow = false;
    // One vector of m_columns ids per row.
    std::vector<std::vector<int32_t>> m_grid;
};
