// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filesel/chooser/FileRecord.h"

#include <QIcon>

#include <array>

// The pictures of the chooser's panes, drawn from the style's standard icons: the tree's four
// (folder, open folder, device, device selected) and the list's fourteen, where every odd one
// is the even one before it with a small arrow in its corner.
std::array<QIcon, 4> MakeTreeImages();
std::array<QIcon, IMAGE_COUNT> MakeListImages();
