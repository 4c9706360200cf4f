// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>

// The dialog templates of the five panels for a screen shape; 0 means the panel is not
// created on that screen.
struct PanelTemplates
{
    int simple = 0;
    int tenKey = 0;      // portrait 10 Key
    int tenKeyWide = 0;  // landscape 10 Key
    int alarmClock = 0;
    int customAlarm = 0;

    bool operator==(const PanelTemplates&) const = default;
};

// Square screens get the Simple panel alone; screens longer than 4:3 the tall templates;
// all others (4:3 such as 240 x 320, either way round) the standard ones. Only the two
// lengths count, so portrait and landscape of one screen take the same templates.
PanelTemplates ChoosePanelTemplates(const QSize& screen);
