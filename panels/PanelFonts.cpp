// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/PanelFonts.h"

#include "platform/ui/Dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QStringList>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace PanelFonts {

double Scale(const QWidget* panel)
{
    const QSize size = panel->size();
    const int shortSide = std::min(size.width(), size.height());
    const int longSide = std::max(size.width(), size.height());
    // The tighter side decides: 480 x 320 gives min(320/240, 480/320), about 1.33.
    return std::max(0.85, std::min(shortSide / 240.0, longSide / 320.0));
}

int BasePixels(const QWidget* panel)
{
    // The desktop's text size counts too, so a user who asks for larger text gets it on the
    // panels as in the dialogs; a text that then outgrows its button is fitted as any other.
    return int(std::lround(BASE_PIXELS * Scale(panel) * CDialog::TextScale()));
}

int FittingPixels(const QAbstractButton* button, QFont font, int pixels)
{
    QString text = button->text();
    text.remove(QLatin1Char('&'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    int room = button->width();
    if (qobject_cast<const QCheckBox*>(button))
        room -= button->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) + 8;
    // MIN_PIXELS is returned unmeasured, as a floor that holds even where the text does not fit.
    while (pixels > MIN_PIXELS) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        int width = 0;
        for (const QString& line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        // The text keeps a margin of a quarter of the font size on each side.
        if (width + pixels / 2 + 6 <= room &&
            metrics.height() * int(lines.size()) + 4 <= button->height())
            break;
        --pixels;
    }
    return pixels;
}

void FitButtons(const QWidget* panel, const std::vector<QAbstractButton*>& buttons, double scale,
                bool bold)
{
    QFont font = panel->font();
    font.setBold(bold);
    const int base = BasePixels(panel);
    const int wanted = std::max(MIN_PIXELS, int(std::lround(base * scale)));
    const int readable = std::max(MIN_PIXELS, int(std::lround(base * 0.85)));
    int pixels = wanted;
    for (QAbstractButton* button : buttons) {
        QString text = button->text();
        // Undoes a break from an earlier call, so a button that has grown can get its single line
        // back.
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        button->setText(text);
        if (FittingPixels(button, font, wanted) < readable) {
            // The space nearest the middle splits the text most evenly.
            int split = -1;
            // In "Show Count Options" the middle is 9 and the spaces are at 4 and 10, so 10 wins;
            // a tie keeps the earlier space.
            for (int i = 0; i < text.size(); ++i) {
                if (text.at(i) == QLatin1Char(' ') &&
                    (split < 0 ||
                     std::abs(i - text.size() / 2) < std::abs(split - text.size() / 2)))
                    split = i;
            }
            if (split >= 0) {
                text[split] = QLatin1Char('\n');
                button->setText(text);
            }
        }
        pixels = std::min(pixels, FittingPixels(button, font, wanted));
    }
    // One size for the whole group, so a row of buttons reads as one.
    font.setPixelSize(pixels);
    for (QAbstractButton* button : buttons)
        button->setFont(font);
}

}  // namespace PanelFonts
