#include "app/MainFrame.h"

#include "platform/ui/Dialog.h"

#include <QApplication>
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
    // On Wayland a program may not raise itself. Qt's Wayland platform turns this request
    // into an xdg_activation_v1 activation where the compositor offers the protocol, with the
    // token in XDG_ACTIVATION_TOKEN (put there by a later start's show request or by a
    // notification's activation, and taken by Qt); without one, Qt 6.4 asks the compositor
    // for a token of its own only while one of our windows has the focus.
    // FIXME: a token requested for the unfocused window at an end point needs the Wayland
    // handles of Qt 6.5 (QNativeInterface::QWaylandApplication) or a Wayland client of our
    // own; until then the compositor hears nothing at an end point nobody prompted.
    activateWindow();
    // Where raising is refused (any Wayland compositor without a token, a focus-stealing
    // guard under X11), the window asks for attention where the platform can (the urgency
    // hint under X11; Qt 6.4's Wayland platform sends nothing for it), and the end point's
    // desktop notification is how it reaches the user.
    if (!isActiveWindow())
        QApplication::alert(this);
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
