// SPDX-License-Identifier: GPL-3.0-or-later
// The list edits of the Display Format dialog and what its OK stores, without a window.
#include "settings/DisplayFormatEdit.h"

#include "platform/store/Profile.h"
#include "platform/store/RegistryStore.h"
#include "settings/DisplayFormatList.h"
#include "settings/SettingNames.h"

#include <gtest/gtest.h>

using namespace SettingNames;

namespace {

// The tests drive CDisplayFormatEdit as a list of rows with one current index. SetRows or Load
// fills it, the insert, move and delete calls change rows and index together, and Save writes both
// through a CProfile to a store in memory. What was saved is then read back from the profile
// directly, without going through the edit object.
class DisplayFormatEditTest : public ::testing::Test
{
protected:
    QString Stored(const char* name) const
    {
        return m_profile.GetProfileString(SETTINGS_SECTION, name, QStringLiteral("<none>"));
    }

    // Declared before m_profile, which is built on it.
    std::unique_ptr<CRegistryStore> m_store = CRegistryStore::OpenInMemory();
    CProfile m_profile{*m_store, PROFILE_ROOT};
    CDisplayFormatEdit m_edit;
};

TEST_F(DisplayFormatEditTest, NewStandsBeforeTheCurrentRowAndBecomesCurrent)
{
    m_edit.SetRows({"a", "b", "c"}, 0);
    EXPECT_EQ(m_edit.InsertNew(), 0);
    EXPECT_EQ(m_edit.Rows(), QStringList({"", "a", "b", "c"}));
    EXPECT_EQ(m_edit.Current(), 0);

    // Row 3 is "c" now that an empty row stands on top, so the new row takes index 3 and "c" moves
    // to 4.
    m_edit.SetCurrent(3);
    EXPECT_EQ(m_edit.InsertNew(), 3);
    EXPECT_EQ(m_edit.Rows(), QStringList({"", "a", "b", "", "c"}));

    // With no current row the new one goes to the top.
    m_edit.SetCurrent(-1);
    EXPECT_EQ(m_edit.InsertNew(), 0);
    // Three rows at the start and three inserted.
    EXPECT_EQ(m_edit.Count(), 6);
}

TEST_F(DisplayFormatEditTest, UpAndDownStopAtTheEnds)
{
    m_edit.SetRows({"a", "b", "c"}, 0);
    EXPECT_FALSE(m_edit.CanMoveUp());
    EXPECT_FALSE(m_edit.MoveUp());
    // The current index follows the moved row: "a" goes from 0 to 1 and stays current, so repeated
    // moves carry the same row along.
    EXPECT_TRUE(m_edit.MoveDown());
    EXPECT_EQ(m_edit.Rows(), QStringList({"b", "a", "c"}));
    EXPECT_EQ(m_edit.Current(), 1);
    EXPECT_TRUE(m_edit.MoveDown());
    EXPECT_FALSE(m_edit.CanMoveDown());
    EXPECT_FALSE(m_edit.MoveDown());
    EXPECT_EQ(m_edit.Rows(), QStringList({"b", "c", "a"}));
    EXPECT_TRUE(m_edit.MoveUp());
    EXPECT_EQ(m_edit.Rows(), QStringList({"b", "a", "c"}));
    EXPECT_EQ(m_edit.Current(), 1);
}

TEST_F(DisplayFormatEditTest, DeleteKeepsTheLastRowAndStepsUpFromTheBottom)
{
    m_edit.SetRows({"a", "b", "c"}, 1);
    // Removing "b" at index 1 lets "c" slide into its place, and the index can stay. The next
    // delete removes the bottom row, so there the index has to step up to 0.
    EXPECT_TRUE(m_edit.Delete());
    EXPECT_EQ(m_edit.Rows(), QStringList({"a", "c"}));
    EXPECT_EQ(m_edit.Current(), 1);
    EXPECT_TRUE(m_edit.Delete());
    EXPECT_EQ(m_edit.Rows(), QStringList({"a"}));
    EXPECT_EQ(m_edit.Current(), 0);
    EXPECT_FALSE(m_edit.CanDelete());
    EXPECT_FALSE(m_edit.Delete());
    EXPECT_EQ(m_edit.Rows(), QStringList({"a"}));
}

TEST_F(DisplayFormatEditTest, JoinedTextDropsOnlyLeadingEmptyRows)
{
    // Empty rows in the middle or at the end keep their line feeds: "a" with two empty rows after
    // it gives "a\n\n". A list of empty rows alone is leading throughout and joins to nothing.
    const struct
    {
        QStringList rows;
        QString joined;
    } cases[] = {
        {{"", "a", "", "b"}, "a\n\nb"}, {{"a"}, "a"}, {{"", ""}, ""}, {{"a", ""}, "a\n"},
        {{"a", "", ""}, "a\n\n"},
    };
    for (const auto& c : cases) {
        m_edit.SetRows(c.rows, 0);
        EXPECT_EQ(m_edit.Joined(), c.joined) << c.rows.join(u'|').toStdString();
    }
}

TEST_F(DisplayFormatEditTest, LoadSplitsAsTheApplicationAndFixesTheIndex)
{
    // Absent: the default list of the language.
    m_edit.Load(m_profile, 0, 2);
    EXPECT_EQ(m_edit.Rows(), CDisplayFormatList::SplitDisplayFormats(
                                 CDisplayFormatList::DefaultDisplayFormats(0)));
    EXPECT_EQ(m_edit.Current(), 2);

    m_profile.WriteProfileString(SETTINGS_SECTION, DISPLAY_FORMATS.name, "a\n\nb");
    // Three rows allow 0 to 2. An index outside goes back to 0 and is not clamped to the nearest
    // end, so 3 does not become 2.
    for (const int index : {-1, 3, 1000}) {
        m_edit.Load(m_profile, 0, index);
        EXPECT_EQ(m_edit.Rows(), QStringList({"a", "", "b"}));
        EXPECT_EQ(m_edit.Current(), 0) << index;
    }
    // An empty stored string is not the same as an absent one: it gives a single fallback row
    // instead of the language's default list.
    m_profile.WriteProfileString(SETTINGS_SECTION, DISPLAY_FORMATS.name, "");
    m_edit.Load(m_profile, 0, 0);
    EXPECT_EQ(m_edit.Rows(), QStringList({"%0H%:%0M%:%0S%"}));
}

TEST_F(DisplayFormatEditTest, SaveWritesTheListAndTheCurrentRow)
{
    m_edit.SetRows({"", "%0TM%", "", "b"}, 3);
    m_edit.Save(m_profile);
    EXPECT_EQ(Stored(DISPLAY_FORMATS.name), QStringLiteral("%0TM%\n\nb"));
    // The default of -5 is no valid row, so a missing write cannot pass for a saved index.
    EXPECT_EQ(m_profile.GetProfileInt(SETTINGS_SECTION, DISPLAY_FORMAT_INDEX.name, -5), 3);
}

TEST_F(DisplayFormatEditTest, OnlyUnitKeywordsCountAsShowingTheTime)
{
    EXPECT_TRUE(CDisplayFormatEdit::LacksUnitKeyword(QString()));
    EXPECT_TRUE(CDisplayFormatEdit::LacksUnitKeyword("%R%"));
    // %0R1% counts repeats and shows no time, and the lower-case %tm% is no keyword at all, so
    // this text still lacks a unit.
    EXPECT_TRUE(CDisplayFormatEdit::LacksUnitKeyword("%0R1% left %tm%"));
    EXPECT_FALSE(CDisplayFormatEdit::LacksUnitKeyword("x %0ES%"));
}

}  // namespace
