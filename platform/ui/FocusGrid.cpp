// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/FocusGrid.h"

#include "platform/ui/ControlId.h"

#include <algorithm>
#include <new>

namespace {

// IdAt folds both empty ids into 0, so its callers have a single value to test for "no usable
// control".
bool IsEmptyId(int32_t id)
{
    return id == 0 || id == -1;
}

}  // namespace

// Bad arguments are refused before Reset, so the earlier grid stays in use; running out of memory
// instead leaves an empty one.
bool CFocusGrid::Setup(int columns, int rows, const int32_t* ids, Wrap wrap, int startColumn,
                       int startRow, QWidget* window)
{
    if (!ids || columns < 1 || rows < 1)
        return false;
    Reset();
    try {
        // The rows are filled in a local table and moved in whole, so m_grid never holds a
        // half-copied grid.
        std::vector<std::vector<int32_t>> grid(static_cast<size_t>(rows));
        for (int row = 0; row < rows; ++row) {
            // Widening before the multiplication keeps the offset from overflowing int. With 3
            // columns, row 2 starts at ids + 6.
            const int32_t* first = ids + size_t(row) * size_t(columns);
            grid[size_t(row)].assign(first, first + columns);
        }
        m_grid = std::move(grid);
    } catch (const std::bad_alloc&) {
        Reset();
        return false;
    }
    m_columns = columns;
    m_rows = rows;
    // The size check above guarantees an upper bound of at least 0, which std::clamp needs. A
    // start column of 9 in a grid of 4 becomes 3.
    m_column = std::clamp(startColumn, 0, columns - 1);
    m_row = std::clamp(startRow, 0, rows - 1);
    m_wrap = wrap == Wrap::On ? 1 : 0;
    m_window = window;
    m_hasWindow = window != nullptr;
    return true;
}

void CFocusGrid::Reset()
{
    m_grid.clear();
    // With sizes of -1, IdAt turns down every cell before Cell can index the empty table, and the
    // loops of SyncTo do not run.
    m_column = m_row = -1;
    m_columns = m_rows = -1;
    m_window = nullptr;
    m_hasWindow = false;
}

int CFocusGrid::IdAt(int column, int row) const
{
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows)
        return 0;
    const int32_t id = Cell(column, row);
    if (IsEmptyId(id))
        return 0;
    if (!m_hasWindow)
        return id;
    // isVisible also depends on the parents, so a control on a hidden page counts as unusable.
    const QWidget* control = FindControl(m_window, id);
    if (!control || !control->isVisible() || !control->isEnabled())
        return 0;
    return id;
}

bool CFocusGrid::SyncTo(int id)
{
    // An empty id would match every unusable cell.
    if (IsEmptyId(id))
        return false;
    // For a control that fills several cells this keeps the exact row and column reached, from
    // which the next arrow key sets out.
    if (CurrentId() == id)
        return true;
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            if (IdAt(column, row) == id) {
                m_column = column;
                m_row = row;
                return true;
            }
        }
    }
    return false;
}

int CFocusGrid::Move(int focusId, int key, Qt::KeyboardModifiers modifiers)
{
    if (!SyncTo(focusId))
        return 0;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const bool backwards = key == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier);
        const int next = NextTabStop(focusId, backwards);
        // The focus chain can lead to a control that has no cell here; SyncTo then fails and the
        // current cell stays put.
        return next != 0 && SyncTo(next) ? next : 0;
    }
    case Qt::Key_Left:
        return m_columns < 2 ? 0 : Step(true, -1);
    case Qt::Key_Right:
        return m_columns < 2 ? 0 : Step(true, 1);
    case Qt::Key_Up:
        return m_rows < 2 ? 0 : Step(false, -1);
    case Qt::Key_Down:
        return m_rows < 2 ? 0 : Step(false, 1);
    default:
        return CurrentId();
    }
}

// Raw ids find the extent of the focused control, usable ids the destination. In the row 5 5 0 7,
// going right from column 0 passes column 1 as part of 5, skips the empty cell and returns 7.
int CFocusGrid::Step(bool horizontal, int direction)
{
    const int count = horizontal ? m_columns : m_rows;
    const int start = horizontal ? m_column : m_row;
    auto cellAt = [&](int index) {
        return horizontal ? Cell(index, m_row) : Cell(m_column, index);
    };
    auto idAt = [&](int index) { return horizontal ? IdAt(index, m_row) : IdAt(m_column, index); };

    // The focused control is the one the cell holds after SyncTo: a control that fills
    // several cells is left in one step by first passing over its own cells.
    const int32_t focused = cellAt(start);
    int index = start;
    while (index + direction >= 0 && index + direction < count &&
           cellAt(index + direction) == focused)
        index += direction;

    bool wrapped = false;
    for (;;) {
        index += direction;
        if (index < 0 || index >= count) {
            // One wrap at most, so the search ends even when no other cell is usable.
            if (m_wrap == 0 || wrapped)
                return 0;
            wrapped = true;
            index = direction > 0 ? 0 : count - 1;
        }
        const int id = idAt(index);
        if (id == 0)
            continue;
        // Coming round to the focused control again means there is nowhere to go.
        if (wrapped && id == focused)
            return 0;
        // Only the axis of travel changes, and only on success, so a failed step leaves the
        // position as it was.
        if (horizontal)
            m_column = index;
        else
            m_row = index;
        return id;
    }
}

int CFocusGrid::NextTabStop(int focusId, bool backwards) const
{
    QWidget* window = m_window;
    QWidget* focused = FindControl(window, focusId);
    if (!focused)
        return 0;
    // Walk the window's focus chain as Tab does: the first widget inside the lookup window,
    // outside the focused control, that takes the focus by Tab.
    QWidget* widget = focused;
    for (;;) {
        widget = backwards ? widget->previousInFocusChain() : widget->nextInFocusChain();
        // The focus chain is a ring, so meeting the focused control again means every candidate
        // was tried.
        if (!widget || widget == focused)
            return 0;
        // Inner widgets of the focused control are passed over, or Tab would stay within it.
        if (!window->isAncestorOf(widget) || focused->isAncestorOf(widget))
            continue;
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() ||
            !widget->isVisible() || !widget->isEnabled())
            continue;
        return FindControlId(window, widget);
    }
}
