// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/FocusGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// A window whose focus chain runs 1, 2, 3, 4, 5, an unnamed button, 6, 7, 8, 9: every control
// a grid may name, and one tab stop that no grid can name.
class CGridWindow
{
public:
    // Qt's default tab order is the order in which the children are created, so the loop itself
    // lays out the focus chain. Creating the buttons in another order would change what the Tab
    // cases expect.
    CGridWindow() : m_window(std::make_unique<QWidget>())
    {
        for (int id = 1; id <= 9; ++id) {
            auto* button = new QPushButton(QString::number(id), m_window.get());
            // The grid holds numbers, not widgets, and this property ties a number to its button.
            // The composite control test below sets the same property on its own widgets.
            button->setProperty("controlId", id);
            // Set explicitly because a push button otherwise takes its focus policy from the
            // style, and a style that leaves buttons out of the Tab chain would break the Tab
            // cases.
            button->setFocusPolicy(Qt::StrongFocus);
            m_controls[id] = button;
            // The extra button gets no "controlId" and sits between 5 and 6 in the chain. Tab from
            // 5 and Shift+Tab from 6 therefore both reach a stop that has no number to return.
            if (id == 5) {
                auto* unnamed = new QPushButton(QStringLiteral("unnamed"), m_window.get());
                unnamed->setFocusPolicy(Qt::StrongFocus);
            }
        }
        // Child widgets are not visible until their window is shown. After this call, a button is
        // hidden only if a test hides it.
        m_window->show();
    }

    QWidget* Window() const { return m_window.get(); }
    // Throws for an id outside 1 to 9, so a mistyped id in a case fails the test instead of
    // handing out a null pointer.
    QPushButton* Control(int id) { return m_controls.at(id); }

private:
    // Owns the window and, as their Qt parent, all the buttons.
    std::unique_ptr<QWidget> m_window;
    // Borrowed pointers, valid as long as the window lives.
    std::map<int, QPushButton*> m_controls;
};

// The cells are stored row by row: column c of row r is ids[r * columns + c]. In SPAN, control 6
// is at column 4 of row 1, which is index 1 * 5 + 4 = 9.
struct Grid
{
    int columns;
    int rows;
    // Must hold columns * rows entries, because Setup gets a bare pointer and no length. Both 0
    // and -1 stand for an empty cell, and a control wider than one cell repeats its id.
    std::vector<int32_t> ids;
};

// Row 0 holds control 2 over three columns; row 1 has empty cells of both kinds.
const Grid SPAN = {5, 2, {1, 2, 2, 2, 3, /**/ 4, 5, -1, 0, 6}};
// A row whose only other control is disabled.
const Grid LONELY = {5, 2, {1, 2, 3, 4, 5, /**/ -1, 6, 0, 7, -1}};
const Grid SQUARE = {3, 3, {1, 2, 3, /**/ 4, 5, 6, /**/ 7, 8, 9}};
const Grid COLUMN = {1, 3, {1, /**/ 2, /**/ 3}};
const Grid ROW = {3, 1, {1, 2, 3}};

// Move answers 0 when there is nothing to go to, so 0 cannot be used as a control's id.
constexpr int NO_MOVE = 0;

struct MoveCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores, as GoogleTest requires.
    const char* name;
    const Grid* grid;
    CFocusGrid::Wrap wrap;
    // The cell that is current before the move. It decides the result when the focused control
    // covers several cells; otherwise the move starts from the control's own cell, which is why
    // most cases leave this at 0, 0.
    int startColumn;
    int startRow;
    // The id handed to Move as the focused control. The test does not give the widget the real
    // keyboard focus.
    int focus;
    int key;
    Qt::KeyboardModifiers modifiers;
    // Ids to disable, and below them ids to hide, before the grid is set up. Each must be a button
    // of CGridWindow.
    std::vector<int> disabled;
    std::vector<int> hidden;
    int expected;
    // The current cell after a move (checked when the move found a control).
    int column;
    int row;
};

const CFocusGrid::Wrap ON = CFocusGrid::Wrap::On;
const CFocusGrid::Wrap OFF = CFocusGrid::Wrap::Off;
const Qt::KeyboardModifiers NONE = Qt::NoModifier;
const Qt::KeyboardModifiers SHIFT = Qt::ShiftModifier;

// The fields are given by position, in the order of MoveCase. As an example,
// DownIntoEmptyCellWrapsToItself starts at column 3, row 0 on control 2. The cell below holds 0
// and is passed over, the column wraps back to row 0, and that is control 2 again, so the answer
// is NO_MOVE. Cases without a move carry -1, -1 as their cell, which is not compared.
const MoveCase MOVE_CASES[] = {
    // A control over three cells is left in one step, from whichever of its cells is current.
    {"RightLeavesSpanInOneStep", &SPAN, ON, 0, 0, 2, Qt::Key_Right, NONE, {}, {}, 3, 4, 0},
    {"RightFromMiddleOfSpan", &SPAN, ON, 2, 0, 2, Qt::Key_Right, NONE, {}, {}, 3, 4, 0},
    {"LeftFromEndOfSpan", &SPAN, ON, 3, 0, 2, Qt::Key_Left, NONE, {}, {}, 1, 0, 0},
    {"RightIntoSpanLandsOnItsFirstCell", &SPAN, ON, 0, 0, 1, Qt::Key_Right, NONE, {}, {}, 2, 1, 0},
    {"LeftIntoSpanLandsOnItsLastCell", &SPAN, ON, 0, 0, 3, Qt::Key_Left, NONE, {}, {}, 2, 3, 0},
    // Wrapping within the row.
    {"RightWrapsToFirstOfRow", &SPAN, ON, 0, 0, 3, Qt::Key_Right, NONE, {}, {}, 1, 0, 0},
    {"LeftWrapsToLastOfRow", &SPAN, ON, 0, 0, 1, Qt::Key_Left, NONE, {}, {}, 3, 4, 0},
    {"RightStopsAtRowEndWithoutWrap",
     &SPAN,
     OFF,
     0,
     0,
     3,
     Qt::Key_Right,
     NONE,
     {},
     {},
     NO_MOVE,
     -1,
     -1},
    {"LeftStopsAtRowStartWithoutWrap",
     &SPAN,
     OFF,
     0,
     0,
     1,
     Qt::Key_Left,
     NONE,
     {},
     {},
     NO_MOVE,
     -1,
     -1},
    {"RightWrapsPastEmptyCells", &SPAN, ON, 0, 0, 6, Qt::Key_Right, NONE, {}, {}, 4, 0, 1},
    {"LeftPassesEmptyCells", &SPAN, ON, 0, 0, 6, Qt::Key_Left, NONE, {}, {}, 5, 1, 1},
    // The first usable cell after the wrap is the focused control itself: no move.
    {"WrapBackToItselfIsNoMove",
     &LONELY,
     ON,
     0,
     0,
     6,
     Qt::Key_Right,
     NONE,
     {7},
     {},
     NO_MOVE,
     -1,
     -1},
    {"WrapBackToItselfLeftIsNoMove",
     &LONELY,
     ON,
     0,
     0,
     6,
     Qt::Key_Left,
     NONE,
     {7},
     {},
     NO_MOVE,
     -1,
     -1},
    // Unusable controls are passed over like empty cells.
    {"DisabledControlSkipped", &SPAN, ON, 0, 0, 1, Qt::Key_Right, NONE, {2}, {}, 3, 4, 0},
    {"HiddenControlSkipped", &SPAN, ON, 0, 0, 4, Qt::Key_Right, NONE, {}, {5}, 6, 4, 1},
    {"AllOthersUnusableIsNoMove",
     &SPAN,
     ON,
     0,
     0,
     1,
     Qt::Key_Right,
     NONE,
     {2},
     {3},
     NO_MOVE,
     -1,
     -1},
    {"DisabledControlSkippedDown", &SQUARE, ON, 0, 0, 1, Qt::Key_Down, NONE, {4}, {}, 7, 0, 2},
    // Up and Down run along the current column, also inside a wide control.
    {"DownAlongColumn", &SPAN, ON, 0, 0, 1, Qt::Key_Down, NONE, {}, {}, 4, 0, 1},
    {"UpWrapsColumn", &SQUARE, ON, 0, 0, 2, Qt::Key_Up, NONE, {}, {}, 8, 1, 2},
    {"DownWrapsColumn", &SQUARE, ON, 0, 0, 8, Qt::Key_Down, NONE, {}, {}, 2, 1, 0},
    {"UpStopsWithoutWrap", &SQUARE, OFF, 0, 0, 2, Qt::Key_Up, NONE, {}, {}, NO_MOVE, -1, -1},
    {"DownFromSpanCellKeepsItsColumn", &SPAN, ON, 1, 0, 2, Qt::Key_Down, NONE, {}, {}, 5, 1, 1},
    {"DownIntoEmptyCellWrapsToItself",
     &SPAN,
     ON,
     3,
     0,
     2,
     Qt::Key_Down,
     NONE,
     {},
     {},
     NO_MOVE,
     -1,
     -1},
    // A direction needs two columns or two rows, even with wrap on.
    {"RightRefusedOnOneColumn", &COLUMN, ON, 0, 0, 2, Qt::Key_Right, NONE, {}, {}, NO_MOVE, -1, -1},
    {"LeftRefusedOnOneColumn", &COLUMN, ON, 0, 0, 2, Qt::Key_Left, NONE, {}, {}, NO_MOVE, -1, -1},
    {"DownOnOneColumn", &COLUMN, ON, 0, 0, 1, Qt::Key_Down, NONE, {}, {}, 2, 0, 1},
    {"UpRefusedOnOneRow", &ROW, ON, 0, 0, 2, Qt::Key_Up, NONE, {}, {}, NO_MOVE, -1, -1},
    {"DownRefusedOnOneRow", &ROW, ON, 0, 0, 2, Qt::Key_Down, NONE, {}, {}, NO_MOVE, -1, -1},
    {"RightOnOneRow", &ROW, ON, 0, 0, 2, Qt::Key_Right, NONE, {}, {}, 3, 2, 0},
    // Tab follows the window's tab order, and only lands on controls of the grid.
    {"TabToNextTabStop", &SQUARE, ON, 0, 0, 2, Qt::Key_Tab, NONE, {}, {}, 3, 2, 0},
    {"TabAcrossRows", &SQUARE, ON, 0, 0, 3, Qt::Key_Tab, NONE, {}, {}, 4, 0, 1},
    {"ShiftTabToPreviousTabStop", &SQUARE, ON, 0, 0, 3, Qt::Key_Tab, SHIFT, {}, {}, 2, 1, 0},
    {"BacktabToPreviousTabStop", &SQUARE, ON, 0, 0, 3, Qt::Key_Backtab, SHIFT, {}, {}, 2, 1, 0},
    {"TabPassesDisabledControl", &SQUARE, ON, 0, 0, 3, Qt::Key_Tab, NONE, {4}, {}, 5, 1, 1},
    {"TabPassesHiddenControl", &SQUARE, ON, 0, 0, 3, Qt::Key_Tab, NONE, {}, {4}, 5, 1, 1},
    {"TabWrapsInWindow", &SQUARE, ON, 0, 0, 9, Qt::Key_Tab, NONE, {}, {}, 1, 0, 0},
    {"ShiftTabWrapsInWindow", &SQUARE, ON, 0, 0, 1, Qt::Key_Tab, SHIFT, {}, {}, 9, 2, 2},
    {"TabToStopWithoutIdIsNoMove",
     &SQUARE,
     ON,
     0,
     0,
     5,
     Qt::Key_Tab,
     NONE,
     {},
     {},
     NO_MOVE,
     -1,
     -1},
    {"ShiftTabToStopWithoutIdIsNoMove",
     &SQUARE,
     ON,
     0,
     0,
     6,
     Qt::Key_Tab,
     SHIFT,
     {},
     {},
     NO_MOVE,
     -1,
     -1},
    {"TabToControlOutsideGridIsNoMove",
     &ROW,
     ON,
     0,
     0,
     3,
     Qt::Key_Tab,
     NONE,
     {},
     {},
     NO_MOVE,
     -1,
     -1},
    // The focus must be a usable control of the grid.
    {"FocusOutsideGridIsNoMove", &SPAN, ON, 0, 0, 9, Qt::Key_Right, NONE, {}, {}, NO_MOVE, -1, -1},
    {"DisabledFocusIsNoMove", &SPAN, ON, 0, 0, 1, Qt::Key_Right, NONE, {1}, {}, NO_MOVE, -1, -1},
    // Other keys answer the current control and move nothing.
    {"OtherKeyGivesCurrent", &SPAN, ON, 0, 0, 3, Qt::Key_A, NONE, {}, {}, 3, 4, 0},
};

// Adds nothing to the GoogleTest base; it gives the parameterized test a name and its parameter
// type.
class FocusGridMove : public ::testing::TestWithParam<MoveCase>
{
};

// Each case builds its own window and grid, so controls disabled or hidden for one case do not
// affect the next.
TEST_P(FocusGridMove, GivesTheControlToFocus)
{
    const MoveCase& c = GetParam();
    CGridWindow window;
    for (int id : c.disabled)
        window.Control(id)->setEnabled(false);
    for (int id : c.hidden)
        window.Control(id)->hide();

    // Declared after the window, so it is destroyed before the window it looks controls up in.
    CFocusGrid grid;
    ASSERT_TRUE(grid.Setup(c.grid->columns, c.grid->rows, c.grid->ids.data(), c.wrap, c.startColumn,
                           c.startRow, window.Window()));
    EXPECT_EQ(grid.Move(c.focus, c.key, c.modifiers), c.expected);
    if (c.expected != NO_MOVE) {
        EXPECT_EQ(grid.Column(), c.column);
        EXPECT_EQ(grid.Row(), c.row);
        // The cell and the returned id must agree: the grid has to have moved its own position,
        // not just worked out an answer.
        EXPECT_EQ(grid.CurrentId(), c.expected);
    }
}

// The generator uses the case's name in place of an index, so a failure shows up as, for example,
// GivesTheControlToFocus/TabWrapsInWindow.
INSTANTIATE_TEST_SUITE_P(Cases, FocusGridMove, ::testing::ValuesIn(MOVE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Each call breaks one rule: no ids, no columns, no rows, and both sizes negative. The last
// matters because -1 * -1 is 1, so a check of the cell count alone would let it through. The grid
// then still reports itself as not set up, with sizes of -1 and no moves.
TEST(FocusGrid, SetupRefusesBadInput)
{
    const int32_t ids[] = {1, 2};
    CFocusGrid grid;
    EXPECT_FALSE(grid.Setup(2, 1, nullptr, CFocusGrid::Wrap::On, 0, 0, nullptr));
    EXPECT_FALSE(grid.Setup(0, 1, ids, CFocusGrid::Wrap::On, 0, 0, nullptr));
    EXPECT_FALSE(grid.Setup(2, 0, ids, CFocusGrid::Wrap::On, 0, 0, nullptr));
    EXPECT_FALSE(grid.Setup(-1, -1, ids, CFocusGrid::Wrap::On, 0, 0, nullptr));
    EXPECT_EQ(grid.Columns(), -1);
    EXPECT_EQ(grid.Rows(), -1);
    EXPECT_EQ(grid.Move(1, Qt::Key_Right), 0);
}

// A refused Setup must check its input before it changes anything. The move from 1 to 2 works only
// if the first grid's size and ids are still in place.
TEST(FocusGrid, RefusedSetupKeepsTheOldGrid)
{
    const int32_t ids[] = {1, 2};
    CFocusGrid grid;
    ASSERT_TRUE(grid.Setup(2, 1, ids, CFocusGrid::Wrap::On, 0, 0, nullptr));
    EXPECT_FALSE(grid.Setup(0, 1, ids, CFocusGrid::Wrap::On, 0, 0, nullptr));
    EXPECT_EQ(grid.Move(1, Qt::Key_Right), 2);
}

// Column and row are clamped separately. In this 3 by 2 grid, 10, -5 becomes column 2, row 0,
// index 2, which holds id 3; -3, 7 becomes column 0, row 1, index 3, which holds id 4.
TEST(FocusGrid, StartCellIsClampedIntoGrid)
{
    const int32_t ids[] = {1, 2, 3, 4, 5, 6};
    struct
    {
        int column, row, wantColumn, wantRow, wantId;
    } const cases[] = {
        {10, -5, 2, 0, 3},
        {-3, 7, 0, 1, 4},
        {1, 1, 1, 1, 5},
    };
    for (const auto& c : cases) {
        CFocusGrid grid;
        ASSERT_TRUE(grid.Setup(3, 2, ids, CFocusGrid::Wrap::On, c.column, c.row, nullptr));
        EXPECT_EQ(grid.Column(), c.wantColumn);
        EXPECT_EQ(grid.Row(), c.wantRow);
        EXPECT_EQ(grid.CurrentId(), c.wantId);
    }
}

// After Reset the grid answers like one that was never set up. Even Key_A, which otherwise returns
// the current control, gives 0 because there is no current cell.
TEST(FocusGrid, ResetDropsTheGrid)
{
    const int32_t ids[] = {1, 2};
    CFocusGrid grid;
    ASSERT_TRUE(grid.Setup(2, 1, ids, CFocusGrid::Wrap::On, 1, 0, nullptr));
    grid.Reset();
    EXPECT_EQ(grid.Column(), -1);
    EXPECT_EQ(grid.Row(), -1);
    EXPECT_EQ(grid.Columns(), -1);
    EXPECT_EQ(grid.Rows(), -1);
    EXPECT_EQ(grid.IdAt(0, 0), 0);
    for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Tab, Qt::Key_A})
        EXPECT_EQ(grid.Move(1, key), 0) << key;
}

TEST(FocusGrid, IdAtGivesZeroOutsideAndForEmptyCells)
{
    const int32_t ids[] = {1, -1, 0, 4};
    CFocusGrid grid;
    // Without a lookup window every id counts.
    ASSERT_TRUE(grid.Setup(2, 2, ids, CFocusGrid::Wrap::On, 0, 0, nullptr));
    EXPECT_EQ(grid.IdAt(0, 0), 1);
    EXPECT_EQ(grid.IdAt(1, 0), 0);
    EXPECT_EQ(grid.IdAt(0, 1), 0);
    EXPECT_EQ(grid.IdAt(1, 1), 4);
    EXPECT_EQ(grid.IdAt(2, 0), 0);
    // Row 2 would be index 4, past the end of the four ids, so the range has to be checked before
    // the array is read.
    EXPECT_EQ(grid.IdAt(0, 2), 0);
    EXPECT_EQ(grid.IdAt(-1, 0), 0);
    // An empty id is never a cell to go to.
    EXPECT_FALSE(grid.SyncTo(0));
    EXPECT_FALSE(grid.SyncTo(-1));
}

// The control's state is looked up at each call, not stored by Setup: control 2 disappears when it
// is disabled after Setup and comes back once it is enabled again.
TEST(FocusGrid, IdAtChecksTheControlInTheWindow)
{
    CGridWindow window;
    const int32_t ids[] = {1, 2, 3, 42};
    CFocusGrid grid;
    ASSERT_TRUE(grid.Setup(4, 1, ids, CFocusGrid::Wrap::On, 0, 0, window.Window()));
    window.Control(2)->setEnabled(false);
    window.Control(3)->hide();
    EXPECT_EQ(grid.IdAt(0, 0), 1);
    EXPECT_EQ(grid.IdAt(1, 0), 0);
    EXPECT_EQ(grid.IdAt(2, 0), 0);
    EXPECT_EQ(grid.IdAt(3, 0), 0);  // no such control
    window.Control(2)->setEnabled(true);
    EXPECT_EQ(grid.IdAt(1, 0), 2);
}

// Control 5 fills columns 1 and 2 of row 0 and columns 0 and 1 of row 1. From a cell that holds
// something else, SyncTo picks column 1, row 0, the first in row order.
TEST(FocusGrid, SyncToTakesFirstCellInRowOrderAndKeepsACurrentOne)
{
    const int32_t ids[] = {1, 5, 5, /**/ 5, 5, 2};
    CFocusGrid grid;
    ASSERT_TRUE(grid.Setup(3, 2, ids, CFocusGrid::Wrap::On, 0, 0, nullptr));
    ASSERT_TRUE(grid.SyncTo(5));
    EXPECT_EQ(grid.Column(), 1);
    EXPECT_EQ(grid.Row(), 0);

    // Setting up again moves the current cell to column 1, row 1, which already holds 5. SyncTo
    // must leave it there rather than jump to the first match.
    ASSERT_TRUE(grid.Setup(3, 2, ids, CFocusGrid::Wrap::On, 1, 1, nullptr));
    ASSERT_TRUE(grid.SyncTo(5));
    EXPECT_EQ(grid.Column(), 1);
    EXPECT_EQ(grid.Row(), 1);

    // An id that is not in the grid is refused and the current cell stays where it was.
    EXPECT_FALSE(grid.SyncTo(7));
    EXPECT_EQ(grid.Column(), 1);
    EXPECT_EQ(grid.Row(), 1);
}

// Control 3 is in column 2, so Down makes column 2 of row 1 current. Up must start from that cell;
// starting from the first cell of control 5 would lead to column 0 and control 1.
TEST(FocusGrid, WideControlRemembersTheColumnItWasEnteredBy)
{
    // Down from 3 into the wide control 5, then Up again goes back to 3, not to 1.
    const int32_t ids[] = {1, 2, 3, /**/ 5, 5, 5};
    CGridWindow window;
    CFocusGrid grid;
    ASSERT_TRUE(grid.Setup(3, 2, ids, CFocusGrid::Wrap::On, 0, 0, window.Window()));
    EXPECT_EQ(grid.Move(3, Qt::Key_Down), 5);
    EXPECT_EQ(grid.Move(5, Qt::Key_Up), 3);
}

TEST(FocusGrid, TabTreatsCompositeControlsAsOneStop)
{
    // Spin boxes and editable drop-down lists hold an inner line edit that takes the focus;
    // Tab must neither stop inside the focused control nor miss the next one.
    QWidget window;
    auto* spin = new QSpinBox(&window);
    auto* button = new QPushButton(QStringLiteral("2"), &window);
    auto* combo = new QComboBox(&window);
    // Gives the list its inner line edit; without it the list would not be a composite for this
    // test.
    combo->setEditable(true);
    auto* last = new QPushButton(QStringLiteral("4"), &window);
    int id = 1;
    // The casts give the braced list a single element type, which the loop needs to deduce its
    // range. The order matches the creation order, so ids 1 to 4 follow the tab order.
    for (QWidget* control : {static_cast<QWidget*>(spin), static_cast<QWidget*>(button),
                             static_cast<QWidget*>(combo), static_cast<QWidget*>(last)}) {
        // Set on the outer widget only. The inner line edits have no id, so the grid has to relate
        // them to the control that holds them.
        control->setProperty("controlId", id++);
        control->setFocusPolicy(Qt::StrongFocus);
    }
    window.show();
    const int32_t ids[] = {1, 2, 3, 4};
    CFocusGrid grid;
    ASSERT_TRUE(grid.Setup(4, 1, ids, CFocusGrid::Wrap::On, 0, 0, &window));
    // Each call names its own focused control, so the steps go once round the window, including
    // the wrap from 4 to 1, without moving the real focus.
    EXPECT_EQ(grid.Move(1, Qt::Key_Tab), 2);
    EXPECT_EQ(grid.Move(2, Qt::Key_Tab), 3);
    EXPECT_EQ(grid.Move(3, Qt::Key_Tab), 4);
    EXPECT_EQ(grid.Move(4, Qt::Key_Tab), 1);
    // Backtab goes backwards even without the Shift modifier, while Key_Tab needs it.
    EXPECT_EQ(grid.Move(4, Qt::Key_Backtab), 3);
    EXPECT_EQ(grid.Move(3, Qt::Key_Tab, Qt::ShiftModifier), 2);
    EXPECT_EQ(grid.Move(2, Qt::Key_Tab, Qt::ShiftModifier), 1);
}

// A destroyed window must not be treated like the null window of the other tests, where every id
// counts. Here the grid was given a window, so once that is gone its controls count as missing and
// both calls give 0.
TEST(FocusGrid, GridOutlivingItsWindowFindsNothing)
{
    const int32_t ids[] = {1, 2};
    CFocusGrid grid;
    {
        // The inner scope destroys the window and its buttons while the grid lives on.
        CGridWindow window;
        ASSERT_TRUE(grid.Setup(2, 1, ids, CFocusGrid::Wrap::On, 0, 0, window.Window()));
    }
    EXPECT_EQ(grid.IdAt(0, 0), 0);
    EXPECT_EQ(grid.Move(1, Qt::Key_Right), 0);
}

}  // namespace
