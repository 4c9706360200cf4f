// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The program's one application id: the name of its desktop entry, its icon and its metainfo,
// and the name under which it speaks on the session bus.
inline QString ApplicationId()
{
    return QStringLiteral("org.tavrel.Tavrel");
}
