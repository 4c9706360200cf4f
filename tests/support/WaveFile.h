// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>

// A RIFF/WAVE image of a loud sine tone, 16-bit mono at 16000 Hz (the test daemon's format),
// and the same written to a file, for tests that play, check or list sound files.
inline QByteArray ToneWave(double seconds, double hertz = 440.0)
{
    constexpr uint32_t rate = 16000;
    const uint32_t frames = uint32_t(seconds * rate);
    QByteArray wav("RIFF");
    auto put = [&wav](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav.append(char(v >> (8 * i)));
    };
    put(36 + frames * 2, 4);
    wav.append("WAVEfmt ");
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    wav.append("data");
    put(frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i)
        put(uint16_t(int16_t(12000 * std::sin(2 * M_PI * hertz * i / rate))), 2);
    return wav;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}
