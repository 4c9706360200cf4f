// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// Keeps the machine from going idle while resets keep coming: the counting engine resets the
// idle timer every 50 seconds or so while a count runs with the no-suspend option. The first
// reset takes the freedesktop ScreenSaver inhibition on the session bus and a logind
// "idle:sleep" inhibitor lock on the system bus; each reset also reports user activity to
// the screen saver where it offers SimulateUserActivity. Both are let go when no reset came
// for holdMs or on Release. Where no bus offers them, nothing happens.
class CIdleInhibitor
{
public:
    struct Settings
    {
        // How long one reset keeps the machine awake, in milliseconds.
        uint32_t holdMs = 60000;
        QString applicationName = QStringLiteral("Tavrel");
        QString reason = QStringLiteral("A countdown is running");
    };

    CIdleInhibitor();
    explicit CIdleInhibitor(Settings settings);
    ~CIdleInhibitor();
    CIdleInhibitor(const CIdleInhibitor&) = delete;
    CIdleInhibitor& operator=(const CIdleInhibitor&) = delete;

    void ResetIdleTimer();
    void Release();

    // Whether the ScreenSaver inhibition and the logind lock are held.
    bool IsScreenSaverInhibited() const;
    bool IsSleepLockHeld() const;

private:
    void AcquireLocked();
    void ReleaseLocked();
    void Expiry();

    Settings m_settings;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_holding = false;
    bool m_quit = false;
    bool m_expiryRunning = false;  // the expiry thread runs, from a first reset to the release
    uint32_t m_cookie = 0;
    bool m_inhibited = false;
    int m_sleepLockFd = -1;  // closing it lets logind's lock go
    // Started by the first reset of a hold; ends when the hold is let go.
    std::thread m_expiry;
};
