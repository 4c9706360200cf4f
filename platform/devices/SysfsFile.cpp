// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/devices/SysfsFile.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace SysfsFile {

std::optional<QString> ReadText(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // Attributes are at most a page long.
    char buffer[4096];
    ssize_t got;
    do {
        got = ::read(fd, buffer, sizeof(buffer));
    } while (got < 0 && errno == EINTR);
    ::close(fd);
    // Only a failed read gives nullopt; an empty file gives an empty string.
    if (got < 0)
        return std::nullopt;
    QString text = QString::fromUtf8(buffer, static_cast<qsizetype>(got));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

std::optional<long long> ReadNumber(const QString& path)
{
    const std::optional<QString> text = ReadText(path);
    if (!text)
        return std::nullopt;
    // The whole trimmed text must be a number: "255" gives 255, while an empty text or "12 mA"
    // gives nullopt.
    bool ok = false;
    const long long value = text->trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool WriteText(const QString& path, const QString& text)
{
    const QByteArray name = QFile::encodeName(path);
    // Truncating matters for plain files: "0" written over "255" would otherwise leave "055".
    const int fd = ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    const QByteArray bytes = text.toUtf8();
    ssize_t put;
    do {
        // Only an interrupted write is repeated. A short one is not continued with the rest, since
        // that would reach the attribute as a separate value; it counts as a failure below.
        put = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
    } while (put < 0 && errno == EINTR);
    // Closed before the results are compared, so the descriptor is released even when the write
    // failed.
    const bool closed = ::close(fd) == 0;
    return put == bytes.size() && closed;
}

bool WriteNumber(const QString& path, long long value)
{
    return WriteText(path, QString::number(value));
}

}  // namespace SysfsFile
