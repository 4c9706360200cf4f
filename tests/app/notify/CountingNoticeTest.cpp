// SPDX-License-Identifier: GPL-3.0-or-later
// A count that runs while its window is not the active one is shown in one quiet notification,
// told again once a minute and every ten seconds in the last one, whose "+1 min" and Stop act
// on the count, and which the notice of the end point replaces.
#include "app/CountingNotice.h"
#include "app/TimerApp.h"
#include "count/CountMode.h"
#include "panels/PanelBase.h"
#include "settings/DisplayFormatList.h"
#include "tests/app/notify/UnseenAppFixture.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FakeNotificationServer.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

class CountingNoticeTest : public NotifiedAppFixture
{
protected:
    void SetUp() override
    {
        m_countingNotice = true;
        NotifiedAppFixture::SetUp();
    }

    void StartCount(uint32_t ms, uint32_t mode, uint32_t snoozeMs = 0)
    {
        m_app->Count().AddPresetTime(ms, false);
        ASSERT_GE(m_app->Count().StartCount(m_panel->GetSafeHwnd(), mode, snoozeMs), 0);
        // The first tick shows the count, as the panel's Start does.
        Tick(0);
    }

    // One tick of the count ms later, and what the server was sent for it.
    void Tick(int64_t ms)
    {
        CTimerEngine& engine = m_app->Engine();
        m_clock.AdvanceMs(ms);
        ::SendMessage(engine.GetOwner(), WM_TIMER, engine.GetTickTimerId());
        NotificationRoundTrip();
    }

    QString EndsAt(int64_t bootMs) const
    {
        const int64_t utcMs = m_app->Engine().ToUtcMs(bootMs);
        return QStringLiteral("Ends at ") +
               QLocale().toString(QDateTime::fromMSecsSinceEpoch(utcMs).toLocalTime().time(),
                                  QLocale::ShortFormat);
    }

    static QString FirstLine(const CFakeNotificationServer::Notified& notice)
    {
        return notice.body.section(QLatin1Char('\n'), 0, 0);
    }
};

// A 3-minute count ticked every second: told at the start, at 2:00, at 1:00 and every ten
// seconds after, each time in place of the one before with the text shown at that moment,
// and then replaced by the critical notice of the end point.
TEST_F(CountingNoticeTest, ToldEachMinuteThenEveryTenSecondsThenReplacedByTheEndPoint)
{
    StartCount(3 * 60 * 1000, COUNT_MODE_CONTINUE);
    ASSERT_EQ(server->notified.size(), 1u);
    const CFakeNotificationServer::Notified first = server->notified[0];
    EXPECT_EQ(first.hints.value(QStringLiteral("urgency")).toInt(), 0);
    EXPECT_TRUE(first.hints.value(QStringLiteral("resident")).toBool());
    EXPECT_TRUE(first.hints.value(QStringLiteral("suppress-sound")).toBool());
    EXPECT_EQ(first.actions,
              (QStringList{"default", "Show", "stop", "Stop", "add-minute", "+1 min"}));
    EXPECT_EQ(first.body.section(QLatin1Char('\n'), 1), EndsAt(m_app->Engine().EndPointMs()));

    std::vector<QString> shownAtNotice{FirstLine(first)};
    std::vector<uint32_t> valuesAtNotice{180};
    for (int second = 1; second <= 180; ++second) {
        const size_t before = server->notified.size();
        Tick(1000);
        if (server->notified.size() > before && m_app->Count().GetCountValue() != 0) {
            QString shown;
            m_app->Formats().GetDisplayText(shown);
            ASSERT_EQ(server->notified.size(), before + 1) << "at " << second << " s";
            EXPECT_EQ(FirstLine(server->notified.back()), shown);
            valuesAtNotice.push_back(m_app->Count().GetCountValue() / 1000);
        }
    }
    EXPECT_EQ(valuesAtNotice, (std::vector<uint32_t>{180, 120, 60, 50, 40, 30, 20, 10}));
    ASSERT_EQ(server->notified.size(), valuesAtNotice.size() + 1);
    for (size_t i = 1; i < server->notified.size(); ++i)
        EXPECT_EQ(server->notified[i].replacesId, first.id) << "notice " << i << " stacked";
    const CFakeNotificationServer::Notified& end = server->notified.back();
    EXPECT_EQ(end.hints.value(QStringLiteral("urgency")).toInt(), 2) << "no end-point notice";
    EXPECT_TRUE(server->closed.empty());
}

// "+1 min" moves the end point by exactly a minute and tells the new end time at once; Stop
// stops the count and withdraws the notice.
TEST_F(CountingNoticeTest, AddMinuteMovesTheEndPointAndStopStops)
{
    StartCount(5 * 60 * 1000, COUNT_MODE_STOP);
    Tick(2500);
    ASSERT_EQ(server->notified.size(), 1u);
    const uint id = server->notified[0].id;
    const int64_t endBefore = m_app->Engine().EndPointMs();

    server->InvokeAction(id, CCountingNotice::ACTION_ADD_MINUTE);
    ASSERT_TRUE(ProcessUntil([&] { return server->notified.size() == 2; }));
    EXPECT_EQ(m_app->Engine().EndPointMs() - endBefore, 60000);
    EXPECT_EQ(server->notified[1].replacesId, id);
    EXPECT_EQ(server->notified[1].body.section(QLatin1Char('\n'), 1), EndsAt(endBefore + 60000));

    server->InvokeAction(id, QStringLiteral("stop"));
    ASSERT_TRUE(ProcessUntil([&] { return !server->closed.empty(); }));
    EXPECT_FALSE(m_app->Count().IsCountBusy(Busy::CountingOrPlaying));
    EXPECT_EQ(server->closed[0], id);
    NotificationRoundTrip();
    EXPECT_EQ(server->notified.size(), 2u);
}

// What the notice offers follows the mode: a count up has no end time and nothing to add to,
// a Snooze count says its interval.
TEST_F(CountingNoticeTest, CountUpAndSnoozeSayWhatTheirModeHas)
{
    StartCount(0, COUNT_MODE_COUNT_UP);
    ASSERT_EQ(server->notified.size(), 1u);
    EXPECT_FALSE(server->notified[0].body.contains(QStringLiteral("Ends at")));
    EXPECT_FALSE(server->notified[0].actions.contains(CCountingNotice::ACTION_ADD_MINUTE));
    // Counting up, it is told as each minute begins.
    for (int second = 0; second < 60; ++second)
        Tick(1000);
    EXPECT_EQ(server->notified.size(), 2u);
    m_panel->OnCommand(ID_START_STOP);
    NotificationRoundTrip();
    ASSERT_EQ(server->closed.size(), 1u);

    server->notified.clear();
    m_panel->OnCommand(CPanelBase::IDC_CLEAR);
    StartCount(2 * 60 * 1000, COUNT_MODE_SNOOZE, 5 * 60 * 1000);
    ASSERT_EQ(server->notified.size(), 1u);
    EXPECT_TRUE(server->notified[0].body.endsWith(QStringLiteral("\nSnoozes every 5:00")))
        << server->notified[0].body.toStdString();
}

// Closed by the user, it stays away for the rest of the count; turned off, it is never shown
// and one shown goes.
TEST_F(CountingNoticeTest, ClosedByTheUserOrTurnedOffItStaysAway)
{
    StartCount(3 * 60 * 1000, COUNT_MODE_STOP);
    ASSERT_EQ(server->notified.size(), 1u);
    server->SendClosed(server->notified[0].id, 2);
    NotificationRoundTrip();
    for (int second = 0; second < 70; ++second)
        Tick(1000);
    EXPECT_EQ(server->notified.size(), 1u);
    m_panel->OnCommand(ID_START_STOP);

    m_app->WriteInt(SettingNames::COUNTING_NOTICE, 0);
    m_app->LoadPlaySettings();
    m_panel->OnCommand(ID_START_STOP);
    NotificationRoundTrip();
    for (int second = 0; second < 70; ++second)
        Tick(1000);
    EXPECT_EQ(server->notified.size(), 1u);
}

// A server that gives a new id in place of the one to replace still shows one notice: the
// one it left is closed.
TEST_F(CountingNoticeTest, AServerThatDoesNotReplaceStillShowsOne)
{
    server->refuseReplace = true;
    StartCount(3 * 60 * 1000, COUNT_MODE_STOP);
    for (int second = 0; second < 60; ++second)
        Tick(1000);
    ASSERT_EQ(server->notified.size(), 2u);
    ASSERT_NE(server->notified[1].id, server->notified[0].id);
    NotificationRoundTrip();
    EXPECT_EQ(server->closed, (std::vector<uint>{server->notified[0].id}));
}

}  // namespace
