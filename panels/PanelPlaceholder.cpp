// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/PanelPlaceholder.h"

#include "filesel/ui/controls/SelectionControls.h"
#include "panels/PanelFonts.h"
#include "panels/PanelHost.h"
#include "platform/resource/ResourceModule.h"
#include "res/ResourceIds.h"
#include "settings/ui/FSDStatic.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTreeWidget>

namespace {
// The Start key of the placeholder menu bars.
}  // namespace

CPanelPlaceholder::CPanelPlaceholder(IPanelHost& host, int menuBarId)
    : CDialog(0), m_host(host), m_menuBarId(menuBarId)
{
    CFSDStatic::RegisterControlClass();
    RegisterSelectionControlClasses();
}

bool CPanelPlaceholder::OnInitDialog()
{
    m_menuBar.Create(this, m_menuBarId);
    SetBottomReserve(m_menuBar.Height());
    m_menuBar.UpdateKeys();
    // A label names the control after it, so its mnemonic focuses that control.
    const QVector<QWidget*>& controls = Controls().all;
    for (int i = 0; i + 1 < controls.size(); ++i) {
        if (auto* label = qobject_cast<QLabel*>(controls[i]))
            label->setBuddy(controls[i + 1]);
    }
    // The list view's columns are not used by this panel; an empty header would read "1".
    for (QWidget* widget : controls) {
        if (auto* view = qobject_cast<QTreeWidget*>(widget)) {
            view->setHeaderHidden(true);
            if (view->accessibleName().isEmpty())
                view->setAccessibleName(LoadResString(IDS_ACC_ALARM_LIST, QStringLiteral("Alarms")));
        }
    }
    ApplyControlFonts();
    return true;
}

// The sizing of the counting panels (CPanelBase::OnSize) without their part: a placeholder
// is no counting panel, so it has no count options to lay out, no full-screen view and no
// orientation to check. The fonts are applied twice for the same reason as there: the bar's
// height follows the font, the layout follows the bar, and the button fonts follow the
// button sizes the layout gives.
void CPanelPlaceholder::OnSize(int width, int height)
{
    Q_UNUSED(width);
    Q_UNUSED(height);
    if (!IsCreated())
        return;
    ApplyControlFonts();
    SetBottomReserve(m_menuBar.Height());
    ApplyControlFonts();
}

void CPanelPlaceholder::ApplyControlFonts()
{
    QFont font = this->font();
    font.setPixelSize(PanelFonts::BasePixels(this));
    setFont(font);
    // Each button and check box gets the largest font that fits its text.
    for (QWidget* widget : Controls().all) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            PanelFonts::FitButtons(this, {button}, 1.0, false);
    }
}

void CPanelPlaceholder::OnCommand(int id)
{
    if (id == IDOK) {
        OnOK();
        return;
    }
    // The panel's own controls and its Start key change nothing.
    if (id == IDCANCEL || id == ID_START_STOP || GetDlgItem(id))
        return;
    m_host.OnCommand(id);
}

void CPanelPlaceholder::OnUpdateCommand(CCmdUI& cmdUI)
{
    if (cmdUI.Id() == ID_START_STOP) {
        cmdUI.Enable(false);
        return;
    }
    m_host.OnUpdateCommand(cmdUI);
}

void CPanelPlaceholder::OnOK()
{
    if (QWidget* frame = m_host.Frame())
        frame->showMinimized();
}
