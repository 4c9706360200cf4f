// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/power/DevicePower.h"

#include "platform/devices/SysfsFile.h"

#include <QDir>

namespace {

// Turns power and brightness requests for the backlight into reads and writes of two sysfs files,
// bl_power and brightness. Each request first resolves the device name to a folder; an empty
// folder means an unknown name or no backlight, and the request then fails without touching a
// file. The folder is looked up anew each time, so a backlight that appears later is found.
constexpr int BL_POWER_ON = 0;   // FB_BLANK_UNBLANK
constexpr int BL_POWER_OFF = 4;  // FB_BLANK_POWERDOWN

}  // namespace

CDevicePower::CDevicePower(QString sysfsRoot) : m_sysfsRoot(std::move(sysfsRoot)) {}

QString CDevicePower::BacklightFolder() const
{
    const QString folder = m_sysfsRoot + QLatin1String("/class/backlight");
    // Sorting by name makes the choice repeatable: "acpi_video0" is taken before
    // "intel_backlight".
    const QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (names.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + names.first();
}

QString CDevicePower::DeviceFolder(const QString& deviceName) const
{
    if (deviceName.compare(BACKLIGHT_DEVICE, Qt::CaseInsensitive) != 0)
        return QString();
    return BacklightFolder();
}

std::optional<int> CDevicePower::GetDevicePower(const QString& deviceName) const
{
    const QString folder = DeviceFolder(deviceName);
    if (folder.isEmpty())
        return std::nullopt;
    const std::optional<long long> blPower =
        SysfsFile::ReadNumber(folder + QLatin1String("/bl_power"));
    // A value outside 0 to 4 is no power state and counts as unreadable.
    if (!blPower || *blPower < D0 || *blPower > D4)
        return std::nullopt;
    return static_cast<int>(*blPower);
}

bool CDevicePower::SetDevicePower(const QString& deviceName, int state)
{
    const QString folder = DeviceFolder(deviceName);
    if (folder.isEmpty() || state < PWR_DEVICE_UNSPECIFIED || state > D4)
        return false;
    // D2 (2) writes 0 and D3 (3) writes 4, so a light set to D3 reads back as D4. Unspecified (-1)
    // lies below D3 and therefore writes 0, on.
    const int blPower = state >= D3 ? BL_POWER_OFF : BL_POWER_ON;
    return SysfsFile::WriteNumber(folder + QLatin1String("/bl_power"), blPower);
}

std::optional<uint32_t> CDevicePower::ReadBrightness(const QString& deviceName) const
{
    const QString folder = DeviceFolder(deviceName);
    if (folder.isEmpty())
        return std::nullopt;
    const std::optional<long long> value =
        SysfsFile::ReadNumber(folder + QLatin1String("/brightness"));
    // The range is checked before narrowing: 4294967296 would otherwise turn into 0.
    if (!value || *value < 0 || *value > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(*value);
}

bool CDevicePower::WriteBrightness(const QString& deviceName, uint32_t value)
{
    const QString folder = DeviceFolder(deviceName);
    if (folder.isEmpty())
        return false;
    return SysfsFile::WriteNumber(folder + QLatin1String("/brightness"), value);
}
