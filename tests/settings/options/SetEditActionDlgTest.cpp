// SPDX-License-Identifier: GPL-3.0-or-later
// The Count End Point Action dialog on the offscreen platform, over a fake device tree, with
// the Sound Select dialog it opens and, for the try-out, a private PulseAudio daemon whose
// null sink is recorded.
#include "settings/ui/SetEditActionDlg.h"
#include "OptionDialogTest.h"
#include "filesel/sound/RecentSoundFiles.h"
#include "filesel/ui/pickers/FSDSoundSelectDlg.h"
#include "output/NotificationDevices.h"
#include "output/OutputState.h"
#include "res/ResourceIds.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FakeDeviceTree.h"
#include "tests/support/MonitorRecorder.h"
#include "tests/support/PulseTestDaemon.h"
#include "tests/support/QueuedInput.h"
#include "tests/support/WaveFile.h"

#include <QCheckBox>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

using namespace SettingNames;
using namespace std::chrono_literals;

namespace {

using Dlg = CSetEditActionDlg;
// Section key passed to the profile calls below, so seeding and reading back use the same one.
const QString SETTINGS = QLatin1String(SETTINGS_SECTION);

// Runs the edit dialog over a record and a device tree that each test prepares first. Run leaves
// what the dialog holds after closing in m_result. The message boxes, their answer and the stored
// settings come through the base fixture, and the tests compare all of these with the record they
// started from.
class SetEditActionDlgTest : public OptionDialogTest
{
protected:
    // Lays down one sound file, a system sound folder and four filled pattern slots. Tests then
    // spoil only the part they are about, so a box such as the missing-sound warning can be traced
    // to that one change.
    void SetUp() override
    {
        OptionDialogTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_sound = m_dir.filePath(QStringLiteral("ring.wav"));
        ASSERT_TRUE(WriteFile(m_sound, ToneWave(0.2)));
        // The folder has to exist before beep.wav is written into it. That file is the only one
        // there, so the system sound "beep" resolves while a name like "gone" does not.
        QDir(m_dir.path()).mkpath(QStringLiteral("system"));
        ASSERT_TRUE(WriteFile(m_dir.filePath(QStringLiteral("system/beep.wav")), ToneWave(0.1)));
        // Slots count from 1, as the record's pattern numbers do: a vibration pattern of 1 selects
        // "Slot 1".
        for (int slot = 1; slot <= 4; ++slot) {
            m_profile.WriteProfileString(SETTINGS, LedPatternNameName(slot),
                                         QStringLiteral("Slot %1").arg(slot));
            // This text passes as a usable pattern. A slot whose data is blank or a single number
            // is left out of the dialog's lists.
            m_profile.WriteProfileString(SETTINGS, LedPatternDataName(slot),
                                         QStringLiteral("500,1,0,0,5"));
        }
    }

    // A record as the application keeps it: the LED on, the vibrator in pattern 1, the file.
    CActionRecord Record() const
    {
        // Starts from values the dialog can show and give back unchanged, so that OK without edits
        // returns them. It relies on AddDevices for the LED and the vibrator, and on ring.wav from
        // SetUp for the sound.
        CActionRecord record;
        // The mode is a set of bits: 4 for the LED, 2 for the vibrator and 1 for the sound. So 7
        // is all three, and a box that ends up cleared shows as a missing bit after OK.
        record.m_playMode = 7;
        record.m_ledAction = CActionRecord::ACTION_ON;
        record.m_vibrationAction = CActionRecord::ACTION_PATTERN;
        record.m_vibrationPattern = 1;
        record.m_soundType = CActionRecord::SOUND_WAVE_FILE;
        record.m_soundFilePath = m_sound;
        record.m_repeatCount = 3;
        // Level 3 of 5 in both halves of the word: 0x9999 is 3 times 0x3333. An exact level
        // matters, because any other word would make Cancel ask about a changed volume.
        record.m_playVolume = 0x99999999;
        return record;
    }
    // Two LEDs: the first is the LED, the second stands in for the vibrator.
    void AddDevices()
    {
        // Call this before Run, which builds the device object over the tree. A test that leaves
        // it out gets a dialog without LED and vibrator.
        m_tree.AddLed(QStringLiteral("green:indicator"));
        m_tree.AddLed(QStringLiteral("vibrator"));
    }
    // Hands the dialog plain pointers to objects the fixture owns. Each call replaces m_devices,
    // so an environment from an earlier call must not be used any more; Run makes a fresh one for
    // each dialog.
    Dlg::Environment Environment(std::string server = {})
    {
        m_devices = std::make_unique<CNotificationDevices>(
            DeviceRoots{m_tree.SysfsRoot(), m_tree.DevfsRoot()});
        Dlg::Environment environment;
        environment.profile = &m_profile;
        environment.devices = m_devices.get();
        environment.store = m_store.get();
        environment.state = &m_state;
        environment.audioServer = std::move(server);
        environment.systemSoundFolder = m_dir.filePath(QStringLiteral("system"));
        return environment;
    }
    // Runs the dialog over the record; the record after OK comes back in m_result.
    int Run(const CActionRecord& record, std::function<void(Dlg&)> actions, std::string server = {})
    {
        // The actions are registered before DoModal, because DoModal returns only once the dialog
        // has closed. They have to close it themselves with OK or Cancel, as Run does not do it
        // for them. m_result is filled after Cancel too, so check the returned value before
        // reading it as an accepted record.
        Dlg dialog(Environment(std::move(server)), record);
        WhenModal([&](QWidget*) { actions(dialog); });
        const int result = dialog.DoModal();
        m_result = dialog.Record();
        return result;
    }
    // Goes through QAbstractButton, so the same helper serves any checkable button whatever its
    // exact class.
    static bool Checked(Dlg& dialog, int id)
    {
        return dialog.Item<QAbstractButton>(id)->isChecked();
    }
    static bool Enabled(Dlg& dialog, int id) { return dialog.GetDlgItem(id)->isEnabled(); }
    // Gives the texts in list order, which lets a test check the position of an entry as well as
    // its presence.
    static QStringList Items(Dlg& dialog, int id)
    {
        QStringList items;
        auto* list = dialog.Item<QComboBox>(id);
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        return items;
    }

    // Members are destroyed in reverse order, so m_devices goes before the tree it was built over,
    // and the folder with the sound files goes after both.
    QTemporaryDir m_dir;
    QString m_sound;
    CFakeDeviceTree m_tree;
    // Held by pointer because it is made anew for each run, after the test has put its devices
    // into the tree.
    std::unique_ptr<CNotificationDevices> m_devices;
    // Shared with the dialog, and still readable after the dialog is gone; the try-out tests use
    // it to see that no output is left active.
    COutputState m_state;
    CActionRecord m_result;
};

// The record points at LED slot 3, whose data is blank. The list has no such entry, so the dialog
// falls back to ON, clears the LED box and warns once. The vibrator uses slot 1 and must come
// through untouched, which shows that the fallback is limited to the output concerned.
TEST_F(SetEditActionDlgTest, AnEmptiedPatternSlotOpensOnOnWithTheBoxClearedAndAWarning)
{
    AddDevices();
    // Spaces alone count as empty, just as a missing text would.
    m_profile.WriteProfileString(SETTINGS, LedPatternDataName(3), QStringLiteral("  "));
    m_profile.WriteProfileString(SETTINGS, LedPatternDataName(2), QStringLiteral("500"));
    m_profile.WriteProfileString(SETTINGS, LedPatternNameName(4), QString());
    CActionRecord record = Record();
    record.m_ledAction = CActionRecord::ACTION_PATTERN;
    record.m_ledPattern = 3;
    const int result = Run(record, [&](Dlg& dialog) {
        // Slot 2 holds one number only, slot 3 none; slot 4 takes the name of its string.
        EXPECT_EQ(Items(dialog, Dlg::IDC_LED_LIST),
                  (QStringList{"ON", "Blink", "Slot 1", "Quick x 8"}));
        EXPECT_EQ(dialog.Item<QComboBox>(Dlg::IDC_LED_LIST)->currentText(), QStringLiteral("ON"));
        EXPECT_FALSE(Checked(dialog, Dlg::IDC_LED));
        // The list is disabled with its box, although the device itself is present.
        EXPECT_FALSE(Enabled(dialog, Dlg::IDC_LED_LIST));
        EXPECT_TRUE(Checked(dialog, Dlg::IDC_VIBRATION));
        EXPECT_EQ(dialog.Item<QComboBox>(Dlg::IDC_VIBRATION_LIST)->currentText(),
                  QStringLiteral("Slot 1"));
        EXPECT_TRUE(Checked(dialog, Dlg::IDC_SOUND));
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_SOUND_NAME), m_sound);
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_REPEAT), QStringLiteral("3"));
        Shoot(&dialog, QStringLiteral("endaction-240x320"));
        dialog.OnCommand(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_boxes, std::vector<unsigned>{IDS_PATTERN_DELETED});
    // 7 without the LED bit 4 leaves 3, the vibrator and the sound.
    EXPECT_EQ(m_result.m_playMode, 3u);
    // The action follows the list even though the box is off: ON replaces the pattern, so the
    // record no longer refers to the emptied slot.
    EXPECT_EQ(m_result.m_ledAction, uint32_t(CActionRecord::ACTION_ON));
    EXPECT_EQ(m_result.m_vibrationAction, uint32_t(CActionRecord::ACTION_PATTERN));
    EXPECT_EQ(m_result.m_vibrationPattern, 1);
    EXPECT_EQ(m_result.m_vibrationCount, 1u);
    EXPECT_EQ(m_result.m_repeatCount, 3u);
    EXPECT_EQ(m_result.m_soundFilePath, m_sound);
}

// AddDevices is left out on purpose. Of the 7 in the record only the sound bit survives OK, so the
// result is exactly 1.
TEST_F(SetEditActionDlgTest, WithoutDevicesBothBoxesAreDisabledAndOkClearsTheirBits)
{
    const int result = Run(Record(), [&](Dlg& dialog) {
        for (const int id : {int(Dlg::IDC_LED), int(Dlg::IDC_LED_LIST), int(Dlg::IDC_VIBRATION),
                             int(Dlg::IDC_VIBRATION_LIST)})
            EXPECT_FALSE(Enabled(dialog, id)) << id;
        EXPECT_FALSE(Checked(dialog, Dlg::IDC_LED));
        EXPECT_FALSE(Checked(dialog, Dlg::IDC_VIBRATION));
        dialog.OnCommand(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // A device that is absent is shown by the disabled controls alone. It brings no message,
    // unlike a pattern that was deleted.
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(m_result.m_playMode, uint32_t(CActionRecord::PLAY_SOUND));
}

// The slider has levels 1 to 5, each worth 0x3333 in both halves of the word. For 0x80000000 the
// louder half is 0x8000, 32768 / 13107 is just over 2.5, and the slider opens at 3. For 0x4CCD4CCD
// it is 19661 / 13107, just over 1.5, giving 2. A stored 1 is far below the first level and still
// opens at 1.
TEST_F(SetEditActionDlgTest, TheVolumeOpensAtItsLevelAndIsKeptWhenUntouched)
{
    AddDevices();
    const struct
    {
        uint32_t stored;
        int level;
        uint32_t afterOk;
        bool cancelAsks;  // Cancel sees a volume the slider does not give back
    } cases[] = {
        {0x99999999, 3, 0x99999999, false},
        {0xFFFFFFFF, 5, 0xFFFFFFFF, false},
        // A word of another scale opens at the nearest level, by its louder channel.
        {0x80000000, 3, 0x99999999, true},
        {0x4CCD4CCD, 2, 0x66666666, true},
        {1, 1, 0x33333333, true},
    };
    // Each word is run twice from the same record, once left with OK and once with Cancel. OK
    // writes the word of the level shown, so a word that was off the scale comes back changed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        CActionRecord record = Record();
        record.m_playVolume = c.stored;
        // The boxes collect across runs, so they are emptied for each case. The check at the end
        // covers the OK run as well, which must not have asked anything.
        m_boxes.clear();
        EXPECT_EQ(Run(record,
                      [&](Dlg& dialog) {
                          EXPECT_EQ(dialog.Item<QSlider>(Dlg::IDC_VOLUME)->value(), c.level);
                          dialog.OnCommand(IDOK);
                      }),
                  IDOK);
        EXPECT_EQ(m_result.m_playVolume, c.afterOk);
        // Yes to the discard question lets Cancel go through, so the run ends with IDCANCEL
        // whether or not the question comes up.
        m_answer = IDYES;
        EXPECT_EQ(Run(record, [&](Dlg& dialog) { dialog.OnCommand(IDCANCEL); }), IDCANCEL);
        EXPECT_EQ(m_boxes, c.cancelAsks ? std::vector<unsigned>{IDS_DISCARD_CHANGES}
                                        : std::vector<unsigned>{});
    }
}

// The rise shows as stored and OK keeps what was typed, within 0 to 60 seconds.
TEST_F(SetEditActionDlgTest, TheRiseIsShownAndKept)
{
    AddDevices();
    // A null typed text leaves the field alone, which differs from the empty text that clears it.
    // Cleared, the field is taken as 0, and 99 is cut to the upper limit of 60.
    const struct
    {
        uint32_t stored;
        const char* shown;
        const char* typed;
        uint32_t afterOk;
    } cases[] = {{12, "12", nullptr, 12}, {0, "0", "30", 30}, {5, "5", "", 0}, {5, "5", "99", 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        CActionRecord record = Record();
        record.m_riseSeconds = c.stored;
        EXPECT_EQ(Run(record,
                      [&](Dlg& dialog) {
                          auto* rise = dialog.Item<QLineEdit>(Dlg::IDC_RISE);
                          ASSERT_NE(rise, nullptr);
                          EXPECT_EQ(rise->text(), QString::fromLatin1(c.shown));
                          if (c.typed)
                              rise->setText(QString::fromLatin1(c.typed));
                          dialog.OnCommand(IDOK);
                      }),
                  IDOK);
        EXPECT_EQ(m_result.m_riseSeconds, c.afterOk);
    }
}

// The two switches of the sound open as stored and OK keeps what was clicked.
TEST_F(SetEditActionDlgTest, ThePlayersAndSpeakerSwitchesAreShownAndKept)
{
    AddDevices();
    // A click flips its switch, so the value after OK is the stored one, inverted where clicked: 1
    // and 0 with both clicked become 0 and 1. The last case clicks only one, to show that the two
    // do not affect each other.
    const struct
    {
        uint32_t pause, speaker;
        bool clickPause, clickSpeaker;
        uint32_t pauseAfter, speakerAfter;
    } cases[] = {{1, 0, false, false, 1, 0}, {1, 0, true, true, 0, 1}, {0, 1, true, false, 1, 1}};
    for (const auto& c : cases) {
        // No single value tells the cases apart, so the trace prints the four inputs as digits,
        // for example 1011 for the second case's 1, 0, 1, 1 written in order as pause, speaker and
        // the two clicks.
        SCOPED_TRACE(testing::Message() << c.pause << c.speaker << c.clickPause << c.clickSpeaker);
        CActionRecord record = Record();
        record.m_pausePlayers = c.pause;
        record.m_alsoBuiltinSpeaker = c.speaker;
        EXPECT_EQ(Run(record,
                      [&](Dlg& dialog) {
                          auto* pause = dialog.Item<QAbstractButton>(Dlg::IDC_PAUSE_PLAYERS);
                          auto* speaker = dialog.Item<QAbstractButton>(Dlg::IDC_ALSO_SPEAKER);
                          ASSERT_NE(pause, nullptr);
                          ASSERT_NE(speaker, nullptr);
                          EXPECT_EQ(pause->isChecked(), c.pause != 0);
                          EXPECT_EQ(speaker->isChecked(), c.speaker != 0);
                          if (c.clickPause)
                              pause->click();
                          if (c.clickSpeaker)
                              speaker->click();
                          dialog.OnCommand(IDOK);
                      }),
                  IDOK);
        EXPECT_EQ(m_result.m_pausePlayers, c.pauseAfter);
        EXPECT_EQ(m_result.m_alsoBuiltinSpeaker, c.speakerAfter);
    }
}

// How a sound is looked up depends on its type: a wave file by its full path, a system sound by
// its bare name in the system folder, and a built-in one by its resource name with the case
// respected. So "CHIME2" is found and "chime2" is not. A record with no sound at all gets the same
// warning as a missing one.
TEST_F(SetEditActionDlgTest, AMissingSoundClearsTheSoundBoxWithItsPath)
{
    AddDevices();
    const struct
    {
        uint32_t type;
        const char* path;
        bool found;
    } cases[] = {
        {CActionRecord::SOUND_WAVE_FILE, "/no/such/ring.wav", false},
        {CActionRecord::SOUND_SYSTEM, "beep", true},
        {CActionRecord::SOUND_SYSTEM, "gone", false},
        {CActionRecord::SOUND_BUILTIN, "CHIME2", true},
        {CActionRecord::SOUND_BUILTIN, "chime2", false},
        {CActionRecord::SOUND_NONE, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CActionRecord record = Record();
        record.m_soundType = c.type;
        record.m_soundFilePath = QString::fromUtf8(c.path);
        m_boxes.clear();
        Run(record, [&](Dlg& dialog) {
            EXPECT_EQ(Checked(dialog, Dlg::IDC_SOUND), c.found);
            // The chooser button and the volume follow the box, so a sound that was not found
            // leaves them disabled until the box is ticked again.
            EXPECT_EQ(Enabled(dialog, Dlg::IDC_SOUND_SELECT), c.found);
            EXPECT_EQ(Enabled(dialog, Dlg::IDC_VOLUME), c.found);
            // The built-in sound is shown under a friendlier name than the one stored, so the
            // dialog has to translate in both directions.
            if (c.type == CActionRecord::SOUND_BUILTIN && c.found) {
                EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_SOUND_NAME), QStringLiteral("Chime2"));
            }
            dialog.OnCommand(IDOK);
        });
        EXPECT_EQ(m_boxes,
                  c.found ? std::vector<unsigned>{} : std::vector<unsigned>{IDS_SOUND_NOT_FOUND});
        // The sound bit has the value 1, so the masked mode can be compared with 1 and 0 directly.
        // The path stays in the record even when the bit is dropped.
        EXPECT_EQ(m_result.m_playMode & CActionRecord::PLAY_SOUND, c.found ? 1u : 0u);
        // The built-in name shown goes back into its resource name.
        EXPECT_EQ(m_result.m_soundFilePath, QString::fromUtf8(c.path));
    }
}

// The record starts with neither a sound nor the sound bit: mode 6 is the LED and the vibrator.
// After the choice OK must give 7, with the type and the name taken from the chooser.
TEST_F(SetEditActionDlgTest, SoundSelectOpensOnSystemSoundForTypeZeroAndItsChoiceIsTaken)
{
    AddDevices();
    CActionRecord record = Record();
    record.m_soundType = CActionRecord::SOUND_NONE;
    record.m_soundFilePath.clear();
    record.m_playMode = 6;
    const int result = Run(record, [&](Dlg& dialog) {
        // Ticking the box comes first, because the chooser button is disabled while the box is
        // off.
        Click(&dialog, Dlg::IDC_SOUND);
        // Registered before the click that opens the chooser, since that click returns only after
        // the chooser has closed.
        WhenModal([&](QWidget* modal) {
            auto* select = qobject_cast<CFSDSoundSelectDlg*>(modal);
            ASSERT_NE(select, nullptr);
            EXPECT_EQ(select->Item<QComboBox>(CFSDSoundSelectDlg::IDC_TYPE)->currentIndex(), 0);
            // beep.wav is the only file in the system folder, and its entry is already current, so
            // OK can take it without a selection being made.
            EXPECT_EQ(
                select->Item<QListWidget>(CFSDSoundSelectDlg::IDC_SOUNDS)->currentItem()->text(),
                QStringLiteral("beep"));
            select->OnCommand(ID_AUTO_PLAY);
            select->OnCommand(ID_SHOW_CUSTOM_NAMES);  // only for files
            select->OnCommand(IDOK);
        });
        Click(&dialog, Dlg::IDC_SOUND_SELECT);
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_SOUND_NAME), QStringLiteral("beep"));
        // Focus has to come back to the button that opened the chooser, so that a user working by
        // keys goes on from there.
        EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(Dlg::IDC_SOUND_SELECT));
        dialog.OnCommand(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_result.m_soundType, uint32_t(CActionRecord::SOUND_SYSTEM));
    EXPECT_EQ(m_result.m_soundFilePath, QStringLiteral("beep"));
    EXPECT_EQ(m_result.m_playMode, 7u);
    // The first command switched its setting on and the second changed nothing while a system
    // sound was selected, hence 1 and 0.
    EXPECT_EQ(StoredInt(QLatin1String(SOUND_AUTO_PLAY.name)), 1);
    EXPECT_EQ(StoredInt(QLatin1String(RECENT_USED_FILE_LIST_SHOW_MODE.name)), 0);
}

// Loading and storing have different limits: seven entries are read, and the new choice is put in
// front of them, so eight are written. A later load again takes seven of the eight.
TEST_F(SetEditActionDlgTest, NineStoredRecentFilesLoadSevenAndANewChoiceStoresEight)
{
    QStringList lines;
    // One entry per line, the shown name and the path separated by a tab. The test creates none of
    // these /music files; the entries are listed all the same.
    for (int i = 0; i < 9; ++i)
        lines << QStringLiteral("n") + QString::number(i) + QStringLiteral("\t/music/s") +
                     QString::number(i) + QStringLiteral(".wav");
    m_profile.WriteProfileString(SETTINGS, QLatin1String(RECENT_USED_FILE_LIST.name),
                                 lines.join(u'\n'));
    const QString chosen = m_dir.filePath(QStringLiteral("new.tone.wav"));
    ASSERT_TRUE(WriteFile(chosen, ToneWave(0.1)));
    const int result = Run(Record(), [&](Dlg& dialog) {
        WhenModal([&](QWidget* modal) {
            auto* select = qobject_cast<CFSDSoundSelectDlg*>(modal);
            ASSERT_NE(select, nullptr);
            EXPECT_EQ(select->Item<QListWidget>(CFSDSoundSelectDlg::IDC_RECENT)->count(), 7);
            auto* path = select->Item<QLineEdit>(CFSDSoundSelectDlg::IDC_PATH);
            // The path is typed with key events over the selected old text, as a user would do it.
            // Setting the text from code would not send Qt's textEdited signal.
            path->setFocus();
            path->selectAll();
            QTest::keyClicks(path, chosen);
            select->OnCommand(IDOK);
        });
        Click(&dialog, Dlg::IDC_SOUND_SELECT);
        dialog.OnCommand(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_result.m_soundFilePath, chosen);
    const CRecentSoundFiles stored = CRecentSoundFiles::Parse(
        m_profile.GetProfileString(SETTINGS, QLatin1String(RECENT_USED_FILE_LIST.name), QString()));
    // Parse stops at seven, so this count alone would not show the eighth entry; the raw text is
    // looked at for that.
    EXPECT_EQ(stored.Count(), 7);
    const QString text =
        m_profile.GetProfileString(SETTINGS, QLatin1String(RECENT_USED_FILE_LIST.name), QString());
    // Seven line breaks separate eight entries, as the last one has no break after it.
    EXPECT_EQ(text.count(u'\n'), 7) << text.toStdString();
    // The new choice comes first, and its name loses only the last extension: "new.tone.wav"
    // becomes "new.tone".
    EXPECT_TRUE(text.startsWith(QStringLiteral("new.tone\t") + chosen));
}

// Adds real playback to the fixture: the dialog plays to a private daemon, and the recorder hears
// what reaches the sink. Tests must pass the daemon's server to Run for the try-out to arrive
// there.
class SetEditActionTryOutTest : public SetEditActionDlgTest
{
protected:
    void SetUp() override
    {
        SetEditActionDlgTest::SetUp();
        ASSERT_TRUE(m_daemon.Start()) << m_daemon.Error();
        // The recorder needs the daemon's server, so the daemon is started first. A short first
        // recording proves that the chain works before a test relies on it.
        m_recorder = std::make_unique<CMonitorRecorder>(m_daemon.Server());
        ASSERT_TRUE(m_recorder->Start());
        ASSERT_TRUE(m_recorder->RecordOn(0.05));
        m_long = m_dir.filePath(QStringLiteral("long.wav"));
        // Four seconds leave plenty of time to act while the tone still plays, so a stop can be
        // told from the tone's natural end.
        ASSERT_TRUE(WriteFile(m_long, ToneWave(4.0)));
    }
    // Declared before the recorder, so that the recorder is destroyed while its daemon still
    // exists.
    CPulseTestDaemon m_daemon;
    std::unique_ptr<CMonitorRecorder> m_recorder;
    QString m_long;
};

// Closing with OK in the middle of the tone has to silence the sink, clear the shared output flag
// and turn off both the LED and the vibrator, while the record itself keeps its three bits.
TEST_F(SetEditActionTryOutTest, OkWhilePlayingStopsTheSoundAndSwitchesEveryDeviceOff)
{
    AddDevices();
    CActionRecord record = Record();
    record.m_soundFilePath = m_long;
    record.m_repeatCount = 1;
    // Plain ON instead of the pattern, so the vibrator is simply held on until the stop.
    record.m_vibrationAction = CActionRecord::ACTION_ON;
    size_t atClose = 0;
    const int result = Run(
        record,
        [&](Dlg& dialog) {
            TapKey(&dialog, CSoftKeyBar::KEY_LEFT);
            EXPECT_TRUE(dialog.IsPlaying());
            EXPECT_EQ(dialog.SoftKeyBar().Key(CSoftKeyBar::KEY_LEFT)->text(),
                      QStringLiteral("Stop"));
            // Playing is reported right after the tap, but sound reaches the sink later. Waiting
            // for loud samples makes sure that there is something to stop.
            ASSERT_TRUE(ProcessUntil([&] { return m_recorder->LoudCount() > 4000; }));
            EXPECT_EQ(
                CFakeDeviceTree::Read(m_tree.SysfsRoot() +
                                      QStringLiteral("/class/leds/green:indicator/brightness")),
                QStringLiteral("255"));
            // Marks the place in the recording where OK was pressed; the last loud sample is
            // measured from here.
            atClose = m_recorder->SampleCount();
            dialog.OnCommand(IDOK);
            // Checked straight after OK with no events processed in between, so the stop must have
            // finished inside the command.
            EXPECT_FALSE(dialog.IsPlaying());
        },
        m_daemon.Server());
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(m_state.m_outputActive.load());
    for (const char* led : {"green:indicator", "vibrator"})
        EXPECT_EQ(CFakeDeviceTree::Read(m_tree.SysfsRoot() + QStringLiteral("/class/leds/") +
                                        QLatin1String(led) + QStringLiteral("/brightness")),
                  QStringLiteral("0"))
            << led;
    // The four-second tone ends on the sink soon after OK, not at its own end.
    ASSERT_TRUE(m_recorder->RecordOn(1.0));
    const std::vector<int16_t> samples = m_recorder->Samples();
    const int64_t last = CMonitorRecorder::LastLoud(samples);
    // Without any loud sample the delay below would come out negative and pass without meaning
    // anything.
    ASSERT_GE(last, 0);
    // The distance in samples divided by the rate gives seconds. Some sound after OK is accepted,
    // as audio already on its way to the sink may still be heard.
    const double after = double(last - int64_t(atClose)) / CMonitorRecorder::RATE;
    EXPECT_LT(after, 0.3) << "sound went on " << after * 1000 << " ms after OK";
    EXPECT_EQ(m_result.m_playMode, 7u);
}

// OK stops the try-out and waits for it; a tap on the try-out key that arrives meanwhile is
// handled after the stop, so it cannot start the try-out again inside it.
TEST_F(SetEditActionTryOutTest, ATapQueuedWhileOkStopsTheTryOutIsNotHandledInsideTheStop)
{
    m_tree.AddLed(QStringLiteral("green:indicator"));
    CActionRecord record = Record();
    record.m_soundFilePath = m_long;
    record.m_repeatCount = 1;
    // Lives outside the dialog, because the handler connected to the key holds a reference to it.
    int taps = 0;
    const int result = Run(
        record,
        [&](Dlg& dialog) {
            TapKey(&dialog, CSoftKeyBar::KEY_LEFT);
            ASSERT_TRUE(dialog.IsPlaying());
            ASSERT_TRUE(ProcessUntil([&] { return m_recorder->LoudCount() > 1000; }));
            QAbstractButton* key = dialog.SoftKeyBar().Key(CSoftKeyBar::KEY_LEFT);
            // Counts the clicks themselves rather than their effect, so a tap handled during the
            // stop is noticed even if it did not restart anything.
            QObject::connect(key, &QAbstractButton::clicked, [&taps] { ++taps; });
            // The tap is only queued here. It would be handled by whatever processes input events
            // next, which is the danger while OK waits for the stop.
            QueueTap(key);
            dialog.OnCommand(IDOK);
            EXPECT_EQ(taps, 0) << "the tap was handled inside the stop";
            EXPECT_FALSE(dialog.IsPlaying());
        },
        m_daemon.Server());
    EXPECT_EQ(result, IDOK);
    // The tap that was left in the queue must not have started an output that outlives the dialog
    // either.
    EXPECT_FALSE(m_state.m_outputActive.load());
}

// Here the tone runs to its own end. The key text must change back without a tap, while the LED is
// left on and needs its own stop command.
TEST_F(SetEditActionTryOutTest, TheSoftKeyReadsPlayActionAgainWhenTheTryOutEnds)
{
    m_tree.AddLed(QStringLiteral("green:indicator"));
    CActionRecord record = Record();
    record.m_repeatCount = 1;  // the 0.2 s tone
    Run(
        record,
        [&](Dlg& dialog) {
            TapKey(&dialog, CSoftKeyBar::KEY_LEFT);
            EXPECT_TRUE(dialog.IsPlaying());
            // The end is noticed only while events are processed, so the test keeps the event loop
            // going instead of sleeping.
            ASSERT_TRUE(ProcessUntil([&] { return !dialog.IsPlaying(); }));
            EXPECT_EQ(dialog.SoftKeyBar().Key(CSoftKeyBar::KEY_LEFT)->text(),
                      QStringLiteral("Play Action"));
            EXPECT_GT(m_recorder->LoudCount(), 1000u);
            // The LED stays on after the try-out until the user stops it.
            const QString led =
                m_tree.SysfsRoot() + QStringLiteral("/class/leds/green:indicator/brightness");
            EXPECT_EQ(CFakeDeviceTree::Read(led), QStringLiteral("255"));
            dialog.OnCommand(ID_STOP_LED_VIBRATION);
            EXPECT_EQ(CFakeDeviceTree::Read(led), QStringLiteral("0"));
            dialog.OnCommand(IDCANCEL);
        },
        m_daemon.Server());
    // Cancel asks nothing: neither the try-out nor the vibrator that the record wants and the tree
    // lacks counts as a change.
    EXPECT_TRUE(m_boxes.empty());
}

}  // namespace

namespace {

// Compares the geometry of the controls on each screen: inside the dialog, not below the top of
// the soft key bar, and clear of one another.
TEST_F(SetEditActionDlgTest, EveryControlFitsAboveTheBarWithoutOverlapOnEachScreen)
{
    AddDevices();
    for (const QSize screen :
         {QSize(240, 320), QSize(320, 240), QSize(480, 640), QSize(480, 800)}) {
        SCOPED_TRACE(
            QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
        // Set before Run creates the dialog, so that the dialog is laid out for this size from the
        // start.
        CDialog::SetScreenSize(screen);
        CActionRecord record = Record();
        record.m_soundType = CActionRecord::SOUND_BUILTIN;
        record.m_soundFilePath = QStringLiteral("CHIME2");
        Run(record, [&](Dlg& dialog) {
            const int bar = dialog.SoftKeyBar().Window()->geometry().top();
            // The group box is left out of this list, since it surrounds several of these controls
            // and would count as an overlap. A control added to the dialog has to be added here to
            // be checked.
            const int ids[] = {Dlg::IDC_LED,          Dlg::IDC_LED_LIST,
                               Dlg::IDC_VIBRATION,    Dlg::IDC_VIBRATION_LIST,
                               Dlg::IDC_SOUND,        Dlg::IDC_SOUND_NAME,
                               Dlg::IDC_SOUND_SELECT, Dlg::IDC_REPEAT_LABEL,
                               Dlg::IDC_REPEAT,       Dlg::IDC_REPEAT_SPIN,
                               Dlg::IDC_REPEAT_UNIT,  Dlg::IDC_VOLUME_LABEL,
                               Dlg::IDC_VOLUME};
            const QRect group = dialog.GetDlgItem(Dlg::IDC_SOUND_OPTIONS)->geometry();
            EXPECT_LE(group.bottom(), bar);
            for (const int id : ids) {
                const QRect place = dialog.GetDlgItem(id)->geometry();
                EXPECT_TRUE(dialog.rect().contains(place)) << id;
                EXPECT_LE(place.bottom(), bar) << id;
                // Uses the numeric order of the ids: those from the repeat label to the volume
                // must lie inside the group box. Renumbering the controls changes which ones this
                // covers.
                if (id >= Dlg::IDC_REPEAT_LABEL && id <= Dlg::IDC_VOLUME) {
                    EXPECT_TRUE(group.contains(place)) << id;
                }
                for (const int other : ids) {
                    // A control always intersects itself, so that pair is skipped.
                    if (other != id) {
                        EXPECT_FALSE(place.intersects(dialog.GetDlgItem(other)->geometry()))
                            << id << " " << other;
                    }
                }
            }
            Shoot(&dialog,
                  QStringLiteral("endaction-%1x%2").arg(screen.width()).arg(screen.height()));
            dialog.OnCommand(IDCANCEL);
        });
    }
}

}  // namespace

namespace {

// A damaged stored list still opens the chooser, and leaving it with Cancel keeps the stored
// text as it was.
TEST_F(SetEditActionDlgTest, ADamagedRecentListOpensAndCancelKeepsItStored)
{
    // One mebibyte of text without any tab, with a control character near the start and a single
    // line break about halfway. The break splits it into two lines, which is why the chooser lists
    // two entries.
    QString damaged(1024 * 1024, u'x');
    damaged[10] = u'\x01';
    damaged[500000] = u'\n';
    m_profile.WriteProfileString(SETTINGS, QLatin1String(RECENT_USED_FILE_LIST.name), damaged);
    CActionRecord record = Record();
    Run(record, [&](Dlg& dialog) {
        WhenModal([&](QWidget* modal) {
            auto* select = qobject_cast<CFSDSoundSelectDlg*>(modal);
            ASSERT_NE(select, nullptr);
            EXPECT_EQ(select->Item<QListWidget>(CFSDSoundSelectDlg::IDC_RECENT)->count(), 2);
            select->OnCommand(IDCANCEL);
        });
        Click(&dialog, Dlg::IDC_SOUND_SELECT);
        dialog.OnCommand(IDCANCEL);
    });
    // The whole text is compared, so a list that was tidied or shortened on loading must not have
    // been written back.
    EXPECT_EQ(
        m_profile.GetProfileString(SETTINGS, QLatin1String(RECENT_USED_FILE_LIST.name), QString()),
        damaged);
}

}  // namespace
