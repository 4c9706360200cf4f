// SPDX-License-Identifier: GPL-3.0-or-later
// A counting panel on a small host of its own instead of a whole application: what the panel
// asks of the program it is shown in, and what it leaves to it.
#include "count/TimeChangeWatch.h"
#include "count/TimerCount.h"
#include "count/TimerEngine.h"
#include "filesel/ui/controls/SelectionControls.h"
#include "output/ActionRecord.h"
#include "panels/PanelHost.h"
#include "panels/PanelSimple.h"
#include "platform/clock/ManualClock.h"
#include "platform/store/Profile.h"
#include "platform/store/RegistryStore.h"
#include "platform/ui/CmdUI.h"
#include "platform/window/Window.h"
#include "res/ResourceIds.h"
#include "settings/DisplayFormatList.h"
#include "settings/ui/FSDStatic.h"
#include "tests/support/FakeEngineOutput.h"
#include "tests/support/WidgetInput.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int SIMPLE_TEMPLATE = IDD_SIMPLE;  // the Simple panel of a portrait screen

// A host that keeps a real count over a manual clock and records what the panel asks of it.
class CFakePanelHost : public IPanelHost
{
public:
    CTimerCount& Count() override { return m_count; }
    CDisplayFormatList& Formats() override { return m_formats; }
    uint32_t TickCount() const override { return m_clock.TickCountMs(); }
    QWidget* Frame() const override { return m_frame.get(); }
    void BringFrameToFront() override { ++frontCalls; }
    QSize ScreenSize() const override { return m_frame->size(); }
    CDialog* CurrentPanel() const override { return currentPanel; }
    int PanelStyle() const override { return 0; }
    void ShowTenKeyPanel() override {}
    bool PlayFullScreen() const override { return false; }
    bool RestoreStartTime() const override { return true; }
    bool KeyNavigation() const override { return true; }
    bool ShowCountOption() const override { return showCountOption; }
    void SetShowCountOption(bool show) override { showCountOption = show; }
    void RestoreBacklight() override { ++backlightRestores; }
    void RestoreBacklightOnInput() override { ++backlightInputRestores; }
    void SwitchLedsOff() override { ++ledsOff; }
    void SwitchVibratorOff() override { ++vibratorOff; }
    CProfile& Profile() override { return m_profile; }
    void OnAlertEvent(AlertEvent event) override { alertEvents.push_back(event); }
    void OnCommand(int id) override { commands.push_back(id); }

    CManualClock m_clock{1'700'000'000, 5000};
    CFakeEngineOutput output{&m_clock};

    CDialog* currentPanel = nullptr;
    bool showCountOption = true;
    int frontCalls = 0;
    int backlightRestores = 0;
    int backlightInputRestores = 0;
    int ledsOff = 0;
    int vibratorOff = 0;
    std::vector<int> commands;
    std::vector<AlertEvent> alertEvents;

private:
    std::unique_ptr<CRegistryStore> m_store = CRegistryStore::OpenInMemory();
    CProfile m_profile{*m_store, QStringLiteral("Software\\OLVAN APP\\Tavrel")};
    CTimerEngine m_engine{m_clock, &output};
    CActionRecord m_endAction;
    CTimeChangeWatch m_watch;
    CTimerCount m_count{m_engine, m_endAction, m_watch};
    CDisplayFormatList m_formats{m_count};
    std::unique_ptr<QWidget> m_frame = std::make_unique<QWidget>();
};

class HostPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CFSDStatic::RegisterControlClass();
        RegisterSelectionControlClasses();
        host.Frame()->resize(240, 320);
        CDialog::SetScreenSize(QSize(240, 320));
        host.Formats().LoadDisplayFormats(host.Profile(), 0);
        ASSERT_TRUE(panel.Create(SIMPLE_TEMPLATE, host.Frame()));
        host.currentPanel = &panel;
        host.Frame()->show();
        panel.show();
        QApplication::processEvents();
    }

    void Click(int id)
    {
        auto* button = panel.Item<QAbstractButton>(id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }

    void TapDisplay(uint32_t afterMs)
    {
        host.m_clock.SetTickCountMs(host.m_clock.TickCountMs() + afterMs);
        TapCentre(panel.CountDisplay());
    }

    CFakePanelHost host;
    CPanelSimple panel{host};
};

}  // namespace

TEST_F(HostPanelTest, CommandsThePanelDoesNotOwnGoToTheHost)
{
    panel.OnCommand(ID_APP_ABOUT);
    EXPECT_EQ(host.commands, std::vector<int>{ID_APP_ABOUT});

    // Its own commands stay with the panel: showing the After Countdown controls is kept by
    // the host, which every panel asks.
    panel.OnCommand(ID_PANEL_SHOW_COUNT_OPTIONS);
    EXPECT_FALSE(host.showCountOption);
    EXPECT_FALSE(panel.GetDlgItem(CPanelBase::IDC_MODE_LIST)->isVisible());
    EXPECT_EQ(host.commands.size(), 1u);

    QAction action;
    CCmdUI cmdUI(ID_PANEL_SHOW_COUNT_OPTIONS, &action);
    action.setCheckable(true);
    action.setChecked(true);
    panel.OnUpdateCommand(cmdUI);
    EXPECT_FALSE(action.isChecked());
}

TEST_F(HostPanelTest, DoubleTapOnTheDisplayTogglesTheCountOptionsWithTheHostsClock)
{
    TapDisplay(0);
    TapDisplay(CPanelBase::DOUBLE_TAP_MS + 1);  // too late: a first tap again
    EXPECT_TRUE(host.showCountOption);
    TapDisplay(CPanelBase::DOUBLE_TAP_MS);
    EXPECT_FALSE(host.showCountOption);
    // Every tap is input that gives a held-off backlight back.
    EXPECT_EQ(host.backlightInputRestores, 3);
}

TEST_F(HostPanelTest, StartAndStopRunTheHostsCountAndSwitchTheLedsOff)
{
    Click(CPanelBase::IDC_CLEAR);
    const int ledsAfterClear = host.ledsOff;
    EXPECT_GE(ledsAfterClear, 1);

    host.Count().AddPresetTime(60000, false);
    Click(CPanelBase::IDC_START);
    EXPECT_TRUE(host.Count().IsCountBusy(Busy::Counting));
    Click(CPanelBase::IDC_START);
    EXPECT_FALSE(host.Count().IsCountBusy(Busy::Counting));
    EXPECT_GT(host.ledsOff, ledsAfterClear);
    // The count's engine scheduled the end point's wake-up and withdrew it on the stop.
    EXPECT_EQ(host.output.wakeUps, std::vector<uint32_t>{60000});
    EXPECT_FALSE(host.output.wakeUpInForce);
}

// The host hears of an alert once, on the tick it begins, of the user's Stop and of the end of
// an alert, so that it can tell a user who does not see the window.
TEST_F(HostPanelTest, TheHostHearsOfAnAlertItsStopAndItsEnd)
{
    host.Count().AddPresetTime(2000, false);
    Click(CPanelBase::IDC_START);
    CTimerEngine& engine = host.Count().Engine();
    for (int tick = 0; tick < 15 && host.Count().IsCountBusy(Busy::Counting); ++tick) {
        host.m_clock.AdvanceMs(200);
        ::SendMessage(engine.GetOwner(), WM_TIMER, engine.GetTickTimerId());
    }
    ASSERT_FALSE(host.Count().IsCountBusy(Busy::Counting));
    EXPECT_EQ(host.output.plays.size(), 1u);
    EXPECT_EQ(host.alertEvents, std::vector<AlertEvent>{AlertEvent::Started});
    ::SendMessage(panel.GetSafeHwnd(), WM_ACTION_FINISHED, 0);
    EXPECT_EQ(host.alertEvents, (std::vector<AlertEvent>{AlertEvent::Started, AlertEvent::Ended}));

    host.alertEvents.clear();
    host.Count().AddPresetTime(60000, false);
    Click(CPanelBase::IDC_START);
    for (int tick = 0; tick < 5; ++tick) {
        host.m_clock.AdvanceMs(200);
        ::SendMessage(engine.GetOwner(), WM_TIMER, engine.GetTickTimerId());
    }
    EXPECT_TRUE(host.alertEvents.empty()) << "a tick without an alert was told of";
    Click(CPanelBase::IDC_START);
    EXPECT_EQ(host.alertEvents, std::vector<AlertEvent>{AlertEvent::StoppedByUser});
}
