// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/devices/ForceFeedbackVibrator.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

bool TestBit(const unsigned long* bits, int bit)
{
    constexpr int BITS = static_cast<int>(sizeof(unsigned long) * 8);
    // With 64-bit words, bit 80 is found in word 1 at position 16.
    return (bits[bit / BITS] >> (bit % BITS)) & 1UL;
}

// For EV_FF the value is a play count: 1 starts the effect and 0 stops it.
bool WriteEvent(int fd, int effectId, int value)
{
    input_event event;
    std::memset(&event, 0, sizeof(event));
    event.type = EV_FF;
    event.code = static_cast<__u16>(effectId);
    event.value = value;
    ssize_t put;
    do {
        put = ::write(fd, &event, sizeof(event));
    } while (put < 0 && errno == EINTR);
    return put == static_cast<ssize_t>(sizeof(event));
}

}  // namespace

CForceFeedbackVibrator::CForceFeedbackVibrator(QString devicePath) : m_path(std::move(devicePath))
{
    // The kernel's name of the input device ("pwm-vibrator") tells the user which device it
    // is; the file name is the fallback for a device that does not say.
    m_name = QFileInfo(m_path).fileName();
    const QByteArray path = QFile::encodeName(m_path);
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    char name[256] = {};
    if (::ioctl(fd, EVIOCGNAME(sizeof(name) - 1), name) > 0 && name[0] != '\0')
        m_name = QString::fromUtf8(name).trimmed();
    ::close(fd);
}

CForceFeedbackVibrator::~CForceFeedbackVibrator()
{
    std::lock_guard lock(m_mutex);
    StopLocked();
}

bool CForceFeedbackVibrator::HasRumble(const QString& devicePath)
{
    const QByteArray name = QFile::encodeName(devicePath);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    constexpr int BITS = static_cast<int>(sizeof(unsigned long) * 8);
    // Rounded up to whole words: 128 bits need two 64-bit words. Zeroed, so bits the kernel does
    // not fill in read as unsupported.
    unsigned long features[(FF_CNT + BITS - 1) / BITS] = {};
    const bool answered = ::ioctl(fd, EVIOCGBIT(EV_FF, sizeof(features)), features) >= 0;
    ::close(fd);
    return answered && TestBit(features, FF_RUMBLE);
}

QString CForceFeedbackVibrator::Name() const
{
    return m_name;
}

bool CForceFeedbackVibrator::SetState(OffOnBlink state)
{
    std::lock_guard lock(m_mutex);
    // A motor has no blinking of its own; BLINK runs it like ON.
    if (state == NLED_OFF) {
        StopLocked();
        return true;
    }
    // A repeated ON, or BLINK after ON, keeps the running effect instead of opening the device and
    // uploading a second one.
    if (m_effectId >= 0)
        return true;
    return StartLocked();
}

INotificationDevice::OffOnBlink CForceFeedbackVibrator::GetState() const
{
    // The kernel does not report whether an effect plays; the device knows what it started.
    std::lock_guard lock(m_mutex);
    return m_effectId >= 0 ? NLED_ON : NLED_OFF;
}

bool CForceFeedbackVibrator::StartLocked()
{
    const QByteArray name = QFile::encodeName(m_path);
    m_fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    ff_effect effect;
    std::memset(&effect, 0, sizeof(effect));
    effect.type = FF_RUMBLE;
    effect.id = -1;  // the kernel chooses the slot
    effect.u.rumble.strong_magnitude = 0xFFFF;
    effect.u.rumble.weak_magnitude = 0xFFFF;
    effect.replay.length = 0;  // 0 plays until the effect is stopped
    effect.replay.delay = 0;
    if (::ioctl(m_fd, EVIOCSFF, &effect) < 0) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    // The kernel has written the chosen slot back into the structure; playing, stopping and
    // erasing all need this id.
    m_effectId = effect.id;
    if (!WriteEvent(m_fd, m_effectId, 1)) {
        // The id is already stored, so this also erases the uploaded effect before closing the
        // descriptor.
        StopLocked();
        return false;
    }
    return true;
}

void CForceFeedbackVibrator::StopLocked()
{
    // Makes stopping an idle vibrator harmless, as when OFF is repeated or the destructor follows
    // it.
    if (m_fd < 0)
        return;
    if (m_effectId >= 0) {
        WriteEvent(m_fd, m_effectId, 0);
        ::ioctl(m_fd, EVIOCRMFF, m_effectId);
    }
    ::close(m_fd);
    m_fd = -1;
    m_effectId = -1;
}
