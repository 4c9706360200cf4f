// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/GlyphCache.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// The painter's scale from logical to device pixels, or 0 when it does more than scale and
// move (a picture cannot stand in for a rotated or sheared glyph).
qreal DeviceScaleOf(const QPainter& painter)
{
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxScale)
        return 0;
    const qreal sx = std::abs(transform.m11());
    const qreal sy = std::abs(transform.m22());
    if (sx <= 0 || std::abs(sx - sy) > 1e-6)
        return 0;
    return sx;
}

}  // namespace

const CGlyphCache::Glyph& CGlyphCache::GlyphOf(QChar ch, const QFont& font, const QColor& color,
                                               qreal scale)
{
    auto it = m_glyphs.constFind(ch);
    if (it != m_glyphs.constEnd())
        return *it;
    if (m_glyphs.size() >= MAX_GLYPHS)
        m_glyphs.clear();
    const QFontMetricsF metrics(font);
    const QString one(ch);
    // The ink may reach beyond the advance (italics) and above the ascent; the picture holds
    // all of it with a margin for the antialiasing. Its bounds are taken in device pixels, so
    // the glyph is drawn at the resolution it is shown at rather than stretched to it.
    const QRectF ink = metrics.boundingRect(one);
    const QRectF cell(0, -metrics.ascent(), metrics.horizontalAdvance(one), metrics.height());
    const QRectF logical = ink.united(cell);
    const QRect area = QRectF(logical.topLeft() * scale, logical.size() * scale)
                           .toAlignedRect()
                           .adjusted(-2, -2, 2, 2);
    Glyph glyph;
    glyph.offset = area.topLeft();
    glyph.image = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    glyph.image.fill(Qt::transparent);
    QPainter painter(&glyph.image);
    painter.translate(-area.left(), -area.top());
    painter.scale(scale, scale);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(0, 0), one);
    painter.end();
    // Drawn at its logical size, the picture covers exactly the device pixels it was made for.
    glyph.image.setDevicePixelRatio(scale);
    return *m_glyphs.insert(ch, std::move(glyph));
}

bool CGlyphCache::Draw(QPainter& painter, const QFont& font, const QColor& color, const QRect& rect,
                       Qt::Alignment align, const QString& text)
{
    for (QChar ch : text) {
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r') || ch == QLatin1Char('\t') ||
            ch.isSurrogate())
            return false;
    }
    const qreal scale = DeviceScaleOf(painter);
    if (scale <= 0)
        return false;
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(text);
    qreal sum = 0;
    for (QChar ch : text)
        sum += metrics.horizontalAdvance(QString(ch));
    if (std::abs(sum - width) > 0.01)
        return false;

    const QString key = font.key() + QLatin1Char('/') + color.name(QColor::HexArgb) +
                        QLatin1Char('/') + QString::number(scale);
    if (key != m_key) {
        m_glyphs.clear();
        m_key = key;
    }
    qreal x = rect.left();
    if (align & Qt::AlignRight)
        x = rect.right() + 1 - width;
    else if (align & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - width) / 2;
    const qreal baseline = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
    // Each glyph starts on a whole device pixel, as the toolkit's own text does.
    const QPointF origin = painter.deviceTransform().map(QPointF(0, 0));
    const auto devicePixel = [scale](qreal logical, qreal shift) {
        return std::round(logical * scale + shift) - shift;
    };
    painter.save();
    painter.setClipRect(rect);
    for (QChar ch : text) {
        const Glyph& glyph = GlyphOf(ch, font, color, scale);
        const qreal left = devicePixel(x, origin.x()) + glyph.offset.x();
        const qreal top = devicePixel(baseline, origin.y()) + glyph.offset.y();
        painter.drawImage(QPointF(left / scale, top / scale), glyph.image);
        x += metrics.horizontalAdvance(QString(ch));
    }
    painter.restore();
    return true;
}
