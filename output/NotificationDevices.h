// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/PatternJob.h"
#include "platform/devices/DeviceScan.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CProfile;
class INotificationDevice;

// The notification devices of the machine (LEDs and vibrators) and which of them the alarm
// uses as its LED and as its vibrator. One object per process, owned by the application; a
// test makes a fresh one over a device tree of its own.
//
// The devices are found on first use (from the user-interface thread) and numbered
// 0 ... count-1 in the stable order of ScanNotificationDevices. The pattern workers and the
// user-interface thread may switch devices at the same time; the last writer wins.
//
// Use by the alert runner:
//   - BeginDeviceAction(ROLE_LED, ...) for the LED, BeginDeviceAction(ROLE_VIBRATOR, ...)
//     for the vibrator: ON and BLINK are switched at once; a pattern comes back as a job for
//     PatternWorker (PatternWorker.h), which the runner runs on a worker thread of its own.
//   - AllLedsOff() and VibratorOff() after an alert has ended.
class CNotificationDevices
{
public:
    // The program's device state codes.
    enum DeviceState : uint32_t
    {
        STATE_QUERY_FAILED = 0,
        STATE_ON = 1,
        STATE_OFF = 2,
        STATE_BLINK = 3,
    };
    enum DeviceRole
    {
        ROLE_LED,
        ROLE_VIBRATOR,
    };

    explicit CNotificationDevices(DeviceRoots roots = {});
    // Devices given directly instead of found under the roots.
    explicit CNotificationDevices(std::vector<std::unique_ptr<INotificationDevice>> devices);
    ~CNotificationDevices();
    CNotificationDevices(const CNotificationDevices&) = delete;
    CNotificationDevices& operator=(const CNotificationDevices&) = delete;

    // The error beep sounded when an LED action finds no LED device. The application sets
    // it (the toolkit's beep); without it nothing sounds.
    void SetBeep(std::function<void()> beep);

    // The number of notification devices, the vibrators included; the first-start device
    // question asks the user to assign them when there are three or more.
    int GetLedDeviceCount();
    int GetLedDeviceIndex();
    int GetVibratorDeviceIndex();
    // Accepted only for -1 <= n < count; otherwise ignored.
    void SetLedDeviceIndex(int n);
    void SetVibratorDeviceIndex(int n);
    // The user-visible name of device n ("green:indicator", "event3"), empty when out of range.
    QString GetDeviceName(int n);

    // Reads LED_LED_DEVICE_INDEX and LED_VIB_DEVICE_INDEX from SETTINGS and applies each
    // through its setter; an absent value leaves the initial number.
    void LoadDeviceIndexes(const CProfile& profile);
    // Writes both numbers; 1 when both writes succeeded, 0 when one failed or the devices
    // were never looked at.
    int SaveDeviceIndexes(CProfile& profile);

    // device within 0 ... count-1; state STATE_ON, STATE_OFF or STATE_BLINK, any other code
    // switches off. Nonzero on success.
    int SetDeviceState(int device, uint32_t state);
    // STATE_ON, STATE_OFF, STATE_BLINK, or STATE_QUERY_FAILED.
    uint32_t GetDeviceState(int device);
    // Switches every device off, the vibrator included.
    void AllLedsOff();
    // -1 when no vibrator is assigned, 2 when it is already off, else the result of
    // switching it off (nonzero on success).
    int VibratorOff();

    // What an alert does with the LED or the vibrator, given the action record's action
    // (1 ON, 2 BLINK, 3 PATTERN), pattern slot (1 to 4, or -1 for ownSteps) and passes.
    // ON and BLINK switch the device here and return null; PATTERN returns the job for a
    // pattern worker (its steps may be empty: the worker then ends at once). No LED device
    // sounds the beep once and returns null; no vibrator returns null silently. Other
    // actions do nothing.
    std::unique_ptr<PatternJob> BeginDeviceAction(DeviceRole role, uint32_t action,
                                                  int32_t patternSlot, uint32_t passes,
                                                  const std::vector<PatternStep>& ownSteps,
                                                  const CProfile& profile);

private:
    void EnsureInitialised();

    DeviceRoots m_roots;
    std::once_flag m_initOnce;
    std::atomic<bool> m_initialised{false};
    bool m_devicesGiven = false;
    std::vector<std::unique_ptr<INotificationDevice>> m_devices;
    std::atomic<int32_t> m_ledIndex{-1};
    std::atomic<int32_t> m_vibratorIndex{-1};
    std::function<void()> m_beep;
};
