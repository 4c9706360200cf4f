#pragma once

#include <QByteArray>
#include <QString>

// The WAV image of a built-in sound, by its resource name ("CHIME2", case does not matter),
// from the program's own resources (never a language module's); empty when there is none.
QByteArray LoadBuiltinSound(const QString& name);
