// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MachineOutput.h"

#include "output/OutputState.h"
#include "platform/clock/Clock.h"

namespace {

// Builds the machine's output parts on one another: the wake-up gets the clock and the power
// devices through these settings, which hold references to both, so both must outlive the
// scheduler.
WakeUpSettings MakeWakeUpSettings(const IClock& clock, CDevicePower& power)
{
    WakeUpSettings settings;
    settings.now = [&clock] { return clock.NowUtcSeconds(); };
    settings.power = &power;
    return settings;
}

}  // namespace

// Members are initialised in the order the class declares them, not the order written here. Parts
// that take another's address, such as the alarm output, must stay declared after it, which also
// destroys them first.
CMachineOutput::CMachineOutput(CRegistryStore* store, const QString& sysfsRoot,
                               const IClock& clock, CNotificationDevices& devices,
                               const CProfile& profile)
    : m_power(sysfsRoot), m_wakeUp(MakeWakeUpSettings(clock, m_power)),
      m_backlight(store, m_power, &m_wakeUp), m_alertDevices(devices, profile),
      m_alarmOutput(CAlertRunner::Context{store,
                                          &COutputState::Process(),
                                          &m_alertDevices,
                                          std::string(),
                                          QString(),
                                          {}},
                    CAlarmOutput::Parts{&m_backlight, &m_wakeUp, &m_idle})
{
}
