// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/PanelTenKeyWide.h"

#include <algorithm>

CPanelTenKeyWide::CPanelTenKeyWide(IPanelHost& host) : CPanelTenKey(host, true) {}

void CPanelTenKeyWide::ShowCountOptions(bool show)
{
    ShowControl(IDC_MODE_LIST, show);
    ShowControl(IDC_FULL_SCREEN, show);
    ShowControl(IDC_CHANGE_DISPLAY, show);
    // The label goes with its list: the widened display would otherwise run under it.
    ShowControl(IDC_MODE_LABEL, show);
    CFSDStatic* display = CountDisplay();
    if (!display)
        return;
    QRect rect = display->geometry();
    // left() + width() is the true edge; QRect::right() is one pixel less.
    const int right = show ? RectOf(IDC_MODE_LIST).left() - Px(7)
                           : RectOf(IDC_START).left() + RectOf(IDC_START).width();
    rect.setWidth(std::max(1, right - rect.left()));
    display->setGeometry(rect);
    display->Redraw();
}

// The portrait form's activation in the other order: the activation of every panel first,
// then the re-syncs. The wide form's count options share the row with the count display,
// and showing or hiding them moves the display's right edge and repaints it; run after the
// panel has taken the count over, that repaint shows the count in its new width at once
// instead of the old text that the panel's own refresh would then redraw.
void CPanelTenKeyWide::OnActivate()
{
    if (OrientationMismatch()) {
        QueueOrientationCheck();
        return;
    }
    // The base class runs before the resync here, the reverse of the portrait form.
    CPanelBase::OnActivate();
    ResyncAfterActivation();
}
