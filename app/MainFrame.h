// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/window/Window.h"

#include <QWidget>

#include <functional>
#include <memory>

class CActivationTokenSource;

// The main frame window: the parent of the panels, which cover its client area. Its one
// message of its own is WM_SHOW_CURRENT_PANEL, sent when a later start of the program asks
// the running one to show itself. The program keeps no document and its view would be an
// empty form under the panels, so the frame stands for both.
class CMainFrame : public QWidget, public IMessageTarget
{
    Q_OBJECT

public:
    CMainFrame();
    ~CMainFrame() override;

    HWND GetSafeHwnd() const { return m_hwnd; }

    // Called for WM_SHOW_CURRENT_PANEL.
    void SetShowCurrentPanel(std::function<void()> show) { m_showCurrentPanel = std::move(show); }
    // Called when the frame is closed by the window manager: the program's Exit. When it
    // refuses (false), the frame is minimised instead.
    void SetCloseHandler(std::function<bool()> close) { m_close = std::move(close); }

    // Shows the frame and brings it to the front, restoring it when it was minimised.
    void BringToFront();

    // IMessageTarget
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    bool StartTimer(uint32_t id, uint32_t ms) override;
    void StopTimer(uint32_t id) override;

signals:
    // The client area changed size: the screen has turned or the window was resized.
    void ClientResized(const QSize& size);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // On Wayland, asks the compositor for a token of the program's own and activates the
    // frame with it.
    void RequestActivation();

    HWND m_hwnd = 0;
    std::unique_ptr<CActivationTokenSource> m_activationTokens;
    std::function<void()> m_showCurrentPanel;
    std::function<bool()> m_close;
};
