// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/AlarmOutput.h"
#include "output/BacklightControl.h"
#include "output/NotificationAlertDevices.h"
#include "output/WakeUp.h"
#include "platform/power/DevicePower.h"
#include "platform/power/IdleInhibitor.h"

#include <QString>

class CNotificationDevices;
class CProfile;
class CRegistryStore;
class IClock;

// The alarm output of the machine: the power devices, the wake-up, the idle inhibitor, the
// backlight, the LED and the vibrator, and the alert output over them. Each part is built
// from the parts above it, all in the constructor; none reaches back to the application.
class CMachineOutput
{
public:
    // store: the backlight's and the volume's keys (may be null); sysfsRoot: where the power
    // devices are found; clock: the time of day a wake-up is placed by; devices: the LED and
    // the vibrator; profile: where their stored patterns are read.
    CMachineOutput(CRegistryStore* store, const QString& sysfsRoot, const IClock& clock,
                   CNotificationDevices& devices, const CProfile& profile);
    CMachineOutput(const CMachineOutput&) = delete;
    CMachineOutput& operator=(const CMachineOutput&) = delete;

    CAlarmOutput& AlarmOutput() { return m_alarmOutput; }
    CBacklightControl& Backlight() { return m_backlight; }
    CWakeUpScheduler& WakeUp() { return m_wakeUp; }

private:
    CDevicePower m_power;
    CWakeUpScheduler m_wakeUp;
    CIdleInhibitor m_idle;
    CBacklightControl m_backlight;
    CNotificationAlertDevices m_alertDevices;
    CAlarmOutput m_alarmOutput;
};
