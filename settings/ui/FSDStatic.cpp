// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/FSDStatic.h"

#include "platform/ui/DialogBuilder.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

CFSDStatic::CFSDStatic(QWidget* parent) : QWidget(parent)
{
    // The paint covers every pixel, so Qt need not fill the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    CCountAccessible::InstallFactory();
}

void CFSDStatic::TakeAccessState(const CountAccessState& state, bool moment)
{
    CCountAccessible::Take(this, m_accessState, m_announcedText, state, m_text, moment);
}

void CFSDStatic::RegisterControlClass()
{
    CDialogBuilder::RegisterControlClass(QStringLiteral("CFSDStatic"),
                                         [](const ControlTemplate& c, QWidget* parent) -> QWidget* {
                                             auto* display = new CFSDStatic(parent);
                                             display->SetText(c.text);
                                             int align = SS_LEFT;
                                             if (c.style.contains(QLatin1String("center")))
                                                 align = SS_CENTER;
                                             else if (c.style.contains(QLatin1String("right")))
                                                 align = SS_RIGHT;
                                             display->SetAlignment(align);
                                             return display;
                                         });
}

void CFSDStatic::SetAlignment(int align)
{
    m_style = (m_style & ~uint32_t(SS_ALIGN_MASK)) | (uint32_t(align) & SS_ALIGN_MASK);
}

void CFSDStatic::Redraw()
{
    // repaint() paints at once; the opaque paint means nothing is erased before it.
    repaint();
}

QColor CFSDStatic::ToColor(COLORREF color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

COLORREF CFSDStatic::FromColor(const QColor& color)
{
    return COLORREF(color.red()) | (COLORREF(color.green()) << 8) | (COLORREF(color.blue()) << 16);
}

int CFSDStatic::PixelHeightOf(const QFont& font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return std::max(1, QFontInfo(font).pixelSize());
}

QFont CFSDStatic::FittedFont(const QFont& font, const QString& text, const QSize& area, int fitMode)
{
    if (fitMode != FIT_FONT_AREA && fitMode != FIT_FONT_OVERFLOW)
        return font;
    const QFontMetrics metrics(font);
    // The whole text is measured as one line, whatever it holds.
    const int64_t cx = metrics.horizontalAdvance(text);
    const int64_t cy = metrics.height();
    const int64_t w = area.width();
    const int64_t h = area.height();
    if (fitMode == FIT_FONT_OVERFLOW && !(w < cx || h < cy))
        return font;
    if (cy <= 0 || w <= 0 || h <= 0)
        return font;
    const int64_t height = PixelHeightOf(font);
    // Only the height changes, by the limiting ratio, truncating as integer division does.
    // An empty text has no width, so its height alone decides.
    int64_t fitted = (cx <= 0 || h * cx < w * cy) ? h * height / cy : w * height / cx;
    fitted = std::clamp<int64_t>(fitted, 1, 0xFFFF);
    QFont result = font;
    result.setPixelSize(int(fitted));
    return result;
}

void CFSDStatic::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    ++m_paintCount;
    QPainter painter(this);
    const QRect client = rect();
    painter.fillRect(client, ToColor(m_bkColor));
    const QFont fitted = FittedFont(font(), m_text, client.size(), m_fitMode);
    painter.setFont(fitted);
    painter.setPen(ToColor(m_textColor));
    Qt::Alignment align = Qt::AlignHCenter;
    switch (m_style & SS_ALIGN_MASK) {
    case SS_LEFT:
        align = Qt::AlignLeft;
        break;
    case SS_RIGHT:
        align = Qt::AlignRight;
        break;
    default:
        break;
    }
    // Small text is drawn faster by the toolkit, whose own glyph cache holds it.
    const bool large = PixelHeightOf(fitted) >= GLYPH_CACHE_MIN_PIXELS;
    if (!m_glyphCacheEnabled || !large ||
        !m_glyphs.Draw(painter, fitted, ToColor(m_textColor), client, align, m_text))
        painter.drawText(client, int(align | Qt::AlignVCenter), m_text);
}
