// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds of the count display: static text named by what the count
// shows, the display text as its text and the spoken form as its description.
#include "settings/ui/CountAccessProxy.h"
#include "settings/ui/FSDStatic.h"

#include <QAccessible>
#include <QAccessibleInterface>

#include <gtest/gtest.h>

namespace {

TEST(CountAccessibleTest, TheDisplayIsNamedByWhatItShowsAndSpeaksItsValue)
{
    CFSDStatic display;
    display.SetText(QStringLiteral("04:12"));
    display.TakeAccessState({CountSide::Left, 252'000}, false);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&display);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::StaticText);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Time left"));
    EXPECT_EQ(access->text(QAccessible::Description), QStringLiteral("4 minutes 12 seconds"));
    QAccessibleTextInterface* text = access->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 5);
    EXPECT_EQ(text->text(0, -1), QStringLiteral("04:12"));
    EXPECT_EQ(text->text(3, 99), QStringLiteral("12"));

    display.SetText(QStringLiteral("+00:05"));
    display.TakeAccessState({CountSide::PastEnd, 5'000}, true);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Time past the end"));
    EXPECT_EQ(access->text(QAccessible::Description), QStringLiteral("5 seconds"));
    EXPECT_EQ(text->text(0, -1), QStringLiteral("+00:05"));
}

// The full-screen count paints itself; its proxy child covers it, takes no input and tells
// the same.
TEST(CountAccessibleTest, TheProxyCoversItsParentAndTellsItsCount)
{
    QWidget panel;
    panel.resize(240, 320);
    QString shown = QStringLiteral("1:00:00");
    auto* proxy = new CCountAccessProxy(&panel, [&shown] { return shown; });
    EXPECT_EQ(proxy->geometry(), panel.rect());
    EXPECT_TRUE(proxy->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(proxy->focusPolicy(), Qt::NoFocus);
    panel.show();
    panel.resize(480, 800);
    EXPECT_EQ(proxy->geometry(), panel.rect());

    proxy->TakeAccessState({CountSide::Elapsed, 3'600'000}, true);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(proxy);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Elapsed"));
    EXPECT_EQ(access->text(QAccessible::Description), QStringLiteral("1 hour"));
    EXPECT_EQ(access->textInterface()->text(0, -1), shown);
}

}  // namespace
