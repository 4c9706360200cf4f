// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/pickers/FSDColorSwatch.h"

#include "platform/ui/DialogBuilder.h"

#include <QPainter>

// Fills a widget with one colour. SetColor and SetFramed store the new state and ask for a
// repaint; paintEvent then draws it through ToColor, which together with FromColor converts
// between the stored 0x00BBGGRR layout and QColor.
CFSDColorSwatch::CFSDColorSwatch(QWidget* parent) : QWidget(parent)
{
    // Qt then does not erase the background, so paintEvent has to cover the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CFSDColorSwatch::RegisterControlClass()
{
    CDialogBuilder::RegisterControlClass(QStringLiteral("CFSDColorSwatch"),
                                         [](const ControlTemplate&, QWidget* parent) -> QWidget* {
                                             return new CFSDColorSwatch(parent);
                                         });
}

QColor CFSDColorSwatch::ToColor(uint32_t color)
{
    // Red is the lowest byte: 0x000080FF gives red 255, green 128, blue 0.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

uint32_t CFSDColorSwatch::FromColor(const QColor& color)
{
    return uint32_t(color.red()) | (uint32_t(color.green()) << 8) | (uint32_t(color.blue()) << 16);
}

void CFSDColorSwatch::SetColor(uint32_t color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void CFSDColorSwatch::SetFramed(bool framed)
{
    m_framed = framed;
    update();
}

void CFSDColorSwatch::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), ToColor(m_color));
    if (m_framed) {
        painter.setPen(palette().color(QPalette::WindowText));
        // Without the -1 the right and bottom lines would fall one pixel outside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
