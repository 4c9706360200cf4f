// SPDX-License-Identifier: GPL-3.0-or-later
// The real program under a Wayland compositor: a headless Weston or sway of the test's own,
// and the requests the program sends it as the Wayland library logs them (WAYLAND_DEBUG).
#include "tests/support/EventLoopWait.h"
#include "tests/support/FakeNotificationServer.h"
#include "tests/support/MonitorRecorder.h"
#include "tests/support/ProgramEnvironment.h"
#include "tests/support/PulseTestDaemon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Binary()
{
    return qEnvironmentVariable("TAVREL_BINARY_DIR") + QStringLiteral("/tavrel");
}

// The program's side of a compositor of the test's own: its folders, the stand-ins for the
// machine's wake-up tools, and an environment that reaches neither the user's sound server nor
// the user's bus. A compositor fixture starts its compositor and names its socket.
class CompositorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_env = ProgramEnvironment(m_dir.path());
        ASSERT_FALSE(m_env.isEmpty());
        m_env.remove(QStringLiteral("DISPLAY"));
        m_env.remove(QStringLiteral("WAYLAND_DISPLAY"));

        StartCompositor();
        if (m_socket.isEmpty())
            return;  // skipped or failed with the reason

        m_env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        m_env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        m_env.insert(QStringLiteral("TAVREL_DIAGNOSTICS"), QStringLiteral("1"));
        m_env.insert(QStringLiteral("PULSE_SERVER"),
                     QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("no-sound-server")));
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                     QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("no-bus")));
    }

    // Starts the compositor and sets m_socket to its socket as WAYLAND_DISPLAY names it; leaves
    // it empty after a skip or a failed assertion.
    virtual void StartCompositor() = 0;

    // Waits until the compositor's socket appears in folder, or the compositor ends.
    QString WaitForSocket(const QString& folder, const QString& name = QString())
    {
        for (int i = 0; i < 100 && m_compositor.state() != QProcess::NotRunning; ++i) {
            const QStringList found = QDir(folder).entryList(
                {name.isEmpty() ? QStringLiteral("wayland-*") : name}, QDir::System | QDir::Files);
            for (const QString& entry : found) {
                if (!entry.endsWith(QLatin1String(".lock")))
                    return QDir(folder).filePath(entry);
            }
            m_compositor.waitForFinished(100);
        }
        return QString();
    }

    void TearDown() override
    {
        if (m_compositor.state() != QProcess::NotRunning) {
            m_compositor.terminate();
            if (!m_compositor.waitForFinished(10000))
                m_compositor.kill();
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
    QProcess m_compositor;
    QString m_socket;
};

// A headless Weston at a phone's size.
class WaylandTest : public CompositorTest
{
protected:
    // The size of the output.
    virtual QSize Output() const { return QSize(480, 800); }

    void StartCompositor() override
    {
        const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
        if (weston.isEmpty()) {
            GTEST_SKIP() << "weston is not installed (scripts/setup.sh installs it)";
            return;
        }
        m_compositor.setProcessEnvironment(m_env);
        m_compositor.setProcessChannelMode(QProcess::MergedChannels);
        m_compositor.start(weston,
                           {QStringLiteral("--backend=headless-backend.so"),
                            QStringLiteral("--socket=tavrel-test"),
                            QStringLiteral("--width=%1").arg(Output().width()),
                            QStringLiteral("--height=%1").arg(Output().height()),
                            QStringLiteral("--idle-time=0"), QStringLiteral("--no-config")});
        const QString socket =
            WaitForSocket(m_dir.filePath(QStringLiteral("run")), QStringLiteral("tavrel-test"));
        if (socket.isEmpty())
            GTEST_SKIP() << "weston could not start: "
                         << QString::fromLocal8Bit(m_compositor.readAll()).toStdString();
        if (!socket.isEmpty())
            m_socket = QStringLiteral("tavrel-test");
    }
};

}  // namespace

// How a failed case names its output.
void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << "x" << size.height();
}

namespace {

// The same at each shape of screen the panels are made for: a phone's 480 x 800 and the
// small 240 x 320.
class WaylandOutputTest : public WaylandTest, public ::testing::WithParamInterface<QSize>
{
protected:
    QSize Output() const override { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Outputs, WaylandOutputTest,
                         ::testing::Values(QSize(480, 800), QSize(240, 320)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" +
                                    std::to_string(info.param.height());
                         });

// A headless sway, which offers xdg-activation and brings an activated window's workspace to
// the front. sway refuses to run as root, so a root test runs it as nobody in a folder of its
// own; the program, as root, still reaches the socket.
class SwayTest : public CompositorTest
{
protected:
    void StartCompositor() override
    {
        const QString sway = QStandardPaths::findExecutable(QStringLiteral("sway"));
        if (sway.isEmpty()) {
            GTEST_SKIP() << "sway is not installed (scripts/setup.sh installs it)";
            return;
        }
        EXPECT_TRUE(m_swayDir.isValid());
        const QString home = m_swayDir.path();
        QDir(home).mkpath(QStringLiteral("run"));
        QFile config(QDir(home).filePath(QStringLiteral("config")));
        EXPECT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("output HEADLESS-1 resolution 480x800\n"
                     "xwayland disable\n"
                     "focus_on_window_activation focus\n");
        config.close();
        QStringList command = {sway, QStringLiteral("-c"), config.fileName()};
        if (::geteuid() == 0) {
            const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (setpriv.isEmpty()) {
                GTEST_SKIP() << "sway needs a user other than root, and setpriv is missing";
                return;
            }
            for (const QString& path :
                 {home, QDir(home).filePath(QStringLiteral("run")), config.fileName()})
                EXPECT_EQ(::chown(QFile::encodeName(path).constData(), NOBODY, NOBODY), 0);
            ::chmod(QFile::encodeName(home).constData(), 0755);
            command = QStringList{setpriv, QStringLiteral("--reuid=%1").arg(NOBODY),
                                  QStringLiteral("--regid=%1").arg(NOBODY),
                                  QStringLiteral("--clear-groups")} +
                      command;
        }
        ::chmod(QFile::encodeName(QDir(home).filePath(QStringLiteral("run"))).constData(), 0700);
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir(home).filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        m_compositor.setProcessEnvironment(env);
        m_compositor.setProcessChannelMode(QProcess::MergedChannels);
        const QString program = command.takeFirst();
        m_compositor.start(program, command);
        const QString socket = WaitForSocket(QDir(home).filePath(QStringLiteral("run")));
        const QStringList ipc = QDir(QDir(home).filePath(QStringLiteral("run")))
                                    .entryList({QStringLiteral("sway-ipc.*")}, QDir::System);
        if (socket.isEmpty() || ipc.isEmpty()) {
            GTEST_SKIP() << "sway could not start: "
                         << QString::fromLocal8Bit(m_compositor.readAll()).toStdString();
            return;
        }
        m_ipc = QDir(QDir(home).filePath(QStringLiteral("run"))).filePath(ipc.first());
        m_socket = socket;
    }

    // Asks sway over its IPC socket; returns the answer's JSON.
    QJsonDocument Ask(const QStringList& arguments)
    {
        QProcess message;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SWAYSOCK"), m_ipc);
        message.setProcessEnvironment(env);
        message.start(QStringLiteral("swaymsg"), QStringList{QStringLiteral("-r")} + arguments);
        EXPECT_TRUE(message.waitForFinished(10000));
        return QJsonDocument::fromJson(message.readAllStandardOutput());
    }

    // The workspace that holds the program's window, empty while sway has not mapped it.
    QString WorkspaceOfTheProgram()
    {
        const std::function<QString(const QJsonObject&, const QString&)> find =
            [&find](const QJsonObject& node, const QString& workspace) {
                const QString here =
                    node[QStringLiteral("type")].toString() == QLatin1String("workspace")
                        ? node[QStringLiteral("name")].toString()
                        : workspace;
                if (node[QStringLiteral("app_id")].toString() == QLatin1String("org.tavrel.Tavrel"))
                    return here;
                for (const char* children : {"nodes", "floating_nodes"}) {
                    for (const QJsonValue& child : node[QLatin1String(children)].toArray()) {
                        const QString found = find(child.toObject(), here);
                        if (!found.isEmpty())
                            return found;
                    }
                }
                return QString();
            };
        return find(Ask({QStringLiteral("-t"), QStringLiteral("get_tree")}).object(), QString());
    }

    QString FocusedWorkspace()
    {
        const QJsonArray workspaces =
            Ask({QStringLiteral("-t"), QStringLiteral("get_workspaces")}).array();
        for (const QJsonValue& workspace : workspaces) {
            if (workspace[QStringLiteral("focused")].toBool())
                return workspace[QStringLiteral("name")].toString();
        }
        return QString();
    }

    static constexpr uid_t NOBODY = 65534;
    QTemporaryDir m_swayDir{QDir::tempPath() + QStringLiteral("/tavrel-sway-XXXXXX")};
    QString m_ipc;
};

TEST_P(WaylandOutputTest, TheFullScreenPanelPutsTheWindowInTheCompositorsFullScreenState)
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
        QRegularExpression(QStringLiteral("%1\\.configure\\(%2, %3, ")
                               .arg(QRegularExpression::escape(name))
                               .arg(Output().width())
                               .arg(Output().height()))
            .match(log, asked);
    EXPECT_TRUE(given.hasMatch()) << log.mid(asked, 3000).toStdString();

    // The picture of the window is the count alone on the whole output: no title bar, no
    // soft-key bar.
    const QImage shot(m_dir.filePath(QStringLiteral("shot.png")));
    ASSERT_EQ(shot.size(), Output());
    const QColor background = shot.pixelColor(0, 0);
    for (int x = 0; x < shot.width(); x += 8) {
        EXPECT_EQ(shot.pixelColor(x, shot.height() - 5), background) << x;
        EXPECT_EQ(shot.pixelColor(x, 5), background) << x;
    }
}

// A window asked for at the output's whole size still fits it with the title bar the program
// draws itself, so the soft-key bar stays on the screen.
TEST_P(WaylandOutputTest, TheWindowFitsTheOutputWithItsTitleBar)
{
    const QSize output = Output();
    const QString log = RunSteps(QStringLiteral("wait:500"),
                                 QStringLiteral("%1x%2").arg(output.width()).arg(output.height()));
    if (log.contains(QLatin1String("Could not find the Qt platform plugin")))
        GTEST_SKIP() << "Qt's Wayland platform is not installed (scripts/setup.sh installs it)";
    const QRegularExpression geometry(QStringLiteral(
        "-> xdg_surface@\\d+\\.set_window_geometry\\((-?\\d+), (-?\\d+), (\\d+), (\\d+)\\)"));
    QRegularExpressionMatchIterator matches = geometry.globalMatch(log);
    int count = 0;
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        ++count;
        EXPECT_LE(match.captured(3).toInt(), output.width()) << match.captured(0).toStdString();
        EXPECT_LE(match.captured(4).toInt(), output.height()) << match.captured(0).toStdString();
        // Not made smaller than it needs: the title bar takes at most a tenth of the height.
        EXPECT_GE(match.captured(4).toInt(), output.height() * 9 / 10)
            << match.captured(0).toStdString();
    }
    EXPECT_GT(count, 0) << log.right(3000).toStdString();
}

// The program running on the compositor, with what it logged so far. A failed check leaves
// no program behind.
class CRunningProgram
{
public:
    explicit CRunningProgram(const QProcessEnvironment& env)
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(Binary(), {});
    }
    ~CRunningProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Runs the test's event loop (its bus and notification server answer meanwhile) until
    // the log holds text or the condition is met.
    bool WaitFor(const QString& text)
    {
        return WaitUntil([&] { return m_log.contains(text); });
    }
    template <typename Condition> bool WaitUntil(Condition condition)
    {
        // A start under the sanitizers may take longer than one wait.
        for (int i = 0; i < 3 && !condition(); ++i)
            ProcessUntil([&] {
                m_log += QString::fromLocal8Bit(m_process.readAll());
                return condition();
            });
        return condition();
    }
    // Ends the program as the session would and returns its exit status.
    int End()
    {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        WaitUntil([&] { return m_process.state() == QProcess::NotRunning; });
        return m_process.state() == QProcess::NotRunning ? m_process.exitCode() : -1;
    }
    bool PlatformMissing() const
    {
        return m_log.contains(QLatin1String("Could not find the Qt platform plugin"));
    }
    const QString& Log() const { return m_log; }
    std::string Tail() const { return m_log.right(3000).toStdString(); }

private:
    QProcess m_process;
    QString m_log;
};

// A second start brings the running window forward with the activation token it was started
// with.
TEST_F(SwayTest, ASecondStartActivatesTheWindowWithItsToken)
{
    CRunningProgram first(m_env);
    const bool shown = first.WaitFor(QStringLiteral("first panel shown"));
    if (!shown && first.PlatformMissing())
        GTEST_SKIP() << "Qt's Wayland platform is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(shown) << first.Tail();
    ASSERT_TRUE(first.Log().contains(QLatin1String("\"xdg_activation_v1\""))) << first.Tail();

    QProcess second;
    QProcessEnvironment env = m_env;
    env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("tavrel-test-token"));
    second.setProcessEnvironment(env);
    second.start(Binary(), {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(first.WaitFor(QStringLiteral("show request"))) << first.Tail();
    EXPECT_TRUE(first.WaitFor(QStringLiteral("activate(\"tavrel-test-token\""))) << first.Tail();
    // The given token is used as it is: the program asks for no token of its own.
    EXPECT_FALSE(first.Log().contains(QLatin1String("get_activation_token")));
    EXPECT_EQ(first.End(), 0) << first.Tail();
}

// An end point while the window is on another workspace: nobody prompted the program, so it
// asks the compositor for a token of its own and activates its window with it, and sway
// brings the window's workspace back.
TEST_F(SwayTest, AnEndPointOnAnotherWorkspaceAsksToBeActivated)
{
    // With a sound server: an alert that cannot sound tells the user in a window of its own,
    // which would come forward by itself.
    CPulseTestDaemon daemon;
    ASSERT_TRUE(daemon.Start()) << daemon.Error();
    m_env.insert(QStringLiteral("PULSE_SERVER"), QString::fromStdString(daemon.Server()));
    CFakeNotificationServer server;
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), server.Address());
    CRunningProgram program(m_env);
    const bool shown = program.WaitFor(QStringLiteral("first panel shown"));
    if (!shown && program.PlatformMissing())
        GTEST_SKIP() << "Qt's Wayland platform is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(shown) << program.Tail();
    // The first panel is shown before the compositor has mapped the window: moving to another
    // workspace before that would map it there.
    ASSERT_TRUE(program.WaitUntil([&] { return WorkspaceOfTheProgram() == QStringLiteral("1"); }))
        << program.Tail();
    ASSERT_EQ(FocusedWorkspace(), QStringLiteral("1"));
    Ask({QStringLiteral("workspace"), QStringLiteral("2")});
    ASSERT_EQ(FocusedWorkspace(), QStringLiteral("2"));

    QProcess start;
    start.setProcessEnvironment(m_env);
    start.start(Binary(), {QStringLiteral("--start"), QStringLiteral("0:02")});
    ASSERT_TRUE(program.WaitUntil([&] { return start.state() == QProcess::NotRunning; }));
    ASSERT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();

    // The token the compositor made for the program is the one the window is activated with.
    const QRegularExpression made(
        QStringLiteral("xdg_activation_token_v1@\\d+\\.done\\(\"([^\"]+)\"\\)"));
    ASSERT_TRUE(program.WaitUntil([&] { return made.match(program.Log()).hasMatch(); }))
        << program.Tail();
    const QString token = made.match(program.Log()).captured(1);
    EXPECT_TRUE(program.Log().contains(QLatin1String("set_app_id(\"org.tavrel.Tavrel\")")));
    EXPECT_TRUE(program.WaitFor(QStringLiteral("activate(\"%1\"").arg(token))) << program.Tail();
    EXPECT_TRUE(program.WaitUntil([&] { return FocusedWorkspace() == QStringLiteral("1"); }))
        << program.Tail();
    // The compositor brought the window forward, but the notification was on its way already.
    EXPECT_TRUE(program.WaitUntil([&] { return !server.notified.empty(); }));
    EXPECT_EQ(program.End(), 0) << program.Tail();
}

// A count runs to its end point on the compositor: the alert rings on the sound server, and
// the window nobody has focused tells the desktop with its notification, whose Stop ends the
// sound. Weston offers no xdg-activation, so the window cannot come forward: the notification
// is the way.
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

    // The quiet notice of the running count comes first; the end point's replaces it.
    const auto alert = [&] {
        return std::find_if(server.notified.begin(), server.notified.end(), [](const auto& n) {
            return n.hints.value(QStringLiteral("urgency")).toInt() == 2;
        });
    };
    ASSERT_TRUE(ProcessUntil([&] { return read() || alert() != server.notified.end(); }))
        << log.right(3000).toStdString();
    const CFakeNotificationServer::Notified notice = *alert();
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
    // Half a second of the sink's own time for what was on its way, then one second that
    // must be quiet.
    const size_t stoppedAt = recorder.SampleCount();
    ASSERT_TRUE(ProcessUntil([&] {
        return recorder.SampleCount() >= stoppedAt + size_t(CMonitorRecorder::RATE / 2);
    }));
    const size_t quietFrom = recorder.SampleCount();
    ASSERT_TRUE(ProcessUntil([&] {
        return recorder.SampleCount() >= quietFrom + size_t(CMonitorRecorder::RATE);
    }));
    EXPECT_EQ(CMonitorRecorder::CountLoud(recorder.Samples(), quietFrom), 0u)
        << "the sound played on after Stop";

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(ProcessUntil([&] { return read() || program.state() == QProcess::NotRunning; }));
    EXPECT_EQ(program.exitCode(), 0) << log.right(3000).toStdString();
    recorder.Stop();
}

}  // namespace
