// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/BuiltinSound.h"

#include "res/ResourceData.h"

#include <QFile>

QByteArray LoadBuiltinSound(const QString& name)
{
    // A resource name is a plain identifier; anything else (a path, a dot) names no sound.
    const QString upper = name.trimmed().toUpper();
    if (upper.isEmpty())
        return {};
    for (QChar c : upper) {
        if (!(c.isDigit() || (c >= u'A' && c <= u'Z') || c == u'_'))
            return {};
    }
    QFile file(BuiltinResourceRoot() + QStringLiteral("/sounds/") + upper + QStringLiteral(".wav"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
