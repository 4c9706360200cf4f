// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The WAV image of a built-in sound, by its resource name ("CHIME2", case does not matter),
// from the program's own resources (never a language module's); empty when there is none.
QByteArray LoadBuiltinSound(const QString& name);

// The built-in sound of a new end-point action, which also rings in place of a chosen sound
// that cannot be played: an alarm is never silent for want of a file.
inline constexpr const char* DEFAULT_BUILTIN_SOUND = "CHIME2";
