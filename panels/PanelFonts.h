// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

#include <vector>

class QAbstractButton;
class QWidget;

// The fonts of the panels' buttons follow the window: the templates scale to the window, so
// the texts must grow with it to stay legible, and shrink (or break onto two lines) where a
// label is longer than its button.
namespace PanelFonts {

// The button font at the design's 240 x 320 screen, in pixels, and the smallest one used.
constexpr double BASE_PIXELS = 13.0;
constexpr int MIN_PIXELS = 8;

// How much larger than the design's screen the window is (by its short and its long side).
double Scale(const QWidget* panel);
// The panel font in pixels for that scale and the desktop's text size (CDialog::TextScale).
int BasePixels(const QWidget* panel);
// The largest size up to pixels at which the button's text fits it.
int FittingPixels(const QAbstractButton* button, QFont font, int pixels);
// Gives the buttons one font, base with the largest size up to scale x the panel font at
// which every text fits; a text that only fits below a readable size goes onto two lines at
// the space nearest its middle.
void FitButtons(const QWidget* panel, const std::vector<QAbstractButton*>& buttons, double scale,
                bool bold);

}  // namespace PanelFonts
