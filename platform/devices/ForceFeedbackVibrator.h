// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/devices/NotificationDevice.h"

#include <QString>

#include <mutex>

// A force-feedback input device (/dev/input/eventN with FF_RUMBLE) used as a vibrator.
// ON uploads a rumble effect of unlimited length and plays it; OFF stops and erases it. The
// device stays open while the effect plays, because the kernel erases the effects of a file
// when it is closed. The pattern workers and the user-interface thread may switch the same
// vibrator, so every call takes the device's lock.
class CForceFeedbackVibrator : public INotificationDevice
{
public:
    explicit CForceFeedbackVibrator(QString devicePath);
    ~CForceFeedbackVibrator() override;

    // True when the device at path answers EVIOCGBIT(EV_FF) with the FF_RUMBLE bit set.
    // A file that is not an input device (or cannot be opened) is not a vibrator.
    static bool HasRumble(const QString& devicePath);

    // The input device's name as the kernel gives it, or the file name when it gives none.
    QString Name() const override;
    bool IsVibrator() const override { return true; }
    bool SetState(OffOnBlink state) override;
    OffOnBlink GetState() const override;

private:
    bool StartLocked();
    void StopLocked();

    QString m_path;
    QString m_name;  // the input device's own name, or the file's
    mutable std::mutex m_mutex;
    int m_fd = -1;        // open while the effect plays
    int m_effectId = -1;  // the uploaded effect, -1 when none
};
