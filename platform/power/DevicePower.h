// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The power manager's device power requests, over sysfs. The only device the program names
// is the display backlight "BKL1:", which is the first device of <sysfs>/class/backlight
// (names sorted). Power states are D0 (full on) to D4 (off); the backlight's bl_power holds
// 0 for on and 4 for off. Withdrawing the program's request (PWR_DEVICE_UNSPECIFIED) hands
// the light back to the system, which on Linux means switching it on again: nothing else
// would ever undo a forced off.
class CDevicePower
{
public:
    enum PowerState : int
    {
        PWR_DEVICE_UNSPECIFIED = -1,
        D0 = 0,
        D1 = 1,
        D2 = 2,
        D3 = 3,
        D4 = 4,
    };

    static inline const QString BACKLIGHT_DEVICE = QStringLiteral("BKL1:");

    // sysfsRoot: "/sys", or a tree of a test.
    explicit CDevicePower(QString sysfsRoot = QStringLiteral("/sys"));

    // The backlight's folder, such as "/sys/class/backlight/intel_backlight"; empty when the
    // machine has none.
    QString BacklightFolder() const;

    // D0 to D4 read from bl_power (0 reads as D0, 4 as D4, 1 to 3 as D1 to D3), or nullopt
    // when the device is unknown or its state cannot be read.
    std::optional<int> GetDevicePower(const QString& deviceName) const;
    // D0 to D2 switch the light on, D3 and D4 off, -1 gives it back to the system (on).
    bool SetDevicePower(const QString& deviceName, int state);

    // The backlight's brightness in the device's own steps (0 to max_brightness).
    std::optional<uint32_t> ReadBrightness(const QString& deviceName) const;
    bool WriteBrightness(const QString& deviceName, uint32_t value);

private:
    QString DeviceFolder(const QString& deviceName) const;

    QString m_sysfsRoot;
};
