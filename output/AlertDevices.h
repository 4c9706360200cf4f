// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class CActionRecord;

// The LED and vibrator side of an alert, as the alert runner sees it. The real one drives the
// notification devices and their pattern workers; tests record what was asked.
class IAlertDevices
{
public:
    enum Role
    {
        ROLE_LED,
        ROLE_VIBRATOR,
    };

    virtual ~IAlertDevices() = default;

    // Does what the record asks of the LED or the vibrator: ON and BLINK are switched here, at
    // once; a pattern gives back the body of its worker, which the runner runs on a thread of
    // its own and which ends early once stopRequested() holds. Empty when no worker is needed
    // (also when the device is missing: no LED sounds the error beep here, no vibrator is
    // silent).
    virtual std::function<void()> BeginDeviceAction(Role role, const CActionRecord& record,
                                                    std::function<bool()> stopRequested) = 0;
};
