#include "app/MainFrame.h"

#include "platform/ui/Dialog.h"

#include <QCloseEvent>
#include <QResizeEvent>

CMainFrame::CMainFrame()
{
    m_hwnd = RegisterWindow(this);
    setObjectName(QStringLiteral("MainFrame"));
}

CMainFrame::~CMainFrame()
{
    UnregisterWindow(m_hwnd);
}

void CMainFrame::BringToFront()
{
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

LRESULT CMainFrame::WindowProc(uint32_t message, WPARAM, LPARAM)
{
    if (message == WM_SHOW_CURRENT_PANEL) {
        BringToFront();
        if (m_showCurrentPanel)
            m_showCurrentPanel();
    }
    return 0;
}

bool CMainFrame::StartTimer(uint32_t, uint32_t)
{
    return false;
}

void CMainFrame::StopTimer(uint32_t) {}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    CDialog::SetScreenSize(event->size());
    emit ClientResized(event->size());
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Closing the window is the Exit command. While Exit is greyed (a count runs or an alert
    // plays) the window goes down instead, so the count goes on out of the way and the user
    // sees that the close was heard.
    if (!m_close || m_close()) {
        event->accept();
        return;
    }
    event->ignore();
    showMinimized();
}
