// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainFrame.h"

#include "app/ApplicationId.h"
#include "platform/ui/Dialog.h"
#include "platform/wayland/ActivationTokenSource.h"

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
    // notification's activation, and taken by Qt); without one, Qt asks the compositor for a
    // token of its own only while one of our windows has the focus.
    const bool tokenGiven = !qEnvironmentVariableIsEmpty("XDG_ACTIVATION_TOKEN");
    activateWindow();
    if (isActiveWindow())
        return;
    // An end point nobody prompted: the frame asks for a token itself, and the compositor
    // decides what a request without an input event behind it may do.
    if (!tokenGiven)
        RequestActivation();
    // Where raising is refused (a compositor without xdg-activation, a focus-stealing guard
    // under X11), the window asks for attention where the platform can (the urgency hint
    // under X11), and the end point's desktop notification is how it reaches the user.
    QApplication::alert(this);
}

void CMainFrame::RequestActivation()
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return;
    if (!m_activationTokens)
        m_activationTokens = std::make_unique<CActivationTokenSource>();
    const bool asked = m_activationTokens->Request(ApplicationId(), [this](const QString& token) {
        // Taken by Qt's Wayland platform at the activation that follows.
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
        activateWindow();
    });
    if (!asked && qEnvironmentVariableIsSet("TAVREL_DIAGNOSTICS"))
        qInfo("tavrel: no activation token: %s",
              qUtf8Printable(m_activationTokens->Error().isEmpty()
                                 ? QStringLiteral("the compositor offers no xdg-activation")
                                 : m_activationTokens->Error()));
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
