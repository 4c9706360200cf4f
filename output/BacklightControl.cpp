// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/BacklightControl.h"

#include "output/WakeUp.h"
#include "platform/power/DevicePower.h"
#include "platform/store/RegistryStore.h"

namespace {

// Turns the backlight off for a while and later puts back what it found. A hold saves the power
// state and brightness values, starts the wake watcher and sets the device to D4; a release
// restores them and stops the watcher. m_held pairs the two, so a repeated hold cannot overwrite
// the saved values.
const QString BRIGHTNESS = QStringLiteral("Brightness");
const QString BATTERY_BRIGHTNESS = QStringLiteral("BatteryBrightness");
const QString AC_BRIGHTNESS = QStringLiteral("ACBrightness");

}  // namespace

CBacklightControl::CBacklightControl(CRegistryStore* store, CDevicePower& power,
                                     CWakeUpScheduler* wake)
    : m_store(store), m_power(power), m_wake(wake), m_deviceName(CDevicePower::BACKLIGHT_DEVICE)
{
    if (!m_store)
        return;
    m_brightnessName = FindBrightnessValueName(*m_store);
    // With no usable value in the store, the device's current brightness is written as one, which
    // gives later holds a name to save under. If the read or write fails, the name stays empty and
    // holds skip the brightness.
    if (m_brightnessName.isEmpty()) {
        if (const std::optional<uint32_t> current = m_power.ReadBrightness(m_deviceName))
            if (m_store->WriteDword(BACKLIGHT_KEY, BRIGHTNESS, *current))
                m_brightnessName = BRIGHTNESS;
    }
}

CBacklightControl::~CBacklightControl()
{
    // An object destroyed during a hold still restores the display, so the power object, store and
    // scheduler must still exist at this point.
    ReleaseBacklight();
}

QString CBacklightControl::FindBrightnessValueName(const CRegistryStore& store)
{
    if (!store.KeyExists(BACKLIGHT_KEY))
        return QString();
    if (store.ReadDword(BACKLIGHT_KEY, BRIGHTNESS))
        return BRIGHTNESS;
    if (store.ReadDword(BACKLIGHT_KEY, BATTERY_BRIGHTNESS))
        return BATTERY_BRIGHTNESS;
    static const QStringList excluded = {AC_BRIGHTNESS, QStringLiteral("DefaultBrightness"),
                                         QStringLiteral("DdfaultACBrightness")};
    // Last resort: the first other name ending in "Brightness". The match is by name alone, so
    // HoldBacklightOff checks again that the value reads as a DWORD.
    for (const QString& name : store.ValueNames(BACKLIGHT_KEY)) {
        if (name.endsWith(BRIGHTNESS) && !excluded.contains(name))
            return name;
    }
    return QString();
}

int CBacklightControl::HoldBacklightOff()
{
    if (m_held)
        return 0;
    m_held = true;
    m_brightnessSaved = m_acBrightnessSaved = m_powerStateSaved = false;

    // Read before the switch to D4 below; read afterwards, D4 itself could be saved and the
    // release would bring it back.
    if (const std::optional<int> state = m_power.GetDevicePower(m_deviceName)) {
        m_savedPowerState = *state;
        m_powerStateSaved = true;
    }
    if (m_store && !m_brightnessName.isEmpty() &&
        m_store->ReadDword(BACKLIGHT_KEY, m_brightnessName)) {
        // The device's own brightness is the truth; the stored number stands in for it when
        // the device cannot be read.
        const std::optional<uint32_t> live = m_power.ReadBrightness(m_deviceName);
        m_savedBrightness = live ? *live : *m_store->ReadDword(BACKLIGHT_KEY, m_brightnessName);
        m_brightnessSaved = true;
    }
    if (m_store) {
        if (const std::optional<uint32_t> ac = m_store->ReadDword(BACKLIGHT_KEY, AC_BRIGHTNESS)) {
            m_savedAcBrightness = *ac;
            m_acBrightnessSaved = true;
        }
    }
    if (m_wake)
        m_wake->StartWakeWatcher(m_deviceName);
    m_power.SetDevicePower(m_deviceName, CDevicePower::D4);
    return 1;
}

int CBacklightControl::ReleaseBacklight()
{
    if (!m_held)
        return 0;
    m_power.SetDevicePower(m_deviceName, CDevicePower::PWR_DEVICE_UNSPECIFIED);
    if (m_powerStateSaved)
        m_power.SetDevicePower(m_deviceName, m_savedPowerState);
    if (m_brightnessSaved) {
        // Device and store both get the saved number: with 40 stored and 70 live at the hold, both
        // are given 70.
        m_power.WriteBrightness(m_deviceName, m_savedBrightness);
        if (m_store)
            m_store->WriteDword(BACKLIGHT_KEY, m_brightnessName, m_savedBrightness);
    }
    if (m_acBrightnessSaved && m_store)
        m_store->WriteDword(BACKLIGHT_KEY, AC_BRIGHTNESS, m_savedAcBrightness);
    m_held = false;
    m_brightnessSaved = m_acBrightnessSaved = m_powerStateSaved = false;
    if (m_wake)
        m_wake->StopWakeWatcher();
    return 1;
}

bool CBacklightControl::IsBacklightOn() const
{
    const std::optional<int> state = m_power.GetDevicePower(m_deviceName);
    // A state that cannot be read counts as on; D3 and D4 count as off.
    return !state || (*state != CDevicePower::D3 && *state != CDevicePower::D4);
}
