// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QString>

class QPainter;

// Pictures of single characters in one font and colour, so that a large count text is
// painted by copying a few images instead of filling the outlines of glyphs that are too
// large for the toolkit's own glyph cache. The count shows the same dozen characters all day;
// a change of font, size or colour starts the cache afresh.
class CGlyphCache
{
public:
    // The most pictures kept; the cache starts afresh beyond it.
    static constexpr int MAX_GLYPHS = 64;

    // Draws text on one line in rect with the alignment (horizontal part; vertically centred)
    // as drawText would. The pictures are made at the painter's scale to device pixels (the
    // screen's device pixel ratio), so a count on a screen of scale 2 is as sharp as the
    // toolkit's own text. False, drawing nothing, for a text it does not handle: more than one
    // line, characters outside the basic plane, a pair of characters whose spacing differs
    // from their separate advances (kerning), or a painter that rotates or shears.
    bool Draw(QPainter& painter, const QFont& font, const QColor& color, const QRect& rect,
              Qt::Alignment align, const QString& text);

    int Size() const { return int(m_glyphs.size()); }

private:
    struct Glyph
    {
        QImage image;   // in device pixels, with the device pixel ratio it was made at
        QPoint offset;  // of the image's top left from the glyph's origin, in device pixels
    };

    const Glyph& GlyphOf(QChar ch, const QFont& font, const QColor& color, qreal scale);

    QString m_key;  // font, colour and scale the pictures were made in
    QHash<QChar, Glyph> m_glyphs;
};
