// SPDX-License-Identifier: GPL-3.0-or-later
// The road of a count through the whole program: the application's count reaches its end
// point on an injected clock, and the machine's own alarm output rings through a real
// PulseAudio daemon, lights the LED, schedules and withdraws the wake-up, and tells the
// owner when it is over.
#include "tests/support/MonitorRecorder.h"
#include "tests/support/PulseTestDaemon.h"

#include "app/TimerApp.h"
#include "count/CountMode.h"
#include "panels/PanelBase.h"
#include "panels/PanelPreset.h"
#include "panels/SoundFailureNotice.h"
#include "platform/clock/ManualClock.h"
#include "platform/store/RegistryStore.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Window.h"
#include "settings/DefinedTimers.h"
#include "settings/RunningCount.h"
#include "settings/SettingNames.h"
#include "settings/ui/SetEditActionDlg.h"
#include "settings/ui/SetPatternDlg.h"
#include "tests/support/ModalDriver.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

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

// What every test of the road needs: a folder of its own, the machine's wake-up tools
// replaced by scripts that record their calls (so no test schedules a wake-up of the
// machine), a store in memory, an injected clock, message boxes answered with OK, and the
// application's environment over them. A test adds a sound server and an LED as it needs.
class EndPointAlarmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* name : {"systemd-run", "systemctl"}) {
            const QString script = m_dir.filePath(QStringLiteral("bin/") + QLatin1String(name));
            WriteFile(script,
                      "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> '" + m_log.toUtf8() + "'\n");
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("bin"))) + ':' + m_oldPath);
        SetMessageBoxAnswerer([](const MessageBoxRecord&) { return IDOK; });
        m_environment.store = m_store.get();
        m_environment.clock = &m_clock;
        m_environment.showWindow = false;
        m_environment.deviceRoots.sysfsRoot = m_dir.filePath(QStringLiteral("sys"));
        m_environment.deviceRoots.devfsRoot = m_dir.filePath(QStringLiteral("dev"));
    }

    void TearDown() override
    {
        if (m_recorder)
            m_recorder->Stop();
        SetMessageBoxAnswerer({});
        qputenv("PATH", m_oldPath);
        qputenv("PULSE_SERVER", m_oldServer);
    }

    // A private PulseAudio daemon with a null sink for the program, and a recording of it.
    void StartSoundServer()
    {
        m_daemon.emplace();
        ASSERT_TRUE(m_daemon->Start()) << m_daemon->Error();
        qputenv("PULSE_SERVER", QByteArray::fromStdString(m_daemon->Server()));
        m_recorder.emplace(m_daemon->Server());
        ASSERT_TRUE(m_recorder->Start());
    }

    // One notification LED; returns its folder.
    QString AddLed()
    {
        const QString led = m_dir.filePath(QStringLiteral("sys/class/leds/green:status"));
        WriteFile(led + QStringLiteral("/brightness"), "0\n");
        WriteFile(led + QStringLiteral("/max_brightness"), "255\n");
        WriteFile(led + QStringLiteral("/trigger"), "[none] timer\n");
        return led;
    }

    QTemporaryDir m_dir;
    const QString m_log = m_dir.filePath(QStringLiteral("calls.log"));  // the wake-up calls
    const QByteArray m_oldPath = qgetenv("PATH");
    const QByteArray m_oldServer = qgetenv("PULSE_SERVER");
    std::optional<CPulseTestDaemon> m_daemon;
    std::optional<CMonitorRecorder> m_recorder;
    std::unique_ptr<CRegistryStore> m_store = CRegistryStore::OpenInMemory();
    CManualClock m_clock;
    CAppEnvironment m_environment;
};

TEST_F(EndPointAlarmTest, ACountRingsAtItsEndPointThroughTheRealOutput)
{
    ASSERT_NO_FATAL_FAILURE(StartSoundServer());
    const QString led = AddLed();
    {
        CTimerApp app(m_environment);
        ASSERT_TRUE(app.InitInstance());
        // The first-use end action plays a sound; keep it to one play of a short one.
        CActionRecord& action = app.EndAction();
        action.m_playMode = CActionRecord::PLAY_SOUND | CActionRecord::PLAY_LED;
        action.m_soundType = CActionRecord::SOUND_BUILTIN;
        action.m_soundFilePath = QStringLiteral("CHIME2");
        action.m_repeatCount = 1;
        action.m_playVolume = 0xFFFFFFFF;
        action.m_ledAction = CActionRecord::ACTION_ON;

        // The program waiting for nothing holds no connection to the sound server: the
        // recorder's is the only one.
        EXPECT_TRUE(m_daemon->WaitClients(1, std::chrono::seconds(2)));

        CRecordingWindow owner;
        app.Count().AddPresetTime(2000, false);
        ASSERT_GE(app.Count().StartCount(owner.Hwnd(), COUNT_MODE_STOP, 0), 0);
        EXPECT_TRUE(ReadFile(m_log).contains("systemd-run")) << "no wake-up was scheduled";
        // The count connected ahead of its end point; from here until the alert has ended
        // only the looks at the client list connect.
        EXPECT_TRUE(m_daemon->WaitClients(2, std::chrono::seconds(5)));
        [[maybe_unused]] const int beforeEnd = m_daemon->ListClients().Newest();

        int stoppedAt = -1;
        for (int tick = 0; tick < 20 && stoppedAt < 0; ++tick) {
            m_clock.AdvanceMs(200);
            if (app.Count().OnCountTick() == 1)
                stoppedAt = tick;
        }
        ASSERT_GE(stoppedAt, 0) << "the count did not stop at its end point";
        EXPECT_TRUE(ReadFile(m_log).contains("systemctl")) << "the wake-up was not withdrawn";

        QElapsedTimer waited;
        waited.start();
        while (owner.finished == 0 && waited.elapsed() < 20000)
            PumpWaitingMessages();
        EXPECT_EQ(owner.finished, 1);
        EXPECT_EQ(ReadFile(led + QStringLiteral("/brightness")).trimmed(), QByteArray("255"));
        EXPECT_GT(m_recorder->LoudCount(), size_t(CMonitorRecorder::RATE / 10))
            << "less than 0.1 s of sound reached the sink";
#if !defined(__SANITIZE_THREAD__)
        // The fast path: the alert writes on the connection the count kept. Under the thread
        // sanitizer the program runs many times slower and its alert may connect anew when the
        // kept connection does not answer in time, which is right but not this path.
        EXPECT_EQ(m_daemon->ListClients().Newest(), beforeEnd + 1)
            << "the alert opened connections of its own";
#endif
        // The count has ended and so has its alert: nothing of the program stays connected.
        EXPECT_TRUE(m_daemon->WaitClients(1, std::chrono::seconds(5)));
        app.ExitInstance();
    }
}

// A count of the program that ended without the user's Exit (killed: no exit path ran) goes
// on in the next program, started 10 min after its end point: it rings once at once, through
// the real output onto the null sink, shows the end point and leaves nothing to resume.
TEST_F(EndPointAlarmTest, ACountResumedAfterItsEndPointRingsOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartSoundServer());
    {
        CTimerApp first(m_environment);
        ASSERT_TRUE(first.InitInstance());
        CActionRecord& action = first.EndAction();
        action.m_playMode = CActionRecord::PLAY_SOUND;
        action.m_soundType = CActionRecord::SOUND_BUILTIN;
        action.m_soundFilePath = QStringLiteral("CHIME2");
        action.m_repeatCount = 1;
        action.m_playVolume = 0xFFFFFFFF;
        // As the End Point Action dialog's OK does.
        action.SaveAction(*m_store, SettingNames::EndActionKeyPath());
        auto* panel = dynamic_cast<CPanelBase*>(first.CurrentPanel());
        ASSERT_TRUE(panel);
        first.Count().AddPresetTime(60000, false);
        ASSERT_GE(first.Count().StartCount(panel->GetSafeHwnd(), COUNT_MODE_STOP, 0), 0);
        m_clock.AdvanceMs(10000);
        SendMessage(panel->GetSafeHwnd(), WM_TIMER, first.Count().Engine().GetTickTimerId());
    }
    EXPECT_EQ(m_recorder->LoudCount(), 0u);
    m_clock.AdvanceMs(60000 + 500000);  // within the limit of a late end point

    CTimerApp second(m_environment);
    ASSERT_TRUE(second.InitInstance());
    EXPECT_EQ(second.Engine().GetAlertsPlayed(), 1u);
    EXPECT_FALSE(second.Engine().IsRunning());
    EXPECT_EQ(second.Count().GetCountValue(), 0u);
    QElapsedTimer waited;
    waited.start();
    while (second.IsCountBusy(Busy::CountingOrPlaying) && waited.elapsed() < 20000)
        PumpWaitingMessages();
    EXPECT_GT(m_recorder->LoudCount(), size_t(CMonitorRecorder::RATE / 10))
        << "less than 0.1 s of sound reached the sink";
    EXPECT_EQ(second.Engine().GetAlertsPlayed(), 1u);
    EXPECT_FALSE(m_store->Read(RunningCount::KeyPath(), RunningCount::ValueName()));
    second.ExitInstance();
}

// A pattern changed in the pattern editor is the one the LED plays at the next end point: the
// first slot made to stay on leaves the LED lit after the alert, where the stored default
// would have ended dark.
TEST_F(EndPointAlarmTest, AChangedPatternBlinksAtTheNextEndPoint)
{
    const QString led = AddLed();
    {
        CTimerApp app(m_environment);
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
            m_clock.AdvanceMs(200);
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
}

// An end point whose sound cannot play still reaches the user: with no sound server, the
// frame comes forward and the panel says why it was silent, with no box that a remote command
// would wait behind. Continue shows it best (its end point alone does not bring the frame
// forward); Stop gets the same once its alert has ended.
TEST_F(EndPointAlarmTest, AnAlertWithoutASoundServerReachesTheUser)
{
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(m_dir.filePath(QStringLiteral("none"))));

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
        environment.deviceRoots.sysfsRoot = m_dir.filePath(QStringLiteral("sys"));
        environment.deviceRoots.devfsRoot = m_dir.filePath(QStringLiteral("dev"));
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

        // The panel tells of it, without a box that would wait for a click.
        CSoundFailureReport* report = panel->SoundFailureReport();
        ASSERT_TRUE(report);
        QElapsedTimer waited;
        waited.start();
        while (!report->isVisible() && waited.elapsed() < 15000)
            PumpWaitingMessages();
        ASSERT_TRUE(report->isVisible());
        EXPECT_TRUE(report->Text().contains(QStringLiteral("sound server")))
            << report->Text().toStdString();
        EXPECT_TRUE(panel->rect().contains(report->geometry())) << c.what;
        // Time for a box, which must not come.
        waited.restart();
        while (waited.elapsed() < 300)
            PumpWaitingMessages();
        EXPECT_TRUE(boxes.empty());
        EXPECT_FALSE(frame->isMinimized());
        EXPECT_TRUE(frame->isVisible());
        // The next start puts the report away.
        app.Count().StopCount(AlertOnStop::End);
        app.Count().ClearCount();
        app.Count().AddPresetTime(2000, false);
        panel->OnCommand(ID_START_STOP);
        EXPECT_TRUE(app.Count().Engine().IsRunning());
        EXPECT_FALSE(report->isVisible());
        EXPECT_FALSE(app.Count().Engine().IsOutputActive());

        app.Count().StopCount(AlertOnStop::End);
        app.ExitInstance();
        SetMessageBoxAnswerer({});
    }
}

// The user's choice in the Count End Point Action dialog is what rings and lights at the
// next end point: the LED steady on instead of the first-use pattern, one play at full volume.
TEST_F(EndPointAlarmTest, TheActionChosenInItsDialogRingsAtTheNextEndPoint)
{
    ASSERT_NO_FATAL_FAILURE(StartSoundServer());
    const QString led = AddLed();
    {
        CTimerApp app(m_environment);
        ASSERT_TRUE(app.InitInstance());
        ASSERT_EQ(app.EndAction().m_ledAction, uint32_t(CActionRecord::ACTION_PATTERN));
        bool opened = false;
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<CSetEditActionDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            opened = true;
            auto* list = dialog->Item<QComboBox>(CSetEditActionDlg::IDC_LED_LIST);
            list->setCurrentIndex(list->findText(QStringLiteral("ON")));
            emit list->activated(list->currentIndex());
            dialog->Item<QSpinBox>(CSetEditActionDlg::IDC_REPEAT_SPIN)->setValue(1);
            dialog->Item<QSlider>(CSetEditActionDlg::IDC_VOLUME)->setValue(5);
            dialog->OnCommand(IDOK);
        });
        app.OnCommand(ID_OPTION_END_ACTION);
        ASSERT_TRUE(opened);
        EXPECT_EQ(app.EndAction().m_ledAction, uint32_t(CActionRecord::ACTION_ON));
        EXPECT_EQ(app.EndAction().m_repeatCount, 1u);

        CRecordingWindow owner;
        app.Count().AddPresetTime(2000, false);
        ASSERT_GE(app.Count().StartCount(owner.Hwnd(), COUNT_MODE_STOP, 0), 0);
        for (int tick = 0; tick < 20 && app.Count().OnCountTick() != 1; ++tick)
            m_clock.AdvanceMs(200);
        QElapsedTimer waited;
        waited.start();
        while (owner.finished == 0 && waited.elapsed() < 20000)
            PumpWaitingMessages();
        EXPECT_EQ(owner.finished, 1);
        EXPECT_EQ(ReadFile(led + QStringLiteral("/brightness")).trimmed(), QByteArray("255"));
        EXPECT_GT(m_recorder->LoudCount(), size_t(CMonitorRecorder::RATE / 10))
            << "less than 0.1 s of sound reached the sink";
        app.ExitInstance();
    }
}

// A defined timer whose own action names a sound file that is gone: started from its button,
// its end point rings the built-in sound on the real output, the panel tells that the chosen
// sound could not be played, and the timer stays stored as it was.
TEST_F(EndPointAlarmTest, ADefinedTimerWhoseSoundIsGoneRingsTheBuiltInSoundAndSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(StartSoundServer());
    DefinedTimer timer;
    timer.id = CDefinedTimers::ButtonId(0);
    timer.name = QStringLiteral("Gone");
    timer.durationMs = 2000;
    CActionRecord own;
    own.m_playMode = CActionRecord::PLAY_SOUND;
    own.m_soundType = CActionRecord::SOUND_WAVE_FILE;
    own.m_soundFilePath = m_dir.filePath(QStringLiteral("gone.wav"));
    own.m_repeatCount = 1;
    own.m_playVolume = 0xFFFFFFFF;
    DefinedTimerProblem problem = DefinedTimerProblem::None;
    ASSERT_TRUE(CDefinedTimers(*m_store).Save(timer, &own, &problem));
    {
        CTimerApp app(m_environment);
        ASSERT_TRUE(app.InitInstance());
        ASSERT_TRUE(app.ShowCustomAlarmPanel());
        CPanelPreset& preset = app.PanelPreset();
        preset.OnCommand(CPanelPreset::IDC_TIMER_1);
        preset.OnCommand(CPanelPreset::IDC_PRESET_START);
        ASSERT_TRUE(app.Engine().IsRunning());
        for (int tick = 0; tick < 20 && app.Engine().IsRunning(); ++tick) {
            m_clock.AdvanceMs(200);
            ::SendMessage(preset.GetSafeHwnd(), WM_TIMER, app.Engine().GetTickTimerId());
        }
        ASSERT_FALSE(app.Engine().IsRunning()) << "the count did not stop at its end point";
        QElapsedTimer waited;
        waited.start();
        // The panel hears of the alert's end, and of its sound, from the alert's waiter.
        ASSERT_NE(preset.SoundFailureReport(), nullptr);
        while ((app.Count().IsCountBusy(Busy::CountingOrPlaying) ||
                preset.SoundFailureReport()->Text().isEmpty()) &&
               waited.elapsed() < 20000)
            PumpWaitingMessages();
        EXPECT_FALSE(app.Count().IsCountBusy(Busy::CountingOrPlaying));
        EXPECT_GT(m_recorder->LoudCount(), size_t(CMonitorRecorder::RATE / 10))
            << "the built-in sound did not ring in place of the missing file";
        EXPECT_TRUE(preset.SoundFailureReport()->Text().contains(QLatin1String("built-in")))
            << preset.SoundFailureReport()->Text().toStdString();
        // The panel goes on: the same timer is set and started again.
        preset.OnCommand(CPanelPreset::IDC_TIMER_1);
        EXPECT_EQ(app.Count().GetCountValue(), 2000u);
        app.ExitInstance();
    }
    CDefinedTimers stored(*m_store);
    stored.Load();
    ASSERT_NE(stored.Button(0), nullptr);
    const std::optional<CActionRecord> kept = stored.OwnAction(timer.id, CActionRecord());
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->m_soundFilePath, own.m_soundFilePath);
}

}  // namespace
