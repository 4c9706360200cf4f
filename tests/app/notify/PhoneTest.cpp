// SPDX-License-Identifier: GPL-3.0-or-later
// At the end point the user's phones are rung (or pinged with the count) through KDE
// Connect's daemon, here a fake that records the calls; the end point's notice says which
// were rung. Without the daemon, or with one that fails or hangs, the alert is as ever.
#include "app/TimerApp.h"
#include "count/CountMode.h"
#include "panels/PanelBase.h"
#include "res/ResourceIds.h"
#include "settings/SettingNames.h"
#include "tests/app/notify/FakeKdeConnect.h"
#include "tests/app/notify/UnseenAppFixture.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FakeNotificationServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <time.h>

namespace {

qint64 MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

const std::vector<CFakeKdeConnect::Device> PHONES = {
    {QStringLiteral("a1b2c3"), QStringLiteral("Pixel 7"), true, true},
    {QStringLiteral("d4e5f6"), QStringLiteral("PinePhone"), true, true},
    {QStringLiteral("0faraway"), QStringLiteral("Tablet"), false, true},
};

class PhoneTest : public NotifiedAppFixture
{
protected:
    void TearDown() override
    {
        NotifiedAppFixture::TearDown();
        daemon.reset();
    }

    void StartDaemon()
    {
        daemon = std::make_unique<CFakeKdeConnect>(server->Address(), PHONES);
        ASSERT_TRUE(daemon->IsOnBus());
    }

    void Choose(int command) { m_app->OnCommand(command); }

    // The calls of a method, by device.
    QStringList Called(const QString& method) const
    {
        QStringList devices;
        for (const auto& call : daemon->calls) {
            if (call.method == method)
                devices << call.device;
        }
        return devices;
    }

    std::unique_ptr<CFakeKdeConnect> daemon;
};

// Ring: each paired device within reach is rung at the end point, and the alert's notice,
// shown first, is told again with their names.
TEST_F(PhoneTest, TheEndPointRingsEveryReachablePhoneAndTheNoticeNamesThem)
{
    StartDaemon();
    Choose(ID_OPTION_RING_PHONE);
    const qint64 before = MonotonicMs();
    RunToEndPoint(COUNT_MODE_CONTINUE);
    ASSERT_TRUE(ProcessUntil([&] { return Called(QStringLiteral("ring")).size() == 2; }));
    const qint64 rungAfterMs = daemon->calls.back().atMs - before;
    EXPECT_EQ(Called(QStringLiteral("ring")),
              (QStringList{QStringLiteral("a1b2c3"), QStringLiteral("d4e5f6")}));
    ASSERT_EQ(Called(QStringLiteral("devices")).size(), 1);
    EXPECT_EQ(daemon->calls.front().text, QStringLiteral("1,1")) << "only reachable, only paired";
    ASSERT_TRUE(ProcessUntil([&] { return server->notified.size() == 2; }));
    EXPECT_EQ(server->notified[1].replacesId, server->notified[0].id);
    EXPECT_TRUE(server->notified[1].body.endsWith(QStringLiteral("\nRang Pixel 7, PinePhone")))
        << server->notified[1].body.toStdString();
    EXPECT_FALSE(server->notified[0].body.contains(QStringLiteral("Rang")));
    // What a measurement reads (no limit is set here): from the count's first tick, a few ms
    // before the end point's, to the last ring the daemon took.
    std::printf("phones rung %lld ms after the count's first tick\n", (long long)rungAfterMs);
    m_panel->OnCommand(ID_START_STOP);
}

// Ping: the text of the count goes to each phone instead; the two choices exclude each other.
TEST_F(PhoneTest, PingSendsTheCountAndTheChoicesExcludeEachOther)
{
    StartDaemon();
    Choose(ID_OPTION_RING_PHONE);
    Choose(ID_OPTION_PING_PHONE);
    EXPECT_EQ(m_app->ReadInt(SettingNames::PHONE_AT_END_POINT), CTimerApp::PHONE_PING);
    RunToEndPoint(COUNT_MODE_STOP);
    ASSERT_TRUE(ProcessUntil([&] { return Called(QStringLiteral("sendPing")).size() == 2; }));
    EXPECT_TRUE(Called(QStringLiteral("ring")).isEmpty());
    for (const auto& call : daemon->calls) {
        if (call.method == QLatin1String("sendPing")) {
            EXPECT_TRUE(call.text.startsWith(QStringLiteral("Tavrel: ")))
                << call.text.toStdString();
        }
    }
    ASSERT_TRUE(ProcessUntil([&] { return server->notified.size() == 2; }));
    EXPECT_TRUE(server->notified[1].body.endsWith(QStringLiteral("\nPinged Pixel 7, PinePhone")));
    m_panel->OnCommand(ID_START_STOP);
    Choose(ID_OPTION_PING_PHONE);
    EXPECT_EQ(m_app->ReadInt(SettingNames::PHONE_AT_END_POINT), 0);
}

// Without KDE Connect, with phones that refuse the ring and with a daemon that never answers, the
// alert rings and is told as ever, and its notice says nothing of phones.
TEST_F(PhoneTest, NoDaemonAFailingOneAndAHangingOneChangeNothingOfTheAlert)
{
    Choose(ID_OPTION_RING_PHONE);
    for (const auto answer : {std::optional<CFakeKdeConnect::Answer>{},
                              std::optional{CFakeKdeConnect::Answer::WithErrors},
                              std::optional{CFakeKdeConnect::Answer::Never}}) {
        SCOPED_TRACE(answer ? int(*answer) : -1);
        server->notified.clear();
        if (answer) {
            StartDaemon();
            daemon->answer = *answer;
        }
        RunToEndPoint(COUNT_MODE_CONTINUE);
        ASSERT_TRUE(ProcessUntil([&] { return server->notified.size() == 1; }));
        if (daemon) {
            ASSERT_TRUE(ProcessUntil([&] { return !Called(QStringLiteral("devices")).isEmpty(); }));
        }
        NotificationRoundTrip();
        EXPECT_EQ(server->notified.size(), 1u);
        EXPECT_FALSE(server->notified[0].body.contains(QStringLiteral("Rang")));
        if (answer == CFakeKdeConnect::Answer::WithErrors) {
            ASSERT_TRUE(ProcessUntil([&] { return Called(QStringLiteral("ring")).size() == 2; }));
            NotificationRoundTrip();
            EXPECT_EQ(server->notified.size(), 1u) << "a phone that refused was named";
        }
        m_panel->OnCommand(ID_START_STOP);
        EndAlert();
        m_panel->OnCommand(CPanelBase::IDC_CLEAR);
        NotificationRoundTrip();
        daemon.reset();
    }
}

}  // namespace
