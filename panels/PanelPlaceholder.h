// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ui/CommandTarget.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SoftKeyBar.h"

class IPanelHost;

// A panel that shows its template and a menu bar and carries no count: the user can go from
// it to the Simple or 10 Key panel and reach the options. Its controls do nothing; only the
// menu bar's commands go on to the application ("Start" has no handler here).
class CPanelPlaceholder : public CDialog, public ICommandTarget
{
    Q_OBJECT

public:
    CPanelPlaceholder(IPanelHost& host, int menuBarId);

    void OnCommand(int id) override;
    void OnUpdateCommand(CCmdUI& cmdUI) override;
    CSoftKeyBar& MenuBar() { return m_menuBar; }
    int MenuBarId() const { return m_menuBarId; }

protected:
    IPanelHost& Host() const { return m_host; }
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override {}
    void OnSize(int width, int height) override;
    void ApplyControlFonts();

private:
    IPanelHost& m_host;
    int m_menuBarId;
    CSoftKeyBar m_menuBar;
};
