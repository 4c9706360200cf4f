// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/ui/CountAccessible.h"
#include "settings/ui/GlyphCache.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <cstdint>

// Colours are 32-bit values 0x00BBGGRR, as every stored colour of the program.
using COLORREF = uint32_t;

// Font size modes of the count display (PANEL_FIT_FONT).
enum FitFontMode : int
{
    FIT_FONT_FIXED = 0,     // paint at the chosen size, clipped by the control
    FIT_FONT_AREA = 1,      // scale the font so that the text fills the control
    FIT_FONT_OVERFLOW = 2,  // scale only when the text is larger than the control
};

// Horizontal alignment in the two low bits of the control's style (PANEL_TEXT_ALIGN).
enum StaticAlignStyle : int
{
    SS_LEFT = 0,
    SS_CENTER = 1,
    SS_RIGHT = 2,
    SS_ALIGN_MASK = 3,
};

// The count display: a static control that paints its text in its own colours and, by its
// fit mode, in a font whose height is scaled to the control. The font is the ordinary window
// font (setFont); the alignment is the low two bits of its style word. Painting fills the
// whole client area itself, so the control repaints without the background being erased
// first and a changed count never flickers.
class CFSDStatic : public QWidget
{
    Q_OBJECT

public:
    // From this character height on (in pixels) the text is painted from glyph pictures.
    static constexpr int GLYPH_CACHE_MIN_PIXELS = 64;

    explicit CFSDStatic(QWidget* parent = nullptr);

    // Makes the class known to the dialog builder under the name "CFSDStatic"; harmless when
    // called again.
    static void RegisterControlClass();

    void SetTextColor(COLORREF color) { m_textColor = color; }
    COLORREF GetTextColor() const { return m_textColor; }
    void SetBkColor(COLORREF color) { m_bkColor = color; }
    COLORREF GetBkColor() const { return m_bkColor; }
    // Any value is kept; only 1 and 2 ever fit (a stored 7 paints at the chosen size).
    void SetFitMode(int mode) { m_fitMode = mode; }
    int GetFitMode() const { return m_fitMode; }
    void SetText(const QString& text) { m_text = text; }
    const QString& GetText() const { return m_text; }

    // The style word; its two low bits are the alignment (0 left, 2 right, 1 or 3 centred).
    uint32_t GetStyle() const { return m_style; }
    void SetStyle(uint32_t style) { m_style = style; }
    // Replaces the two alignment bits and leaves the other style bits as they are.
    void SetAlignment(int align);

    // Invalidates the whole client area without erasing and paints it at once.
    void Redraw();

    // The font the text is painted in for the current size, text and fit mode; the rule of
    // the paint, public so that tests and the full-screen panel check the geometry.
    static QFont FittedFont(const QFont& font, const QString& text, const QSize& area, int fitMode);
    // The character height of a font in pixels, whether it was made by pixel or point size.
    static int PixelHeightOf(const QFont& font);
    // Converts 0x00BBGGRR to a colour and back.
    static QColor ToColor(COLORREF color);
    static COLORREF FromColor(const QColor& color);

    // How many times the control has painted itself (benchmarks and tests check that an
    // unchanged count repaints nothing).
    uint64_t PaintCount() const { return m_paintCount; }
    // The large digits are painted from glyph pictures kept between paints (the count's
    // few characters repeat every second); off, every paint draws the text afresh.
    void SetGlyphCacheEnabled(bool enabled) { m_glyphCacheEnabled = enabled; }
    int GlyphCacheSize() const { return m_glyphs.Size(); }

    // What a screen reader is told of the count shown (CCountAccessible): the state is kept at
    // each refresh, and a listener hears of it at the moments given.
    const CountAccessState& AccessState() const { return m_accessState; }
    void TakeAccessState(const CountAccessState& state, bool moment);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_fitMode = FIT_FONT_AREA;
    COLORREF m_textColor = 0x000000;
    COLORREF m_bkColor = 0xFFFFFF;
    QString m_text;
    uint32_t m_style = SS_CENTER;
    uint64_t m_paintCount = 0;
    bool m_glyphCacheEnabled = true;
    CGlyphCache m_glyphs;
    CountAccessState m_accessState;
    QString m_announcedText;  // the text a listener was last told of
};
