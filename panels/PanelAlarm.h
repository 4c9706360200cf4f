// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panels/PanelPlaceholder.h"
#include "res/ResourceIds.h"

// The Alarm Clock panel (template 202, menu bar 140): its controls are shown, none of them
// changes a count.
class CPanelAlarm : public CPanelPlaceholder
{
    Q_OBJECT

public:
    static constexpr int MENU_BAR_ID = IDR_MENUBAR_ALARM_CLOCK;
    explicit CPanelAlarm(IPanelHost& host) : CPanelPlaceholder(host, MENU_BAR_ID) {}
};
