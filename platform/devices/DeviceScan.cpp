// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/devices/DeviceScan.h"

#include "platform/devices/ForceFeedbackVibrator.h"
#include "platform/devices/SysfsLed.h"

#include <QDir>

#include <algorithm>

namespace {

// Keyboard state lights belong to the keyboard, not to the alarm.
// Their names are "input", the input device's number and "::" before the light's own name.
bool IsKeyboardLed(const QString& name)
{
    const QLatin1StringView prefix("input");
    if (!name.startsWith(prefix))
        return false;
    qsizetype at = prefix.size();
    while (at < name.size() && name[at] >= u'0' && name[at] <= u'9')
        ++at;
    return at > prefix.size() && QStringView(name).sliced(at).startsWith(u"::");
}

QStringList EventDevices(const QString& inputFolder)
{
    // Compared here, not as a name filter, which would start the pattern engine for it.
    QStringList names =
        QDir(inputFolder).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    names.removeIf([](const QString& name) {
        return !name.startsWith(QLatin1StringView("event"), Qt::CaseInsensitive);
    });
    // Sorted by the number after "event", so that event10 follows event9.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.mid(5).toInt() < b.mid(5).toInt();
    });
    return names;
}

}  // namespace

std::vector<std::unique_ptr<INotificationDevice>> ScanNotificationDevices(const DeviceRoots& roots)
{
    std::vector<std::unique_ptr<INotificationDevice>> lights;
    std::vector<std::unique_ptr<INotificationDevice>> vibrators;

    const QString ledFolder = roots.sysfsRoot + QLatin1String("/class/leds");
    const QStringList ledNames =
        QDir(ledFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : ledNames) {
        if (IsKeyboardLed(name))
            continue;
        auto led = std::make_unique<CSysfsLed>(ledFolder + QLatin1Char('/') + name);
        (led->IsVibrator() ? vibrators : lights).push_back(std::move(led));
    }

    const QString inputFolder = roots.devfsRoot + QLatin1String("/input");
    for (const QString& name : EventDevices(inputFolder)) {
        const QString path = inputFolder + QLatin1Char('/') + name;
        if (CForceFeedbackVibrator::HasRumble(path))
            vibrators.push_back(std::make_unique<CForceFeedbackVibrator>(path));
    }

    std::vector<std::unique_ptr<INotificationDevice>> devices;
    auto light = lights.begin();
    // Lights A and B with vibrator V give A, V, B; without any light, V comes first.
    if (light != lights.end())
        devices.push_back(std::move(*light++));
    for (auto& vibrator : vibrators)
        devices.push_back(std::move(vibrator));
    for (; light != lights.end(); ++light)
        devices.push_back(std::move(*light));
    return devices;
}
