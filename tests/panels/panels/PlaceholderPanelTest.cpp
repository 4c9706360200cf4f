// SPDX-License-Identifier: GPL-3.0-or-later
// The Alarm Clock panel: shown with its controls and menu bar, and its menu leads to every
// other panel.
#include "PanelTestFixture.h"
#include "res/ResourceIds.h"

#include "panels/PanelAlarm.h"
#include "panels/PanelPreset.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

namespace {

using PlaceholderPanelTest = PanelTest;

// Starts the app on stored style 3 and clicks three of the panel's buttons, which must start no
// count. It then asks the panel for the state of four menu commands, and last sends style commands
// back and forth. Each command goes through the panel that is current at that moment, and the
// current panel and style number are checked after the switch.
TEST_F(PlaceholderPanelTest, AlarmClockMenuReachesEveryPanel)
{
    WriteInt("PANEL_STYLE", 3);
    Start();
    CPanelAlarm& alarm = m_app->PanelAlarm();
    ASSERT_EQ(m_app->CurrentPanel(), &alarm);
    EXPECT_FALSE(alarm.GetDlgItem(1027)->isEnabled());
    EXPECT_FALSE(alarm.GetDlgItem(1028)->isEnabled());
    for (int id : {1029, 1031, 1032}) {
        // The null check passes over an id for which Item finds no button, so the loop goes on to
        // the next one.
        if (auto* button = alarm.Item<QAbstractButton>(id))
            button->click();
    }
    EXPECT_FALSE(m_app->Engine().IsRunning());
    struct State
    {
        int id;
        bool enabled;
        bool checked;
    };
    for (const State& state :
         {State{ID_STYLE_CUSTOM_ALARM, true, false}, State{ID_STYLE_ALARM_CLOCK, true, true},
          State{ID_STYLE_SIMPLE, true, false}, State{ID_OPTION_TODAY, false, false}}) {
        QAction action;
        action.setCheckable(true);
        // The action begins in the opposite enabled state, so an OnUpdateCommand that left it
        // alone would fail the check below.
        action.setEnabled(!state.enabled);
        CCmdUI cmdUI(state.id, &action);
        alarm.OnUpdateCommand(cmdUI);
        EXPECT_EQ(action.isEnabled(), state.enabled) << state.id;
        EXPECT_EQ(action.isChecked(), state.checked) << state.id;
    }
    // Each style entry shows its panel and the style is kept for the next start.
    alarm.OnCommand(ID_STYLE_CUSTOM_ALARM);
    EXPECT_EQ(m_app->CurrentPanel(), &m_app->PanelPreset());
    EXPECT_EQ(m_app->PanelStyle(), 2);
    EXPECT_FALSE(alarm.isVisible());
    m_app->PanelPreset().OnCommand(ID_STYLE_ALARM_CLOCK);
    EXPECT_EQ(m_app->CurrentPanel(), &alarm);
    EXPECT_EQ(m_app->PanelStyle(), 3);
    EXPECT_TRUE(alarm.isVisible());
    alarm.OnCommand(ID_STYLE_SIMPLE);
    EXPECT_EQ(m_app->CurrentPanel(), &m_app->PanelSimple());
    m_app->PanelSimple().OnCommand(ID_STYLE_ALARM_CLOCK);
    EXPECT_EQ(m_app->CurrentPanel(), &alarm);
}

}  // namespace
