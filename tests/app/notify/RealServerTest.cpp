// SPDX-License-Identifier: GPL-3.0-or-later
// The end point's notification on a real notification server: dunst on a private X server and
// bus, asked through its own control tool what it shows and what it has closed. Skipped where
// dunst or Xvfb is missing.
#include "app/TimerApp.h"
#include "count/CountMode.h"
#include "panels/PanelBase.h"
#include "platform/clock/ManualClock.h"
#include "platform/store/RegistryStore.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Window.h"
#include "tests/app/notify/UnseenAppFixture.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FakeEngineOutput.h"
#include "tests/support/FakeNotificationServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Xvfb and dunst for the whole run: the session bus of a process is connected once.
class CDunst
{
public:
    bool Start()
    {
        for (const char* program : {"dunst", "dunstctl", "Xvfb"}) {
            if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty()) {
                m_error = QStringLiteral("%1 is not installed (scripts/setup.sh installs it)")
                              .arg(QLatin1String(program));
                return false;
            }
        }
        if (!m_bus.Start(false)) {
            m_error = m_bus.Error();
            return false;
        }
        m_xvfb.setStandardErrorFile(QProcess::nullDevice());
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("640x480x24"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray display;
        for (int i = 0; i < 100 && !display.contains('\n'); ++i) {
            m_xvfb.waitForReadyRead(100);
            display += m_xvfb.readAllStandardOutput();
        }
        if (!display.contains('\n')) {
            m_error = QStringLiteral("Xvfb did not start");
            return false;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display.trimmed());
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path());
        m_dunst.setProcessEnvironment(env);
        m_dunst.setStandardOutputFile(QProcess::nullDevice());
        m_dunst.setStandardErrorFile(QProcess::nullDevice());
        // The built-in settings, none of the user's.
        QFile config(m_home.filePath(QStringLiteral("dunstrc")));
        if (!config.open(QIODevice::WriteOnly)) {
            m_error = QStringLiteral("no settings file for dunst");
            return false;
        }
        config.close();
        m_dunst.start(QStringLiteral("dunst"), {QStringLiteral("-config"), config.fileName()});
        for (int i = 0; i < 100; ++i) {
            if (Control({QStringLiteral("is-paused")}).has_value())
                return true;
            m_dunst.waitForFinished(100);
        }
        m_error = QStringLiteral("dunst did not come on the bus");
        return false;
    }

    ~CDunst()
    {
        for (QProcess* process : {&m_dunst, &m_xvfb}) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
        }
    }

    // Runs dunstctl; its output, or nothing when it failed.
    std::optional<QByteArray> Control(const QStringList& arguments)
    {
        QProcess control;
        control.start(QStringLiteral("dunstctl"), arguments);
        if (!control.waitForFinished(5000) || control.exitCode() != 0)
            return std::nullopt;
        return control.readAllStandardOutput();
    }

    int Displayed()
    {
        const std::optional<QByteArray> count =
            Control({QStringLiteral("count"), QStringLiteral("displayed")});
        return count ? count->trimmed().toInt() : -1;
    }

    // The notifications dunst has closed, newest first, as its history gives them.
    QJsonArray History()
    {
        const std::optional<QByteArray> history = Control({QStringLiteral("history")});
        if (!history)
            return {};
        return QJsonDocument::fromJson(*history)
            .object()[QStringLiteral("data")]
            .toArray()
            .at(0)
            .toArray();
    }

    QString Error() const { return m_error; }

private:
    CFakeNotificationServer m_bus;
    QProcess m_xvfb;
    QProcess m_dunst;
    QTemporaryDir m_home;
    QString m_error;
};

CDunst* g_dunst = nullptr;

CDunst* Dunst()
{
    return g_dunst;
}

// Starts the servers before the first test and ends them after the last, so that no process
// of theirs outlives the run.
class CDunstEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        g_dunst = new CDunst;
        m_started = g_dunst->Start();
    }
    void TearDown() override
    {
        delete g_dunst;
        g_dunst = nullptr;
    }
    static bool Started() { return m_started; }

private:
    static inline bool m_started = false;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new CDunstEnvironment);

// A value of a notification in dunst's history ({"type": ..., "data": value}).
QString Value(const QJsonValue& notification, const char* key)
{
    return notification[QLatin1String(key)][QStringLiteral("data")].toVariant().toString();
}

class RealServerTest : public UnseenAppFixture
{
protected:
    void SetUp() override
    {
        if (!CDunstEnvironment::Started())
            GTEST_SKIP() << Dunst()->Error().toStdString();
        UnseenAppFixture::SetUp();
    }
};

// The server shows the alert's notice with what the program sent, and takes it back when the
// alert is stopped in the window; an alert nobody answered leaves the quiet missed notice.
TEST_F(RealServerTest, TheServerShowsTheAlertAndTakesItBackAtAStopInTheWindow)
{
    CDunst& dunst = *Dunst();
    dunst.Control({QStringLiteral("close-all")});
    ASSERT_TRUE(ProcessUntil([&] { return dunst.Displayed() == 0; }));
    RunToEndPoint(COUNT_MODE_STOP);
    QString shown;
    m_app->Formats().GetDisplayText(shown);
    ASSERT_TRUE(ProcessUntil([&] { return dunst.Displayed() == 1; }));

    m_panel->OnCommand(ID_START_STOP);
    ASSERT_TRUE(ProcessUntil([&] { return dunst.Displayed() == 0; }))
        << "the notice stayed after the stop in the window";
    const QJsonArray history = dunst.History();
    ASSERT_FALSE(history.isEmpty());
    const QJsonValue notice = history.at(0);
    EXPECT_EQ(Value(notice, "appname"), QStringLiteral("Tavrel"));
    // The server took the actions: activating the notice is its default.
    EXPECT_EQ(Value(notice, "default_action_name"), QStringLiteral("default"));
    EXPECT_TRUE(Value(notice, "body").contains(shown) || Value(notice, "summary").contains(shown))
        << Value(notice, "summary").toStdString() << " / " << Value(notice, "body").toStdString();
    EndAlert();
    m_app->Count().ClearCount();

    // An alert that ends by itself: the missed notice replaces the alert's, quietly.
    RunToEndPoint(COUNT_MODE_STOP);
    ASSERT_TRUE(ProcessUntil([&] { return dunst.Displayed() == 1; }));
    EndAlert();
    ProcessFor(500);
    ASSERT_EQ(dunst.Displayed(), 1);
    dunst.Control({QStringLiteral("close")});
    ASSERT_TRUE(ProcessUntil([&] { return dunst.Displayed() == 0; }));
    const QJsonValue missed = dunst.History().at(0);
    EXPECT_EQ(Value(missed, "appname"), QStringLiteral("Tavrel"));
    EXPECT_TRUE(Value(missed, "body").startsWith(QLatin1String("Missed alert at ")))
        << Value(missed, "body").toStdString();
}

}  // namespace
