// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/chooser/ChooserImages.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace {

// Builds the small icons for the chooser's tree and file list out of the application style's
// standard pictures. The list set starts from seven base pictures, some of them the plain file
// page with a coloured band painted across it, and each base is then stored twice: as it is and
// with a shortcut arrow. Everything is drawn on a 16 by 16 grid, which the fixed coordinates of
// the band and the arrow box rely on.
constexpr int SIZE = 16;

QPixmap Standard(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which).pixmap(SIZE, SIZE);
}

// The picture with a shortcut arrow in its lower left corner.
QPixmap WithArrow(const QPixmap& base)
{
    // The copy shares its pixels with base until the painter opens on it and detaches it, so base
    // itself stays without an arrow.
    QPixmap picture = base;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(0, SIZE - 8, 7, 7);
    painter.setPen(QPen(QColor(0, 0, 160), 1.5));
    painter.drawLine(QPointF(2, SIZE - 2), QPointF(5.5, SIZE - 5.5));
    painter.drawLine(QPointF(3, SIZE - 6), QPointF(5.5, SIZE - 5.5));
    painter.drawLine(QPointF(5.5, SIZE - 5.5), QPointF(5.5, SIZE - 3));
    return picture;
}

// A file page with a coloured band, for the classes the style has no picture of.
QPixmap Page(const QColor& band)
{
    QPixmap picture = Standard(QStyle::SP_FileIcon);
    QPainter painter(&picture);
    painter.fillRect(QRect(4, 7, 8, 4), band);
    return picture;
}

}  // namespace

std::array<QIcon, 4> MakeTreeImages()
{
    return {QIcon(Standard(QStyle::SP_DirClosedIcon)), QIcon(Standard(QStyle::SP_DirOpenIcon)),
            QIcon(Standard(QStyle::SP_DriveHDIcon)), QIcon(Standard(QStyle::SP_ComputerIcon))};
}

std::array<QIcon, IMAGE_COUNT> MakeListImages()
{
    const QPixmap bases[IMAGE_COUNT / 2] = {
        Page(QColor(90, 90, 90)),           // text
        Standard(QStyle::SP_DirIcon),       // folder
        Page(QColor(40, 160, 60)),          // picture
        Page(QColor(200, 120, 20)),         // sound
        Page(QColor(30, 90, 200)),          // web page
        Standard(QStyle::SP_ComputerIcon),  // program
        Standard(QStyle::SP_FileIcon),      // other
    };
    std::array<QIcon, IMAGE_COUNT> images;
    for (int i = 0; i < IMAGE_COUNT / 2; ++i) {
        // Base i fills entries 2i and 2i + 1: the sound page, i = 3, becomes entry 6 plain and
        // entry 7 with the arrow.
        images[size_t(2 * i)] = QIcon(bases[i]);
        images[size_t(2 * i + 1)] = QIcon(WithArrow(bases[i]));
    }
    return images;
}
