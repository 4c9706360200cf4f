// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// Small reads and writes of sysfs attribute files. A write never creates a file: an
// attribute that does not exist is a feature the device lacks, and it is skipped.
namespace SysfsFile {

// The file's text without the trailing line feed, or nullopt when it cannot be read.
std::optional<QString> ReadText(const QString& path);
// The file's text read as a decimal number.
std::optional<long long> ReadNumber(const QString& path);
// Writes text in one write(2), as sysfs expects; false when the file is missing, not
// writable or the kernel refused the value.
bool WriteText(const QString& path, const QString& text);
bool WriteNumber(const QString& path, long long value);

}  // namespace SysfsFile
