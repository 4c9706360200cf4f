#include "panels/PanelPlaceholder.h"

#include "app/TimerApp.h"
#include "filesel/SelectionControls.h"
#include "settings/FSDStatic.h"

#include <algorithm>
#include <cmath>

namespace {
// The Start key of the placeholder menu bars.
constexpr int ID_START_KEY = 32783;
}  // namespace

CPanelPlaceholder::CPanelPlaceholder(CTimerApp& app, int menuBarId)
    : CDialog(0), m_app(app), m_menuBarId(menuBarId)
{
    CFSDStatic::RegisterControlClass();
    RegisterSelectionControlClasses();
}

bool CPanelPlaceholder::OnInitDialog()
{
    m_menuBar.Create(this, m_menuBarId);
    SetBottomReserve(m_menuBar.Height());
    m_menuBar.UpdateKeys();
    return true;
}

void CPanelPlaceholder::OnSize(int width, int height)
{
    Q_UNUSED(width);
    Q_UNUSED(height);
    if (!IsCreated())
        return;
    SetBottomReserve(m_menuBar.Height());
    const int shortSide = std::min(this->width(), this->height());
    const int longSide = std::max(this->width(), this->height());
    QFont font = this->font();
    font.setPixelSize(
        int(std::lround(13.0 * std::max(0.85, std::min(shortSide / 240.0, longSide / 320.0)))));
    setFont(font);
}

void CPanelPlaceholder::OnCommand(int id)
{
    if (id == IDOK) {
        OnOK();
        return;
    }
    // The panel's own controls and its Start key change nothing.
    if (id == IDCANCEL || id == ID_START_KEY || GetDlgItem(id))
        return;
    m_app.OnCommand(id);
}

void CPanelPlaceholder::OnUpdateCommand(CCmdUI& cmdUI)
{
    if (cmdUI.Id() == ID_START_KEY) {
        cmdUI.Enable(false);
        return;
    }
    m_app.OnUpdateCommand(cmdUI);
}

void CPanelPlaceholder::OnOK()
{
    if (QWidget* frame = m_app.MainFrame())
        frame->showMinimized();
}
