// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/pickers/FSDSwatchButton.h"

#include "filesel/ui/pickers/FSDColorSwatch.h"
#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "platform/ui/DialogBuilder.h"
#include "res/ResourceIds.h"

#include <QPainter>
#include <QStyleOptionButton>

// Paints a push button as a field of one colour with its text as a mark on top, and keeps an
// accessible name that puts the colour into words. The dialog builder creates buttons through the
// registered factory, white until SetColor is called. SetColor and SetRecentSlot both rebuild the
// name, while painting reads the stored colour.
CFSDSwatchButton::CFSDSwatchButton(QWidget* parent) : QPushButton(parent)
{
    // Qt makes a focused auto-default button the dialog's default, so Enter would press the
    // swatch.
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    SetColor(m_color);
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
    // The constructor passes the colour already stored; the test for an empty name lets that call
    // through to set the first name.
    if (color == m_color && !accessibleName().isEmpty())
        return;
    m_color = color;
    UpdateAccessibleName();
    update();
}

void CFSDSwatchButton::SetRecentSlot(int number)
{
    m_recentSlot = number;
    UpdateAccessibleName();
}

void CFSDSwatchButton::UpdateAccessibleName()
{
    // The swatch shows its colour only: a screen reader says its value, and of a recent
    // colour its place, as several slots may hold the same colour.
    const uint32_t color = m_color;
    QString name = CTextFormat::Format(
        LoadResString(IDS_ACC_COLOR, QStringLiteral("Red %d, green %d, blue %d")),
        {QVariant(color & 0xFF), QVariant((color >> 8) & 0xFF), QVariant((color >> 16) & 0xFF)});
    // The finished colour text becomes the %s: 0x0000FF in slot 3 gives "Recent color 3: Red 255,
    // green 0, blue 0".
    if (m_recentSlot > 0)
        name = CTextFormat::Format(
            LoadResString(IDS_ACC_RECENT_COLOR, QStringLiteral("Recent color %d: %s")),
            {QVariant(m_recentSlot), QVariant(name)});
    setAccessibleName(name);
}

bool CFSDSwatchButton::IsDark(uint32_t color)
{
    const int red = int(color & 0xFF);
    const int green = int((color >> 8) & 0xFF);
    // Pure blue gives 255 * 6 / 10 = 153, squared 23409, so it is dark; pure red gives 65025 and
    // is light.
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
    // The mark comes after the dimming, so it keeps its full strength on a disabled button.
    if (!text().isEmpty()) {
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(IsDark(m_color) ? Qt::white : Qt::black);
        painter.drawText(area, Qt::AlignCenter, text());
    }
}
