// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/window/Window.h"

#include <map>

// A registered window that keeps the timers set on it and the messages sent to it.
class CRecordingWindow : public IMessageTarget
{
public:
    CRecordingWindow() : m_hwnd(RegisterWindow(this)) {}
    ~CRecordingWindow() override { UnregisterWindow(m_hwnd); }

    HWND Handle() const { return m_hwnd; }
    void Close() { UnregisterWindow(m_hwnd); }

    LRESULT WindowProc(uint32_t message, WPARAM, LPARAM) override
    {
        ++messages[message];
        return 0;
    }
    bool StartTimer(uint32_t id, uint32_t ms) override
    {
        timers[id] = ms;
        ++timerStarts;
        return true;
    }
    void StopTimer(uint32_t id) override
    {
        timers.erase(id);
        ++timerStops;
    }

    std::map<uint32_t, uint32_t> timers;  // running timers: id to interval in ms
    std::map<uint32_t, int> messages;     // message to how often it came
    int timerStarts = 0;
    int timerStops = 0;

private:
    HWND m_hwnd;
};
