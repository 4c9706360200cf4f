// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A sysfs and devfs tree in a temporary folder, laid out as the kernel lays out LEDs,
// backlights and input devices, for the real device code to read and write.
class CFakeDeviceTree
{
public:
    CFakeDeviceTree()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("sys/class/leds"));
        QDir(m_dir.path()).mkpath(QStringLiteral("sys/class/backlight"));
        QDir(m_dir.path()).mkpath(QStringLiteral("dev/input"));
    }

    QString SysfsRoot() const { return m_dir.path() + QStringLiteral("/sys"); }
    QString DevfsRoot() const { return m_dir.path() + QStringLiteral("/dev"); }

    QString AddLed(const QString& name, int maxBrightness = 255)
    {
        const QString folder = SysfsRoot() + QStringLiteral("/class/leds/") + name;
        QDir().mkpath(folder);
        Write(folder + QStringLiteral("/brightness"), QStringLiteral("0\n"));
        Write(folder + QStringLiteral("/max_brightness"), QString::number(maxBrightness) + '\n');
        Write(folder + QStringLiteral("/trigger"), QStringLiteral("[none] timer heartbeat\n"));
        Write(folder + QStringLiteral("/delay_on"), QStringLiteral("0\n"));
        Write(folder + QStringLiteral("/delay_off"), QStringLiteral("0\n"));
        return folder;
    }

    QString AddBacklight(const QString& name, int blPower, int brightness, int maxBrightness = 100)
    {
        const QString folder = SysfsRoot() + QStringLiteral("/class/backlight/") + name;
        QDir().mkpath(folder);
        Write(folder + QStringLiteral("/bl_power"), QString::number(blPower) + '\n');
        Write(folder + QStringLiteral("/brightness"), QString::number(brightness) + '\n');
        Write(folder + QStringLiteral("/max_brightness"), QString::number(maxBrightness) + '\n');
        return folder;
    }

    // A plain file where an input device would be: it answers no ioctl, so it is no vibrator.
    void AddEventFile(int number)
    {
        Write(DevfsRoot() + QStringLiteral("/input/event") + QString::number(number), QString());
    }

    static void Write(const QString& path, const QString& text)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text.toUtf8());
    }

    static QString Read(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing>");
        return QString::fromUtf8(file.readAll()).trimmed();
    }

private:
    QTemporaryDir m_dir;
};
