// SPDX-License-Identifier: GPL-3.0-or-later
#include "res/ResourceData.h"

// Returns a fixed path, without trailing slash, into Qt's compiled-in resources.
QString BuiltinResourceRoot()
{
    return QStringLiteral(":/res");
}
