// SPDX-License-Identifier: GPL-3.0-or-later
// The launcher's progress as a dock hears it: an Update when the count starts, at each of its
// minutes while nobody sees the window (at most once a second while one does), urgent while
// the end point rings, and cleared when the count ends.
#include "app/LauncherProgress.h"
#include "app/TimerApp.h"
#include "app/WindowSight.h"
#include "count/CountMode.h"
#include "panels/PanelBase.h"
#include "tests/app/notify/UnseenAppFixture.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FakeNotificationServer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QString MARK_INTERFACE = QStringLiteral("org.tavrel.Test");

// A dock: records every Update on its own connection, and the marks the test sends after
// them, which arrive in the order the program's connection sent them.
class CDockListener : public QObject
{
    Q_OBJECT

public:
    explicit CDockListener(const QString& address)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("dock")))
    {
        m_bus.connect(QString(), CLauncherProgress::OBJECT_PATH, CLauncherProgress::INTERFACE,
                      QStringLiteral("Update"), this, SLOT(OnUpdate(QString, QVariantMap)));
        m_bus.connect(QString(), QStringLiteral("/mark"), MARK_INTERFACE, QStringLiteral("Mark"),
                      this, SLOT(OnMark()));
    }
    ~CDockListener() override { QDBusConnection::disconnectFromBus(QStringLiteral("dock")); }

    struct Update
    {
        QString uri;
        QVariantMap properties;
        int64_t atMs;  // the program's clock when it came
    };
    std::vector<Update> updates;
    const CManualClock* clock = nullptr;

    // Everything sent on the session bus before this has arrived.
    void Sync()
    {
        const int before = m_marks;
        QDBusConnection::sessionBus().send(
            QDBusMessage::createSignal(QStringLiteral("/mark"), MARK_INTERFACE, "Mark"));
        ASSERT_TRUE(ProcessUntil([&] { return m_marks > before; }));
    }

public slots:
    void OnUpdate(const QString& uri, const QVariantMap& properties)
    {
        updates.push_back({uri, properties, clock ? clock->BootMs() : 0});
    }
    void OnMark() { ++m_marks; }

private:
    QDBusConnection m_bus;
    int m_marks = 0;
};

CFakeNotificationServer* Bus()
{
    static CFakeNotificationServer* bus = [] {
        auto* made = new CFakeNotificationServer;
        if (!made->Start(false))
            ADD_FAILURE() << made->Error().toStdString();
        return made;
    }();
    return bus;
}

class LauncherProgressTest : public UnseenAppFixture
{
protected:
    void SetUp() override
    {
        dock = std::make_unique<CDockListener>(Bus()->Address());
        dock->clock = &m_clock;
        UnseenAppFixture::SetUp();
    }
    void TearDown() override
    {
        UnseenAppFixture::TearDown();
        dock.reset();
    }

    void Tick(int64_t ms)
    {
        CTimerEngine& engine = m_app->Engine();
        m_clock.AdvanceMs(ms);
        ::SendMessage(engine.GetOwner(), WM_TIMER, engine.GetTickTimerId());
    }

    static double Progress(const CDockListener::Update& u)
    {
        return u.properties.value(QStringLiteral("progress")).toDouble();
    }
    static qint64 Count(const CDockListener::Update& u)
    {
        return u.properties.value(QStringLiteral("count")).toLongLong();
    }
    static bool Flag(const CDockListener::Update& u, const char* name)
    {
        return u.properties.value(QLatin1String(name)).toBool();
    }

    std::unique_ptr<CDockListener> dock;
};

// Unseen, a 3-minute count ticked five times a second sends one Update at its start, one at
// each minute, an urgent one at the end point, and a cleared one when its alert ends.
TEST_F(LauncherProgressTest, UnseenItIsToldEachMinuteUrgentAtTheEndAndCleared)
{
    m_app->Count().AddPresetTime(3 * 60 * 1000, false);
    ASSERT_GE(m_app->Count().StartCount(m_panel->GetSafeHwnd(), COUNT_MODE_STOP, 0), 0);
    for (int tick = 0; tick < 179 * 5; ++tick)
        Tick(200);
    // The alert plays from the tick that reaches the end point on.
    m_output.outputActive = true;
    for (int tick = 0; tick <= 10 && m_output.plays.empty(); ++tick)
        Tick(200);
    ASSERT_EQ(m_output.plays.size(), 1u);
    m_output.outputActive = false;
    ::SendMessage(m_panel->GetSafeHwnd(), WM_ACTION_FINISHED, 0);
    dock->Sync();

    ASSERT_EQ(dock->updates.size(), 5u);
    for (const auto& u : dock->updates)
        EXPECT_EQ(u.uri, QStringLiteral("application://org.tavrel.Tavrel.desktop"));
    std::vector<qint64> counts;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(Flag(dock->updates[i], "progress-visible"));
        EXPECT_TRUE(Flag(dock->updates[i], "count-visible"));
        EXPECT_FALSE(Flag(dock->updates[i], "urgent"));
        counts.push_back(Count(dock->updates[i]));
    }
    EXPECT_EQ(counts, (std::vector<qint64>{3, 2, 1}));
    EXPECT_NEAR(Progress(dock->updates[1]), 1.0 / 3, 0.002);
    EXPECT_NEAR(Progress(dock->updates[2]), 2.0 / 3, 0.002);
    EXPECT_TRUE(Flag(dock->updates[3], "urgent"));
    const auto& cleared = dock->updates[4];
    EXPECT_FALSE(Flag(cleared, "urgent"));
    EXPECT_FALSE(Flag(cleared, "progress-visible"));
    EXPECT_FALSE(Flag(cleared, "count-visible"));
}

// Seen, the bar moves with the count, but never twice within a second however often the
// display is shown.
TEST_F(LauncherProgressTest, SeenTheBarMovesAtMostOnceASecond)
{
    m_app->MainFrame()->show();
    if (!ProcessUntil([&] { return m_app->Sight().IsSeen(); }))
        GTEST_SKIP() << "the window system did not expose the window";
    m_app->Count().AddPresetTime(60 * 1000, false);
    ASSERT_GE(m_app->Count().StartCount(m_panel->GetSafeHwnd(), COUNT_MODE_STOP, 0), 0);
    for (int tick = 0; tick < 10 * 10; ++tick) {
        Tick(100);
        dock->Sync();
    }
    ASSERT_GE(dock->updates.size(), 9u);
    EXPECT_LE(dock->updates.size(), 11u);
    for (size_t i = 1; i < dock->updates.size(); ++i)
        EXPECT_GE(dock->updates[i].atMs - dock->updates[i - 1].atMs, 1000) << i;
    EXPECT_GT(Progress(dock->updates.back()), Progress(dock->updates.front()));
    m_app->MainFrame()->hide();
}

}  // namespace

#include "LauncherProgressTest.moc"
