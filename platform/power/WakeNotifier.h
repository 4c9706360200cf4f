// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class QObject;

// Where the news of a wake-up from suspend comes from.
enum class WakeSource
{
    // logind's PrepareForSleep(false) when the system bus offers it and the program runs a
    // Qt event loop, else the clock gap.
    AUTO,
    LOGIND,
    // A thread that notices the time spent suspended (CLOCK_BOOTTIME - CLOCK_MONOTONIC)
    // growing between two looks.
    CLOCK_GAP,
};

struct WakeNotifierSettings
{
    WakeSource source = WakeSource::AUTO;
    // The time the machine has spent suspended since boot, in nanoseconds. Empty: the
    // difference of the two kernel clocks.
    std::function<int64_t()> suspendedNs;
    // How often the clock gap is looked at, in milliseconds.
    uint32_t pollMs = 1000;
    // A growth of the gap above this counts as a wake-up, in nanoseconds.
    int64_t gapThresholdNs = 1000000000;
};

// The wake-up user notification: while registered, every wake of the machine from suspend
// sets the named event (platform/sync/NamedObjects.h).
class CWakeNotifier
{
public:
    explicit CWakeNotifier(WakeNotifierSettings settings = {});
    ~CWakeNotifier();
    CWakeNotifier(const CWakeNotifier&) = delete;
    CWakeNotifier& operator=(const CWakeNotifier&) = delete;

    // Registers (again, replacing an earlier registration) for the event of that name.
    // False when the chosen source cannot be had (LOGIND without a bus).
    bool Register(const std::string& eventName);
    void Unregister();
    bool IsRegistered() const;
    // The source in force while registered.
    WakeSource ActiveSource() const { return m_active; }

private:
    bool RegisterLogind();
    void StartGapWatch();
    void GapWatch(int64_t firstSuspendedNs);

    WakeNotifierSettings m_settings;
    std::string m_eventName;
    WakeSource m_active = WakeSource::AUTO;
    bool m_registered = false;

    QObject* m_receiver = nullptr;  // receives PrepareForSleep, lives on the Qt main thread

    std::thread m_gapThread;
    std::mutex m_gapMutex;
    std::condition_variable m_gapWake;
    bool m_gapStop = false;
};
