// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/FullScreenPanel.h"

#include "panels/PanelBeep.h"
#include "panels/PanelHost.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

CFullScreenPanel::CFullScreenPanel(IPanelHost& host, QWidget* opener)
    : CDialog(TEMPLATE_ID), m_host(host), m_opener(opener)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

CFullScreenPanel::~CFullScreenPanel()
{
    // A panel replaced by a new one is destroyed open.
    LeaveWindowFullScreen();
}

void CFullScreenPanel::EnterWindowFullScreen()
{
    QWidget* top = window();
    if (!top || top == this || m_fullScreenWindow || top->isFullScreen())
        return;
    m_fullScreenWindow = top;
    top->setWindowState(top->windowState() | Qt::WindowFullScreen);
}

void CFullScreenPanel::LeaveWindowFullScreen()
{
    if (QWidget* top = m_fullScreenWindow) {
        m_fullScreenWindow = nullptr;
        top->setWindowState(top->windowState() & ~Qt::WindowFullScreen);
    }
}

void CFullScreenPanel::RaiseSoon()
{
    // The parent places its soft-key bar on top again after a resize; the panel goes above it
    // once that is done.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_open)
                raise();
        },
        Qt::QueuedConnection);
}

bool CFullScreenPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The panel keeps covering its parent when the window changes size (full screen, a
    // turned phone).
    if (m_open && watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(QRect(QPoint(0, 0), parentWidget()->size()));
        RaiseSoon();
    }
    return CDialog::eventFilter(watched, event);
}

void CFullScreenPanel::SetColors(COLORREF textColor, COLORREF backgroundColor)
{
    m_textColor = textColor;
    m_backgroundColor = backgroundColor;
}

bool CFullScreenPanel::Open(QWidget* parent)
{
    if (!parent)
        return false;
    if (!IsCreated())
        return Create(TEMPLATE_ID, parent) && m_open;  // Create runs OnInitDialog
    // A closed window is made again over the same owner.
    setParent(parent, Qt::Widget);
    OnInitDialog();
    return m_open;
}

bool CFullScreenPanel::OnInitDialog()
{
    // The window covers the whole of the counting panel, its soft-key bar included, and sits
    // above every control of it.
    if (QWidget* parent = parentWidget()) {
        setGeometry(QRect(QPoint(0, 0), parent->size()));
        parent->removeEventFilter(this);
        parent->installEventFilter(this);
    }
    if (!m_countAccess)
        m_countAccess = new CCountAccessProxy(this, [this] { return m_text; });
    m_open = true;
    EnterWindowFullScreen();
    m_tapSeen = false;
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    return true;
}

void CFullScreenPanel::TakeAccessState(const CountAccessState& state, bool moment)
{
    if (m_countAccess)
        m_countAccess->TakeAccessState(state, moment);
}

int CFullScreenPanel::Update(const QString& text, bool fit, COLORREF textColor,
                             COLORREF backgroundColor, const QFont* font)
{
    m_text = text;
    m_fit = fit ? 1 : 0;
    m_textColor = textColor;
    m_backgroundColor = backgroundColor;
    if (font)
        m_font = std::make_unique<QFont>(*font);
    m_noErase = 1;
    repaint();
    m_noErase = 0;
    return 1;
}

void CFullScreenPanel::Close()
{
    if (!m_open)
        return;
    m_open = false;
    hide();
    LeaveWindowFullScreen();
    if (QWidget* frame = m_host.Frame())
        frame->setFocus(Qt::OtherFocusReason);
    if (m_opener)
        m_opener->setFocus(Qt::OtherFocusReason);
    if (m_closed)
        m_closed();
}

int CFullScreenPanel::FitFactor(const QFont& systemFont, const QString& text, const QSize& area)
{
    const QFontMetrics metrics(systemFont);
    const int w = metrics.horizontalAdvance(text);
    const int h = metrics.height();
    int factor = h > 0 ? area.height() / h : 1;
    if (w > 0)
        factor = std::min(factor, area.width() / w);
    return std::max(1, factor);
}

QFont CFullScreenPanel::FitFont(const QFont& systemFont, const QString& text, const QSize& area)
{
    QFont font = systemFont;
    font.setPixelSize(CFSDStatic::PixelHeightOf(systemFont) * FitFactor(systemFont, text, area));
    return font;
}

void CFullScreenPanel::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    ++m_paintCount;
    QPainter painter(this);
    const QRect area = rect();
    QFont font = painter.font();
    if (m_fit)
        font = FitFont(QApplication::font(), m_text, area.size());
    else if (m_font)
        font = *m_font;
    painter.setFont(font);
    // An update draws over the old picture with the text's opaque background; uncovering the
    // window repaints it in full. Qt double-buffers the widget, so the whole area is filled
    // either way and the old digits never show through.
    painter.fillRect(area, CFSDStatic::ToColor(m_backgroundColor));
    painter.setPen(CFSDStatic::ToColor(m_textColor));
    Qt::Alignment horizontal = (m_textFormat & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    const bool centred = (m_textFormat & DT_VCENTER) != 0;
    // The enlarged digits come from glyph pictures, as on the count display.
    if (centred && CFSDStatic::PixelHeightOf(font) >= CFSDStatic::GLYPH_CACHE_MIN_PIXELS &&
        m_glyphs.Draw(painter, font, CFSDStatic::ToColor(m_textColor), area, horizontal, m_text))
        return;
    painter.drawText(area, int(horizontal | (centred ? Qt::AlignVCenter : Qt::AlignTop)), m_text);
}

uint32_t CFullScreenPanel::TickCount() const
{
    return m_host.TickCount();
}

void CFullScreenPanel::RestoreBacklight()
{
    m_host.RestoreBacklightOnInput();
}

void CFullScreenPanel::mousePressEvent(QMouseEvent* event)
{
    RestoreBacklight();
    CDialog::mousePressEvent(event);
}

void CFullScreenPanel::keyPressEvent(QKeyEvent* event)
{
    RestoreBacklight();
    // Enter is OK and Escape is Cancel; both close the panel.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Close();
        return;
    }
    CDialog::keyPressEvent(event);
}

void CFullScreenPanel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const uint32_t now = TickCount();
    if (m_tapSeen && uint32_t(now - m_lastTapTick) <= DOUBLE_TAP_MS) {
        m_tapSeen = false;
        Close();
        return;
    }
    m_tapSeen = true;
    m_lastTapTick = now;
}
