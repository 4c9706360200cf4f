// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

class CDevicePower;
class CRegistryStore;
class CWakeUpScheduler;

// Holds the display backlight off while a count runs and gives it back when the alert
// starts, the count stops or the user touches the program. The application owns one.
//
// The light is the power manager's device "BKL1:" (CDevicePower: bl_power of the first
// backlight in sysfs). Its brightness values live in the store key "ControlPanel\Backlight":
// the value found at construction ("Brightness", "BatteryBrightness" or another name ending
// in "Brightness") stands for the backlight's sysfs brightness, and "ACBrightness" for the
// brightness on mains power. Holding the light saves the power state and the brightness;
// releasing restores them, so a brightness that something changed while the light was off
// comes back as the user had it. A machine whose key holds no brightness value has
// "Brightness" seeded from the device at construction.
class CBacklightControl
{
public:
    static inline const QString BACKLIGHT_KEY = QStringLiteral("ControlPanel\\Backlight");

    // store and wake may be null: nothing is then saved in the store, no watcher runs.
    CBacklightControl(CRegistryStore* store, CDevicePower& power, CWakeUpScheduler* wake);
    ~CBacklightControl();
    CBacklightControl(const CBacklightControl&) = delete;
    CBacklightControl& operator=(const CBacklightControl&) = delete;

    // The name of the brightness value in the key, empty when there is none: "Brightness"
    // or "BatteryBrightness" when present as REG_DWORD, else the first value name ending in
    // "Brightness" that is none of "ACBrightness", "DefaultBrightness",
    // "DdfaultACBrightness".
    static QString FindBrightnessValueName(const CRegistryStore& store);

    // Saves the current state, starts the wake watcher and switches the light off. 1 when it
    // took hold, 0 when already held.
    int HoldBacklightOff();
    // Withdraws the power request and restores the saved state. 1 when it let go, 0 when it
    // did not hold the light (then neither the store nor the device is touched).
    int ReleaseBacklight();
    bool IsBacklightHeld() const { return m_held; }
    // False only when the light is read as D3 or D4.
    bool IsBacklightOn() const;

    const QString& BrightnessValueName() const { return m_brightnessName; }

private:
    CRegistryStore* m_store;
    CDevicePower& m_power;
    CWakeUpScheduler* m_wake;
    QString m_brightnessName;
    QString m_deviceName;

    bool m_held = false;
    uint32_t m_savedBrightness = 0;  // in the device's brightness steps
    bool m_brightnessSaved = false;
    uint32_t m_savedAcBrightness = 0;  // as stored
    bool m_acBrightnessSaved = false;
    int m_savedPowerState = 0;  // D0 to D4
    bool m_powerStateSaved = false;
};
