// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

#include <cstdint>

// A push button painted in one colour: the basic and recent colour buttons of the colour
// chooser. Its text is the mark of the current button; the mark is white on dark colours and
// black on light ones, so it stays readable on every colour of the palette.
class CFSDSwatchButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CFSDSwatchButton(QWidget* parent = nullptr);

    // Makes the class known to the dialog builder as "CFSDSwatchButton"; harmless when
    // called again.
    static void RegisterControlClass();

    void SetColor(uint32_t color);
    uint32_t Color() const { return m_color; }
    // Makes the swatch the recent colour of that number (from 1), which its accessible name
    // tells.
    void SetRecentSlot(int number);

    // True when the mark is drawn in white on this colour (0x00BBGGRR): the weighted sum of
    // the squares of red, green and six tenths of blue stays below 48769.
    static bool IsDark(uint32_t color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateAccessibleName();

    uint32_t m_color = 0xFFFFFF;
    int m_recentSlot = 0;  // the number of the recent colour, 0 in the palette
};
