/*
 * Picks the panels' dialog templates from the screen's proportions, in whole numbers.
 */
#include "app/PanelTemplates.h"

#include <algorithm>

PanelTemplates ChoosePanelTemplates(const QSize& screen)
{
    const long long width = screen.width();
    const long long height = screen.height();
    if (width == height)
        return {211, 0, 0, 0, 0};
    const long long shorter = std::min(width, height);
    const long long longer = std::max(width, height);
    // Cross-multiplied, so nothing is rounded: 240 x 320 gives 76800 on both sides and stays
    // standard.
    if (shorter * 320 < longer * 240)
        return {149, 213, 218, 202, 201};
    return {143, 102, 216, 202, 201};
}
