// SPDX-License-Identifier: GPL-3.0-or-later
// An alert that nobody sees in the window reaches the desktop as a notification, whose Stop
// stops it; a stop in the window withdraws it, and an alert nobody answered leaves a quiet
// notice of its time.
#include "app/AlertNotifications.h"
#include "app/TimerApp.h"
#include "count/CountMode.h"
#include "output/OutputState.h"
#include "output/SoundFailure.h"
#include "panels/PanelBase.h"
#include "panels/SoundFailureNotice.h"
#include "platform/clock/ManualClock.h"
#include "platform/store/RegistryStore.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Window.h"
#include "settings/DisplayFormatList.h"
#include "settings/RunningCount.h"
#include "tests/app/notify/UnseenAppFixture.h"

#include "tests/support/EventLoopWait.h"
#include "tests/support/FakeEngineOutput.h"
#include "tests/support/FakeNotificationServer.h"
#include <algorithm>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDateTime>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class AlertNotifyTest : public NotifiedAppFixture
{
};

// In every mode with an end point the alert is told, with the count text as the panel shows
// it at that moment.
TEST_F(AlertNotifyTest, AnUnseenAlertIsACriticalResidentNotificationWithStop)
{
    for (const uint32_t mode : {COUNT_MODE_STOP, COUNT_MODE_CONTINUE}) {
        server->notified.clear();
        RunToEndPoint(mode);
        QString shown;
        m_app->Formats().GetDisplayText(shown);
        ASSERT_TRUE(ProcessUntil([&] { return server->notified.size() == 1; })) << mode;
        const CFakeNotificationServer::Notified notice = server->notified[0];
        EXPECT_EQ(notice.appName, QStringLiteral("Tavrel"));
        EXPECT_EQ(notice.icon, QStringLiteral("org.tavrel.Tavrel"));
        EXPECT_EQ(notice.summary, QStringLiteral("Tavrel"));
        EXPECT_EQ(notice.body, shown);
        EXPECT_EQ(notice.hints.value(QStringLiteral("urgency")).toInt(), 2);
        EXPECT_TRUE(notice.hints.value(QStringLiteral("resident")).toBool());
        EXPECT_EQ(notice.hints.value(QStringLiteral("desktop-entry")).toString(),
                  QStringLiteral("org.tavrel.Tavrel"));
        EXPECT_EQ(notice.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Show"),
                                               QStringLiteral("stop"), QStringLiteral("Stop")}));
        m_panel->OnCommand(ID_START_STOP);
        EXPECT_FALSE(m_app->Count().IsCountBusy(Busy::Counting));
        NotificationRoundTrip();
    }
}

TEST_F(AlertNotifyTest, StopOnTheNotificationStopsTheAlertAsThePanelsStopDoes)
{
    RunToEndPoint(COUNT_MODE_CONTINUE);
    ASSERT_TRUE(ProcessUntil([&] { return server->notified.size() == 1; }));
    NotificationRoundTrip();
    ASSERT_TRUE(m_app->Count().IsCountBusy(Busy::CountingOrPlaying));
    const int stopsBefore = m_output.stopOutputCalls;
    server->InvokeAction(server->notified[0].id, QStringLiteral("stop"));
    ASSERT_TRUE(ProcessUntil([&] { return !m_app->Count().IsCountBusy(Busy::CountingOrPlaying); }));
    EXPECT_GT(m_output.stopOutputCalls, stopsBefore);
    EXPECT_FALSE(m_app->Engine().IsRunning()) << "the count runs on past its end point";
    ASSERT_TRUE(ProcessUntil([&] { return server->closed.size() == 1; }));
    EXPECT_EQ(server->closed[0], server->notified[0].id);
    // The end of the stopped alert leaves nothing behind.
    EndAlert();
    NotificationRoundTrip();
    EXPECT_EQ(server->notified.size(), 1u);
}

TEST_F(AlertNotifyTest, AStopInTheWindowWithdrawsTheNotification)
{
    RunToEndPoint(COUNT_MODE_STOP);
    ASSERT_TRUE(ProcessUntil([&] { return server->notified.size() == 1; }));
    NotificationRoundTrip();
    m_panel->OnCommand(ID_START_STOP);
    ASSERT_TRUE(ProcessUntil([&] { return server->closed.size() == 1; }));
    EXPECT_EQ(server->closed[0], server->notified[0].id);
    EndAlert();
    NotificationRoundTrip();
    EXPECT_EQ(server->notified.size(), 1u) << "a stopped alert was called missed";
}

TEST_F(AlertNotifyTest, AnAlertNobodyAnsweredLeavesOneQuietMissedNotice)
{
    RunToEndPoint(COUNT_MODE_STOP);
    const QString time = QLocale().toString(
        QDateTime::fromSecsSinceEpoch(m_clock.NowUtcSeconds()).toLocalTime().time(),
        QLocale::ShortFormat);
    ASSERT_TRUE(ProcessUntil([&] { return server->notified.size() == 1; }));
    NotificationRoundTrip();
    m_clock.AdvanceMs(120000);  // the alert rings on for two minutes
    EndAlert();
    ASSERT_TRUE(ProcessUntil([&] { return server->notified.size() == 2; }));
    const CFakeNotificationServer::Notified missed = server->notified[1];
    EXPECT_EQ(missed.replacesId, server->notified[0].id) << "the alert's notice stayed too";
    EXPECT_EQ(missed.body, QStringLiteral("Missed alert at ") + time);
    EXPECT_EQ(missed.hints.value(QStringLiteral("urgency")).toInt(), 0);
    EXPECT_TRUE(missed.hints.value(QStringLiteral("suppress-sound")).toBool());
    EXPECT_FALSE(missed.hints.contains(QStringLiteral("resident")));
    EXPECT_FALSE(missed.actions.contains(QStringLiteral("stop")));
    EXPECT_TRUE(server->closed.empty());
    // A later Stop or Start in the window leaves the missed notice where it is.
    m_panel->OnCommand(ID_START_STOP);
    m_panel->OnCommand(ID_START_STOP);
    NotificationRoundTrip();
    EXPECT_TRUE(server->closed.empty());
    EXPECT_EQ(server->notified.size(), 2u);
}

// An alert whose sound could not play says so in the notice left when nobody answered it: a
// silent end point keeps the critical notice of the alert, with the desktop's own sound, as
// the alarm that still reaches the user; one where the built-in sound rang instead leaves the
// quiet missed notice, which names the file that failed.
TEST_F(AlertNotifyTest, ASoundThatCouldNotPlayIsToldInTheNotice)
{
    const SoundReplacement replacement{QStringLiteral("/media/card/bell.wav"),
                                       QStringLiteral("not found")};
    const struct
    {
        const char* name;
        SoundFailure failure;
        const char* says;
        bool critical;
    } cases[] = {
        {"no server", SOUND_FAILURE_NO_SERVER, "no sound server could be reached", true},
        {"replaced", SOUND_FAILURE_REPLACED, "/media/card/bell.wav", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->notified.clear();
        RunToEndPoint(COUNT_MODE_STOP);
        ASSERT_TRUE(ProcessUntil([&] { return server->notified.size() == 1; }));
        QString shown;
        m_app->Formats().GetDisplayText(shown);
        NotificationRoundTrip();
        m_output.outputActive = false;
        ::SendMessage(m_panel->GetSafeHwnd(), WM_ACTION_FINISHED, c.failure,
                      reinterpret_cast<LPARAM>(&replacement));
        ASSERT_TRUE(ProcessUntil([&] { return server->notified.size() == 2; }));
        const CFakeNotificationServer::Notified told = server->notified[1];
        EXPECT_EQ(told.replacesId, server->notified[0].id);
        EXPECT_TRUE(told.body.contains(QLatin1String(c.says))) << told.body.toStdString();
        EXPECT_EQ(told.hints.value(QStringLiteral("urgency")).toInt(), c.critical ? 2 : 0);
        EXPECT_EQ(told.hints.value(QStringLiteral("suppress-sound")).toBool(), !c.critical);
        EXPECT_EQ(told.actions.contains(QStringLiteral("stop")), c.critical);
        if (c.critical) {
            EXPECT_TRUE(told.body.startsWith(shown + QStringLiteral("\n")))
                << told.body.toStdString();
        }
        // The panel tells of it as well.
        ASSERT_TRUE(m_panel->SoundFailureReport());
        EXPECT_TRUE(m_panel->SoundFailureReport()->isVisible());
        m_panel->OnCommand(CPanelBase::IDC_CLEAR);
        EXPECT_FALSE(m_panel->SoundFailureReport()->isVisible());
        server->InvokeAction(told.id, QStringLiteral("default"));
        NotificationRoundTrip();
    }
}

// The built-in sound rings in place of the chosen one: the notice of the alert ringing says
// which file failed at once, and stays the alarm with its Stop.
TEST_F(AlertNotifyTest, TheNoticeOfARingingAlertNamesASoundTheBuiltInOneReplaced)
{
    RunToEndPoint(COUNT_MODE_STOP);
    ASSERT_TRUE(ProcessUntil([&] { return server->notified.size() == 1; }));
    QString shown;
    m_app->Formats().GetDisplayText(shown);
    NotificationRoundTrip();
    COutputState::Process().SetSoundReplacement(
        {QStringLiteral("/media/card/bell.wav"), QStringLiteral("not found")});
    ::SendMessage(m_panel->GetSafeHwnd(), WM_ALERT_SOUND_REPLACED);
    ASSERT_TRUE(ProcessUntil([&] { return server->notified.size() == 2; }));
    const CFakeNotificationServer::Notified told = server->notified[1];
    EXPECT_EQ(told.replacesId, server->notified[0].id);
    EXPECT_TRUE(told.body.startsWith(shown + QStringLiteral("\n"))) << told.body.toStdString();
    EXPECT_TRUE(told.body.contains(QLatin1String("/media/card/bell.wav")))
        << told.body.toStdString();
    EXPECT_EQ(told.hints.value(QStringLiteral("urgency")).toInt(), 2);
    EXPECT_TRUE(told.actions.contains(QStringLiteral("stop")));
    // Told once: a second message finds nothing waiting.
    ::SendMessage(m_panel->GetSafeHwnd(), WM_ALERT_SOUND_REPLACED);
    NotificationRoundTrip();
    EXPECT_EQ(server->notified.size(), 2u);
}

TEST_F(AlertNotifyTest, ActivationBringsTheWindowForwardWithTheServersToken)
{
    qunsetenv("XDG_ACTIVATION_TOKEN");
    RunToEndPoint(COUNT_MODE_CONTINUE);
    ASSERT_TRUE(ProcessUntil([&] { return server->notified.size() == 1; }));
    NotificationRoundTrip();
    ASSERT_FALSE(m_app->MainFrame()->isVisible());
    server->InvokeAction(server->notified[0].id, QStringLiteral("default"),
                         QStringLiteral("activation-42"));
    ASSERT_TRUE(ProcessUntil([&] { return m_app->MainFrame()->isVisible(); }));
    EXPECT_EQ(qgetenv("XDG_ACTIVATION_TOKEN"), QByteArray("activation-42"));
    // Seen now: no missed notice when the alert ends.
    ASSERT_TRUE(ProcessUntil([&] { return server->closed.size() == 1; }));
    EndAlert();
    NotificationRoundTrip();
    EXPECT_EQ(server->notified.size(), 1u);
    qunsetenv("XDG_ACTIVATION_TOKEN");
    m_app->MainFrame()->hide();
}

}  // namespace

namespace {

// The notice of an alert offers a Stop that nobody would answer once the program has ended.
TEST_F(AlertNotifyTest, TheEndOfTheProgramWithdrawsTheAlertsNotice)
{
    RunToEndPoint(COUNT_MODE_CONTINUE);
    ASSERT_TRUE(ProcessUntil([&] { return server->notified.size() == 1; }));
    NotificationRoundTrip();
    m_app->ExitInstance();
    m_app.reset();
    ASSERT_TRUE(ProcessUntil([&] { return server->closed.size() == 1; }));
    EXPECT_EQ(server->closed[0], server->notified[0].id);
}

}  // namespace

namespace {

// Snooze silences this alert and leaves the count to the next one, which is told again.
TEST_F(AlertNotifyTest, SnoozeOnTheNotificationLetsTheCountRunToItsNextAlert)
{
    RunToEndPoint(COUNT_MODE_SNOOZE, 60000);
    ASSERT_TRUE(ProcessUntil([&] { return server->notified.size() == 1; }));
    NotificationRoundTrip();
    EXPECT_EQ(server->notified[0].actions.mid(4),
              (QStringList{QStringLiteral("snooze"), QStringLiteral("Snooze")}));
    const int stopsBefore = m_output.stopOutputCalls;
    server->InvokeAction(server->notified[0].id, QStringLiteral("snooze"));
    ASSERT_TRUE(ProcessUntil([&] { return server->closed.size() == 1; }));
    EXPECT_GT(m_output.stopOutputCalls, stopsBefore);
    EXPECT_TRUE(m_app->Engine().IsRunning());
    EndAlert();
    NotificationRoundTrip();
    EXPECT_EQ(server->notified.size(), 1u) << "a snoozed alert was called missed";

    TickToNextAlert(60000 / 200 + 5);
    ASSERT_TRUE(ProcessUntil([&] { return server->notified.size() == 2; }));
    EXPECT_EQ(server->notified[1].hints.value(QStringLiteral("urgency")).toInt(), 2);
}

}  // namespace

namespace {

// The id of an alert's resident notice is stored while it is shown and forgotten when it is
// withdrawn; a notice a killed program left behind (its id still stored) is withdrawn at the
// next start, so no Stop that does nothing stays on the desktop.
TEST_F(AlertNotifyTest, TheAlertsNoticeIdIsStoredAndALeftOverOneWithdrawnAtTheNextStart)
{
    RunToEndPoint(COUNT_MODE_CONTINUE);
    ASSERT_TRUE(ProcessUntil([&] { return server->notified.size() == 1; }));
    const uint id = server->notified[0].id;
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(ProcessUntil([&] { return RunningCount::ReadNotice(*m_store) == id; }));
    m_panel->OnCommand(ID_START_STOP);
    EXPECT_EQ(RunningCount::ReadNotice(*m_store), 0u);

    // As if the program had been killed with its notice shown.
    m_app->ExitInstance();
    m_app.reset();
    ProcessFor(100);
    ASSERT_TRUE(RunningCount::WriteNotice(*m_store, 4242));
    CAppEnvironment environment;
    environment.store = m_store.get();
    environment.clock = &m_clock;
    environment.showWindow = false;
    environment.output = &m_output;
    environment.deviceRoots.sysfsRoot = m_devices.path();
    environment.deviceRoots.devfsRoot = m_devices.path();
    m_app = std::make_unique<CTimerApp>(environment);
    ASSERT_TRUE(m_app->InitInstance());
    EXPECT_TRUE(ProcessUntil([&] {
        return std::find(server->closed.begin(), server->closed.end(), 4242u) !=
               server->closed.end();
    }));
    EXPECT_EQ(RunningCount::ReadNotice(*m_store), 0u);
}

}  // namespace
