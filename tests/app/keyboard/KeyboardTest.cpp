// SPDX-License-Identifier: GPL-3.0-or-later
// Every panel and dialog works from the keyboard alone, with the focus in sight: Tab reaches
// every control that takes the focus, the focus ring stands over each, a key operates the
// control it is on, and a dialog closes by key. The whole application on the offscreen
// platform with a store in memory.
#include "count/TimerCount.h"
#include "panels/PanelAlarm.h"
#include "panels/PanelBase.h"
#include "panels/PanelPreset.h"
#include "panels/PanelSimple.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SoftKeyBarWindow.h"
#include "res/ResourceIds.h"
#include "tests/app/AppFixture.h"
#include "tests/support/ModalDriver.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QRadioButton>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class KeyboardTest : public AppFixture<>
{
protected:
    void SetUp() override
    {
        SetMessageBoxAnswerer([](const MessageBoxRecord&) { return IDYES; });
        ASSERT_NO_FATAL_FAILURE(StartApp(QSize(480, 800)));
    }
    void TearDown() override
    {
        StopApp();
        SetMessageBoxAnswerer({});
    }
};

// The controls of window a user reaches with Tab: shown, enabled, taking the focus by Tab,
// outside the soft-key bar (its keys are F1 and F2).
QSet<QWidget*> TabStops(QWidget* window)
{
    QSet<QWidget*> stops;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || !widget->isEnabled() ||
            !(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy())
            continue;
        bool inBar = false;
        for (QWidget* up = widget; up && up != window; up = up->parentWidget())
            inBar = inBar || qobject_cast<CSoftKeyBarWindow*>(up) || !up->isVisibleTo(window);
        // An inner field of a spin box or an editable list box stands for its control.
        if (!inBar && !qobject_cast<QWidget*>(widget->parent())->focusProxy())
            stops.insert(widget);
    }
    return stops;
}

// Tabs through window until the focus comes back to where it began; every stop must carry the
// focus ring. Returns the controls the focus was on.
QSet<QWidget*> TabAround(QWidget* window, int limit)
{
    QSet<QWidget*> reached;
    for (int i = 0; i < limit; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            focus = window;
        QTest::keyClick(focus, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now)
            break;
        QWidget* stop = now->parentWidget() && now->parentWidget()->focusProxy() == now
                            ? now->parentWidget()
                            : now;
        reached.insert(stop);
        CFocusRing* ring = CFocusRing::Current();
        EXPECT_TRUE(ring && ring->isVisible() && (ring->Target() == now || ring->Target() == stop))
            << "no focus ring on " << qPrintable(stop->metaObject()->className()) << " "
            << qPrintable(stop->objectName()) << " id " << stop->property("controlId").toInt();
    }
    return reached;
}

const struct
{
    int command;
    const char* name;
} DIALOGS[] = {
    {ID_OPTION_GENERAL, "General"},
    {ID_OPTION_SIMPLE_BUTTONS, "Customize Times"},
    {ID_OPTION_SNOOZE_INTERVAL, "Snooze Interval"},
    {ID_OPTION_DISPLAY_FORMAT, "Display Format"},
    {ID_OPTION_DISPLAY_PANEL, "Display Panel"},
    {ID_OPTION_END_ACTION, "Count End Point Action"},
    {ID_OPTION_PATTERN, "LED/Vibration Pattern"},
    {ID_OPTION_DEVICE_SCAN, "Device Scanning"},
    {ID_OPTION_UI_LANGUAGE, "UI Language"},
    {ID_APP_ABOUT, "About"},
};

// What a screen reader says a control is called: its accessible name, or what Qt's
// accessibility derives from its text or its label.
QString SpokenName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// Tab reaches every control of a modal dialog, each with the focus ring and, where named,
// a name a screen reader says; Escape closes it.
void WorkByKeys(QWidget* modal, bool everyStopNamed)
{
    const QSet<QWidget*> stops = TabStops(modal);
    const QSet<QWidget*> reached = TabAround(modal, int(stops.size()) * 2 + 4);
    for (QWidget* stop : stops) {
        if (everyStopNamed)
            EXPECT_FALSE(SpokenName(stop).trimmed().isEmpty())
                << "no accessible name on " << qPrintable(stop->metaObject()->className())
                << " id " << stop->property("controlId").toInt();
        // Tab stops at the chosen button of a group of radio buttons; the arrow keys
        // choose among them.
        if (auto* radio = qobject_cast<QRadioButton*>(stop); radio && !reached.contains(stop)) {
            QRadioButton* chosen = nullptr;
            for (auto* other : radio->parentWidget()->findChildren<QRadioButton*>())
                if (reached.contains(other))
                    chosen = other;
            if (chosen) {
                chosen->setFocus(Qt::TabFocusReason);
                for (int i = 0; i < 4 && QApplication::focusWidget() != radio; ++i)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                EXPECT_EQ(QApplication::focusWidget(), radio)
                    << "the arrow keys never reach radio id "
                    << radio->property("controlId").toInt();
                continue;
            }
        }
        EXPECT_TRUE(reached.contains(stop))
            << "Tab never reaches " << qPrintable(stop->metaObject()->className()) << " id "
            << stop->property("controlId").toInt() << " " << qPrintable(stop->accessibleName());
    }
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : modal, Qt::Key_Escape);
    // A dialog that Escape left open is closed here, so the next one is still tried.
    if (QApplication::activeModalWidget() == modal) {
        ADD_FAILURE() << "Escape left the dialog open";
        qobject_cast<QDialog*>(modal)->done(QDialog::Rejected);
    }
}

// In each dialog Tab reaches every control, each with the focus ring, and Escape closes it.
TEST_F(KeyboardTest, EveryDialogIsWorkedByKeys)
{
    for (const auto& dialog : DIALOGS) {
        SCOPED_TRACE(dialog.name);
        bool opened = false;
        WhenModal([&](QWidget* modal) {
            opened = true;
            WorkByKeys(modal, false);
        });
        m_app->OnCommand(dialog.command);
        EXPECT_TRUE(opened);
    }
}

// The alarm dialog of the Alarm Clock panel and the defined-timer dialog of the Custom Alarm
// panel: Tab reaches every control, each says its name, Escape closes them.
TEST_F(KeyboardTest, TheAlarmAndDefinedTimerDialogsAreWorkedByKeys)
{
    const struct
    {
        int panelCommand;
        int button;
        const char* name;
    } opened[] = {
        {ID_STYLE_ALARM_CLOCK, CPanelAlarm::IDC_ADD, "alarm"},
        {ID_STYLE_CUSTOM_ALARM, CPanelPreset::IDC_TIMER_1, "defined timer"},
    };
    for (const auto& dialog : opened) {
        SCOPED_TRACE(dialog.name);
        m_app->OnCommand(dialog.panelCommand);
        CDialog* current = m_app->CurrentPanel();
        ASSERT_NE(current, nullptr);
        auto* button = current->Item<QAbstractButton>(dialog.button);
        ASSERT_NE(button, nullptr);
        bool shown = false;
        WhenModal([&](QWidget* modal) {
            shown = true;
            WorkByKeys(modal, true);
        });
        button->click();
        EXPECT_TRUE(shown);
    }
}

// On the Simple panel Tab reaches every control, Space presses the one with the focus, and F1
// is Start and Stop.
TEST_F(KeyboardTest, TheSimplePanelIsWorkedByKeys)
{
    auto* panel = qobject_cast<CPanelBase*>(m_app->CurrentPanel());
    ASSERT_NE(panel, nullptr);
    // The keys go to the widgets themselves, so a window that becomes active late changes
    // nothing the test sees.
    static_cast<void>(QTest::qWaitForWindowActive(m_app->MainFrame()));
    const QSet<QWidget*> stops = TabStops(panel);
    const QSet<QWidget*> reached = TabAround(panel, int(stops.size()) * 2 + 4);
    for (QWidget* stop : stops)
        EXPECT_TRUE(reached.contains(stop))
            << "Tab never reaches id " << stop->property("controlId").toInt() << " "
            << qPrintable(stop->accessibleName());

    QWidget* add = panel->GetDlgItem(CPanelSimple::ADD_BUTTONS[1]);
    ASSERT_NE(add, nullptr);
    add->setFocus(Qt::TabFocusReason);
    QTest::keyClick(add, Qt::Key_Space);
    EXPECT_GT(m_app->Count().GetCountValue(), 0u) << qPrintable(add->accessibleName());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_TRUE(m_app->Engine().IsRunning());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_FALSE(m_app->Engine().IsRunning());
}

}  // namespace
