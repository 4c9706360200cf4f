// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/TimerApp.h"
#include "count/CountMode.h"
#include "panels/PanelBase.h"
#include "platform/clock/ManualClock.h"
#include "platform/store/Profile.h"
#include "platform/store/RegistryStore.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Window.h"
#include "settings/SettingNames.h"
#include "tests/support/FakeEngineOutput.h"
#include "tests/support/FakeNotificationServer.h"

#include "tests/support/EventLoopWait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Returns once the server has handled everything the program has sent it so far: the program
// calls it over the session bus, as this does, and the bus keeps the order of one
// connection's messages, so the answer to this call comes after theirs were handled. What
// must not happen then needs no window of time.
inline void NotificationRoundTrip()
{
    const QDBusPendingCall call =
        QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetCapabilities")));
    ASSERT_TRUE(ProcessUntil([&] { return call.isFinished(); }));
    ASSERT_FALSE(call.isError()) << call.error().message().toStdString();
}

// The application with its window out of sight, on a manual clock with a recording output and
// a store in memory, for the tests of what the desktop hears of its alerts. Message boxes are
// answered with OK. The counting notification is off unless a test turns it on, so the
// notices of the alerts are the only ones on the server.
class UnseenAppFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_store = CRegistryStore::OpenInMemory();
        SetMessageBoxAnswerer([](const MessageBoxRecord&) { return IDOK; });
        CProfile(*m_store, SettingNames::PROFILE_ROOT)
            .WriteProfileInt(SettingNames::SETTINGS_SECTION, SettingNames::COUNTING_NOTICE.name,
                             m_countingNotice ? 1 : 0);
        CAppEnvironment environment;
        environment.store = m_store.get();
        environment.clock = &m_clock;
        environment.showWindow = false;  // never the active window
        environment.output = &m_output;
        environment.deviceRoots.sysfsRoot = m_devices.path();
        environment.deviceRoots.devfsRoot = m_devices.path();
        m_app = std::make_unique<CTimerApp>(environment);
        ASSERT_TRUE(m_app->InitInstance());
        m_panel = dynamic_cast<CPanelBase*>(m_app->CurrentPanel());
        ASSERT_NE(m_panel, nullptr);
    }

    void TearDown() override
    {
        if (m_app)
            m_app->ExitInstance();
        m_app.reset();
        SetMessageBoxAnswerer({});
    }

    // Starts a count of two seconds in the mode and ticks it to its end point, where its
    // alert begins and plays on.
    void RunToEndPoint(uint32_t mode, uint32_t snoozeIntervalMs = 0)
    {
        // The end point of a Stop count brings the frame forward: out of sight again.
        m_app->MainFrame()->hide();
        m_app->Count().AddPresetTime(2000, false);
        ASSERT_GE(m_app->Count().StartCount(m_panel->GetSafeHwnd(), mode, snoozeIntervalMs), 0);
        TickToNextAlert(15);
    }

    void TickToNextAlert(int maxTicks)
    {
        CTimerEngine& engine = m_app->Engine();
        const size_t playsBefore = m_output.plays.size();
        for (int tick = 0; tick < maxTicks && m_output.plays.size() == playsBefore; ++tick) {
            m_clock.AdvanceMs(200);
            ::SendMessage(engine.GetOwner(), WM_TIMER, engine.GetTickTimerId());
        }
        ASSERT_EQ(m_output.plays.size(), playsBefore + 1) << "no alert";
        m_output.outputActive = true;
    }

    // The alert ends by itself.
    void EndAlert()
    {
        m_output.outputActive = false;
        ::SendMessage(m_panel->GetSafeHwnd(), WM_ACTION_FINISHED, 0);
    }

    bool m_countingNotice = false;  // set before SetUp
    CManualClock m_clock{1'700'000'000, 5000};
    CFakeEngineOutput m_output{&m_clock};
    QTemporaryDir m_devices;
    std::unique_ptr<CRegistryStore> m_store;
    std::unique_ptr<CTimerApp> m_app;
    CPanelBase* m_panel = nullptr;
};

// One fake notification server for the whole run of a test program: the session bus of a
// process is connected once.
inline CFakeNotificationServer* SharedNotificationServer()
{
    static CFakeNotificationServer* server = [] {
        auto* made = new CFakeNotificationServer;
        if (!made->Start())
            ADD_FAILURE() << made->Error().toStdString();
        return made;
    }();
    return server;
}

// The unseen application over the shared server, whose records start empty in each test;
// what the program sent it at its end has reached it before the next test begins.
class NotifiedAppFixture : public UnseenAppFixture
{
protected:
    void SetUp() override
    {
        server = SharedNotificationServer();
        server->notified.clear();
        server->closed.clear();
        server->refuseReplace = false;
        UnseenAppFixture::SetUp();
    }

    void TearDown() override
    {
        UnseenAppFixture::TearDown();
        NotificationRoundTrip();
    }

    CFakeNotificationServer* server = nullptr;
};
