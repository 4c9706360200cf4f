// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/ActionRecord.h"
#include "output/ActionDefaults.h"
#include "platform/store/RegistryStore.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Checks how an action record is saved to a store, loaded back and given its first-use values.
// Most record tests fill a record, save it under this key in a store kept in memory, change single
// values there and load again. The later tests use the application's own two records, which have
// their own key paths and take defaults that depend on the devices present. The last one follows
// the volume through a setting being turned off and on.
const QString KEY = QStringLiteral("Software\\OLVAN App\\Tavrel\\TestAction");

// A store whose writes of the named values fail, recording every write it was asked for.
class CFailingStore : public CRegistryStore
{
public:
    explicit CFailingStore(std::set<QString> failing) : m_failing(std::move(failing)) {}

    std::optional<RegValue> Read(const QString& key, const QString& name) const override
    {
        return m_inner->Read(key, name);
    }
    bool Write(const QString& key, const QString& name, const RegValue& value) override
    {
        // The name is noted before the write can be refused, so the list holds failed attempts
        // too. A refused value does not reach the inner store, and ValueNames therefore counts
        // only what was really written.
        m_attempted.push_back(name);
        if (m_failing.count(name))
            return false;
        return m_inner->Write(key, name, value);
    }
    bool DeleteValue(const QString& key, const QString& name) override
    {
        return m_inner->DeleteValue(key, name);
    }
    bool KeyExists(const QString& key) const override { return m_inner->KeyExists(key); }
    QStringList ValueNames(const QString& key) const override { return m_inner->ValueNames(key); }
    QStringList Keys() const override { return m_inner->Keys(); }

    QStringList m_attempted;

private:
    // Reads, deletions and listings all go to this store, so they behave as usual and only the
    // named writes fail.
    std::unique_ptr<CRegistryStore> m_inner = CRegistryStore::OpenInMemory();
    std::set<QString> m_failing;
};

// The two switches are set against their defaults (0 where a missing value reads as 1, and 1 where
// it reads as 0), so a value that was not stored would show. A new stored field belongs here, in
// ExpectSameFields, and in the count and the write order that the tests below expect.
CActionRecord FilledRecord()
{
    CActionRecord r;
    r.m_alerted = 1;
    r.m_alertTime = 61000;
    r.m_playMode = 5;
    r.m_soundType = CActionRecord::SOUND_WAVE_FILE;
    r.m_repeatCount = 7;
    r.m_playVolume = 0xCCCCCCCC;
    r.m_soundFilePath = QStringLiteral("/home/user/Music/alarm clock.wav");
    r.m_backColor = 0x123456;
    r.m_fontColor = 0x654321;
    r.m_ledAction = CActionRecord::ACTION_BLINK;
    r.m_ledPattern = 3;
    r.m_ledCount = 9;
    r.m_vibrationAction = CActionRecord::ACTION_PATTERN;
    r.m_vibrationPattern = -1;
    r.m_vibrationCount = 4;
    r.m_riseSeconds = 7;
    r.m_pausePlayers = 0;
    r.m_alsoBuiltinSpeaker = 1;
    return r;
}

// Compares the seventeen stored fields. The alerted flag and the steps are left out because a save
// does not carry them.
void ExpectSameFields(const CActionRecord& a, const CActionRecord& b)
{
    EXPECT_EQ(a.m_alertTime, b.m_alertTime);
    EXPECT_EQ(a.m_playMode, b.m_playMode);
    EXPECT_EQ(a.m_soundType, b.m_soundType);
    EXPECT_EQ(a.m_repeatCount, b.m_repeatCount);
    EXPECT_EQ(a.m_playVolume, b.m_playVolume);
    EXPECT_EQ(a.m_soundFilePath, b.m_soundFilePath);
    EXPECT_EQ(a.m_backColor, b.m_backColor);
    EXPECT_EQ(a.m_fontColor, b.m_fontColor);
    EXPECT_EQ(a.m_ledAction, b.m_ledAction);
    EXPECT_EQ(a.m_ledPattern, b.m_ledPattern);
    EXPECT_EQ(a.m_ledCount, b.m_ledCount);
    EXPECT_EQ(a.m_vibrationAction, b.m_vibrationAction);
    EXPECT_EQ(a.m_vibrationPattern, b.m_vibrationPattern);
    EXPECT_EQ(a.m_vibrationCount, b.m_vibrationCount);
    EXPECT_EQ(a.m_riseSeconds, b.m_riseSeconds);
    EXPECT_EQ(a.m_pausePlayers, b.m_pausePlayers);
    EXPECT_EQ(a.m_alsoBuiltinSpeaker, b.m_alsoBuiltinSpeaker);
}

TEST(ActionRecord, ConstructionGivesTheInitialValues)
{
    CActionRecord r;
    EXPECT_EQ(r.m_alerted, 0u);
    // These initial values are not the ones a load falls back to: the mode is 6 here but 0 when
    // its value is missing, the LED action 0 against 1, and the patterns -1 against 0.
    EXPECT_EQ(r.m_playMode, 6u);
    EXPECT_EQ(r.m_backColor, 0xFFFFFFu);
    EXPECT_EQ(r.m_ledPattern, -1);
    EXPECT_EQ(r.m_vibrationPattern, -1);
    EXPECT_EQ(r.m_ledAction, 0u);
    EXPECT_TRUE(r.m_soundFilePath.isEmpty());
    EXPECT_EQ(r.GetStepCount(), 0);
}

TEST(ActionRecord, SaveWritesTheSeventeenValuesAndLoadReadsThemBack)
{
    auto store = CRegistryStore::OpenInMemory();
    const CActionRecord saved = FilledRecord();
    ASSERT_EQ(saved.SaveAction(*store, KEY), 0u);
    EXPECT_EQ(store->ValueNames(KEY).size(), 17);  // the seventeen stored fields
    EXPECT_EQ(store->Read(KEY, QStringLiteral("SOUND_FILE_PATH"))->type, RegType::REG_SZ);
    // The store has only unsigned numbers, so -1 is kept as its 32-bit pattern, 0xFFFFFFFF, and
    // must become -1 again on loading.
    EXPECT_EQ(*store->ReadDword(KEY, QStringLiteral("VIBRATION_PATTERN")), 0xFFFFFFFFu);

    CActionRecord loaded;
    loaded.AppendStep(1, 100);
    ASSERT_EQ(loaded.LoadAction(*store, KEY), 0u);
    ExpectSameFields(loaded, saved);
    // The alerted flag and the own step list are not stored and not touched by a load.
    EXPECT_EQ(loaded.m_alerted, 0u);
    EXPECT_EQ(loaded.GetStepCount(), 1);
}

// The sound's rise is stored with the record; a stored rise out of its range (a negative
// number, hours) reads as the nearest one, a missing one as none.
TEST(ActionRecord, TheRiseIsStoredAndReadWithinItsRange)
{
    auto store = CRegistryStore::OpenInMemory();
    CActionRecord saved = FilledRecord();
    saved.m_riseSeconds = 12;
    ASSERT_EQ(saved.SaveAction(*store, KEY), 0u);
    CActionRecord loaded;
    ASSERT_EQ(loaded.LoadAction(*store, KEY), 0u);
    EXPECT_EQ(loaded.m_riseSeconds, 12u);
    // The stored number is taken as signed before it is limited to 0 to 60. So 61 gives 60, but
    // 0xFFFFFFFF is -1 and gives 0; limiting it as an unsigned number would give 60.
    const struct
    {
        uint32_t stored;
        uint32_t read;
    } cases[] = {{0, 0}, {60, 60}, {61, 60}, {10000, 60}, {0xFFFFFFFF, 0}, {0x80000000, 0}};
    for (const auto& c : cases) {
        store->WriteDword(KEY, QStringLiteral("RISE_SECONDS"), c.stored);
        ASSERT_EQ(loaded.LoadAction(*store, KEY), 0u);
        EXPECT_EQ(loaded.m_riseSeconds, c.read) << c.stored;
    }
    store->DeleteValue(KEY, QStringLiteral("RISE_SECONDS"));
    ASSERT_EQ(loaded.LoadAction(*store, KEY), 0u);
    EXPECT_EQ(loaded.m_riseSeconds, 0u);
}

// A record saved before the two switches existed pauses the players and rings on the
// default output only; any stored value but 0 reads as on.
TEST(ActionRecord, TheSwitchesOfOtherPlayersAndTheSpeakerHaveTheirDefaults)
{
    auto store = CRegistryStore::OpenInMemory();
    ASSERT_EQ(FilledRecord().SaveAction(*store, KEY), 0u);
    // The saved values were 0 and 1, so the 1 and 0 expected after the deletion cannot be left
    // over from them.
    store->DeleteValue(KEY, QStringLiteral("PAUSE_PLAYERS"));
    store->DeleteValue(KEY, QStringLiteral("ALSO_BUILTIN_SPEAKER"));
    CActionRecord loaded;
    ASSERT_EQ(loaded.LoadAction(*store, KEY), 0u);
    EXPECT_EQ(loaded.m_pausePlayers, 1u);
    EXPECT_EQ(loaded.m_alsoBuiltinSpeaker, 0u);
    store->WriteDword(KEY, QStringLiteral("PAUSE_PLAYERS"), 0);
    // A 7 must come back as exactly 1, not as 7. The record holds 1 and 0 from the load before, so
    // both switches have to change.
    store->WriteDword(KEY, QStringLiteral("ALSO_BUILTIN_SPEAKER"), 7);
    ASSERT_EQ(loaded.LoadAction(*store, KEY), 0u);
    EXPECT_EQ(loaded.m_pausePlayers, 0u);
    EXPECT_EQ(loaded.m_alsoBuiltinSpeaker, 1u);
}

TEST(ActionRecord, EmptyKeyPathAndMissingKey)
{
    auto store = CRegistryStore::OpenInMemory();
    CActionRecord r = FilledRecord();
    // An empty path is refused with the same code by saving and loading, and no key is created.
    EXPECT_EQ(r.SaveAction(*store, QString()), 0x20000002u);
    EXPECT_EQ(r.LoadAction(*store, QString()), 0x20000002u);
    EXPECT_TRUE(store->Keys().isEmpty());
    // A key that cannot be opened reports the store's error and leaves the record as it was.
    EXPECT_EQ(r.LoadAction(*store, KEY), CActionRecord::ERROR_KEY_NOT_FOUND);
    ExpectSameFields(r, FilledRecord());
}

TEST(ActionRecord, AKeyWithoutTheRecordsValuesLoadsTheFallbacks)
{
    auto store = CRegistryStore::OpenInMemory();
    // An unrelated value makes the key exist. Without it the load would end with
    // ERROR_KEY_NOT_FOUND and leave the record alone, as in the test above, instead of using the
    // fallbacks.
    store->WriteDword(EndActionKeyPath(), QStringLiteral("SOMETHING_ELSE"), 42);
    // Starting from a filled record shows that a missing value overwrites the field with its
    // fallback rather than keeping what was there.
    CActionRecord r = FilledRecord();
    ASSERT_EQ(r.LoadAction(*store, EndActionKeyPath()), 0u);
    EXPECT_EQ(r.m_playMode, 0u);
    EXPECT_EQ(r.m_ledAction, 1u);
    EXPECT_EQ(r.m_vibrationAction, 1u);
    EXPECT_EQ(r.m_backColor, 0xFFFFFFu);
    EXPECT_EQ(r.m_alertTime, 0u);
    EXPECT_EQ(r.m_soundType, 0u);
    EXPECT_EQ(r.m_repeatCount, 0u);
    EXPECT_EQ(r.m_playVolume, 0u);
    EXPECT_EQ(r.m_fontColor, 0u);
    EXPECT_EQ(r.m_ledPattern, 0);
    EXPECT_EQ(r.m_ledCount, 0u);
    EXPECT_EQ(r.m_vibrationPattern, 0);
    EXPECT_EQ(r.m_vibrationCount, 0u);
    EXPECT_TRUE(r.m_soundFilePath.isEmpty());

    // The application's records take the first-use value of each value that is missing, so
    // a record that lost some values still plays: CHIME2 three times at level 3.
    CActionRecord end;
    // The same key, holding nothing the record knows, now gives playable values:
    // SetEndActionDefaults fills each gap with the first-use value where a plain load gave 0 or an
    // empty path.
    SetEndActionDefaults(*store, end, ActionDeviceFacts{1, 0, -1});
    EXPECT_EQ(end.m_playMode, CActionRecord::PLAY_SOUND | CActionRecord::PLAY_LED);
    EXPECT_EQ(end.m_soundFilePath, QStringLiteral("CHIME2"));
    EXPECT_EQ(end.m_repeatCount, 3u);
    EXPECT_EQ(end.m_playVolume, 0x99999999u);
}

TEST(ActionRecord, TheApplicationsRecordsTakeTheFirstUseValueOfEachMissingValue)
{
    auto store = CRegistryStore::OpenInMemory();
    const QString key = EndActionKeyPath();
    // What the user set, less REPEAT_COUNT and PLAY_VOLUME.
    store->WriteDword(key, QStringLiteral("PLAY_MODE"), CActionRecord::PLAY_SOUND);
    store->WriteDword(key, QStringLiteral("SOUND_TYPE"), CActionRecord::SOUND_BUILTIN);
    store->WriteString(key, QStringLiteral("SOUND_FILE_PATH"), QStringLiteral("BIRD_SING"));
    CActionRecord end;
    SetEndActionDefaults(*store, end, ActionDeviceFacts{3, 0, 1});
    EXPECT_EQ(end.m_playMode, CActionRecord::PLAY_SOUND);
    EXPECT_EQ(end.m_soundFilePath, QStringLiteral("BIRD_SING"));
    EXPECT_EQ(end.m_repeatCount, 3u);
    EXPECT_EQ(end.m_playVolume, 0x99999999u);
    EXPECT_EQ(end.m_vibrationAction, CActionRecord::ACTION_PATTERN);

    // Only the mode is stored for the check point. Its first-use values are its own: one repeat
    // and vibration pattern 2, where the end action has three repeats and pattern 1.
    store->WriteDword(CheckPointActionKeyPath(), QStringLiteral("PLAY_MODE"), 1);
    CActionRecord checkPoint;
    SetCheckPointActionDefaults(*store, checkPoint, ActionDeviceFacts{3, 0, 1});
    EXPECT_EQ(checkPoint.m_repeatCount, 1u);
    EXPECT_EQ(checkPoint.m_soundType, CActionRecord::SOUND_BUILTIN);
    EXPECT_EQ(checkPoint.m_vibrationPattern, 2);
}

struct StoredValueCase
{
    const char* name;
    RegValue value;
    // What the loaded record then holds in the field under test.
    std::function<bool(const CActionRecord&)> holds;
};

TEST(ActionRecord, ValuesOfTheWrongTypeOrSizeReadAsMissing)
{
    // The slash counts, so these paths have 259, 260 and 300 characters. 259 is the longest that
    // loads; a longer one reads as missing and is not cut short.
    const QString path259 = QStringLiteral("/") + QString(258, QLatin1Char('a'));
    const QString path260 = QStringLiteral("/") + QString(259, QLatin1Char('a'));
    const QString path300 = QStringLiteral("/") + QString(299, QLatin1Char('a'));
    // A number must be stored as a number: the text "7" is not converted, and four bytes of binary
    // data are not accepted. The path may be of either string type, but %HOME% stays unexpanded. A
    // zero character ends the path, so "CHIME1", a zero and "junk" load as "CHIME1".
    const StoredValueCase cases[] = {
        {"PLAY_MODE", RegValue::String(QStringLiteral("7")),
         [](const CActionRecord& r) { return r.m_playMode == 0; }},
        {"LED_BLINK_ACTION", RegValue::Binary(QByteArray("\x02\0\0\0", 4)),
         [](const CActionRecord& r) { return r.m_ledAction == 1; }},
        {"BACK_COLOR", RegValue::String(QStringLiteral("0"), RegType::REG_EXPAND_SZ),
         [](const CActionRecord& r) { return r.m_backColor == 0xFFFFFF; }},
        {"SOUND_FILE_PATH", RegValue::Dword(5),
         [](const CActionRecord& r) { return r.m_soundFilePath.isEmpty(); }},
        {"SOUND_FILE_PATH", RegValue::Binary(QByteArray("C\0H\0I\0", 6)),
         [](const CActionRecord& r) { return r.m_soundFilePath.isEmpty(); }},
        {"SOUND_FILE_PATH",
         RegValue::String(QStringLiteral("%HOME%/a.wav"), RegType::REG_EXPAND_SZ),
         [](const CActionRecord& r) { return r.m_soundFilePath == "%HOME%/a.wav"; }},
        {"SOUND_FILE_PATH", RegValue::String(path259),
         [=](const CActionRecord& r) { return r.m_soundFilePath == path259; }},
        {"SOUND_FILE_PATH", RegValue::String(path260),
         [](const CActionRecord& r) { return r.m_soundFilePath.isEmpty(); }},
        {"SOUND_FILE_PATH", RegValue::String(path300),
         [](const CActionRecord& r) { return r.m_soundFilePath.isEmpty(); }},
        {"SOUND_FILE_PATH", RegValue::String(QStringLiteral("CHIME1") + QChar(0) + "junk"),
         [](const CActionRecord& r) { return r.m_soundFilePath == "CHIME1"; }},
    };
    for (const StoredValueCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(int(c.value.type)));
        auto store = CRegistryStore::OpenInMemory();
        // A complete record is saved first and a single value is then replaced, so the result can
        // only come from that value.
        ASSERT_EQ(FilledRecord().SaveAction(*store, KEY), 0u);
        ASSERT_TRUE(store->Write(KEY, QLatin1String(c.name), c.value));
        CActionRecord r;
        EXPECT_EQ(r.LoadAction(*store, KEY), 0u);
        EXPECT_TRUE(c.holds(r));
        EXPECT_EQ(r.m_repeatCount, 7u);  // the other values still load
    }
}

TEST(ActionRecord, AFailedWriteIsReportedAndTheOthersAreStillWritten)
{
    // One refused name is the second write and the other the sixth, so there are further writes to
    // be made after each failure.
    CFailingStore store({QStringLiteral("PLAY_MODE"), QStringLiteral("SOUND_FILE_PATH")});
    const CActionRecord r = FilledRecord();
    EXPECT_EQ(r.SaveAction(store, KEY), 0x20040001u);
    // The order is part of the check. All seventeen names must be tried although two fail, which
    // leaves 17 - 2 = 15 in the store.
    const QStringList order = {"ALERT_TIME",        "PLAY_MODE",       "REPEAT_COUNT",
                               "PLAY_VOLUME",       "SOUND_TYPE",      "SOUND_FILE_PATH",
                               "BACK_COLOR",        "FONT_COLOR",      "LED_BLINK_ACTION",
                               "LED_BLINK_PATTERN", "LED_BLINK_COUNT", "VIBRATION_ACTION",
                               "VIBRATION_PATTERN", "VIBRATION_COUNT",   "RISE_SECONDS",
                               "PAUSE_PLAYERS",     "ALSO_BUILTIN_SPEAKER"};
    EXPECT_EQ(store.m_attempted, order);
    EXPECT_EQ(store.ValueNames(KEY).size(), 15);
    ExpectSameFields(r, FilledRecord());  // saving never changes the record
}

TEST(ActionRecord, StepsAndDeepCopy)
{
    CActionRecord a;
    // Both arguments are out of range and are corrected, not refused: a state of 5 is kept as 1
    // and a duration of -40 as 0.
    EXPECT_EQ(a.AppendStep(5, -40), 1);
    a.AppendStep(0, 250);
    // The 9s make sure that GetStep really sets both results; it does so for a bad index too,
    // where it returns 0 and clears them.
    int state = 9, duration = 9;
    ASSERT_EQ(a.GetStep(0, state, duration), 1);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(duration, 0);
    // With two steps the valid indexes are 0 and 1, so these are the nearest bad ones on each
    // side.
    for (int bad : {-1, 2}) {
        state = duration = 9;
        EXPECT_EQ(a.GetStep(bad, state, duration), 0);
        EXPECT_EQ(state, 0);
        EXPECT_EQ(duration, 0);
    }

    CActionRecord b = FilledRecord();
    // Three steps before copying a record that has two: the copy must replace the list, giving 2
    // and not 5. Unlike a load, it also takes over the alerted flag, here from 1 to 0.
    b.AppendStep(1, 999);
    b.AppendStep(1, 998);
    b.AppendStep(1, 997);
    b.CopyAction(a);
    ASSERT_EQ(b.GetStepCount(), 2);
    b.GetStep(1, state, duration);
    EXPECT_EQ(duration, 250);
    EXPECT_EQ(b.m_alerted, 0u);
    EXPECT_EQ(b.m_soundFilePath, QString());
    // The copy owns its own steps.
    a.ClearSteps();
    EXPECT_EQ(a.GetStepCount(), 0);
    EXPECT_EQ(b.GetStepCount(), 2);

    // Copying a record onto itself must keep its steps. Code that cleared the target's list before
    // reading the source would lose them here.
    b.CopyAction(b);
    EXPECT_EQ(b.GetStepCount(), 2);
    CActionRecord none;
    EXPECT_EQ(none.GetStep(0, state, duration), 0);
}

// Holds only the expected values that vary with the devices; the others are the same for each row
// and are checked directly in the loop.
struct EndDefaultsCase
{
    ActionDeviceFacts devices;
    uint32_t playMode;
    uint32_t ledAction;
    int32_t ledPattern;
    uint32_t ledCount;
};

TEST(ActionDefaults, EndActionDefaultsFollowTheDevices)
{
    // Bit 1 of the mode is set in each row. Bit 4 is there when the second device number is not
    // -1, and bit 2 when the third is not: {3, -1, 2} gives 1 | 2. The LED fields are 3, 1, 1 in
    // the rows whose third number is -1, and 1, -1, 0 in the others.
    const EndDefaultsCase cases[] = {
        {{0, -1, -1}, 1, 3, 1, 1},        {{1, 0, -1}, 1 | 4, 3, 1, 1},
        {{2, 0, 1}, 1 | 2 | 4, 1, -1, 0}, {{3, 0, 1}, 1 | 2 | 4, 1, -1, 0},
        {{3, -1, 2}, 1 | 2, 1, -1, 0},
    };
    for (const EndDefaultsCase& c : cases) {
        SCOPED_TRACE(c.devices.deviceCount);
        // A new store for each row keeps stored values out, so the results depend on the devices
        // alone.
        auto store = CRegistryStore::OpenInMemory();
        CActionRecord r;
        SetEndActionDefaults(*store, r, c.devices);
        EXPECT_EQ(r.m_playMode, c.playMode);
        EXPECT_EQ(r.m_ledAction, c.ledAction);
        EXPECT_EQ(r.m_ledPattern, c.ledPattern);
        EXPECT_EQ(r.m_ledCount, c.ledCount);
        EXPECT_EQ(r.m_vibrationAction, 3u);
        EXPECT_EQ(r.m_vibrationPattern, 1);
        EXPECT_EQ(r.m_vibrationCount, 1u);
        EXPECT_EQ(r.m_repeatCount, 3u);
        EXPECT_EQ(r.m_soundType, 2u);
        EXPECT_EQ(r.m_soundFilePath, QStringLiteral("CHIME2"));
        EXPECT_EQ(r.m_playVolume, 0x99999999u);
        EXPECT_EQ(r.m_backColor, 0xFFFFFFu);
        EXPECT_EQ(r.m_fontColor, 0u);
        // Nothing is written: the record reaches its key when it is next saved.
        EXPECT_TRUE(store->Keys().isEmpty());
    }
}

TEST(ActionDefaults, CheckPointDefaultsAndTheKeysSideBySide)
{
    // Records already stored are found by these exact paths, so a changed path would leave them
    // unread.
    EXPECT_EQ(EndActionKeyPath(), QStringLiteral("Software\\OLVAN App\\Tavrel\\DefaultEndAction"));
    EXPECT_EQ(CheckPointActionKeyPath(),
              QStringLiteral("Software\\OLVAN App\\Tavrel\\DefaultChkPntAction"));
    // The mode follows the devices as it does for the end action, but the LED action and pattern
    // do not: they stay 1 and -1 in each row.
    const struct
    {
        ActionDeviceFacts devices;
        uint32_t playMode;
    } cases[] = {{{0, -1, -1}, 1}, {{1, 0, -1}, 1 | 4}, {{2, 0, 1}, 1 | 2 | 4}};
    for (const auto& c : cases) {
        auto store = CRegistryStore::OpenInMemory();
        CActionRecord r;
        SetCheckPointActionDefaults(*store, r, c.devices);
        EXPECT_EQ(r.m_playMode, c.playMode);
        EXPECT_EQ(r.m_soundFilePath, QStringLiteral("SOUND1"));
        EXPECT_EQ(r.m_soundType, 2u);
        EXPECT_EQ(r.m_repeatCount, 1u);
        EXPECT_EQ(r.m_vibrationAction, 3u);
        EXPECT_EQ(r.m_vibrationPattern, 2);
        EXPECT_EQ(r.m_vibrationCount, 1u);
        EXPECT_EQ(r.m_ledAction, 1u);
        EXPECT_EQ(r.m_ledPattern, -1);
        EXPECT_EQ(r.m_playVolume, 0x99999999u);
    }
}

TEST(ActionDefaults, DeviceVolumeSettingKeepsTheStoredVolumeUntilItReturns)
{
    auto store = CRegistryStore::OpenInMemory();
    const ActionDeviceFacts devices{2, 0, 1};
    CActionRecord end, check;
    // The store is still empty, so there is no stored volume to fetch yet. The check point is
    // saved below with the volume it has after this call, and that is what it gets back at the
    // end.
    ApplyPlayVolumeSetting(true, *store, end, check, devices);
    // Chosen to differ from the first-use volume 0x99999999, so that a restored level cannot be
    // mistaken for a default.
    end.m_playVolume = 0xCCCCCCCC;
    ASSERT_EQ(end.SaveAction(*store, EndActionKeyPath()), 0u);
    ASSERT_EQ(check.SaveAction(*store, CheckPointActionKeyPath()), 0u);

    // Turning the setting off puts 1 into both records in memory only; the stored level must stay,
    // as it is the only copy left.
    ApplyPlayVolumeSetting(false, *store, end, check, devices);
    EXPECT_EQ(end.m_playVolume, 1u);
    EXPECT_EQ(check.m_playVolume, 1u);
    EXPECT_EQ(*store->ReadDword(EndActionKeyPath(), QStringLiteral("PLAY_VOLUME")), 0xCCCCCCCCu);

    // Saving at exit while the setting is off keeps the stored level, not the 1 in memory.
    end.m_repeatCount = 5;
    // The changed repeat count shows that the rest of the record is written while the volume is
    // left out. Writing the 1 from memory would destroy the level that is needed below.
    ASSERT_EQ(SaveApplicationActions(false, *store, end, check), 0u);
    EXPECT_EQ(*store->ReadDword(EndActionKeyPath(), QStringLiteral("PLAY_VOLUME")), 0xCCCCCCCCu);
    EXPECT_EQ(*store->ReadDword(EndActionKeyPath(), QStringLiteral("REPEAT_COUNT")), 5u);
    EXPECT_EQ(end.m_playVolume, 1u);

    // Turning the setting on again takes each record's volume from its own key: 0xCCCCCCCC for the
    // end action and 0x99999999 for the check point.
    ApplyPlayVolumeSetting(true, *store, end, check, devices);
    EXPECT_EQ(end.m_playVolume, 0xCCCCCCCCu);
    EXPECT_EQ(check.m_playVolume, 0x99999999u);
}

}  // namespace
