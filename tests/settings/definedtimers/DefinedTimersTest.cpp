// SPDX-License-Identifier: GPL-3.0-or-later
// The defined timers in the store: what a later start reads back, what an export and import
// carry, and what is done with stored values that cannot be used (kept, left out, told).
#include "settings/DefinedTimers.h"

#include "platform/store/RegistryStore.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tests here run CDefinedTimers against a registry store held in memory. Timers go in through
// m_timers, or straight into m_store where a test needs values that CDefinedTimers would refuse.
// Reopen then builds a second CDefinedTimers over a store and loads it, so the checks see what was
// stored and not what the writing object still remembers. The counts of that load land in
// m_report. Keys in the store are compared as well, to show that refused or unusable timers leave
// it unchanged.
class DefinedTimersTest : public ::testing::Test
{
protected:
    // Each call overwrites m_report, so the counts must be checked before the next Reopen.
    std::unique_ptr<CDefinedTimers> Reopen(CRegistryStore& from)
    {
        auto timers = std::make_unique<CDefinedTimers>(from);
        m_report = timers->Load();
        return timers;
    }

    // Leaves the id unset, since Add hands out one and Save needs the caller to set it. Seconds
    // are multiplied in 32 bits: the largest value used here, 100 * 3600, gives 360,000,000 ms and
    // still fits.
    static DefinedTimer Timer(const char* name, uint32_t seconds, uint32_t mode = COUNT_MODE_STOP,
                              uint32_t snoozeSeconds = 0)
    {
        DefinedTimer timer;
        timer.name = QString::fromUtf8(name);
        timer.durationMs = seconds * 1000;
        timer.mode = mode;
        timer.snoozeIntervalMs = snoozeSeconds * 1000;
        return timer;
    }

    // Must stand before m_timers, which is built from *m_store. Members are built in this order
    // and destroyed in reverse, so the store also outlives the timers.
    std::unique_ptr<CRegistryStore> m_store = CRegistryStore::OpenInMemory();
    CDefinedTimers m_timers{*m_store};
    CDefinedTimers::LoadReport m_report;
};

TEST_F(DefinedTimersTest, ButtonsListAndOwnActionsComeBackAfterARestartAndAnImport)
{
    DefinedTimerProblem problem = DefinedTimerProblem::None;
    DefinedTimer tea = Timer("Tea & biscuits", 180, COUNT_MODE_SNOOZE, 90);
    // Save stores a timer under the id it carries, so a button's id is set by hand. Add, used for
    // the list below, returns the new id instead.
    tea.id = CDefinedTimers::ButtonId(1);
    CActionRecord chime;
    chime.m_soundType = CActionRecord::SOUND_WAVE_FILE;
    // Only the text of the path matters: it has to come back unchanged, and the test creates no
    // such file.
    chime.m_soundFilePath = QStringLiteral("/gone/away.wav");
    chime.m_playVolume = 0x33333333;
    ASSERT_TRUE(m_timers.Save(tea, &chime, &problem));
    // An empty id from Add means the timer was refused, hence the isEmpty checks before the ids
    // are used.
    const QString eggs = m_timers.Add(Timer("Eggs", 420, COUNT_MODE_REPEAT), nullptr, &problem);
    const QString nap = m_timers.Add(Timer("Nap", 20 * 60), nullptr, &problem);
    ASSERT_FALSE(eggs.isEmpty());
    ASSERT_FALSE(nap.isEmpty());
    ASSERT_TRUE(m_timers.Rename(eggs, QStringLiteral("Soft eggs"), &problem));


    // A later start reads the same; so does a store that imported this one's export.
    auto imported = CRegistryStore::OpenInMemory();
    QString error;
    ASSERT_TRUE(imported->ImportReg(m_store->ExportReg(), &error)) << error.toStdString();
    for (CRegistryStore* store : {m_store.get(), imported.get()}) {
        const std::unique_ptr<CDefinedTimers> again = Reopen(*store);
        EXPECT_EQ(m_report.unusable, 0);
        // Button 0 was not saved. A button without a stored timer is a null pointer, so callers
        // have to test it before reading through it.
        EXPECT_EQ(again->Button(0), nullptr);
        ASSERT_NE(again->Button(1), nullptr);
        EXPECT_EQ(*again->Button(1), *m_timers.Button(1));
        EXPECT_TRUE(again->Button(1)->ownAction);
        // Three timers were stored, but tea belongs to a button, so only eggs and nap are listed,
        // in the order they were added.
        ASSERT_EQ(again->Listed().size(), 2u);
        EXPECT_EQ(again->Listed()[0].name, QStringLiteral("Soft eggs"));
        EXPECT_EQ(again->Listed()[0].mode, uint32_t(COUNT_MODE_REPEAT));
        EXPECT_EQ(again->Listed()[1].durationMs, 20 * 60 * 1000u);
        const std::optional<CActionRecord> own = again->OwnAction(tea.id, CActionRecord());
        ASSERT_TRUE(own.has_value());
        EXPECT_EQ(own->m_soundFilePath, chime.m_soundFilePath);
        EXPECT_EQ(own->m_playVolume, chime.m_playVolume);
        // Eggs was added with a null action, and that reads back as no value, not as a default
        // record.
        EXPECT_FALSE(again->OwnAction(eggs, CActionRecord()).has_value());
    }

    // A timer saved without its own action loses the stored one; a removed timer is gone
    // from the store, its action with it.
    ASSERT_TRUE(m_timers.Save(tea, nullptr, &problem));
    EXPECT_FALSE(m_store->KeyExists(CDefinedTimers::ActionKeyPath(tea.id)));
    ASSERT_TRUE(m_timers.Remove(nap));
    EXPECT_FALSE(m_store->KeyExists(CDefinedTimers::KeyPath(nap)));
    EXPECT_EQ(Reopen(*m_store)->Listed().size(), 1u);
}

TEST_F(DefinedTimersTest, ValuesThatCannotBeKeptAreRefusedAndNothingIsWritten)
{
    struct Case
    {
        DefinedTimer timer;
        DefinedTimerProblem problem;
    };
    // The name is replaced afterwards by 1,048,576 characters, far more than a name may have.
    DefinedTimer longName = Timer("", 60);
    longName.name = QString(1024 * 1024, u'x');
    DefinedTimer half = Timer("Half", 1);
    // 1500 ms is within the range but no whole number of seconds. The Timer helper can only make
    // whole seconds, so the value is set here.
    half.durationMs = 1500;
    // Each row breaks one rule only, so the expected problem does not depend on the order of the
    // checks. 100 hours is 360,000,000 ms, just above the longest time, which shows as 99:59:59. A
    // snooze interval of 25 hours is refused although a duration of that length would be within
    // the limit.
    const Case cases[] = {
        {Timer("", 60), DefinedTimerProblem::Name},
        {Timer("  ", 60), DefinedTimerProblem::Name},
        {longName, DefinedTimerProblem::Name},
        {Timer("Zero", 0), DefinedTimerProblem::Duration},
        {Timer("Huge", 100 * 3600), DefinedTimerProblem::Duration},
        {half, DefinedTimerProblem::Duration},
        {Timer("Mode", 60, 5), DefinedTimerProblem::Mode},
        {Timer("No snooze", 60, COUNT_MODE_SNOOZE, 0), DefinedTimerProblem::SnoozeInterval},
        {Timer("Long snooze", 60, COUNT_MODE_SNOOZE, 25 * 3600), DefinedTimerProblem::SnoozeInterval},
    };
    // Taken by value because the loop gives the timer a button id further down, and the table is
    // const.
    for (Case c : cases) {
        // The name is cut to 20 characters so that a failure in the long-name case does not print
        // a million of them.
        SCOPED_TRACE(c.timer.name.left(20).toStdString());
        DefinedTimerProblem problem = DefinedTimerProblem::None;
        EXPECT_TRUE(m_timers.Add(c.timer, nullptr, &problem).isEmpty());
        EXPECT_EQ(problem, c.problem);
        // The same timer is tried again as a button, so that Save is shown to refuse what Add
        // refuses.
        c.timer.id = CDefinedTimers::ButtonId(0);
        EXPECT_FALSE(m_timers.Save(c.timer, nullptr, &problem));
        EXPECT_EQ(problem, c.problem);
    }
    // Nine cases with two attempts each have been refused by now, and not even an empty key may be
    // left behind.
    EXPECT_TRUE(m_store->Keys().isEmpty());
}

// What an import or a hand brought into the store: each unusable timer stays as it is and is
// left out; past the list's limit the rest is kept but not listed, and nothing more is added.
TEST_F(DefinedTimersTest, StoredTimersThatCannotBeUsedAreKeptAndCounted)
{
    const QString root = CDefinedTimers::RootKey() + QLatin1Char('\\');
    // Writes past CDefinedTimers and its checks, which is the only way to get such values into the
    // store.
    const auto write = [&](const QString& id, const QString& name, uint32_t ms, uint32_t mode) {
        m_store->WriteString(root + id, QStringLiteral("NAME"), name);
        m_store->WriteDword(root + id, QStringLiteral("DURATION"), ms);
        m_store->WriteDword(root + id, QStringLiteral("MODE"), mode);
    };
    write(QStringLiteral("1"), QString(1024 * 1024, u'n'), 60000, 0);
    write(QStringLiteral("2"), QStringLiteral("Zero"), 0, 0);
    write(QStringLiteral("3"), QStringLiteral("Huge"), 0xFFFFFFFF, 0);
    write(QStringLiteral("4"), QStringLiteral("Mode"), 60000, 77);
    write(QStringLiteral("x..y"), QStringLiteral("Odd key"), 60000, 0);
    write(QStringLiteral("button9"), QStringLiteral("No such button"), 60000, 0);
    // Has a name but neither DURATION nor MODE. It is the seventh unusable timer, after keys 1 to
    // 4, the odd key and button9.
    m_store->WriteString(root + QStringLiteral("5"), QStringLiteral("NAME"), QStringLiteral("Half"));
    write(QStringLiteral("6"), QStringLiteral("Good"), 60000, 1);
    // Taken before the load, so that the comparison below shows that Load neither removes nor adds
    // keys.
    const QStringList before = m_store->Keys();

    const std::unique_ptr<CDefinedTimers> timers = Reopen(*m_store);
    EXPECT_EQ(m_report.unusable, 7);
    EXPECT_EQ(m_report.unlisted, 0);
    ASSERT_EQ(timers->Listed().size(), 1u);
    EXPECT_EQ(timers->Listed()[0].name, QStringLiteral("Good"));
    EXPECT_EQ(m_store->Keys(), before);
    EXPECT_EQ(m_store->ReadString(root + QStringLiteral("1"), QStringLiteral("NAME"))->size(),
              1024 * 1024);
    // A new timer never takes the key of one left out.
    DefinedTimerProblem problem = DefinedTimerProblem::None;
    // Keys 1 to 6 are all in the store although only 6 is listed, so the new timer gets 7.
    // Choosing a number from the listed timers alone could overwrite one that was left out.
    EXPECT_EQ(timers->Add(Timer("Rice", 900), nullptr, &problem), QStringLiteral("7"));
}

TEST_F(DefinedTimersTest, TenThousandStoredTimersListTheFirstAndKeepTheRest)
{
    {
        // The inner block ends the batch before Reopen reads the store.
        CStoreBatch batch(*m_store);
        const QString root = CDefinedTimers::RootKey() + QLatin1Char('\\');
        for (int i = 1; i <= 10000; ++i) {
            const QString key = root + QString::number(i);
            m_store->WriteString(key, QStringLiteral("NAME"), QStringLiteral("T%1").arg(i));
            // The longest of these is 10,000 s, well within the limit, so none of them counts as
            // unusable.
            m_store->WriteDword(key, QStringLiteral("DURATION"), uint32_t(i) * 1000);
            m_store->WriteDword(key, QStringLiteral("MODE"), 0);
        }
    }
    const std::unique_ptr<CDefinedTimers> timers = Reopen(*m_store);
    EXPECT_EQ(m_report.unusable, 0);
    EXPECT_EQ(m_report.unlisted, 10000 - CDefinedTimers::MAX_LISTED);
    ASSERT_EQ(int(timers->Listed().size()), CDefinedTimers::MAX_LISTED);
    EXPECT_EQ(timers->Listed().front().name, QStringLiteral("T1"));
    // The keys are taken in number order. Sorted as text, 10 and 100 would come before 2, and the
    // last listed timer would be another one.
    EXPECT_EQ(timers->Listed().back().name, QStringLiteral("T%1").arg(CDefinedTimers::MAX_LISTED));
    EXPECT_TRUE(timers->IsListFull());
    DefinedTimerProblem problem = DefinedTimerProblem::None;
    EXPECT_TRUE(timers->Add(Timer("One more", 60), nullptr, &problem).isEmpty());
    // A full list is no fault of the timer: Add returns an empty id and the problem stays None. A
    // caller has to ask IsListFull to tell the reason.
    EXPECT_EQ(problem, DefinedTimerProblem::None);
    // The buttons are no part of the list and are still saved.
    DefinedTimer button = Timer("Button", 60);
    button.id = CDefinedTimers::ButtonId(2);
    EXPECT_TRUE(timers->Save(button, nullptr, &problem));
    // The 10,000 stored timers plus the button; the refused one left no key.
    EXPECT_EQ(m_store->Keys().size(), 10001);
}

TEST(DefinedTimerTextTest, TimesShowHoursOnlyWhenThereAreAny)
{
    EXPECT_EQ(DefinedTimerTimeText(3 * 60000), QStringLiteral("03:00"));
    EXPECT_EQ(DefinedTimerTimeText(59 * 1000), QStringLiteral("00:59"));
    // 5,400 s is 1 h 30 min. The hour is not padded, while minutes and seconds keep two digits.
    EXPECT_EQ(DefinedTimerTimeText((1 * 3600 + 30 * 60) * 1000), QStringLiteral("1:30:00"));
    EXPECT_EQ(DefinedTimerTimeText(CDefinedTimers::MAX_DURATION_MS), QStringLiteral("99:59:59"));
}

}  // namespace
