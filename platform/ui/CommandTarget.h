// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ui/CmdUI.h"

// What a panel or dialog offers its soft-key bar and pop-up menus: the state of each command
// just before the user sees it, and the command the user chose. The dialog and panel classes
// implement it; OnCommand has the same signature as the dialog layer's, so one override in a
// dialog class serves both.
class ICommandTarget
{
public:
    virtual ~ICommandTarget() = default;

    // Called for each command item of a pop-up as it opens, and for the command keys when
    // the owner asks the bar to update them. Items without a handler keep the state they
    // have, so the default does nothing.
    virtual void OnUpdateCommand(CCmdUI& cmdUI) { Q_UNUSED(cmdUI); }
    // A command chosen from a soft key (or its F1/F2 key) or from a pop-up item.
    virtual void OnCommand(int id) = 0;
};
