// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The Qt resource path under which the program's own resource data lies
// (strings/, dialogs/, menus/, sounds/).
QString BuiltinResourceRoot();
