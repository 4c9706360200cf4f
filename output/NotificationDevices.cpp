// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/NotificationDevices.h"

#include "output/LedPattern.h"
#include "platform/devices/NotificationDevice.h"
#include "platform/store/Profile.h"

namespace {

// Finds the notification devices on first use, chooses one light and one vibrator, and switches
// devices by their place in the list. Range checks go through GetLedDeviceCount, which runs the
// scan first, so an index is compared with the finished list. Stored assignments pass through the
// same setters as direct ones, and alert actions either switch a device here or leave as a
// PatternJob for a worker.
const QString LED_INDEX_VALUE = QStringLiteral("LED_LED_DEVICE_INDEX");
const QString VIBRATOR_INDEX_VALUE = QStringLiteral("LED_VIB_DEVICE_INDEX");
// Reads as "absent": no device number can be this.
constexpr int ABSENT = INT32_MIN;

// Codes without a case, STATE_QUERY_FAILED among them, end as off, so a bad code cannot leave a
// device lit or vibrating.
INotificationDevice::OffOnBlink ToPlatform(uint32_t state)
{
    switch (state) {
    case CNotificationDevices::STATE_ON:
        return INotificationDevice::NLED_ON;
    case CNotificationDevices::STATE_BLINK:
        return INotificationDevice::NLED_BLINK;
    default:
        return INotificationDevice::NLED_OFF;
    }
}

}  // namespace

CNotificationDevices::CNotificationDevices(DeviceRoots roots) : m_roots(std::move(roots)) {}

// The flag, not the list's size, suppresses the scan, so an empty list given here stays empty.
CNotificationDevices::CNotificationDevices(
    std::vector<std::unique_ptr<INotificationDevice>> devices)
    : m_devicesGiven(true), m_devices(std::move(devices))
{
}

// Defined here because the header only forward-declares INotificationDevice, and destroying the
// unique_ptrs needs the complete type.
CNotificationDevices::~CNotificationDevices() = default;

// m_beep has no lock, so set it before another thread can enter BeginDeviceAction.
void CNotificationDevices::SetBeep(std::function<void()> beep)
{
    m_beep = std::move(beep);
}

void CNotificationDevices::EnsureInitialised()
{
    // Concurrent first callers wait here until the scan is finished. The list is not resized
    // afterwards, which lets the other methods read it without a lock.
    std::call_once(m_initOnce, [this] {
        if (!m_devicesGiven)
            m_devices = ScanNotificationDevices(m_roots);
        // Until the user assigns them, the LED is the first light and the vibrator the first
        // vibrator; a machine without a vibrator has none rather than a light standing in.
        for (size_t n = 0; n < m_devices.size(); ++n) {
            const bool vibrator = m_devices[n]->IsVibrator();
            // The index still being -1 marks the first match: for light, vibrator, light the LED
            // becomes 0 and the vibrator 1, and device 2 stays unassigned.
            if (!vibrator && m_ledIndex < 0)
                m_ledIndex = static_cast<int32_t>(n);
            if (vibrator && m_vibratorIndex < 0)
                m_vibratorIndex = static_cast<int32_t>(n);
        }
        // Set last, so that SaveDeviceIndexes cannot see true before both indexes are chosen.
        m_initialised = true;
    });
}

int CNotificationDevices::GetLedDeviceCount()
{
    EnsureInitialised();
    return static_cast<int>(m_devices.size());
}

int CNotificationDevices::GetLedDeviceIndex()
{
    EnsureInitialised();
    return m_ledIndex;
}

int CNotificationDevices::GetVibratorDeviceIndex()
{
    EnsureInitialised();
    return m_vibratorIndex;
}

void CNotificationDevices::SetLedDeviceIndex(int n)
{
    // -1 unassigns the LED. With three devices -1 to 2 are accepted, and 3 leaves the earlier
    // choice in place.
    if (n >= -1 && n < GetLedDeviceCount())
        m_ledIndex = n;
}

void CNotificationDevices::SetVibratorDeviceIndex(int n)
{
    if (n >= -1 && n < GetLedDeviceCount())
        m_vibratorIndex = n;
}

QString CNotificationDevices::GetDeviceName(int n)
{
    if (n < 0 || n >= GetLedDeviceCount())
        return QString();
    return m_devices[static_cast<size_t>(n)]->Name();
}

void CNotificationDevices::LoadDeviceIndexes(const CProfile& profile)
{
    const QString section = QLatin1String(LedPattern::SECTION);
    const int led = profile.GetProfileInt(section, LED_INDEX_VALUE, ABSENT);
    // ABSENT is the default rather than -1 because -1 is a valid stored choice, meaning no device.
    // A stored 5 on a machine with two devices is dropped by the setter, so the initial choice
    // remains.
    if (led != ABSENT)
        SetLedDeviceIndex(led);
    const int vibrator = profile.GetProfileInt(section, VIBRATOR_INDEX_VALUE, ABSENT);
    if (vibrator != ABSENT)
        SetVibratorDeviceIndex(vibrator);
}

int CNotificationDevices::SaveDeviceIndexes(CProfile& profile)
{
    // Does not trigger the scan: before it both indexes are still -1, and writing them would
    // overwrite the user's stored assignment.
    if (!m_initialised)
        return 0;
    const QString section = QLatin1String(LedPattern::SECTION);
    // Both writes are attempted even when the first fails.
    const bool ledWritten = profile.WriteProfileInt(section, LED_INDEX_VALUE, m_ledIndex);
    const bool vibratorWritten =
        profile.WriteProfileInt(section, VIBRATOR_INDEX_VALUE, m_vibratorIndex);
    return ledWritten && vibratorWritten ? 1 : 0;
}

int CNotificationDevices::SetDeviceState(int device, uint32_t state)
{
    if (device < 0 || device >= GetLedDeviceCount())
        return 0;
    return m_devices[static_cast<size_t>(device)]->SetState(ToPlatform(state)) ? 1 : 0;
}

uint32_t CNotificationDevices::GetDeviceState(int device)
{
    if (device < 0 || device >= GetLedDeviceCount())
        return STATE_QUERY_FAILED;
    switch (m_devices[static_cast<size_t>(device)]->GetState()) {
    case INotificationDevice::NLED_ON:
        return STATE_ON;
    case INotificationDevice::NLED_OFF:
        return STATE_OFF;
    case INotificationDevice::NLED_BLINK:
        return STATE_BLINK;
    default:
        return STATE_QUERY_FAILED;
    }
}

void CNotificationDevices::AllLedsOff()
{
    const int count = GetLedDeviceCount();
    for (int device = 0; device < count; ++device)
        SetDeviceState(device, STATE_OFF);
}

int CNotificationDevices::VibratorOff()
{
    const int vibrator = GetVibratorDeviceIndex();
    if (vibrator == -1)
        return -1;
    // A failed query returns 0, not STATE_OFF (2), so the switch-off is still tried when the state
    // is unknown; the result is then 1 or 0.
    if (GetDeviceState(vibrator) == STATE_OFF)
        return STATE_OFF;
    return SetDeviceState(vibrator, STATE_OFF);
}

std::unique_ptr<PatternJob>
CNotificationDevices::BeginDeviceAction(DeviceRole role, uint32_t action, int32_t patternSlot,
                                        uint32_t passes, const std::vector<PatternStep>& ownSteps,
                                        const CProfile& profile)
{
    const int device = role == ROLE_LED ? GetLedDeviceIndex() : GetVibratorDeviceIndex();
    if (device == -1) {
        if (role == ROLE_LED && m_beep)
            m_beep();
        return nullptr;
    }
    switch (action) {
    case CActionRecord::ACTION_ON:
        SetDeviceState(device, STATE_ON);
        return nullptr;
    case CActionRecord::ACTION_BLINK:
        SetDeviceState(device, STATE_BLINK);
        return nullptr;
    case CActionRecord::ACTION_PATTERN: {
        auto job = std::make_unique<PatternJob>();
        job->device = device;
        job->passes = passes;
        // The steps are copied or loaded now, on the caller's thread, so the job needs neither the
        // record nor the profile later. Slot 2 reads LED_PATTERN_DATA2; a slot outside 1 to 4,
        // other than -1, gives no steps.
        job->steps = patternSlot == -1 ? ownSteps : LedPattern::LoadPattern(profile, patternSlot);
        return job;
    }
    default:
        return nullptr;
    }
}
