// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/devices/NotificationDevice.h"

#include <QString>

// An LED of /sys/class/leds. ON writes max_brightness into brightness, OFF writes 0, and
// BLINK hands the LED to the kernel's "timer" trigger with its default 500 ms on and off.
// An LED whose name contains "vibrator" is a vibrator, as Linux phones expose the motor of a
// timed-output driver; it takes the same writes.
class CSysfsLed : public INotificationDevice
{
public:
    // folder: the LED's folder, such as "/sys/class/leds/green:indicator".
    explicit CSysfsLed(QString folder);

    // The blinking periods written with the timer trigger, in milliseconds.
    static constexpr int BLINK_ON_MS = 500;
    static constexpr int BLINK_OFF_MS = 500;

    QString Name() const override;
    bool IsVibrator() const override;
    bool SetState(OffOnBlink state) override;
    OffOnBlink GetState() const override;

    const QString& Folder() const { return m_folder; }

private:
    QString m_folder;
    QString m_name;
};
