// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/PanelTenKey.h"

#include "count/TimerCount.h"
#include "panels/PanelBeep.h"
#include "panels/PanelHost.h"

#include <QMetaObject>

#include <cmath>

namespace {

using enum CPanelBase::ControlId;
using enum CPanelTenKey::DigitKeyId;

// Key-navigation grids, rows from the top; -1 is an empty cell.
constexpr int32_t PORTRAIT_GRID[4 * 5] = {
    IDC_MODE_LIST, IDC_MODE_LIST, IDC_FULL_SCREEN, IDC_CHANGE_DISPLAY,  //
    IDC_KEY_1,     IDC_KEY_2,     IDC_KEY_3,       IDC_KEY_0,           //
    IDC_KEY_4,     IDC_KEY_5,     IDC_KEY_6,       IDC_KEY_0,           //
    IDC_KEY_7,     IDC_KEY_8,     IDC_KEY_9,       IDC_KEY_00,          //
    IDC_START,     IDC_START,     IDC_START,       IDC_CLEAR,           //
};
// Rows are listed from the top, five cells each, and a control repeated in neighbouring cells
// spans them: 0 covers the rows of 1 to 3 and 4 to 6. The keys take the three left columns from
// the third row down.
constexpr int32_t LANDSCAPE_GRID[5 * 5] = {
    -1,        -1,        -1,        IDC_MODE_LIST,   IDC_MODE_LIST,       //
    -1,        -1,        -1,        IDC_FULL_SCREEN, IDC_CHANGE_DISPLAY,  //
    IDC_KEY_1, IDC_KEY_2, IDC_KEY_3, IDC_KEY_0,       IDC_START,           //
    IDC_KEY_4, IDC_KEY_5, IDC_KEY_6, IDC_KEY_0,       IDC_START,           //
    IDC_KEY_7, IDC_KEY_8, IDC_KEY_9, IDC_KEY_00,      IDC_CLEAR,           //
};

}  // namespace

CPanelTenKey::CPanelTenKey(IPanelHost& host) : CPanelTenKey(host, false) {}

// The flag is set only here, so a panel keeps its form for life; a turned screen is met by showing
// the other panel.
CPanelTenKey::CPanelTenKey(IPanelHost& host, bool landscape)
    : CPanelBase(host), m_landscape(landscape)
{
}

void CPanelTenKey::EnableInput(bool enable)
{
    // This relies on the key ids running without a gap from IDC_KEY_0 (1013) to IDC_KEY_00 (1023).
    // An id placed outside that run would not be switched here, nor be taken as a digit by
    // OnCommand.
    for (int id = IDC_KEY_0; id <= IDC_KEY_00; ++id)
        EnableControl(id, enable);
    EnableControl(IDC_CLEAR, enable);
}

bool CPanelTenKey::OrientationMismatch() const
{
    const QSize screen = Host().ScreenSize();
    // Both comparisons are strict, so a square screen suits either form and cannot make them swap
    // back and forth. At 640 x 480 the portrait form mismatches and the landscape form does not.
    return m_landscape ? screen.height() > screen.width() : screen.width() > screen.height();
}

void CPanelTenKey::CheckOrientation()
{
    // Only the panel that is shown swaps, and only while the 10 Key style is current.
    if (!isVisible() || Host().PanelStyle() != 1 || !OrientationMismatch())
        return;
    Host().ShowTenKeyPanel();
}

void CPanelTenKey::SetupFocusGrid()
{
    // The arguments are columns, rows and the starting cell as column and row. Cell 4, 2 of the
    // landscape grid and cell 0, 4 of the portrait grid are both Start.
    if (m_landscape)
        FocusGrid().Setup(5, 5, LANDSCAPE_GRID, CFocusGrid::Wrap::On, 4, 2, this);
    else
        FocusGrid().Setup(4, 5, PORTRAIT_GRID, CFocusGrid::Wrap::On, 0, 4, this);
}

// Both forms call this from OnActivate, but on different sides of the base class's activation.
void CPanelTenKey::ResyncAfterActivation()
{
    SyncCountOptions();
    SyncModeSelection();
}

// CheckOrientation tests everything again when the queued call runs, so nothing happens if the
// panel has been hidden or the screen turned back meanwhile.
void CPanelTenKey::QueueOrientationCheck()
{
    // The other form fits the screen now; showing it from inside this show would leave the
    // application's current panel pointing at the hidden one.
    QMetaObject::invokeMethod(
        this, [this] { CheckOrientation(); }, Qt::QueuedConnection);
}

void CPanelTenKey::OnActivate()
{
    // The form that does not fit leaves before any re-sync or base activation, as it is about to
    // be replaced.
    if (OrientationMismatch()) {
        QueueOrientationCheck();
        return;
    }
    ResyncAfterActivation();
    CPanelBase::OnActivate();
}

void CPanelTenKey::OnCommand(int id)
{
    if (id >= IDC_KEY_0 && id <= IDC_KEY_00) {
        Guarded([this, id] { OnDigitKey(id); });
        return;
    }
    CPanelBase::OnCommand(id);
}

bool CPanelTenKey::OnPanelKey(int key)
{
    // Digits return true even when their key is disabled and nothing is typed; false is left for
    // keys that are not digits.
    if (key < Qt::Key_0 || key > Qt::Key_9)
        return false;
    // Qt numbers Key_0 to Key_9 in sequence, as the ids are: Key_7 gives 1013 + 7 = 1020,
    // IDC_KEY_7.
    const int id = key == Qt::Key_0 ? IDC_KEY_0 : IDC_KEY_0 + (key - Qt::Key_0);
    // A disabled key (while counting) does nothing, as a tap on it does.
    if (QWidget* widget = GetDlgItem(id); widget && widget->isEnabled())
        OnCommand(id);
    return true;
}

QString CPanelTenKey::DisplayButtonLabel() const
{
    if (!Count().IsTenKeyEntry())
        return LoadResString(IDS_CHANGE_DISPLAY, QStringLiteral("Disp Mode"));
    // A length of 5 falls to the default label, because a press would leave it at 5.
    switch (Count().GetTenKeyLength()) {
    case 4:
        return LoadResString(IDS_SIX_DIGITS, QStringLiteral("6 Digits"));
    case 6:
        return LoadResString(IDS_FOUR_DIGITS, QStringLiteral("4 Digits"));
    default:
        return LoadResString(IDS_CHANGE_DISPLAY, QStringLiteral("Disp Mode"));
    }
}

void CPanelTenKey::UpdateDisplayButton()
{
    // The new caption may be longer or shorter than the old one, so the fonts are fitted again
    // after it is set.
    SetButtonText(IDC_CHANGE_DISPLAY, DisplayButtonLabel());
    FitButtonFonts({IDC_FULL_SCREEN, IDC_CHANGE_DISPLAY}, 1.0, false);
}

void CPanelTenKey::OnDigitKey(int id)
{
    // The 00 key is two presses of 0. Its id less IDC_KEY_0 would be 10, which is no digit.
    const int digit = id == IDC_KEY_00 ? 0 : id - IDC_KEY_0;
    const int times = id == IDC_KEY_00 ? 2 : 1;
    for (int i = 0; i < times; ++i) {
        Count().SetTenKeyEntry(true);
        if (Count().PushTenKeyDigit(digit)) {
            uint32_t mode = 0;
            uint32_t interval = 0;
            ReadSelection(mode, interval);
            // A digit that was taken moves the selection off count up. The selection is read again
            // after SelectData, so that SetCountMode gets the new mode and interval and not the
            // old ones.
            if (mode == COUNT_MODE_COUNT_UP) {
                SelectData(CTimerCount::DATA_STOP);
                ReadSelection(mode, interval);
                Count().SetCountMode(mode, interval);
            }
        }
        // The idle time starts afresh with every push, whether or not the digit was taken.
        StartTimer(TENKEY_IDLE_TIMER_ID, TENKEY_IDLE_MS);
    }
    UpdateDisplayButton();
    ApplyDisplayColors();
    Host().SwitchLedsOff();
    Refresh(Repaint::Always, RefreshTarget::Shown);
}

void CPanelTenKey::OnChangeDisplay()
{
    if (!Count().IsTenKeyEntry()) {
        CPanelBase::OnChangeDisplay();
        return;
    }
    // 4 and 6 digits swap; 5 stays 5. The label then names the length a press switches to.
    Count().SetTenKeyLength(10 - Count().GetTenKeyLength());
    UpdateDisplayButton();
    Refresh(Repaint::Always, RefreshTarget::Shown);
    StartTimer(TENKEY_IDLE_TIMER_ID, TENKEY_IDLE_MS);
}

void CPanelTenKey::EndEntry()
{
    // Without an open entry, Start and Clear leave the timer, colours and label alone.
    if (!Count().IsTenKeyEntry())
        return;
    StopTimer(TENKEY_IDLE_TIMER_ID);
    Count().SetTenKeyEntry(false);
    ApplyDisplayColors();
    UpdateDisplayButton();
}

void CPanelTenKey::OnStartStop()
{
    // The entry is closed before the base class acts, so a count does not start with digits still
    // being typed.
    EndEntry();
    CPanelBase::OnStartStop();
}

void CPanelTenKey::OnClear()
{
    EndEntry();
    CPanelBase::OnClear();
}

void CPanelTenKey::OnFullScreen()
{
    // The idle timer is left to run; it only puts the Display label back.
    Count().SetTenKeyEntry(false);
    ApplyDisplayColors();
    OnReloadAppearance();
    OpenFullScreen();
}

void CPanelTenKey::OnIdleTimer()
{
    // The base class goes first, because the label is worked out from the entry state as it stands
    // afterwards.
    CPanelBase::OnIdleTimer();
    UpdateDisplayButton();
}

void CPanelTenKey::ApplyControlFonts()
{
    CPanelBase::ApplyControlFonts();
    // The digits are what the user aims at: a large, bold face.
    FitButtonFonts({IDC_KEY_0, IDC_KEY_1, IDC_KEY_2, IDC_KEY_3, IDC_KEY_4, IDC_KEY_5, IDC_KEY_6,
                    IDC_KEY_7, IDC_KEY_8, IDC_KEY_9, IDC_KEY_00},
                   1.8, true);
    FitButtonFont(IDC_START, 1.5, true);
    FitButtonFont(IDC_CLEAR, 1.35, true);
}
