// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <cstdint>

// A plain field of one colour with a thin frame: the swatches of the colour chooser and of
// the Display Panel dialog. Colours are 0x00BBGGRR, as every stored colour of the program.
class CFSDColorSwatch : public QWidget
{
    Q_OBJECT

public:
    explicit CFSDColorSwatch(QWidget* parent = nullptr);

    // Makes the class known to the dialog builder as "CFSDColorSwatch"; harmless when called
    // again.
    static void RegisterControlClass();

    void SetColor(uint32_t color);
    uint32_t Color() const { return m_color; }
    // A swatch without a frame fills its whole rectangle (the dark frame behind the two
    // swatches of the colour chooser).
    void SetFramed(bool framed);

    static QColor ToColor(uint32_t color);
    static uint32_t FromColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint32_t m_color = 0xFFFFFF;
    bool m_framed = true;
};
