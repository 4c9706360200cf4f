// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/devices/NotificationDevice.h"

#include <QString>

#include <memory>
#include <vector>

// Where the layer looks for devices. Tests point both roots at a tree in a temporary folder.
struct DeviceRoots
{
    QString sysfsRoot = QStringLiteral("/sys");
    QString devfsRoot = QStringLiteral("/dev");
};

// Finds the notification devices of the machine in a stable order, so that device numbers
// stored in the settings keep naming the same device from one start to the next:
//   1. the first notification LED of <sysfs>/class/leds (names sorted),
//   2. the vibrators: LEDs whose name contains "vibrator" (sorted), then the force-feedback
//      input devices <devfs>/input/eventN with FF_RUMBLE (by N),
//   3. the remaining notification LEDs.
// With this order a phone with one light and one motor gets the LED as device 0 and the
// vibrator as device 1, which are the program's initial numbers. Keyboard state lights
// ("input3::capslock" and the like) are not notification LEDs and are left out.
std::vector<std::unique_ptr<INotificationDevice>> ScanNotificationDevices(const DeviceRoots& roots);
