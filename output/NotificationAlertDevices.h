// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/AlertDevices.h"

class CNotificationDevices;
class CProfile;

// The alert's LED and vibrator on the machine's notification devices: ON and BLINK switched
// at once, patterns played by PatternWorker on the runner's worker threads.
class CNotificationAlertDevices : public IAlertDevices
{
public:
    // profile: where the stored pattern slots are read.
    CNotificationAlertDevices(CNotificationDevices& devices, const CProfile& profile);

    std::function<void()> BeginDeviceAction(Role role, const CActionRecord& record,
                                            std::function<bool()> stopRequested) override;

private:
    CNotificationDevices& m_devices;
    const CProfile& m_profile;
};
