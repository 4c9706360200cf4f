// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog layer on a phone's small screen.
#include "platform/ui/MessageBox.h"
#include "tests/support/ModalDriver.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// A message box keeps to the screen, and its text takes the width of it rather than a column
// of a word or two: the whole text fits in a few lines.
TEST(SmallScreenTest, AMessageBoxsTextTakesTheScreensWidth)
{
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    ASSERT_EQ(screen, QSize(240, 320)) << "the test's screen is not the phone's";
    QSize box;
    int textWidth = 0;
    WhenModal([&](QWidget* modal) {
        auto* messageBox = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(messageBox, nullptr);
        box = messageBox->frameGeometry().size();
        if (const auto* text = messageBox->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            textWidth = text->width();
        messageBox->accept();
    });
    ShowMessageBox(nullptr, 31999, MbIcon::Exclamation, MbButtons::Ok,
                   QStringLiteral("The LED device could not be found. Check the device "
                                  "assignment in the LED and vibrator device settings."));
    EXPECT_LE(box.width(), screen.width());
    EXPECT_LE(box.height(), screen.height() / 2) << "the text ran down the screen";
    EXPECT_GE(textWidth, screen.width() / 2);
}

}  // namespace
