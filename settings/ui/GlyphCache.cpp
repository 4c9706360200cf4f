/*
 * Paints a one-line text from pictures of its characters. Draw first checks that placing the
 * characters one by one gives the same line as drawing the whole text, then sets up the cache for
 * the font and colour, and copies one picture per character. GlyphOf makes a missing picture on
 * demand, so only the first use of a character costs a real text drawing.
 */
#include "settings/ui/GlyphCache.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

const CGlyphCache::Glyph& CGlyphCache::GlyphOf(QChar ch, const QFont& font, const QColor& color)
{
    // The returned reference points into m_glyphs and holds only until the next call, which may
    // insert or clear; Draw uses it up before it asks for the next character.
    auto it = m_glyphs.constFind(ch);
    if (it != m_glyphs.constEnd())
        return *it;
    if (m_glyphs.size() >= MAX_GLYPHS)
        m_glyphs.clear();
    const QFontMetricsF metrics(font);
    const QString one(ch);
    // The ink may reach beyond the advance (italics) and above the ascent; the picture holds
    // all of it with a margin for the antialiasing.
    const QRectF ink = metrics.boundingRect(one);
    const QRectF cell(0, -metrics.ascent(), metrics.horizontalAdvance(one), metrics.height());
    const QRect area = ink.united(cell).toAlignedRect().adjusted(-2, -2, 2, 2);
    Glyph glyph;
    glyph.offset = area.topLeft();
    glyph.image = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    glyph.image.fill(Qt::transparent);
    QPainter painter(&glyph.image);
    painter.setFont(font);
    painter.setPen(color);
    // The text origin is shifted by the area's top left: with a left edge of -2 the character is
    // drawn at x = 2, so ink left of the origin still lands inside the image.
    painter.drawText(QPointF(-area.left(), -area.top()), one);
    painter.end();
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
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(text);
    qreal sum = 0;
    for (QChar ch : text)
        sum += metrics.horizontalAdvance(QString(ch));
    if (std::abs(sum - width) > 0.01)
        return false;

    // A picture is only good for the font and colour it was made in, so a changed key must empty
    // the cache before GlyphOf is asked for anything.
    const QString key = font.key() + QLatin1Char('/') + color.name(QColor::HexArgb);
    if (key != m_key) {
        m_glyphs.clear();
        m_key = key;
    }
    qreal x = rect.left();
    // QRect::right() is the last pixel inside the rectangle, hence the + 1: left 0 and width 100
    // give a right edge of 100, and a text 30 wide starts at 70.
    if (align & Qt::AlignRight)
        x = rect.right() + 1 - width;
    else if (align & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - width) / 2;
    const qreal baseline = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
    painter.save();
    painter.setClipRect(rect);
    for (QChar ch : text) {
        const Glyph& glyph = GlyphOf(ch, font, color);
        painter.drawImage(
            QPointF(std::round(x) + glyph.offset.x(), std::round(baseline) + glyph.offset.y()),
            glyph.image);
        x += metrics.horizontalAdvance(QString(ch));
    }
    painter.restore();
    return true;
}
