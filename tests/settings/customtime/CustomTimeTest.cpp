// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/CustomTime.h"
#include "res/ResourceIds.h"

#include "platform/resource/ResourceModule.h"
#include "platform/store/Profile.h"
#include "settings/SettingNames.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace SettingNames;

namespace {

// Checks the custom times of the buttons and snooze presets: how count and unit are packed into
// one number, how a label and a duration come from it, and how a preset is stored and read back. A
// preset consists of a value, a fixed label and an automatic flag, and the flag decides whether
// the shown label is made from the value. The store is in memory, while the strings come from the
// process-wide current resources, which some tests replace with a module of their own from a
// temporary folder.
class CustomTimeTest : public ::testing::Test
{
protected:
    void SetUp() override { CResources::SetCurrent(CResourceModule::Builtin()); }
    // The current resources outlive the test, so a module set by UseModuleWithStrings must be
    // replaced here or it would stay in use after its folder is gone.
    void TearDown() override { CResources::SetCurrent(CResourceModule::Builtin()); }

    // Makes a language module in a temporary folder holding only the given string table.
    void UseModuleWithStrings(const QByteArray& json)
    {
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(m_moduleDir.isValid());
        QDir(m_moduleDir.path()).mkpath(QStringLiteral("strings"));
        QFile file(m_moduleDir.filePath(QStringLiteral("strings/en.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
        // Closing writes out what is still buffered before the module is made from the folder.
        file.close();
        CResources::SetCurrent(std::make_shared<CResourceModule>(m_moduleDir.path()));
    }

    QString SettingsKey() const { return m_profile.SectionKey(SETTINGS_SECTION); }

    // The profile refers to the store, so the store has to be declared first.
    std::unique_ptr<CRegistryStore> m_store = CRegistryStore::OpenInMemory();
    CProfile m_profile{*m_store, PROFILE_ROOT};
    QTemporaryDir m_moduleDir;
};

TEST_F(CustomTimeTest, EmptyStoreGivesTheDefaultPresetsAndLabels)
{
    // The values hold the count in the upper 16 bits and the unit below, so 0x000A0001 is 10
    // seconds. The first four presets have defaults of their own; the tested indexes past them, 4
    // and 17, fall back to 10 minutes.
    struct Case
    {
        bool isButton;
        int index;
        uint32_t value;
        const char* label;
        uint32_t durationMs;
    } cases[] = {
        {true, 0, 0x00010001, "1 Sec", 1000},
        {true, 1, 0x000A0001, "10 Sec", 10000},
        {true, 2, 0x00010002, "1 Min", 60000},
        {true, 3, 0x000A0002, "10 Min", 600000},
        {true, 4, 0x000A0002, "10 Min", 600000},
        {true, 17, 0x000A0002, "10 Min", 600000},
        {false, 0, 0x00010002, "Snooze(1 Min.)", 60000},
        {false, 1, 0x00030002, "Snooze(3 Min.)", 180000},
        {false, 2, 0x00050002, "Snooze(5 Min.)", 300000},
        {false, 3, 0x000A0002, "Snooze(10 Min.)", 600000},
        {false, 4, 0x000A0002, "Snooze(10 Min.)", 600000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.isButton ? "button " : "snooze ") << c.index);
        uint32_t value = 0;
        // Filled beforehand to show that loading replaces the label even when the store holds
        // none.
        QString label = QStringLiteral("not cleared");
        bool automatic = false;
        LoadCustomTime(m_profile, c.index, c.isButton, value, label, automatic);
        EXPECT_EQ(value, c.value);
        EXPECT_TRUE(label.isEmpty());
        EXPECT_TRUE(automatic);
        // The stored label is empty here, so the text must come from the value, which the
        // automatic flag asks for.
        EXPECT_EQ(CustomTimeShownLabel(c.isButton, value, label, automatic).toStdString(), c.label);
        EXPECT_EQ(CustomTimeDuration(value), c.durationMs);
    }
    EXPECT_TRUE(m_store->Keys().isEmpty()) << "reading a preset must not store its default";
}

TEST_F(CustomTimeTest, LabelsByUnitFromTheBuiltInStrings)
{
    struct Case
    {
        uint32_t value;
        const char* button;
        const char* snooze;
    } cases[] = {
        {MakeCustomTime(30, CUSTOM_TIME_SECONDS), "30 Sec", "Snooze(30 Sec.)"},
        {MakeCustomTime(0, CUSTOM_TIME_MINUTES), "0 Min", "Snooze(0 Min.)"},
        {MakeCustomTime(2, CUSTOM_TIME_HOURS), "2 Hour", "Snooze(2 Hr.)"},
        {MakeCustomTime(65535, CUSTOM_TIME_HOURS), "65535 Hour", "Snooze(65535 Hr.)"},
        {0x00050000, "", ""},  // unit 0
        {0x00050004, "", ""},
        {0x0005000F, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.value);
        // Old text in the target must not survive: a unit other than 1, 2 or 3 gives an empty
        // label rather than leaving this one.
        QString text = QStringLiteral("previous");
        FormatCustomTimeLabel(text, true, c.value);
        EXPECT_EQ(text.toStdString(), c.button);
        FormatCustomTimeLabel(text, false, c.value);
        EXPECT_EQ(text.toStdString(), c.snooze);
    }
}

TEST_F(CustomTimeTest, MissingStringsGiveTheShortFallbacks)
{
    // The module is valid but has just one string that the labels do not use, so the lookups of
    // the patterns fail and the fallbacks take over.
    UseModuleWithStrings(QStringLiteral(R"({"%1": "Start"})").arg(IDS_START).toUtf8());
    struct Case
    {
        uint32_t value;
        const char* label;
    } cases[] = {
        {0x00010001, "1 S"},
        {0x000A0002, "10 M"},
        {0x00020003, "2 H"},
        {0x00020000, ""},
    };
    for (const Case& c : cases) {
        // The fallbacks are the same for both kinds, without the word Snooze.
        for (bool isButton : {true, false}) {
            QString text;
            FormatCustomTimeLabel(text, isButton, c.value);
            EXPECT_EQ(text.toStdString(), c.label) << std::hex << c.value << " " << isButton;
        }
    }
}

TEST_F(CustomTimeTest, LanguageModulePatternIsNeverUsedAsAPrintfFormat)
{
    // A translated pattern with conversions that printf would read from missing arguments.
    // The count fills the first conversion; the others have nothing to read and stay empty.
    UseModuleWithStrings(QStringLiteral(R"({"%1": "%d min %s%n%d %%", "%2": "no count"})")
                             .arg(IDS_BUTTON_LABEL_MINUTES)
                             .arg(IDS_SNOOZE_LABEL_MINUTES)
                             .toUtf8());
    QString text;
    // The pattern is "%d min %s%n%d %%". The first %d takes the 5, %s and the second %d become
    // empty, %n stays as plain text and %% becomes one percent sign, which leaves "5 min %n %".
    FormatCustomTimeLabel(text, true, MakeCustomTime(5, CUSTOM_TIME_MINUTES));
    EXPECT_EQ(text, QStringLiteral("5 min %n %"));
    // A pattern without a place for the count is shown as it is.
    FormatCustomTimeLabel(text, false, MakeCustomTime(5, CUSTOM_TIME_MINUTES));
    EXPECT_EQ(text, QStringLiteral("no count"));
}

TEST_F(CustomTimeTest, StoredPresetsAreReadWithTheirFlagAndFixedLabel)
{
    const QString key = SettingsKey();
    // A fixed label shows only while the automatic flag is 0.
    m_store->WriteDword(key, QStringLiteral("SNOOZE_CUSTOM3_AUTOFLAG"), 0);
    m_store->WriteString(key, QStringLiteral("SNOOZE_CUSTOM3_LABEL"), QStringLiteral("Tea (%d)"));
    // A flag other than 0 counts as on, not just 1.
    m_store->WriteDword(key, QStringLiteral("SNOOZE_CUSTOM1_AUTOFLAG"), 5);
    m_store->WriteString(key, QStringLiteral("SNOOZE_CUSTOM1_LABEL"), QStringLiteral("hidden"));
    // A value of the wrong type reads as its default.
    m_store->WriteString(key, QStringLiteral("BUTTON_CUSTOM2_VALUE"), QStringLiteral("0x00020003"));
    m_store->WriteDword(key, QStringLiteral("BUTTON_CUSTOM2_AUTOFLAG"), 1);

    uint32_t value = 0;
    QString label;
    bool automatic = true;
    // No value is stored for this preset, so its default of 10 minutes is read beside the stored
    // flag and label. The three parts are read independently.
    LoadCustomTime(m_profile, 3, false, value, label, automatic);
    EXPECT_EQ(value, 0x000A0002u);
    EXPECT_FALSE(automatic);
    // A fixed label is not a pattern: its %d is shown as typed.
    EXPECT_EQ(CustomTimeShownLabel(false, value, label, automatic), QStringLiteral("Tea (%d)"));

    LoadCustomTime(m_profile, 1, false, value, label, automatic);
    // The stored label is still loaded while the flag is on, so it is not lost to the caller; it
    // just gives way to the one made from the value.
    EXPECT_TRUE(automatic);
    EXPECT_EQ(label, QStringLiteral("hidden"));
    EXPECT_EQ(CustomTimeShownLabel(false, value, label, automatic),
              QStringLiteral("Snooze(3 Min.)"));

    LoadCustomTime(m_profile, 2, true, value, label, automatic);
    EXPECT_EQ(value, 0x00010002u);
    EXPECT_EQ(CustomTimeShownLabel(true, value, label, automatic), QStringLiteral("1 Min"));
}

TEST_F(CustomTimeTest, SaveWritesThreeValuesAndLoadReadsThemBack)
{
    // The two presets differ in kind, index and flag, so a mix-up of their value names would show
    // in the reads below.
    ASSERT_TRUE(SaveCustomTime(m_profile, 1, true, MakeCustomTime(2, CUSTOM_TIME_HOURS),
                               QStringLiteral("Pasta"), false));
    ASSERT_TRUE(SaveCustomTime(m_profile, 0, false, MakeCustomTime(7, CUSTOM_TIME_MINUTES),
                               QString(), true));
    const QString key = SettingsKey();
    EXPECT_EQ(m_store->ReadDword(key, QStringLiteral("BUTTON_CUSTOM1_VALUE")), 0x00020003u);
    EXPECT_EQ(m_store->ReadString(key, QStringLiteral("BUTTON_CUSTOM1_LABEL")),
              QStringLiteral("Pasta"));
    EXPECT_EQ(m_store->ReadDword(key, QStringLiteral("BUTTON_CUSTOM1_AUTOFLAG")), 0u);
    EXPECT_EQ(m_store->ReadDword(key, QStringLiteral("SNOOZE_CUSTOM0_VALUE")), 0x00070002u);
    // An empty string compares equal to a missing one, so this line alone does not prove that the
    // label was written; the count of six names below does.
    EXPECT_EQ(m_store->ReadString(key, QStringLiteral("SNOOZE_CUSTOM0_LABEL")), QString());
    EXPECT_EQ(m_store->ReadDword(key, QStringLiteral("SNOOZE_CUSTOM0_AUTOFLAG")), 1u);
    // Two presets of three values, and nothing else in the section.
    EXPECT_EQ(m_store->ValueNames(key).size(), 6);

    uint32_t value = 0;
    QString label;
    // Starts as the opposite of what was saved, so the flag must really have been read.
    bool automatic = true;
    LoadCustomTime(m_profile, 1, true, value, label, automatic);
    EXPECT_EQ(value, 0x00020003u);
    EXPECT_EQ(label, QStringLiteral("Pasta"));
    EXPECT_FALSE(automatic);
    EXPECT_EQ(CustomTimeDuration(value), 7200000u);
}

TEST(CustomTimeValueTest, PackingAndDurations)
{
    EXPECT_EQ(MakeCustomTime(10, CUSTOM_TIME_MINUTES), 0x000A0002u);
    // Only the low 16 bits of the count and 4 bits of the unit are kept: 70000 gives 4464.
    EXPECT_EQ(CustomTimeCount(MakeCustomTime(70000, CUSTOM_TIME_SECONDS)), 4464u);
    // The unit is in the lowest 4 bits, here 2; the bits set between it and the count are ignored.
    EXPECT_EQ(CustomTimeUnitOf(0x0003FFF2), 2u);

    // The limit lies between 35791 and 35792 minutes: 35791 times 60000 is 2147460000, below the
    // signed 32-bit maximum of 2147483647, and one minute more is 2147520000, above it. 596 hours
    // still fit. A count of 0 and an unknown unit both give 0.
    struct Case
    {
        uint32_t value;
        uint32_t durationMs;
    } cases[] = {
        {MakeCustomTime(65535, CUSTOM_TIME_SECONDS), 65535000u},
        {MakeCustomTime(35791, CUSTOM_TIME_MINUTES), 2147460000u},
        // Past the 32-bit millisecond range: the longest duration instead of a wrapped one.
        {MakeCustomTime(35792, CUSTOM_TIME_MINUTES), CUSTOM_TIME_MAX_DURATION_MS},
        {MakeCustomTime(596, CUSTOM_TIME_HOURS), 2145600000u},
        {MakeCustomTime(65535, CUSTOM_TIME_HOURS), CUSTOM_TIME_MAX_DURATION_MS},
        {MakeCustomTime(0, CUSTOM_TIME_HOURS), 0u},
        {0x00050000, 0u},
        {0x00050007, 0u},
        // Stray bits 4-15 (never written by the program) do not change the unit.
        {0x00050012, 300000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CustomTimeDuration(c.value), c.durationMs) << std::hex << c.value;
    // The cap is a whole number of seconds and fits a signed 32-bit integer, so code that divides
    // by 1000 or stores it as int loses nothing.
    EXPECT_EQ(CUSTOM_TIME_MAX_DURATION_MS % 1000, 0u);
    EXPECT_LE(CUSTOM_TIME_MAX_DURATION_MS, uint32_t(INT32_MAX));
}

}  // namespace
