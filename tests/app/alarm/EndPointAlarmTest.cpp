// The road of a count through the whole program: the application's count reaches its end
// point on an injected clock, and the machine's own alarm output rings through a real
// PulseAudio daemon, lights the LED, schedules and withdraws the wake-up, and tells the
// owner when it is over.
#include "tests/support/ModalDriver.h"
#include "tests/support/MonitorRecorder.h"
#include "tests/support/PulseTestDaemon.h"

#include "app/TimerApp.h"
#include "count/CountMode.h"
#include "panels/PanelBase.h"
#include "panels/SoundFailureNotice.h"
#include "platform/clock/ManualClock.h"
#include "platform/store/RegistryStore.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Window.h"
#include "settings/ui/SetPatternDlg.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A window that records its messages.
class CRecordingWindow : public IMessageTarget
{
public:
    CRecordingWindow() : m_hwnd(RegisterWindow(this)) {}
    ~CRecordingWindow() override { UnregisterWindow(m_hwnd); }
    LRESULT WindowProc(uint32_t message, WPARAM, LPARAM) override
    {
        if (message == WM_ACTION_FINISHED)
            ++finished;
        return 0;
    }
    bool StartTimer(uint32_t, uint32_t) override { return true; }
    void StopTimer(uint32_t) override {}
    HWND Hwnd() const { return m_hwnd; }
    int finished = 0;

private:
    HWND m_hwnd;
};

void WriteFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(EndPointAlarmTest, ACountRingsAtItsEndPointThroughTheRealOutput)
{
    CPulseTestDaemon daemon;
    ASSERT_TRUE(daemon.Start()) << daemon.Error();
    qputenv("PULSE_SERVER", QByteArray::fromStdString(daemon.Server()));
    CMonitorRecorder recorder(daemon.Server());
    ASSERT_TRUE(recorder.Start());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One notification LED.
    const QString led = dir.filePath(QStringLiteral("sys/class/leds/green:status"));
    WriteFile(led + QStringLiteral("/brightness"), "0\n");
    WriteFile(led + QStringLiteral("/max_brightness"), "255\n");
    WriteFile(led + QStringLiteral("/trigger"), "[none] timer\n");
    // systemd-run and systemctl that only record their arguments.
    const QString log = dir.filePath(QStringLiteral("calls.log"));
    for (const char* name : {"systemd-run", "systemctl"}) {
        const QString script = dir.filePath(QStringLiteral("bin/") + QLatin1String(name));
        WriteFile(script, "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> '" + log.toUtf8() + "'\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.filePath(QStringLiteral("bin"))) + ':' + oldPath);

    std::unique_ptr<CRegistryStore> store = CRegistryStore::OpenInMemory();
    SetMessageBoxAnswerer([](const MessageBoxRecord&) { return IDOK; });
    CManualClock clock;
    CAppEnvironment environment;
    environment.store = store.get();
    environment.clock = &clock;
    environment.showWindow = false;
    environment.deviceRoots.sysfsRoot = dir.filePath(QStringLiteral("sys"));
    environment.deviceRoots.devfsRoot = dir.filePath(QStringLiteral("dev"));
    {
        CTimerApp app(environment);
        ASSERT_TRUE(app.InitInstance());
        // The first-use end action plays a sound; keep it to one play of a short one.
        CActionRecord& action = app.EndAction();
        action.m_playMode = CActionRecord::PLAY_SOUND | CActionRecord::PLAY_LED;
        action.m_soundType = CActionRecord::SOUND_BUILTIN;
        action.m_soundFilePath = QStringLiteral("CHIME2");
        action.m_repeatCount = 1;
        action.m_playVolume = 0xFFFFFFFF;
        action.m_ledAction = CActionRecord::ACTION_ON;

        CRecordingWindow owner;
        app.Count().AddPresetTime(2000, false);
        ASSERT_GE(app.Count().StartCount(owner.Hwnd(), COUNT_MODE_STOP, 0), 0);
        EXPECT_TRUE(ReadFile(log).contains("systemd-run")) << "no wake-up was scheduled";

        int stoppedAt = -1;
        for (int tick = 0; tick < 20 && stoppedAt < 0; ++tick) {
            clock.AdvanceMs(200);
            if (app.Count().OnCountTick() == 1)
                stoppedAt = tick;
        }
        ASSERT_GE(stoppedAt, 0) << "the count did not stop at its end point";
        EXPECT_TRUE(ReadFile(log).contains("systemctl")) << "the wake-up was not withdrawn";

        QElapsedTimer waited;
        waited.start();
        while (owner.finished == 0 && waited.elapsed() < 20000)
            PumpWaitingMessages();
        EXPECT_EQ(owner.finished, 1);
        EXPECT_EQ(ReadFile(led + QStringLiteral("/brightness")).trimmed(), QByteArray("255"));
        EXPECT_GT(recorder.LoudCount(), size_t(CMonitorRecorder::RATE / 10))
            << "less than 0.1 s of sound reached the sink";
        app.ExitInstance();
    }
    recorder.Stop();
    SetMessageBoxAnswerer({});
    qputenv("PATH", oldPath);
}

// A pattern changed in the pattern editor is the one the LED plays at the next end point: the
// first slot made to stay on leaves the LED lit after the alert, where the stored default
// would have ended dark.
TEST(EndPointAlarmTest, AChangedPatternBlinksAtTheNextEndPoint)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString led = dir.filePath(QStringLiteral("sys/class/leds/green:status"));
    WriteFile(led + QStringLiteral("/brightness"), "0\n");
    WriteFile(led + QStringLiteral("/max_brightness"), "255\n");
    WriteFile(led + QStringLiteral("/trigger"), "[none] timer\n");
    for (const char* name : {"systemd-run", "systemctl"}) {
        const QString script = dir.filePath(QStringLiteral("bin/") + QLatin1String(name));
        WriteFile(script, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.filePath(QStringLiteral("bin"))) + ':' + oldPath);

    std::unique_ptr<CRegistryStore> store = CRegistryStore::OpenInMemory();
    SetMessageBoxAnswerer([](const MessageBoxRecord&) { return IDOK; });
    CManualClock clock;
    CAppEnvironment environment;
    environment.store = store.get();
    environment.clock = &clock;
    environment.showWindow = false;
    environment.deviceRoots.sysfsRoot = dir.filePath(QStringLiteral("sys"));
    environment.deviceRoots.devfsRoot = dir.filePath(QStringLiteral("dev"));
    {
        CTimerApp app(environment);
        ASSERT_TRUE(app.InitInstance());
        CActionRecord& action = app.EndAction();
        action.m_playMode = CActionRecord::PLAY_LED;
        action.m_ledAction = CActionRecord::ACTION_PATTERN;
        action.m_ledPattern = 1;
        action.m_ledCount = 1;

        bool edited = false;
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<CSetPatternDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            // The only entry, ON for 5 units, becomes ON for good.
            dialog->TapCell(0, 1);
            QLineEdit* field = dialog->CellEditor()->findChild<QLineEdit*>();
            dialog->CellEditor()->setValue(-1);
            QTest::keyClick(field, Qt::Key_Return);
            edited = true;
            dialog->OnCommand(IDOK);
        });
        app.OnCommand(ID_OPTION_PATTERN);
        ASSERT_TRUE(edited);

        CRecordingWindow owner;
        app.Count().AddPresetTime(2000, false);
        ASSERT_GE(app.Count().StartCount(owner.Hwnd(), COUNT_MODE_STOP, 0), 0);
        for (int tick = 0; tick < 20 && app.Count().Engine().IsRunning(); ++tick) {
            clock.AdvanceMs(200);
            app.Count().OnCountTick();
        }
        QElapsedTimer waited;
        waited.start();
        while (owner.finished == 0 && waited.elapsed() < 20000)
            PumpWaitingMessages();
        EXPECT_EQ(owner.finished, 1);
        EXPECT_EQ(ReadFile(led + QStringLiteral("/brightness")).trimmed(), QByteArray("255"));
        app.ExitInstance();
    }
    SetMessageBoxAnswerer({});
    qputenv("PATH", oldPath);
}

// An end point whose sound cannot play still reaches the user: with no sound server, the
// frame comes forward and one message says why it was silent. Continue shows it best (its end
// point alone does not bring the frame forward); Stop gets the same once its alert has ended.
TEST(EndPointAlarmTest, AnAlertWithoutASoundServerReachesTheUser)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray oldServer = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(dir.filePath(QStringLiteral("none"))));
    // No wake-up of the machine's own is ever scheduled by a test.
    for (const char* name : {"systemd-run", "systemctl"}) {
        const QString script = dir.filePath(QStringLiteral("bin/") + QLatin1String(name));
        WriteFile(script, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.filePath(QStringLiteral("bin"))) + ':' + oldPath);

    const struct
    {
        const char* what;
        uint32_t mode;
    } cases[] = {{"Continue", COUNT_MODE_CONTINUE}, {"Stop", COUNT_MODE_STOP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MessageBoxRecord> boxes;
        SetMessageBoxAnswerer([&](const MessageBoxRecord& box) {
            boxes.push_back(box);
            return IDOK;
        });
        std::unique_ptr<CRegistryStore> store = CRegistryStore::OpenInMemory();
        CManualClock clock;
        CAppEnvironment environment;
        environment.store = store.get();
        environment.clock = &clock;
        environment.deviceRoots.sysfsRoot = dir.filePath(QStringLiteral("sys"));
        environment.deviceRoots.devfsRoot = dir.filePath(QStringLiteral("dev"));
        CTimerApp app(environment);
        ASSERT_TRUE(app.InitInstance());
        CActionRecord& action = app.EndAction();
        action.m_playMode = CActionRecord::PLAY_SOUND;
        action.m_soundType = CActionRecord::SOUND_BUILTIN;
        action.m_soundFilePath = QStringLiteral("CHIME2");
        action.m_repeatCount = 1;
        action.m_playVolume = 0xFFFFFFFF;
        auto* panel = dynamic_cast<CPanelBase*>(app.CurrentPanel());
        ASSERT_TRUE(panel);
        CMainFrame* frame = app.MainFrame();
        ASSERT_TRUE(frame);

        app.Count().AddPresetTime(2000, false);
        ASSERT_GE(app.Count().StartCount(panel->GetSafeHwnd(), c.mode, 0), 0);
        // The panel's own tick, as its window timer gives it, up to the end point.
        for (int tick = 0;
             tick < 20 && !app.Count().IsPastEnd() && app.Count().Engine().IsRunning(); ++tick) {
            clock.AdvanceMs(200);
            SendMessage(panel->GetSafeHwnd(), WM_TIMER, app.Count().Engine().GetTickTimerId());
        }
        ASSERT_TRUE(app.Count().IsPastEnd() || !app.Count().Engine().IsRunning());
        // The user has put the window away; the end of the alert is still to come.
        frame->showMinimized();
        ASSERT_TRUE(frame->isMinimized());

        QElapsedTimer waited;
        waited.start();
        while (boxes.empty() && waited.elapsed() < 15000)
            PumpWaitingMessages();
        // Time for a second box, which must not come.
        waited.restart();
        while (waited.elapsed() < 300)
            PumpWaitingMessages();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].stringId, IDS_SOUND_NO_SERVER);
        EXPECT_EQ(boxes[0].icon, MbIcon::Stop);
        EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("sound server")))
            << boxes[0].text.toStdString();
        EXPECT_FALSE(frame->isMinimized());
        EXPECT_TRUE(frame->isVisible());
        EXPECT_FALSE(app.Count().Engine().IsOutputActive());

        app.Count().StopCount(true);
        app.ExitInstance();
        SetMessageBoxAnswerer({});
    }
    qputenv("PATH", oldPath);
    qputenv("PULSE_SERVER", oldServer);
}

}  // namespace
