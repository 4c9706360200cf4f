// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panels/PanelPlaceholder.h"
#include "res/ResourceIds.h"

// The Custom Alarm panel (template 201, menu bar 141): its controls are shown, none of them
// changes a count.
class CPanelPreset : public CPanelPlaceholder
{
    Q_OBJECT

public:
    static constexpr int MENU_BAR_ID = IDR_MENUBAR_CUSTOM_ALARM;
    explicit CPanelPreset(IPanelHost& host) : CPanelPlaceholder(host, MENU_BAR_ID) {}
};
