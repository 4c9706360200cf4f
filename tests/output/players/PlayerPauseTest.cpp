// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/ActionRecord.h"
#include "output/AlertRunner.h"
#include "output/OutputState.h"
#include "output/PlayerPause.h"
#include "platform/store/RegistryStore.h"
#include "platform/window/Window.h"
#include "tests/support/ChildRun.h"
#include "tests/support/MonitorRecorder.h"
#include "tests/support/PulseTestDaemon.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WaveFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const QString PLAYER_PATH = QStringLiteral("/org/mpris/MediaPlayer2");
const QString PLAYER_INTERFACE = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString PROPERTIES_INTERFACE = QStringLiteral("org.freedesktop.DBus.Properties");

// A media player on the test's bus, on a libdbus connection and a thread of its own: it
// answers PlaybackStatus, Pause and Play and counts them, or, made deaf, takes every call and
// answers none.
class CFakePlayer
{
public:
    CFakePlayer(QString name, QString status, bool answers)
        : m_name(std::move(name)), m_answers(answers), m_status(std::move(status))
    {
    }
    ~CFakePlayer() { Quit(); }

    // Connects, takes the name org.mpris.MediaPlayer2.<name> and starts answering.
    bool Start(const QString& address)
    {
        DBusError error;
        dbus_error_init(&error);
        m_bus = dbus_connection_open_private(address.toUtf8().constData(), &error);
        const QByteArray name = "org.mpris.MediaPlayer2." + m_name.toUtf8();
        const bool owned =
            m_bus && dbus_bus_register(m_bus, &error) &&
            dbus_bus_request_name(m_bus, name.constData(), DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) ==
                DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
        dbus_error_free(&error);
        if (!owned)
            return false;
        m_thread = std::thread([this] { Serve(); });
        return true;
    }
    // The player quits: its connection and its name go.
    void Quit()
    {
        m_quit = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_bus) {
            dbus_connection_close(m_bus);
            dbus_connection_unref(m_bus);
            m_bus = nullptr;
        }
    }

    // What the user does with the player's own buttons. Returns how many times the status
    // had been asked for before, so a test can wait for the first look at the new one.
    int UserSets(const QString& status)
    {
        std::lock_guard lock(m_mutex);
        m_status = status;
        return m_statusReads;
    }
    QString Status()
    {
        std::lock_guard lock(m_mutex);
        return m_status;
    }
    int StatusReads()
    {
        std::lock_guard lock(m_mutex);
        return m_statusReads;
    }
    int Pauses() const { return m_pauses; }
    int Plays() const { return m_plays; }
    int CallsTaken() const { return m_calls; }

private:
    void Serve()
    {
        while (!m_quit && dbus_connection_read_write(m_bus, 10)) {
            while (DBusMessage* message = dbus_connection_pop_message(m_bus)) {
                if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL)
                    Answer(message);
                dbus_message_unref(message);
            }
        }
    }

    void Answer(DBusMessage* call)
    {
        ++m_calls;
        if (!m_answers)
            return;  // taken, never answered
        DBusMessage* reply = nullptr;
        std::lock_guard lock(m_mutex);
        if (dbus_message_is_method_call(call, "org.freedesktop.DBus.Properties", "Get")) {
            ++m_statusReads;
            reply = dbus_message_new_method_return(call);
            const QByteArray status = m_status.toUtf8();
            const char* text = status.constData();
            DBusMessageIter iter, variant;
            dbus_message_iter_init_append(reply, &iter);
            dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, "s", &variant);
            dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &text);
            dbus_message_iter_close_container(&iter, &variant);
        } else if (dbus_message_is_method_call(call, "org.mpris.MediaPlayer2.Player", "Pause")) {
            ++m_pauses;
            m_status = QStringLiteral("Paused");
            reply = dbus_message_new_method_return(call);
        } else if (dbus_message_is_method_call(call, "org.mpris.MediaPlayer2.Player", "Play")) {
            ++m_plays;
            m_status = QStringLiteral("Playing");
            reply = dbus_message_new_method_return(call);
        } else {
            reply = dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, "not a player call");
        }
        dbus_connection_send(m_bus, reply, nullptr);
        dbus_connection_flush(m_bus);
        dbus_message_unref(reply);
    }

    QString m_name;
    const bool m_answers;
    DBusConnection* m_bus = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_quit{false};
    std::mutex m_mutex;
    QString m_status;
    int m_statusReads = 0;
    std::atomic<int> m_pauses{0};
    std::atomic<int> m_plays{0};
    std::atomic<int> m_calls{0};
};

// A private bus daemon as the session bus of the test and of the runs it starts.
class CPrivateBus
{
public:
    ~CPrivateBus()
    {
        if (m_pid > 0) {
            // SIGTERM, so that the daemon removes its socket from the temporary folder.
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    bool Start()
    {
        int out[2];
        if (pipe(out) != 0)
            return false;
        const std::string address = "--address=unix:tmpdir=" + QDir::tempPath().toStdString();
        m_pid = fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1",
                   address.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string line;
        for (char c = 0; m_pid > 0;) {
            pollfd fd{out[0], POLLIN, 0};
            if (poll(&fd, 1, 10000) <= 0 || read(out[0], &c, 1) != 1 || c == '\n')
                break;
            line += c;
        }
        close(out[0]);
        m_address = QString::fromStdString(line);
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        return !m_address.isEmpty();
    }
    const QString& Address() const { return m_address; }

private:
    pid_t m_pid = -1;
    QString m_address;
};

// The window that owns the alerts: counts their ends, from any thread.
class CEndCounter : public IMessageTarget
{
public:
    CEndCounter() : m_hwnd(RegisterWindow(this)) {}
    ~CEndCounter() override { UnregisterWindow(m_hwnd); }
    LRESULT WindowProc(uint32_t message, WPARAM, LPARAM) override
    {
        if (message == WM_ACTION_FINISHED)
            ++m_ends;
        return 0;
    }
    bool StartTimer(uint32_t, uint32_t) override { return true; }
    void StopTimer(uint32_t) override {}
    int Ends() const { return m_ends; }
    HWND Handle() const { return m_hwnd; }

private:
    HWND m_hwnd;
    std::atomic<int> m_ends{0};
};

class PlayerPause : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.Start());
        ASSERT_TRUE(m_daemon.Start()) << m_daemon.Error();
        ASSERT_TRUE(m_folder.isValid());
        m_tone = m_folder.filePath(QStringLiteral("tone.wav"));
        ASSERT_TRUE(WriteFile(m_tone, ToneWave(2.0)));
        CAlertRunner::Context context;
        context.store = m_store.get();
        context.state = &m_state;
        context.audioServer = m_daemon.Server();
        m_runner = std::make_unique<CAlertRunner>(std::move(context));
    }

    void TearDown() override
    {
        m_runner.reset();
        m_players.clear();
    }

    CFakePlayer& AddPlayer(const QString& name, const QString& status, bool answers = true)
    {
        auto player = std::make_unique<CFakePlayer>(name, status, answers);
        EXPECT_TRUE(player->Start(m_bus.Address())) << name.toStdString();
        m_players.push_back(std::move(player));
        return *m_players.back();
    }

    // An alert that rings the tone until it is stopped.
    CActionRecord LongAlert(bool pausePlayers = true) const
    {
        CActionRecord record;
        record.m_playMode = CActionRecord::PLAY_SOUND;
        record.m_soundType = CActionRecord::SOUND_WAVE_FILE;
        record.m_soundFilePath = m_tone;
        record.m_repeatCount = 100;
        record.m_playVolume = 1;
        record.m_pausePlayers = pausePlayers;
        return record;
    }

    CPrivateBus m_bus;
    CPulseTestDaemon m_daemon;
    QTemporaryDir m_folder;
    QString m_tone;
    std::unique_ptr<CRegistryStore> m_store = CRegistryStore::OpenInMemory();
    COutputState m_state;
    CEndCounter m_owner;
    std::vector<std::unique_ptr<CFakePlayer>> m_players;
    std::unique_ptr<CAlertRunner> m_runner;
};

// The players that play are paused for the alert and played again at its end; one paused
// already, one the user plays and pauses again meanwhile and one that quit and started anew
// are left as they are.
TEST_F(PlayerPause, ThePlayersThatPlayedArePausedAndPlayedAgainAfterTheAlert)
{
    CFakePlayer& music = AddPlayer(QStringLiteral("music"), QStringLiteral("Playing"));
    CFakePlayer& video = AddPlayer(QStringLiteral("video"), QStringLiteral("Playing"));
    CFakePlayer& radio = AddPlayer(QStringLiteral("radio"), QStringLiteral("Paused"));
    CFakePlayer& podcast = AddPlayer(QStringLiteral("podcast"), QStringLiteral("Playing"));

    // With the switch off nothing is touched.
    m_runner->PlayAction(LongAlert(false), false, m_owner.Handle(), true);
    ASSERT_TRUE(WaitFor([&] { return m_state.m_soundPlaying != 0; }));
    m_runner->StopOutput();
    ASSERT_TRUE(WaitFor([&] { return m_owner.Ends() == 1; }));
    EXPECT_EQ(music.Pauses() + video.Pauses() + podcast.Pauses(), 0);

    m_runner->PlayAction(LongAlert(), false, m_owner.Handle(), true);
    ASSERT_TRUE(WaitFor([&] {
        return music.Pauses() == 1 && video.Pauses() == 1 && podcast.Pauses() == 1;
    }));
    EXPECT_TRUE(m_store->KeyExists(CPlayerPause::RECOVERY_KEY));
    // The user plays the video and pauses it again: it is the user's now.
    const int seen = video.UserSets(QStringLiteral("Playing"));
    ASSERT_TRUE(WaitFor([&] { return video.StatusReads() > seen; }));
    video.UserSets(QStringLiteral("Paused"));
    // The podcast player quits, and a new one takes its name, paused.
    podcast.Quit();
    CFakePlayer& newPodcast = AddPlayer(QStringLiteral("podcast"), QStringLiteral("Paused"));

    m_runner->StopOutput();
    ASSERT_TRUE(WaitFor([&] { return m_owner.Ends() == 2; }));
    EXPECT_EQ(music.Plays(), 1);
    EXPECT_EQ(music.Status(), QStringLiteral("Playing"));
    EXPECT_EQ(video.Plays(), 0);
    EXPECT_EQ(video.Status(), QStringLiteral("Paused"));
    EXPECT_EQ(radio.Pauses() + radio.Plays(), 0);
    EXPECT_EQ(podcast.Plays() + newPodcast.Plays(), 0);
    EXPECT_FALSE(m_store->KeyExists(CPlayerPause::RECOVERY_KEY));
}

// Players that take calls and never answer cost each call its short time-out and nothing
// more: the sound is heard while they are still being asked (twenty of them take four
// seconds to ask), and the alert ends.
TEST_F(PlayerPause, PlayersThatDoNotAnswerNeitherDelayNorHoldTheAlert)
{
    std::vector<CFakePlayer*> deaf;
    for (int i = 0; i < 20; ++i)
        deaf.push_back(&AddPlayer(QStringLiteral("deaf%1").arg(i), QStringLiteral("Playing"),
                                  false));
    CFakePlayer& music = AddPlayer(QStringLiteral("music"), QStringLiteral("Playing"));
    CMonitorRecorder recorder(m_daemon.Server());
    ASSERT_TRUE(recorder.Start());

    // The recording runs before the alert begins.
    ASSERT_TRUE(WaitFor([&] { return recorder.SampleCount() > 0; }));
    m_runner->PlayAction(LongAlert(), false, m_owner.Handle(), true);
    ASSERT_TRUE(WaitFor([&] { return recorder.LoudCount() > 0; }));
    int notYetAsked = 0;
    for (CFakePlayer* player : deaf)
        notYetAsked += player->CallsTaken() == 0;
    EXPECT_GT(notYetAsked, 0) << "the sound waited for the players";
    ASSERT_TRUE(WaitFor([&] { return music.Pauses() == 1; }));
    m_runner->StopOutput();
    ASSERT_TRUE(WaitFor([&] { return m_owner.Ends() == 1; }));
    EXPECT_EQ(music.Plays(), 1);
}

// A run killed during its alert leaves its players paused; the next start plays again the
// one still paused by it, and not one that started anew since nor one the user played.
TEST_F(PlayerPause, AfterAKillDuringTheAlertTheNextStartPlaysThePausedPlayersAgain)
{
    CFakePlayer& music = AddPlayer(QStringLiteral("music"), QStringLiteral("Playing"));
    CFakePlayer& video = AddPlayer(QStringLiteral("video"), QStringLiteral("Playing"));
    CFakePlayer& podcast = AddPlayer(QStringLiteral("podcast"), QStringLiteral("Playing"));
    const QString storePath = m_folder.filePath(QStringLiteral("registry.db"));
    // The dying run of tests/output/sound/DyingRun.cpp.
    CChildRun dying;
    ASSERT_TRUE(dying.Start({TAVREL_DYING_RUN, storePath.toStdString(), m_daemon.Server(),
                             m_tone.toStdString()}));
    ASSERT_EQ(dying.ReadLine(std::chrono::seconds(10)), "started");
    ASSERT_TRUE(dying.WriteLine("ring"));
    ASSERT_EQ(dying.ReadLine(std::chrono::seconds(10)), "ringing");
    ASSERT_TRUE(WaitFor([&] {
        return music.Pauses() == 1 && video.Pauses() == 1 && podcast.Pauses() == 1;
    }));
    dying.Kill();
    video.UserSets(QStringLiteral("Playing"));
    podcast.Quit();
    CFakePlayer& newPodcast = AddPlayer(QStringLiteral("podcast"), QStringLiteral("Paused"));

    std::unique_ptr<CRegistryStore> store = CRegistryStore::Open(storePath);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->KeyExists(CPlayerPause::RECOVERY_KEY));
    COutputState nextRun;
    CPlayerPause::Recover(*store, nextRun, QString());
    EXPECT_EQ(music.Plays(), 1);
    EXPECT_EQ(video.Plays(), 0);
    EXPECT_EQ(newPodcast.Plays(), 0);
    EXPECT_FALSE(store->KeyExists(CPlayerPause::RECOVERY_KEY));
    // Once per run: a second look does nothing more.
    music.UserSets(QStringLiteral("Paused"));
    CPlayerPause::Recover(*store, nextRun, QString());
    EXPECT_EQ(music.Plays(), 1);
}

}  // namespace
