// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// One notification device of the machine: a light or a vibrator that the alarm switches on,
// off or into its own blinking. The layer speaks the platform's OffOnBlink codes; the
// program's own state codes are mapped onto them by the device registry.
class INotificationDevice
{
public:
    enum OffOnBlink : int
    {
        NLED_QUERY_FAILED = -1,
        NLED_OFF = 0,
        NLED_ON = 1,
        NLED_BLINK = 2,
    };

    virtual ~INotificationDevice() = default;

    // A name to show the user, such as "green:indicator" or "event3".
    virtual QString Name() const = 0;
    virtual bool IsVibrator() const = 0;
    // Returns false when the device refused the state (missing, unwritable); callers ignore
    // the failure, as the alarm has nothing better to do.
    virtual bool SetState(OffOnBlink state) = 0;
    // The current state, or NLED_QUERY_FAILED when it cannot be read.
    virtual OffOnBlink GetState() const = 0;
};
