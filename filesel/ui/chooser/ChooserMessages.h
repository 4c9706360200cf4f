// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The window messages the chooser's panes post to it and its hook sees, with the numbers the
// platform gives them.
enum ChooserMessage : uint32_t
{
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_COMMAND = 0x0111,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
};

// Milliseconds since an arbitrary start, for the tap guard after a tap-and-hold menu.
uint32_t ChooserTick();
// Taps this soon after a tap-and-hold menu closed are ignored (with FSDM_TAP_RESIZE).
inline constexpr uint32_t TAP_GUARD_MS = 50;
