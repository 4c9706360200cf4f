#include "filesel/ui/pickers/FSDSwatchButton.h"

#include "filesel/ui/pickers/FSDColorSwatch.h"
#include "platform/ui/DialogBuilder.h"

#include <QPainter>
#include <QStyleOptionButton>

CFSDSwatchButton::CFSDSwatchButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
}

void CFSDSwatchButton::RegisterControlClass()
{
    CDialogBuilder::RegisterControlClass(QStringLiteral("CFSDSwatchButton"),
                                         [](const ControlTemplate& c, QWidget* parent) -> QWidget* {
                                             auto* button = new CFSDSwatchButton(parent);
                                             button->setText(c.text);
                                             return button;
                                         });
}

void CFSDSwatchButton::SetColor(uint32_t color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

bool CFSDSwatchButton::IsDark(uint32_t color)
{
    const int red = int(color & 0xFF);
    const int green = int((color >> 8) & 0xFF);
    const int blue = int((color >> 16) & 0xFF) * 6 / 10;
    return red * red + green * green + blue * blue < 48769;
}

void CFSDSwatchButton::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, CFSDColorSwatch::ToColor(m_color));
    // A pressed button is drawn sunk by a darker frame, a disabled one dimmed.
    const QColor frame = isDown() ? QColor(0x20, 0x20, 0x20) : QColor(0x80, 0x80, 0x80);
    painter.setPen(QPen(frame, isDown() ? 2 : 1));
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    if (!isEnabled())
        painter.fillRect(area, QColor(0x80, 0x80, 0x80, 0x90));
    if (!text().isEmpty()) {
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(IsDark(m_color) ? Qt::white : Qt::black);
        painter.drawText(area, Qt::AlignCenter, text());
    }
}
