// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>
#include <QProxyStyle>

#include <optional>

// The look of every panel and dialog: flat controls over the Fusion style, large enough to
// hit with a thumb, with pressed and focused states that differ plainly from the resting one,
// and the default button of a window (Start/Stop on the panels) in the accent colour.
//
// The colours follow the desktop: the settings portal's colour scheme where it gives one, else
// a dark desktop palette gives the dark form and any other the light one. A desktop that asks
// for high contrast keeps its own palette, and the accent becomes its highlight. The count
// display paints with the user's own colours and is not touched.
class CTavrelStyle : public QProxyStyle
{
    Q_OBJECT

public:
    enum class Scheme
    {
        Light,
        Dark
    };

    CTavrelStyle();

    // The scheme a palette is in: dark when its window is darker than its text. Given the
    // desktop's palette, the scheme the desktop asks for.
    static Scheme SchemeOf(const QPalette& desktop);
    // The program's palette in the given scheme.
    static QPalette PaletteFor(Scheme scheme);

    // The fill of a default button (Start/Stop) and the text on it.
    static QColor AccentColor(const QPalette& palette);
    static QColor AccentTextColor(const QPalette& palette);
    // The background of the soft-key bar and the hairline along its top edge.
    static QColor SoftKeyBarColor(const QPalette& palette);
    static QColor SoftKeyBarLineColor(const QPalette& palette);

    // Makes this the style of the application; calling it again does nothing. The
    // application's colours are then the program's palette in the desktop's scheme, and
    // follow the desktop when it turns from light to dark or back.
    static void Install();
    // Gives the application the palette of a scheme whatever the desktop's (the screenshots
    // show both); the desktop is no longer followed.
    static void ApplyScheme(Scheme scheme);
    // What the desktop asks for: a scheme (none: the desktop palette's own decides) and high
    // contrast, in which the desktop's palette is kept as it is. Install follows the settings
    // portal with it; the application's palette is taken up again when a choice changed.
    static void SetDesktopChoices(std::optional<Scheme> scheme, bool highContrast);
    static bool IsHighContrast();

    // The toolkit passes the desktop's palette here whenever it takes it up, at the start
    // and at each change of the desktop's theme: it becomes the program's palette in the
    // desktop's scheme.
    void polish(QPalette& palette) override;
    using QProxyStyle::polish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    void DrawButtonPanel(const QStyleOption* option, QPainter* painter, bool accent) const;
};
