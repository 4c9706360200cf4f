// The real program under a Wayland compositor: a headless Weston of the test's own, and the
// requests the program sends it as the Wayland library logs them (WAYLAND_DEBUG).
#include "tests/support/EventLoopWait.h"
#include "tests/support/FakeNotificationServer.h"
#include "tests/support/MonitorRecorder.h"
#include "tests/support/PulseTestDaemon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace {

QString Binary()
{
    return qEnvironmentVariable("TAVREL_BINARY_DIR") + QStringLiteral("/tavrel");
}

class WaylandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
        if (weston.isEmpty())
            GTEST_SKIP() << "weston is not installed (scripts/setup.sh installs it)";
        for (const char* folder : {"config", "run", "bin"})
            QDir(m_dir.path()).mkpath(QLatin1String(folder));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // No wake-up of the machine is scheduled by a test.
        for (const char* name : {"systemd-run", "systemctl"}) {
            QFile script(m_dir.filePath(QStringLiteral("bin/") + QLatin1String(name)));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nexit 1\n");
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        m_env.remove(QStringLiteral("DISPLAY"));

        m_weston.setProcessEnvironment(m_env);
        m_weston.setProcessChannelMode(QProcess::MergedChannels);
        m_weston.start(weston, {QStringLiteral("--backend=headless-backend.so"),
                                QStringLiteral("--socket=tavrel-test"),
                                QStringLiteral("--width=480"), QStringLiteral("--height=800"),
                                QStringLiteral("--idle-time=0"), QStringLiteral("--no-config")});
        const QString socket = m_dir.filePath(QStringLiteral("run/tavrel-test"));
        for (int i = 0;
             i < 100 && !QFileInfo::exists(socket) && m_weston.state() != QProcess::NotRunning; ++i)
            m_weston.waitForFinished(100);
        if (!QFileInfo::exists(socket))
            GTEST_SKIP() << "weston could not start: "
                         << QString::fromLocal8Bit(m_weston.readAll()).toStdString();

        m_env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("tavrel-test"));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        m_env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        m_env.insert(QStringLiteral("TAVREL_DIAGNOSTICS"), QStringLiteral("1"));
        m_env.insert(QStringLiteral("PULSE_SERVER"),
                     QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("no-sound-server")));
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                     QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("no-bus")));
        m_env.insert(QStringLiteral("PATH"), m_dir.filePath(QStringLiteral("bin")) +
                                                 QLatin1Char(':') + m_env.value("PATH"));
    }

    void TearDown() override
    {
        if (m_weston.state() != QProcess::NotRunning) {
            m_weston.terminate();
            if (!m_weston.waitForFinished(10000))
                m_weston.kill();
        }
    }

    // Runs the program through the screenshot steps and returns what it logged; the steps
    // end with the picture, which also ends the program.
    QString RunSteps(const QString& steps, const QString& size = QString())
    {
        QProcess program;
        QProcessEnvironment env = m_env;
        if (!size.isEmpty())
            env.insert(QStringLiteral("TAVREL_SCREENSHOT_SIZE"), size);
        env.insert(QStringLiteral("TAVREL_SCREENSHOT"), m_dir.filePath(QStringLiteral("shot.png")));
        env.insert(QStringLiteral("TAVREL_SCREENSHOT_STEPS"), steps);
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(Binary(), {});
        EXPECT_TRUE(program.waitForFinished(60000)) << "tavrel did not end";
        const QString log = QString::fromLocal8Bit(program.readAll());
        EXPECT_EQ(program.exitCode(), 0) << log.right(3000).toStdString();
        return log;
    }

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    QProcess m_weston;
};

TEST_F(WaylandTest, TheFullScreenPanelPutsTheWindowInTheCompositorsFullScreenState)
{
    const QString log = RunSteps(QStringLiteral("1029,wait:1000"));
    if (log.contains(QLatin1String("Could not find the Qt platform plugin")))
        GTEST_SKIP() << "Qt's Wayland platform is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(log.contains(QLatin1String("first panel shown"))) << log.right(3000).toStdString();

    // The window maps as the program's own, named by its application id.
    const QRegularExpressionMatch toplevel =
        QRegularExpression(
            QStringLiteral("-> (xdg_toplevel@\\d+)\\.set_app_id\\(\"org\\.tavrel\\.Tavrel\"\\)"))
            .match(log);
    ASSERT_TRUE(toplevel.hasMatch()) << log.right(3000).toStdString();
    const QString name = toplevel.captured(1);

    // The full-screen panel asks for the full-screen state, and the compositor gives the
    // window the whole output for it.
    const qsizetype asked = log.indexOf(QStringLiteral("-> %1.set_fullscreen(").arg(name));
    ASSERT_GE(asked, 0) << log.right(3000).toStdString();
    const QRegularExpressionMatch given =
        QRegularExpression(
            QStringLiteral("%1\\.configure\\(480, 800, ").arg(QRegularExpression::escape(name)))
            .match(log, asked);
    EXPECT_TRUE(given.hasMatch()) << log.mid(asked, 3000).toStdString();

    // The picture of the window is the count alone on the whole output: no title bar, no
    // soft-key bar.
    const QImage shot(m_dir.filePath(QStringLiteral("shot.png")));
    ASSERT_EQ(shot.size(), QSize(480, 800));
    const QColor background = shot.pixelColor(0, 0);
    for (int x = 0; x < shot.width(); x += 8) {
        EXPECT_EQ(shot.pixelColor(x, shot.height() - 5), background) << x;
        EXPECT_EQ(shot.pixelColor(x, 5), background) << x;
    }
}

// A window asked for at the output's whole size still fits it with the title bar the program
// draws itself, so the soft-key bar stays on the screen.
TEST_F(WaylandTest, TheWindowFitsTheOutputWithItsTitleBar)
{
    const QString log = RunSteps(QStringLiteral("wait:500"), QStringLiteral("480x800"));
    if (log.contains(QLatin1String("Could not find the Qt platform plugin")))
        GTEST_SKIP() << "Qt's Wayland platform is not installed (scripts/setup.sh installs it)";
    const QRegularExpression geometry(QStringLiteral(
        "-> xdg_surface@\\d+\\.set_window_geometry\\((-?\\d+), (-?\\d+), (\\d+), (\\d+)\\)"));
    QRegularExpressionMatchIterator matches = geometry.globalMatch(log);
    int count = 0;
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        ++count;
        EXPECT_LE(match.captured(3).toInt(), 480) << match.captured(0).toStdString();
        EXPECT_LE(match.captured(4).toInt(), 800) << match.captured(0).toStdString();
        // Not made smaller than it needs: the title bar takes at most a tenth of the height.
        EXPECT_GE(match.captured(4).toInt(), 720) << match.captured(0).toStdString();
    }
    EXPECT_GT(count, 0) << log.right(3000).toStdString();
}

// A second start brings the running window forward with the activation token it was started
// with, where the compositor offers xdg-activation.
TEST_F(WaylandTest, ASecondStartActivatesTheWindowWithItsToken)
{
    QProcess first;
    first.setProcessEnvironment(m_env);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(Binary(), {});
    ASSERT_TRUE(first.waitForStarted());
    QString log;
    const auto waitFor = [&](const char* text) {
        for (int i = 0; i < 300 && !log.contains(QLatin1String(text)); ++i) {
            first.waitForReadyRead(100);
            log += QString::fromLocal8Bit(first.readAll());
        }
        return log.contains(QLatin1String(text));
    };
    const bool shown = waitFor("first panel shown");
    if (!shown && log.contains(QLatin1String("Could not find the Qt platform plugin")))
        GTEST_SKIP() << "Qt's Wayland platform is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(shown) << log.right(3000).toStdString();
    const bool offered = log.contains(QLatin1String("\"xdg_activation_v1\""));

    QProcess second;
    QProcessEnvironment env = m_env;
    env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("tavrel-test-token"));
    second.setProcessEnvironment(env);
    second.start(Binary(), {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(waitFor("show request")) << log.right(3000).toStdString();
    if (offered) {
        EXPECT_TRUE(waitFor("activate(\"tavrel-test-token\"")) << log.right(3000).toStdString();
    }
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(15000));
    if (!offered)
        GTEST_SKIP() << "this compositor offers no xdg-activation; the show request arrived";
}

// A count runs to its end point on the compositor: the alert rings on the sound server, and
// the window nobody has focused tells the desktop with its notification, whose Stop ends the
// sound. The end point's request to come forward reaches a compositor only with a token (see
// CMainFrame::BringToFront), which an unprompted end point lacks: the notification is the way.
TEST_F(WaylandTest, ACountRingsAtItsEndPointAndIsToldByItsNotification)
{
    CPulseTestDaemon daemon;
    ASSERT_TRUE(daemon.Start()) << daemon.Error();
    CMonitorRecorder recorder(daemon.Server());
    ASSERT_TRUE(recorder.Start());
    CFakeNotificationServer server;
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    m_env.insert(QStringLiteral("PULSE_SERVER"), QString::fromStdString(daemon.Server()));
    m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), server.Address());

    QProcess program;
    // A failed check leaves no program behind on the compositor.
    struct CEndOnReturn
    {
        QProcess& process;
        ~CEndOnReturn()
        {
            if (process.state() != QProcess::NotRunning) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
    } endOnReturn{program};
    program.setProcessEnvironment(m_env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(Binary(), {});
    ASSERT_TRUE(program.waitForStarted());
    QString log;
    const auto read = [&] {
        log += QString::fromLocal8Bit(program.readAll());
        return false;
    };
    // The event loop runs meanwhile, so the test's notification server answers the program.
    // A start under the sanitizers may take longer than one wait.
    for (int i = 0; i < 3 && !log.contains(QLatin1String("first panel shown")); ++i)
        ProcessUntil([&] { return read() || log.contains(QLatin1String("first panel shown")); });
    if (!log.contains(QLatin1String("first panel shown")) &&
        log.contains(QLatin1String("Could not find the Qt platform plugin")))
        GTEST_SKIP() << "Qt's Wayland platform is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(log.contains(QLatin1String("first panel shown"))) << log.right(3000).toStdString();

    QProcess start;
    start.setProcessEnvironment(m_env);
    start.start(Binary(), {QStringLiteral("--start"), QStringLiteral("0:02")});
    ASSERT_TRUE(ProcessUntil([&] { return read() || start.state() == QProcess::NotRunning; }));
    ASSERT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();

    ASSERT_TRUE(ProcessUntil([&] { return read() || !server.notified.empty(); }))
        << log.right(3000).toStdString();
    const CFakeNotificationServer::Notified notice = server.notified[0];
    EXPECT_EQ(notice.appName, QStringLiteral("Tavrel"));
    EXPECT_EQ(notice.hints.value(QStringLiteral("urgency")).toInt(), 2);
    EXPECT_EQ(notice.hints.value(QStringLiteral("desktop-entry")).toString(),
              QStringLiteral("org.tavrel.Tavrel"));
    EXPECT_TRUE(notice.actions.contains(QStringLiteral("stop")));

    ASSERT_TRUE(ProcessUntil([&] {
        return read() || recorder.LoudCount() > size_t(CMonitorRecorder::RATE / 10);
    })) << "less than 0.1 s of sound reached the sink";

    // Stop on the notification stops the sound and withdraws the notification.
    server.InvokeAction(notice.id, QStringLiteral("stop"));
    EXPECT_TRUE(ProcessUntil([&] {
        return read() || std::find(server.closed.begin(), server.closed.end(), notice.id) !=
                             server.closed.end();
    }));
    ProcessFor(500);
    const size_t quietFrom = recorder.SampleCount();
    ProcessFor(1000);
    EXPECT_EQ(CMonitorRecorder::CountLoud(recorder.Samples(), quietFrom), 0u)
        << "the sound played on after Stop";

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(ProcessUntil([&] { return read() || program.state() == QProcess::NotRunning; }));
    EXPECT_EQ(program.exitCode(), 0) << log.right(3000).toStdString();
    recorder.Stop();
}

}  // namespace
