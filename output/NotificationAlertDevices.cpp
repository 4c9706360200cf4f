// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/NotificationAlertDevices.h"

#include "output/ActionRecord.h"
#include "output/NotificationDevices.h"
#include "output/PatternWorker.h"

#include <memory>

// Carries an alert's LED or vibrator request to the shared CNotificationDevices, taking the
// action, slot, passes and steps from the record by role. An empty function tells the caller that
// nothing is left to run; a pattern comes back as a callable that plays it on whichever thread
// calls it. The devices must outlive that callable, while the profile is read before it is
// returned.
CNotificationAlertDevices::CNotificationAlertDevices(CNotificationDevices& devices,
                                                     const CProfile& profile)
    : m_devices(devices), m_profile(profile)
{
}

std::function<void()>
CNotificationAlertDevices::BeginDeviceAction(Role role, const CActionRecord& record,
                                             std::function<bool()> stopRequested)
{
    const bool led = role == ROLE_LED;
    std::unique_ptr<PatternJob> job = m_devices.BeginDeviceAction(
        led ? CNotificationDevices::ROLE_LED : CNotificationDevices::ROLE_VIBRATOR,
        led ? record.m_ledAction : record.m_vibrationAction,
        led ? record.m_ledPattern : record.m_vibrationPattern,
        led ? record.m_ledCount : record.m_vibrationCount, record.CopySteps(), m_profile);
    if (!job)
        return {};
    // A std::function must be copyable; the job moves into the worker when it runs.
    auto shared = std::make_shared<std::unique_ptr<PatternJob>>(std::move(job));
    CNotificationDevices* devices = &m_devices;
    // Run this once: the first call moves the job out, leaving null behind in shared.
    return [shared, devices, stopRequested = std::move(stopRequested)] {
        PatternWorkerHooks hooks;
        hooks.stopRequested = stopRequested;
        PatternWorker(std::move(*shared), *devices, hooks);
    };
}
