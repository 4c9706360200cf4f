// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ui/Dialog.h"
#include "res/ResourceIds.h"
#include "settings/ui/CountAccessProxy.h"
#include "settings/ui/FSDStatic.h"
#include "settings/ui/GlyphCache.h"

#include <QFont>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class IPanelHost;

// The count text alone, as large as it fits, over the whole panel, so that a count can be
// read from a distance. The counting panel that opens it owns it and sends it every new
// display text instead of painting its own display; two taps within DOUBLE_TAP_MS, OK or
// Cancel close it (the object stays with its owner until the owner replaces it).
class CFullScreenPanel : public CDialog
{
    Q_OBJECT

public:
    static constexpr int TEMPLATE_ID = IDD_FULL_SCREEN;
    static constexpr uint32_t DOUBLE_TAP_MS = 700;
    // Text drawing flags: centred horizontally (1) and vertically (4).
    static constexpr uint32_t DT_CENTER = 1;
    static constexpr uint32_t DT_VCENTER = 4;

    // opener is the counting panel that gets the focus back when this one closes.
    CFullScreenPanel(IPanelHost& host, QWidget* opener);
    ~CFullScreenPanel() override;

    // Before the window is created.
    void SetColors(COLORREF textColor, COLORREF backgroundColor);
    void SetText(const QString& text) { m_text = text; }
    void SetFit(bool fit) { m_fit = fit ? 1 : 0; }

    // Creates the window over the whole of parent and shows it; false when it failed.
    bool Open(QWidget* parent);
    // Stores the text, fit flag and colours (and a copy of font when given) and repaints at
    // once over the old picture. Returns 1.
    int Update(const QString& text, bool fit, COLORREF textColor, COLORREF backgroundColor,
               const QFont* font = nullptr);
    // Destroys the window: hides it and gives the focus to the main frame and then to the
    // panel that opened it.
    void Close();
    // Called after Close has given the focus back (the opener shows the count again).
    void SetClosedHandler(std::function<void()> closed) { m_closed = std::move(closed); }
    // True while the window exists (between Open and Close).
    bool IsOpen() const { return m_open; }

    const QString& Text() const { return m_text; }
    // What a screen reader is told of the count, as CFSDStatic::TakeAccessState.
    void TakeAccessState(const CountAccessState& state, bool moment);
    COLORREF BackgroundColor() const { return m_backgroundColor; }
    bool IsFit() const { return m_fit != 0; }
    uint64_t PaintCount() const { return m_paintCount; }

    // The font the text is painted in on an area: the system font's description with its
    // height multiplied by the integer factor min(H / h, W / w) of the text's extent w x h.
    static QFont FitFont(const QFont& systemFont, const QString& text, const QSize& area);
    // The factor alone (at least 1).
    static int FitFactor(const QFont& systemFont, const QString& text, const QSize& area);

protected:
    bool OnInitDialog() override;
    void OnOK() override { Close(); }
    void OnCancel() override { Close(); }
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window the panel is in goes to the window system's full-screen state while the
    // panel is open (a compositor then shows it without its title bar, over every panel of
    // the shell), and back when it closes, unless it was full screen before.
    void EnterWindowFullScreen();
    void LeaveWindowFullScreen();
    void RaiseSoon();

    void RestoreBacklight();
    uint32_t TickCount() const;

    IPanelHost& m_host;
    CCountAccessProxy* m_countAccess = nullptr;  // a child: the count for screen readers
    QPointer<QWidget> m_opener;
    std::function<void()> m_closed;
    uint32_t m_textFormat = DT_CENTER | DT_VCENTER;
    int m_fit = 0;
    int m_noErase = 0;
    std::unique_ptr<QFont> m_font;  // used when fit is off
    QString m_text;
    COLORREF m_textColor = 0x000000;
    COLORREF m_backgroundColor = 0xFFFFFF;

    bool m_open = false;
    QPointer<QWidget> m_fullScreenWindow;  // the window this panel put in full screen
    bool m_tapSeen = false;
    uint32_t m_lastTapTick = 0;  // tick count of the last pen-up, in ms
    uint64_t m_paintCount = 0;
    CGlyphCache m_glyphs;
};
