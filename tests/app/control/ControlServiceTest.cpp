// SPDX-License-Identifier: GPL-3.0-or-later
// A request from the bus does on the panel shown what the user's own Start, Stop and Clear
// do there, and is refused where the user could not do the same; the display text goes out
// once per change. The application runs in the test on a manual clock.
#include "app/TimerApp.h"
#include "count/CountMode.h"
#include "panels/PanelBase.h"
#include "panels/PanelTenKey.h"
#include "platform/clock/ManualClock.h"
#include "platform/store/RegistryStore.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Window.h"
#include "tests/support/BusRoundTrip.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FakeEngineOutput.h"
#include "tests/support/FakeNotificationServer.h"
#include "tests/support/ModalDriver.h"

#include <QAbstractButton>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString NAME = QStringLiteral("org.tavrel.Tavrel");
const QString PATH = QStringLiteral("/org/tavrel/Tavrel");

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

class CTextRecorder : public QObject
{
    Q_OBJECT

public:
    QStringList texts;

public slots:
    void Changed(const QString& text) { texts << text; }
};

// The names the bus says have left it.
class CNameWatch : public QObject
{
    Q_OBJECT

public:
    QStringList left;

public slots:
    void Changed(const QString& name, const QString&, const QString& owner)
    {
        if (owner.isEmpty())
            left << name;
    }
};

class ControlServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Bus()->Address().isEmpty());
        m_store = CRegistryStore::OpenInMemory();
        SetMessageBoxAnswerer([](const MessageBoxRecord&) { return IDOK; });
        CAppEnvironment environment;
        environment.store = m_store.get();
        environment.clock = &m_clock;
        environment.showWindow = false;
        environment.output = &m_output;
        environment.deviceRoots.sysfsRoot = m_devices.path();
        environment.deviceRoots.devfsRoot = m_devices.path();
        m_app = std::make_unique<CTimerApp>(environment);
        ASSERT_TRUE(m_app->InitInstance());
        m_app->Control().Publish(Bus()->Address());
        ASSERT_TRUE(m_app->Control().IsPublished());
        m_client = QDBusConnection::connectToBus(Bus()->Address(), QStringLiteral("client"));
        ASSERT_TRUE(m_client.isConnected());
        ASSERT_TRUE(ProcessUntil(
            [this] { return m_client.interface()->isServiceRegistered(NAME).value(); }));
    }

    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        m_app->ExitInstance();
        m_app.reset();
        SetMessageBoxAnswerer({});
    }

    // Calls the program in this process: the answer comes through the event loop.
    QDBusMessage Call(const QString& method, const QVariantList& arguments = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(NAME, PATH, NAME, method);
        call.setArguments(arguments);
        QDBusPendingCall pending = m_client.asyncCall(call);
        EXPECT_TRUE(ProcessUntil([&pending] { return pending.isFinished(); }));
        return pending.reply();
    }

    QDBusMessage Start(qlonglong seconds, uint mode, qlonglong snooze = 0)
    {
        return Call(QStringLiteral("Start"), {seconds, mode, snooze});
    }

    CPanelBase* Panel() { return dynamic_cast<CPanelBase*>(m_app->CurrentPanel()); }

    // A property read of the program: what it sent this caller before has come by its answer.
    bool RoundTripToProgram()
    {
        QDBusMessage get = QDBusMessage::createMethodCall(
            NAME, PATH, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << NAME << QStringLiteral("DisplayText");
        return RoundTrip(m_client, get);
    }

    // One tick of the panel's timer, as the window system gives it, ms later.
    void Tick(uint32_t ms)
    {
        m_clock.AdvanceMs(ms);
        SendMessage(Panel()->GetSafeHwnd(), WM_TIMER, m_app->Count().Engine().GetTickTimerId());
    }

    std::unique_ptr<CRegistryStore> m_store;
    CManualClock m_clock;
    CFakeEngineOutput m_output{&m_clock};
    QTemporaryDir m_devices;
    std::unique_ptr<CTimerApp> m_app;
    QDBusConnection m_client{QString()};
};

TEST_F(ControlServiceTest, AStartFromTheBusIsTheUsersStartOnThePanelShown)
{
    const struct
    {
        const char* what;
        bool tenKey;
        qlonglong seconds;
        uint mode;
        qlonglong snooze;
        int64_t listData;  // the After Countdown entry that reads as the mode
        uint32_t valueMs;
    } cases[] = {
        {"Repeat on Simple", false, 300, COUNT_MODE_REPEAT, 0, CTimerCount::DATA_REPEAT, 300000},
        {"Snooze on Simple", false, 60, COUNT_MODE_SNOOZE, 180, 180000, 60000},
        {"the first snooze", false, 60, COUNT_MODE_SNOOZE, 0, 60000, 60000},
        {"Count Up on Simple", false, 0, COUNT_MODE_COUNT_UP, 0, CTimerCount::DATA_COUNT_UP, 0},
        {"Continue on 10 Key", true, 90, COUNT_MODE_CONTINUE, 0, CTimerCount::DATA_CONTINUE, 90000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case calls as a caller of its own: three requests a case would soon use up
        // the budget one caller has.
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        m_client = QDBusConnection::connectToBus(Bus()->Address(), QStringLiteral("client"));
        ASSERT_TRUE(m_client.isConnected());
        if (c.tenKey) {
            m_app->ShowTenKeyPanel();
            // A time half typed on the keypad gives way to the one asked for.
            Panel()->OnCommand(CPanelTenKey::IDC_KEY_7);
            ASSERT_TRUE(m_app->Count().IsTenKeyEntry());
        } else {
            m_app->ShowSimplePanel();
        }
        CPanelBase* panel = Panel();
        ASSERT_NE(panel, nullptr);
        const QDBusMessage reply = Start(c.seconds, c.mode, c.snooze);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();

        EXPECT_TRUE(m_app->Count().Engine().IsRunning());
        EXPECT_FALSE(m_app->Count().IsTenKeyEntry());
        EXPECT_EQ(m_app->Count().GetMode(), c.mode);
        EXPECT_EQ(m_app->Count().GetCountValue(), c.valueMs);
        if (c.mode == COUNT_MODE_SNOOZE) {
            EXPECT_EQ(int64_t(m_app->Count().GetSnoozeInterval()), c.listData);
        }
        // The panel tells the truth: Stop on its button, the mode in its list.
        EXPECT_EQ(panel->Item<QAbstractButton>(CPanelBase::IDC_START)->text().remove('&'),
                  QStringLiteral("Stop"));
        CPanelModeList& list = panel->ModeList();
        ASSERT_GE(list.GetCurSel(), 0);
        EXPECT_EQ(list.GetItemData(list.GetCurSel()), c.listData);

        ASSERT_EQ(Call(QStringLiteral("Stop")).arguments().value(0), true);
        EXPECT_FALSE(m_app->Count().IsCountBusy(Busy::CountingOrPlaying));
        EXPECT_EQ(panel->Item<QAbstractButton>(CPanelBase::IDC_START)->text().remove('&'),
                  QStringLiteral("Start"));
        ASSERT_EQ(Call(QStringLiteral("Clear")).type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(m_app->Count().GetCountValue(), 0u);
    }
}

TEST_F(ControlServiceTest, RefusedWhileADialogIsOpenAndOnAPanelThatDoesNotCount)
{
    QDBusMessage whileOpen;
    WhenModal([&](QWidget* modal) {
        whileOpen = Start(60, COUNT_MODE_STOP);
        modal->close();
    });
    m_app->OnCommand(ID_APP_ABOUT);
    EXPECT_EQ(whileOpen.errorName(), QStringLiteral("org.tavrel.Tavrel.Error.Busy"));
    EXPECT_TRUE(whileOpen.errorMessage().contains(QLatin1String("dialog")));
    EXPECT_FALSE(m_app->Count().Engine().IsRunning());
    EXPECT_EQ(m_app->Count().GetCountValue(), 0u);

    m_app->ShowAlarmClockPanel();
    for (const QString& method : {QStringLiteral("Start"), QStringLiteral("Clear")}) {
        const QDBusMessage reply =
            method == QLatin1String("Start") ? Start(60, COUNT_MODE_STOP) : Call(method);
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.tavrel.Tavrel.Error.NotCounting"));
    }
    EXPECT_FALSE(m_app->Count().Engine().IsRunning());
}

// Without a follower the text goes out when the count starts, ends and when its minute
// changes; while one follows, at every change, once each.
TEST_F(ControlServiceTest, TheDisplayTextGoesOutPerChangeOnlyWhileFollowed)
{
    CTextRecorder recorder;
    ASSERT_TRUE(m_client.connect(NAME, PATH, NAME, QStringLiteral("DisplayTextChanged"), &recorder,
                                 SLOT(Changed(QString))));
    ASSERT_EQ(Start(62, COUNT_MODE_STOP).type(), QDBusMessage::ReplyMessage);
    for (int tick = 0; tick < 15; ++tick)
        Tick(200);
    EXPECT_TRUE(ProcessUntil([&recorder] { return recorder.texts.size() >= 2; }));
    ASSERT_TRUE(RoundTripToProgram());
    // 01:02 at the start, 00:59 as the minute changed; 01:01 and 01:00 went unsent.
    EXPECT_EQ(recorder.texts, QStringList({QStringLiteral("01:02"), QStringLiteral("00:59")}));

    recorder.texts.clear();
    EXPECT_EQ(Call(QStringLiteral("Follow")).type(), QDBusMessage::ReplyMessage);
    for (int tick = 0; tick < 10; ++tick)
        Tick(200);
    EXPECT_TRUE(ProcessUntil([&recorder] { return recorder.texts.size() >= 2; }));
    ASSERT_TRUE(RoundTripToProgram());
    EXPECT_EQ(recorder.texts, QStringList({QStringLiteral("00:58"), QStringLiteral("00:57")}));
}

// A property read is exact at any moment, also between two ticks of a count nobody sees.
TEST_F(ControlServiceTest, APropertyReadIsTheValueOfThatMoment)
{
    ASSERT_EQ(Start(600, COUNT_MODE_STOP).type(), QDBusMessage::ReplyMessage);
    for (int second = 1; second <= 100; ++second) {
        m_clock.AdvanceMs(1000);  // no tick comes
        QDBusMessage get = QDBusMessage::createMethodCall(
            NAME, PATH, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << NAME << QStringLiteral("Value");
        QDBusPendingCall pending = m_client.asyncCall(get);
        ASSERT_TRUE(ProcessUntil([&pending] { return pending.isFinished(); }));
        const QDBusMessage value = pending.reply();
        ASSERT_EQ(value.type(), QDBusMessage::ReplyMessage) << value.errorMessage().toStdString();
        EXPECT_EQ(value.arguments().value(0).value<QDBusVariant>().variant().toUInt(),
                  uint(600 - second));
        QString shown;
        m_app->Formats().GetDisplayText(shown);
        EXPECT_EQ(shown, CControlService::FormatDuration(600 - second).rightJustified(5, '0'));
    }
}

// The status a bar reads follows the count through its classes: idle, counting with the part
// of its length that has run, ringing at the end point, over while it counts on past it, and
// idle again; each change of class goes out even with no follower.
TEST_F(ControlServiceTest, TheJsonStatusFollowsTheCountThroughItsClasses)
{
    const auto status = [&] {
        QDBusMessage get = QDBusMessage::createMethodCall(
            NAME, PATH, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << NAME << QStringLiteral("StatusJson");
        QDBusPendingCall pending = m_client.asyncCall(get);
        EXPECT_TRUE(ProcessUntil([&pending] { return pending.isFinished(); }));
        const QString text =
            pending.reply().arguments().value(0).value<QDBusVariant>().variant().toString();
        EXPECT_FALSE(text.contains(QLatin1Char('\n')));
        QJsonParseError error{};
        const QJsonObject object = QJsonDocument::fromJson(text.toUtf8(), &error).object();
        EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
        return object;
    };
    CTextRecorder classes;
    m_client.connect(NAME, PATH, NAME, QStringLiteral("StatusJsonChanged"), &classes,
                     SLOT(Changed(QString)));
    QJsonObject now = status();
    EXPECT_EQ(now.value("class").toString(), QStringLiteral("idle"));
    EXPECT_EQ(now.value("percentage").toInt(), 0);
    EXPECT_EQ(now.keys(), (QStringList{"class", "percentage", "text", "tooltip"}));

    ASSERT_EQ(Start(120, COUNT_MODE_CONTINUE).type(), QDBusMessage::ReplyMessage);
    Tick(0);
    now = status();
    EXPECT_EQ(now.value("class").toString(), QStringLiteral("counting"));
    EXPECT_EQ(now.value("percentage").toInt(), 0);
    EXPECT_TRUE(now.value("tooltip").toString().startsWith(QStringLiteral("Ends at ")));
    QString shown;
    m_app->Formats().GetDisplayText(shown);
    EXPECT_EQ(now.value("text").toString(), shown);
    Tick(30000);
    EXPECT_EQ(status().value("percentage").toInt(), 25);

    m_output.outputActive = true;  // the end point's alert plays from its tick on
    Tick(90000);
    now = status();
    EXPECT_EQ(now.value("class").toString(), QStringLiteral("ringing"));
    EXPECT_EQ(now.value("percentage").toInt(), 100);
    m_output.outputActive = false;
    SendMessage(Panel()->GetSafeHwnd(), WM_ACTION_FINISHED, 0);
    Tick(1000);
    EXPECT_EQ(status().value("class").toString(), QStringLiteral("over"));
    Panel()->OnCommand(ID_START_STOP);
    EXPECT_EQ(status().value("class").toString(), QStringLiteral("idle"));

    ASSERT_TRUE(ProcessUntil([&] { return classes.texts.size() >= 4; }));
    QStringList told;
    for (const QString& text : classes.texts) {
        const QString state =
            QJsonDocument::fromJson(text.toUtf8()).object().value("class").toString();
        if (told.isEmpty() || told.back() != state)
            told << state;
    }
    EXPECT_EQ(told, (QStringList{"idle", "counting", "ringing", "over", "idle"}));
}

// The budget of requests is each caller's own: one that floods (Follow among them) is
// refused, another goes on being served.
TEST_F(ControlServiceTest, TheRequestLimitIsCountedPerCaller)
{
    int refused = 0;
    for (int i = 0; i < 200; ++i) {
        if (Call(QStringLiteral("Follow")).errorName() ==
            QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded"))
            ++refused;
    }
    EXPECT_GT(refused, 150);
    QDBusConnection other =
        QDBusConnection::connectToBus(Bus()->Address(), QStringLiteral("other-caller"));
    ASSERT_TRUE(other.isConnected());
    QDBusMessage call = QDBusMessage::createMethodCall(NAME, PATH, NAME, QStringLiteral("Start"));
    call.setArguments({qlonglong(60), uint(COUNT_MODE_STOP), qlonglong(0)});
    QDBusPendingCall pending = other.asyncCall(call);
    ASSERT_TRUE(ProcessUntil([&pending] { return pending.isFinished(); }));
    EXPECT_EQ(pending.reply().type(), QDBusMessage::ReplyMessage)
        << pending.reply().errorMessage().toStdString();
    EXPECT_TRUE(m_app->Count().Engine().IsRunning());
    other = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("other-caller"));
}

// A status bar that follows the text is counted until its connection leaves the bus, so the
// count keeps changing every second for it while nobody sees the window.
TEST_F(ControlServiceTest, AFollowerCountsUntilItLeavesTheBus)
{
    EXPECT_FALSE(m_app->Control().IsFollowed());
    QDBusConnection other =
        QDBusConnection::connectToBus(Bus()->Address(), QStringLiteral("other"));
    ASSERT_TRUE(other.isConnected());
    QDBusMessage call = QDBusMessage::createMethodCall(NAME, PATH, NAME, QStringLiteral("Follow"));
    QDBusPendingCall pending = other.asyncCall(call);
    ASSERT_TRUE(ProcessUntil([&pending] { return pending.isFinished(); }));
    EXPECT_EQ(Call(QStringLiteral("Follow")).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(m_app->Control().IsFollowed());

    // A connection closes with its last reference. Once the bus has told that it left, the
    // program has been told too, before it answers a call made after.
    const QString otherName = other.baseService();
    CNameWatch gone;
    ASSERT_TRUE(m_client.connect(QStringLiteral("org.freedesktop.DBus"),
                                 QStringLiteral("/org/freedesktop/DBus"),
                                 QStringLiteral("org.freedesktop.DBus"),
                                 QStringLiteral("NameOwnerChanged"), &gone,
                                 SLOT(Changed(QString, QString, QString))));
    other = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("other"));
    ASSERT_TRUE(ProcessUntil([&] { return gone.left.contains(otherName); }));
    ASSERT_TRUE(RoundTripToProgram());
    EXPECT_TRUE(m_app->Control().IsFollowed()) << "one follower is still there";
    m_client = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    EXPECT_TRUE(ProcessUntil([this] { return !m_app->Control().IsFollowed(); }));
}

}  // namespace

#include "ControlServiceTest.moc"
