/*
 * Adapts the ten-key panel to landscape: entry and keys are inherited, while the display's width
 * follows the option controls and activation has its own order.
 */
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
