// SPDX-License-Identifier: GPL-3.0-or-later
// The Custom Alarm and Alarm Clock panels: shown with their controls and menu bars, and their
// menus lead to every other panel.
#include "PanelTestFixture.h"
#include "res/ResourceIds.h"

#include "panels/PanelAlarm.h"
#include "panels/PanelPreset.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

namespace {

using PlaceholderPanelTest = PanelTest;

TEST_F(PlaceholderPanelTest, CustomAlarmShowsItsControlsAndChangesNoCount)
{
    WriteInt("PANEL_STYLE", 2);
    Start();
    CPanelPreset& preset = m_app->PanelPreset();
    ASSERT_EQ(m_app->CurrentPanel(), &preset);
    EXPECT_TRUE(preset.isVisible());
    for (int id : {1000, 1001, 1003, 1024, 1025, 1026, 1034, 1038, 1033})
        EXPECT_TRUE(preset.GetDlgItem(id) && preset.GetDlgItem(id)->isVisible()) << id;
    EXPECT_TRUE(preset.MenuBar().IsCreated());
    for (int id : {1033, 1024, 1025, 1026, 1001}) {
        if (auto* button = preset.Item<QAbstractButton>(id))
            button->click();
    }
    preset.OnCommand(ID_START_STOP);  // "Start" has no handler here
    EXPECT_FALSE(m_app->Engine().IsRunning());
    EXPECT_EQ(m_app->Count().GetCountValue(), 0u);
    // The menu leads to the 10 Key panel and hides this one.
    preset.OnCommand(ID_STYLE_TENKEY);
    EXPECT_EQ(m_app->CurrentPanel(), &m_app->PanelTenKey());
    EXPECT_FALSE(preset.isVisible());
}

TEST_F(PlaceholderPanelTest, AlarmClockMenuReachesEveryPanel)
{
    WriteInt("PANEL_STYLE", 3);
    Start();
    CPanelAlarm& alarm = m_app->PanelAlarm();
    ASSERT_EQ(m_app->CurrentPanel(), &alarm);
    EXPECT_FALSE(alarm.GetDlgItem(1027)->isEnabled());
    EXPECT_FALSE(alarm.GetDlgItem(1028)->isEnabled());
    for (int id : {1029, 1031, 1032}) {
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
