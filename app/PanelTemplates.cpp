// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PanelTemplates.h"

#include "res/ResourceIds.h"

#include <algorithm>

// Picks the template ids by comparing the ratio of the screen's sides with 240:320 in whole
// numbers; a default QSize, -1 by -1, counts as square.
PanelTemplates ChoosePanelTemplates(const QSize& screen)
{
    const long long width = screen.width();
    const long long height = screen.height();
    if (width == height)
        return {IDD_SIMPLE_SQUARE, 0, 0, 0, 0};
    const long long shorter = std::min(width, height);
    const long long longer = std::max(width, height);
    // Cross-multiplied to avoid rounding: 480 x 800 gives 153600 < 192000, so tall; 240 x 320
    // gives 76800 on both sides and stays standard.
    if (shorter * 320 < longer * 240)
        return {IDD_SIMPLE_LONG, IDD_TENKEY_PORTRAIT_LONG, IDD_TENKEY_LANDSCAPE_LONG,
                IDD_ALARM_CLOCK, IDD_CUSTOM_ALARM};
    return {IDD_SIMPLE, IDD_TENKEY_PORTRAIT, IDD_TENKEY_LANDSCAPE, IDD_ALARM_CLOCK,
            IDD_CUSTOM_ALARM};
}
