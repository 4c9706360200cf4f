// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Window handles, window messages and window timers, free of any widget so that plain logic
// (the count, the alert runner) can address a window and be tested with a recording target.
// A handle names a registered message target; once the target is unregistered the handle is
// dead and messages to it are dropped, as messages to a destroyed window are.
using HWND = uintptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

enum WindowMessage : uint32_t
{
    WM_TIMER = 0x0113,
    WM_USER = 0x0400,
    WM_SET_SOFTKEY_TEXT = 0x500,
    WM_PANEL_RELOAD_APPEARANCE = 0x501,
    WM_PANEL_RELOAD_COLORS = 0x502,
    WM_SHOW_CURRENT_PANEL = 0x504,
    WM_PANEL_RESTORE_FOCUS = 0x505,
    WM_SCAN_ENDED = 0x506,
    WM_RECENTRE = 0x600,
    WM_FSD_OPEN_FOLDER = 0x601,
    WM_ACTION_FINISHED = 0xB77,
    // An alert's chosen sound could not be played and the built-in one rings instead; what
    // failed waits in COutputState::TakeSoundReplacement.
    WM_ALERT_SOUND_REPLACED = 0xB78,
    WM_LIST_FOCUS_FIRST = 0xB80,
    WM_LIST_FOCUS_SECOND = 0xB81,
};

class IMessageTarget
{
public:
    virtual ~IMessageTarget() = default;
    // Handles one message on the UI thread. A timer arrives as WM_TIMER with its id in wParam.
    virtual LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) = 0;
    // Starts (or restarts) the window timer id, firing every ms; StopTimer ends it.
    virtual bool StartTimer(uint32_t id, uint32_t ms) = 0;
    virtual void StopTimer(uint32_t id) = 0;
};

HWND RegisterWindow(IMessageTarget* target);
void UnregisterWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

// Delivers at once when called on the UI thread. From another thread it blocks until the UI
// thread has handled the message (a blocking queued call), so a worker can report back
// without touching widgets. A dead handle gives 0.
LRESULT SendMessage(HWND hwnd, uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues the message for the UI thread and returns at once.
bool PostMessage(HWND hwnd, uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);

// Window timers keep the ids of the program (ticks from 256, the ten-key idle 119, 1).
// Returns the id, or 0 when the handle is dead.
uint32_t SetTimer(HWND hwnd, uint32_t id, uint32_t ms);
bool KillTimer(HWND hwnd, uint32_t id);

// Handles the events waiting on the UI thread except the user's input; the loops that wait
// for a worker while the worker may report back to the window call this between their
// pauses. The input stays queued until the wait is over, so a tap that arrives while a
// try-out is being stopped (or its dialog destroyed) is handled after the stop, never inside
// it, where it could start the try-out again.
void PumpWaitingMessages();
