// SPDX-License-Identifier: GPL-3.0-or-later
// The names a screen reader reads for the program's controls: captions on one line without
// mnemonic marks, names that follow a changed caption, and lists named by their label.
#include "platform/ui/access/AccessibleName.h"
#include "platform/ui/access/AccessibleNames.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(AccessibleNameTest, CaptionsReadAsOneLineWithoutMarks)
{
    const struct
    {
        const char* caption;
        const char* name;
    } cases[] = {
        {"&Start", "Start"},
        {"&Full\nScreen", "Full Screen"},
        {"Salt && Pepper", "Salt & Pepper"},
        {"Copy\tCtrl+C", "Copy"},
        {"  two\r\n  lines  ", "two lines"},
        {"trailing &", "trailing"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccessibleName::FromCaption(QString::fromUtf8(c.caption)).toStdString(), c.name)
            << c.caption;
}

// A button's name follows its caption (the panels wrap "Full Screen" onto two lines and turn
// Start into Stop), unless it was given a name of its own; a drop-down list is named by its
// buddy label, not by the value it shows.
TEST(AccessibleNameTest, ButtonsFollowTheirCaptionAndListsTheirLabel)
{
    AccessibleNames::Install();
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("&Start"), &window);
    auto* label = new QLabel(QStringLiteral("&After Countdown:"), &window);
    auto* box = new QComboBox(&window);
    box->addItems({QStringLiteral("Stop"), QStringLiteral("Continue")});
    label->setBuddy(box);

    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::Button);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Start"));
    button->setText(QStringLiteral("Full\nScreen"));
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Full Screen"));
    button->setAccessibleName(QStringLiteral("Add 10 minutes"));
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Add 10 minutes"));
    EXPECT_TRUE(access->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::ComboBox);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("After Countdown:"));
    EXPECT_EQ(list->text(QAccessible::Value), QStringLiteral("Stop"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name),
              QStringLiteral("After Countdown:"));
}

}  // namespace
