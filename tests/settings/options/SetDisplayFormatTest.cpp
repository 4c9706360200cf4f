// SPDX-License-Identifier: GPL-3.0-or-later
// The Display Format dialog on the offscreen platform, driven through its controls by id,
// its soft keys and its menu.
#include "settings/ui/SetDisplayFormat.h"
#include "OptionDialogTest.h"
#include "platform/clock/ManualClock.h"
#include "res/ResourceIds.h"
#include "settings/DisplayFormat.h"
#include "settings/DisplayFormatList.h"
#include "settings/ui/FSDStatic.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>

using namespace SettingNames;

namespace {

using Dlg = CSetDisplayFormat;

// Exercises the Display Format dialog: a list of format rows, an edit box that mirrors the current
// row, keyword controls and a running preview. StoreFormats puts the rows in the profile, joined
// by line breaks; Run opens the dialog at a row and plays the actions in its modal loop;
// StoredText and StoredInt then show what was kept. Choose triggers the real menu items. Message
// boxes are recorded and answered with the m_answer of that moment, so a test can switch from No
// to Yes in the middle of a run. The preview's time comes from m_clock, which a test moves on.
class SetDisplayFormatTest : public OptionDialogTest
{
protected:
    void SetUp() override
    {
        // The base goes first so that the answerer set below is the one in force. That one goes on
        // filling m_boxes, which the checks on message ids rely on.
        OptionDialogTest::SetUp();
        // Every box is recorded whole, for the texts shown directly.
        SetMessageBoxAnswerer([this](const MessageBoxRecord& box) {
            m_boxes.push_back(box.stringId);
            m_records.push_back(box);
            return m_answer;
        });
    }
    void StoreFormats(const QString& formats)
    {
        m_profile.WriteProfileString(SETTINGS_SECTION, DISPLAY_FORMATS.name, formats);
    }
    // index may lie outside the list; the dialog then opens on row 0.
    int Run(int index, std::function<void(Dlg&)> actions)
    {
        Dlg dialog(m_profile, index, 0, nullptr, &m_clock);
        WhenModal([&](QWidget*) {
            actions(dialog);
            // A dialog the actions left open is a failure; it is closed so the run ends.
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                // EndDialog instead of Cancel, because Cancel after an edit asks first and a No
                // would leave the run open.
                dialog.EndDialog(IDCANCEL);
            }
        });
        return dialog.DoModal();
    }
    std::optional<QString> StoredText(const char* name) const
    {
        // The store is asked first because a missing entry and an empty text look the same through
        // GetProfileString with an empty default.
        const auto value = m_store->Read(m_profile.SectionKey(SETTINGS_SECTION), name);
        if (!value)
            return std::nullopt;
        return m_profile.GetProfileString(SETTINGS_SECTION, name, QString());
    }
    static QStringList ListTexts(Dlg& dialog)
    {
        QStringList texts;
        auto* list = dialog.Item<QTreeWidget>(Dlg::IDC_FORMATS);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(0);
        return texts;
    }
    static int CurrentRow(Dlg& dialog)
    {
        auto* list = dialog.Item<QTreeWidget>(Dlg::IDC_FORMATS);
        return list->indexOfTopLevelItem(list->currentItem());
    }
    static void TapRow(Dlg& dialog, int row)
    {
        auto* list = dialog.Item<QTreeWidget>(Dlg::IDC_FORMATS);
        // Item rectangles are in viewport coordinates, so the click has to go to the viewport and
        // not to the list widget.
        const QRect place = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    }
    // The item of the Menu pop-up (or its Edit pop-up) with that command, as it shows when
    // the pop-up opens; Cancel is the last item there.
    static QAction* MenuItem(Dlg& dialog, int command)
    {
        QMenu* popup = dialog.SoftKeyBar().Popup(CSoftKeyBar::KEY_RIGHT);
        if (!popup)
            return nullptr;
        // The enabled and ticked states are brought up to date here, as on opening; without this
        // step the actions could still show the state of an earlier moment.
        CSoftKeyBar::PreparePopup(&dialog, popup);
        for (QAction* action : popup->actions()) {
            if (action->menu()) {
                CSoftKeyBar::PreparePopup(&dialog, action->menu());
                for (QAction* inner : action->menu()->actions()) {
                    if (inner->data().toInt() == command)
                        return inner;
                }
            }
            if (!action->isSeparator() && action->data().toInt() == command)
                return action;
        }
        return nullptr;
    }
    static bool MenuEnabled(Dlg& dialog, int command)
    {
        QAction* action = MenuItem(dialog, command);
        // EXPECT and not ASSERT, since ASSERT_NE returns without a value and does not compile in a
        // function that gives a bool; the null check below covers the failed case.
        EXPECT_NE(action, nullptr) << command;
        return action && action->isEnabled();
    }
    static void Choose(Dlg& dialog, int command)
    {
        QAction* action = MenuItem(dialog, command);
        // ASSERT_NE leaves just this helper when the item is missing; the calling test runs on
        // with a recorded failure.
        ASSERT_NE(action, nullptr) << command;
        // trigger() does nothing on a greyed item, so a test that wants to reach a greyed command
        // calls OnCommand itself.
        action->trigger();
    }

    // Handed to the dialog by address; as a member of the fixture it outlives the dialog, which is
    // local to Run.
    CManualClock m_clock;
    std::vector<MessageBoxRecord> m_records;
};

TEST_F(SetDisplayFormatTest, OpensOnTheCurrentFormatWithTheKeywordOptionsShown)
{
    StoreFormats("%0TM%:%0S%\n%0H%h\n%0ES%");
    const int result = Run(1, [&](Dlg& dialog) {
        EXPECT_EQ(ListTexts(dialog), QStringList({"%0TM%:%0S%", "%0H%h", "%0ES%"}));
        EXPECT_EQ(CurrentRow(dialog), 1);
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_FORMAT_EDIT), QStringLiteral("%0H%h"));
        auto* keywords = dialog.Item<QComboBox>(Dlg::IDC_KEYWORD);
        ASSERT_EQ(keywords->count(), 30);
        for (int i = 1; i < keywords->count(); ++i)
            EXPECT_LE(keywords->itemText(i - 1).compare(keywords->itemText(i), Qt::CaseInsensitive),
                      0);
        EXPECT_NE(keywords->findText(QStringLiteral("%0R1%")), -1);
        EXPECT_EQ(keywords->currentIndex(), 0);

        QWidget* list = dialog.GetDlgItem(Dlg::IDC_FORMATS);
        QWidget* label = dialog.GetDlgItem(Dlg::IDC_KEYWORD_LABEL);
        QWidget* edit = dialog.GetDlgItem(Dlg::IDC_FORMAT_EDIT);
        // Noted while the options are shown, to see that hiding them lets the list grow upwards
        // with its lower edge in place.
        const int bottom = list->geometry().bottom();
        EXPECT_TRUE(label->isVisible());
        // QRect::bottom() is the last row inside the rectangle, so the 1 leads to the first free
        // one: a label at y 40 with height 20 has bottom 59, and the gap starts at 60.
        EXPECT_EQ(list->y(), label->geometry().bottom() + 1 + Dlg::LIST_GAP);
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_OPTIONS), QStringLiteral("<<"));
        EXPECT_TRUE(MenuItem(dialog, ID_KEYWORD_OPTIONS)->isChecked());
        EXPECT_TRUE(MenuEnabled(dialog, ID_KEYWORD_INSERT));

        Click(&dialog, Dlg::IDC_OPTIONS);
        for (int id : {Dlg::IDC_KEYWORD_LABEL, Dlg::IDC_KEYWORD, Dlg::IDC_INSERT, Dlg::IDC_HELP})
            EXPECT_FALSE(dialog.GetDlgItem(id)->isVisible()) << id;
        EXPECT_EQ(list->y(), edit->geometry().bottom() + 1 + Dlg::LIST_GAP);
        EXPECT_EQ(list->geometry().bottom(), bottom);
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_OPTIONS), QStringLiteral(">>"));
        EXPECT_FALSE(MenuItem(dialog, ID_KEYWORD_OPTIONS)->isChecked());
        EXPECT_FALSE(MenuEnabled(dialog, ID_KEYWORD_INSERT));
        EXPECT_FALSE(MenuEnabled(dialog, ID_KEYWORD_HELP));
        Choose(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(m_boxes.empty());
    // Cancel stores the options' state, and nothing else.
    EXPECT_EQ(StoredInt(SHOW_PANEL_FORMAT_OPTION.name), 0);
    EXPECT_EQ(StoredText(DISPLAY_FORMATS.name), QStringLiteral("%0TM%:%0S%\n%0H%h\n%0ES%"));
    EXPECT_EQ(StoredInt(DISPLAY_FORMAT_INDEX.name), std::nullopt);

    // The next run opens with the options hidden and an index outside the list on row 0.
    Run(7, [&](Dlg& dialog) {
        EXPECT_FALSE(dialog.GetDlgItem(Dlg::IDC_KEYWORD)->isVisible());
        EXPECT_EQ(CurrentRow(dialog), 0);
        Choose(dialog, ID_KEYWORD_OPTIONS);
        EXPECT_TRUE(dialog.GetDlgItem(Dlg::IDC_KEYWORD)->isVisible());
        Choose(dialog, IDCANCEL);
    });
    EXPECT_EQ(StoredInt(SHOW_PANEL_FORMAT_OPTION.name), 1);
}

TEST_F(SetDisplayFormatTest, NewOnTheFirstRowThenOkKeepsOnlyInnerEmptyRows)
{
    StoreFormats("a\n\nb");
    const int result = Run(0, [&](Dlg& dialog) {
        Choose(dialog, ID_FORMAT_NEW);
        // New puts the empty row before the current one, so the new row takes index 0 and the old
        // empty row moves to 2.
        EXPECT_EQ(ListTexts(dialog), QStringList({"", "a", "", "b"}));
        EXPECT_EQ(CurrentRow(dialog), 0);
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_FORMAT_EDIT), QString());
        EXPECT_TRUE(dialog.GetDlgItem(Dlg::IDC_FORMAT_EDIT)->hasFocus());
        EXPECT_TRUE(dialog.IsModified());
        PressOk(&dialog);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(m_boxes.empty());
    // The new row stayed empty and stands first, so it is dropped; the empty row between a and b
    // is kept. Index 0 now means a.
    EXPECT_EQ(StoredText(DISPLAY_FORMATS.name), QStringLiteral("a\n\nb"));
    EXPECT_EQ(StoredInt(DISPLAY_FORMAT_INDEX.name), 0);
}

TEST_F(SetDisplayFormatTest, UpOnTheFirstAndDownOnTheLastAreGreyedAndReorderingAloneCancelsQuietly)
{
    StoreFormats("%H%\n%M%\n%S%");
    const int result = Run(0, [&](Dlg& dialog) {
        EXPECT_FALSE(MenuEnabled(dialog, ID_FORMAT_UP));
        EXPECT_TRUE(MenuEnabled(dialog, ID_FORMAT_DOWN));
        // The command is sent straight to the dialog, past the greyed menu item, to see that the
        // dialog itself leaves the order alone.
        dialog.OnCommand(ID_FORMAT_UP);
        EXPECT_EQ(ListTexts(dialog), QStringList({"%H%", "%M%", "%S%"}));

        Choose(dialog, ID_FORMAT_DOWN);
        Choose(dialog, ID_FORMAT_DOWN);
        // %H% goes past one row at a time: H M S, then M H S, then M S H. The selection goes with
        // it to row 2.
        EXPECT_EQ(ListTexts(dialog), QStringList({"%M%", "%S%", "%H%"}));
        EXPECT_EQ(CurrentRow(dialog), 2);
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_FORMAT_EDIT), QStringLiteral("%H%"));
        EXPECT_FALSE(MenuEnabled(dialog, ID_FORMAT_DOWN));
        dialog.OnCommand(ID_FORMAT_DOWN);
        EXPECT_EQ(ListTexts(dialog), QStringList({"%M%", "%S%", "%H%"}));
        Choose(dialog, ID_FORMAT_UP);
        EXPECT_EQ(ListTexts(dialog), QStringList({"%M%", "%H%", "%S%"}));
        // The order differs from the stored one, but moving rows is not a modification, so Cancel
        // asks nothing and the new order is lost.
        EXPECT_FALSE(dialog.IsModified());
        Choose(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(StoredText(DISPLAY_FORMATS.name), QStringLiteral("%H%\n%M%\n%S%"));
    EXPECT_EQ(StoredInt(DISPLAY_FORMAT_INDEX.name), std::nullopt);
}

TEST_F(SetDisplayFormatTest, TheEditBoxIsMirroredAndCancelAfterAnEditAsks)
{
    StoreFormats("%H%\n%M%");
    m_answer = IDNO;
    const int result = Run(1, [&](Dlg& dialog) {
        Type(&dialog, Dlg::IDC_FORMAT_EDIT, QStringLiteral("%0M% min"));
        EXPECT_EQ(ListTexts(dialog), QStringList({"%H%", "%0M% min"}));
        Choose(dialog, IDCANCEL);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(m_boxes, std::vector<unsigned>({IDS_DISCARD_CHANGES}));
        m_answer = IDYES;
        Choose(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(StoredText(DISPLAY_FORMATS.name), QStringLiteral("%H%\n%M%"));
}

// A format longer than the display can show is neither typed nor read: a stored one of 6,000
// characters opens cut to the limit, and typing stops there.
TEST_F(SetDisplayFormatTest, AFormatIsHeldToWhatTheDisplayCanShow)
{
    const int limit = CDisplayFormatList::MAX_FORMAT_LENGTH;
    StoreFormats(QStringLiteral("%0M%") + QString(6000, u'x'));
    const int result = Run(0, [&](Dlg& dialog) {
        // The cut is made on reading, ahead of typing; value(0) gives an empty text for an empty
        // list, so that case fails here instead of crashing.
        EXPECT_EQ(ListTexts(dialog).value(0).size(), limit);
        Type(&dialog, Dlg::IDC_FORMAT_EDIT, QString(limit + 20, u'y'));
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_FORMAT_EDIT), QString(limit, u'y'));
        PressOk(&dialog);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(StoredText(DISPLAY_FORMATS.name), QString(limit, u'y'));
}

TEST_F(SetDisplayFormatTest, InsertGoesWhereTheCaretStoodBeforeTheTab)
{
    StoreFormats("ab");
    const int result = Run(0, [&](Dlg& dialog) {
        auto* edit = dialog.Item<QLineEdit>(Dlg::IDC_FORMAT_EDIT);
        auto* keywords = dialog.Item<QComboBox>(Dlg::IDC_KEYWORD);
        const int keyword = keywords->findText(QStringLiteral("%0TM%"));
        ASSERT_GE(keyword, 0);
        edit->setFocus();
        edit->setCursorPosition(2);
        // The caret goes from 2 to 1 by a key press, so that 1, between a and b, is the place to
        // be remembered when Tab moves the focus away.
        QTest::keyClick(edit, Qt::Key_Left);
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_FALSE(edit->hasFocus());
        keywords->setCurrentIndex(keyword);
        // The edit box reports its caret at the start once it lost the focus; the caret the
        // Tab left is the one that counts.
        edit->setCursorPosition(0);
        Click(&dialog, Dlg::IDC_INSERT);
        // The keyword went in at 1. At the caret's present 0 it would have read %0TM%ab.
        EXPECT_EQ(edit->text(), QStringLiteral("a%0TM%b"));
        EXPECT_EQ(edit->selectedText(), QStringLiteral("%0TM%"));
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(ListTexts(dialog), QStringList({"a%0TM%b"}));
        // The keyword stays selected, so it can be cut again at once.
        EXPECT_TRUE(MenuEnabled(dialog, ID_EDIT_CUT));
        EXPECT_TRUE(MenuEnabled(dialog, ID_EDIT_UNDO));
        // Cut removes the selected keyword, leaving ab, and puts it on the clipboard, which is
        // what lets Paste work; with the selection gone Copy is greyed.
        Choose(dialog, ID_EDIT_CUT);
        EXPECT_EQ(edit->text(), QStringLiteral("ab"));
        EXPECT_FALSE(MenuEnabled(dialog, ID_EDIT_COPY));
        EXPECT_TRUE(MenuEnabled(dialog, ID_EDIT_PASTE));
        edit->setCursorPosition(1);
        Choose(dialog, ID_EDIT_PASTE);
        EXPECT_EQ(edit->text(), QStringLiteral("a%0TM%b"));

        // With no saved place and the caret at the start, the keyword goes to the start.
        edit->deselect();
        edit->setCursorPosition(0);
        keywords->setCurrentIndex(keywords->findText(QStringLiteral("%S%")));
        Choose(dialog, ID_KEYWORD_INSERT);
        // The place saved by the earlier Tab was used up: had 1 still counted, the text would be
        // a%S%%0TM%b.
        EXPECT_EQ(edit->text(), QStringLiteral("%S%a%0TM%b"));
        PressOk(&dialog);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(StoredText(DISPLAY_FORMATS.name), QStringLiteral("%S%a%0TM%b"));
}

TEST_F(SetDisplayFormatTest, AFormatWithRepeatKeywordsOnlyIsQuestionedOnOkAndOnLeaving)
{
    StoreFormats("%0TM%\n%0S%");
    m_answer = IDNO;
    const int result = Run(0, [&](Dlg& dialog) {
        Type(&dialog, Dlg::IDC_FORMAT_EDIT, QStringLiteral("%R%"));
        // Two ways off the row, a tap and the Down key, each raise the question, and No holds the
        // row; OK is the third, which makes the three boxes counted below.
        TapRow(dialog, 1);
        EXPECT_EQ(CurrentRow(dialog), 0);
        EXPECT_EQ(m_boxes, std::vector<unsigned>({IDS_NO_KEYWORD}));
        QTest::keyClick(dialog.GetDlgItem(Dlg::IDC_FORMATS), Qt::Key_Down);
        EXPECT_EQ(CurrentRow(dialog), 0);

        PressOk(&dialog);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(m_boxes.size(), 3u);
        EXPECT_EQ(m_boxes.back(), IDS_NO_KEYWORD);
        EXPECT_TRUE(dialog.GetDlgItem(Dlg::IDC_FORMAT_EDIT)->hasFocus());

        m_answer = IDYES;
        // Yes accepts the row as it is, so the selection moves, and %R% stays in the list and is
        // stored later.
        TapRow(dialog, 1);
        EXPECT_EQ(CurrentRow(dialog), 1);
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_FORMAT_EDIT), QStringLiteral("%0S%"));
        TapRow(dialog, 0);
        // Loaded again and not edited: no question.
        const size_t asked = m_boxes.size();
        PressOk(&dialog);
        EXPECT_EQ(m_boxes.size(), asked);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(StoredText(DISPLAY_FORMATS.name), QStringLiteral("%R%\n%0S%"));
    EXPECT_EQ(StoredInt(DISPLAY_FORMAT_INDEX.name), 0);
}

TEST_F(SetDisplayFormatTest, DeleteRefusesTheLastRowAndAsksByTheEditState)
{
    StoreFormats("%H%\n%M%\n%S%");
    const int result = Run(2, [&](Dlg& dialog) {
        // The row is unedited, so IDS_DELETE_FORMAT is asked, and the fixture's starting answer
        // lets it go. The row above becomes current, as nothing is below.
        Choose(dialog, ID_FORMAT_DELETE);
        EXPECT_EQ(ListTexts(dialog), QStringList({"%H%", "%M%"}));
        EXPECT_EQ(CurrentRow(dialog), 1);
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_FORMAT_EDIT), QStringLiteral("%M%"));
        Type(&dialog, Dlg::IDC_FORMAT_EDIT, QStringLiteral("%0M%"));
        m_answer = IDNO;
        Choose(dialog, ID_FORMAT_DELETE);
        EXPECT_EQ(ListTexts(dialog), QStringList({"%H%", "%0M%"}));
        m_answer = IDYES;
        Choose(dialog, ID_FORMAT_DELETE);
        EXPECT_EQ(ListTexts(dialog), QStringList({"%H%"}));
        // One row is left; Delete now reports IDS_LAST_ONE and keeps it, though m_answer is still
        // IDYES.
        Choose(dialog, ID_FORMAT_DELETE);
        EXPECT_EQ(ListTexts(dialog), QStringList({"%H%"}));
        PressOk(&dialog);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_boxes, std::vector<unsigned>({IDS_DELETE_FORMAT, IDS_DELETE_MODIFIED,
                                              IDS_DELETE_MODIFIED, IDS_LAST_ONE}));
    EXPECT_EQ(StoredText(DISPLAY_FORMATS.name), QStringLiteral("%H%"));
}

TEST_F(SetDisplayFormatTest, HelpBriefShowsTheKeywordsHelpUnderItsTitle)
{
    const int result = Run(0, [&](Dlg& dialog) {
        auto* keywords = dialog.Item<QComboBox>(Dlg::IDC_KEYWORD);
        keywords->setCurrentIndex(keywords->findText(QStringLiteral("%0ETM%")));
        Click(&dialog, Dlg::IDC_HELP);
        Choose(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(m_records.size(), 1u);
    QString brief;
    BuildKeywordHelpBrief(QStringLiteral("%0ETM%"), brief);
    EXPECT_EQ(m_records[0].text, brief);
    // Compared with a brief from the same function, an empty text on both sides would pass; the
    // keyword has to be in it as well.
    EXPECT_TRUE(m_records[0].text.contains(QStringLiteral("%0ETM%")));
    EXPECT_EQ(m_records[0].caption, QStringLiteral("Keyword: Help Brief"));
    EXPECT_EQ(m_records[0].buttons, MbButtons::Ok);
}

TEST_F(SetDisplayFormatTest, ThePreviewCountsDownOnItsOwnEngine)
{
    StoreFormats("%0TM%:%0S%/P%0ETM%:%0ES%");
    m_profile.WriteProfileInt(SETTINGS_SECTION, PANEL_COLOR_FONT.name, 0x0000FF);
    const int result = Run(0, [&](Dlg& dialog) {
        auto* preview = qobject_cast<CFSDStatic*>(dialog.GetDlgItem(Dlg::IDC_PREVIEW));
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(dialog.PreviewEngine().GetWakeUps(), WakeUps::Never);
        EXPECT_TRUE(dialog.PreviewEngine().IsRunning());
        EXPECT_EQ(preview->GetTextColor(), 0x0000FFu);
        m_clock.AdvanceMs(5000);
        // The whole count is 7215 s, as the last format shows; 5 s on, 7210 s are left, which is
        // 120 min 10 s. qWaitFor keeps the event loop running until the preview has the new text
        // or the wait times out.
        EXPECT_TRUE(QTest::qWaitFor([&] { return preview->GetText() == "120:10/P59:50"; }))
            << preview->GetText().toStdString();
        // The preview follows the edit box.
        Type(&dialog, Dlg::IDC_FORMAT_EDIT, QStringLiteral("%0H%h%0M%"));
        // The clock has not moved since: 7210 s is 2 hours, 0 minutes and 10 s.
        EXPECT_TRUE(QTest::qWaitFor([&] { return preview->GetText() == "02h00"; }))
            << preview->GetText().toStdString();
        // Past the end point it shows the whole count again.
        m_clock.AdvanceMs(int64_t(CFormatPreview::COUNT_MS));
        Type(&dialog, Dlg::IDC_FORMAT_EDIT, QStringLiteral("%0TS%"));
        // The clock now stands at 5 s plus a whole count, so a plain remainder would be below
        // zero; the full 7215 s has to show instead.
        EXPECT_TRUE(QTest::qWaitFor([&] { return preview->GetText() == "7215"; }))
            << preview->GetText().toStdString();
        // The format was edited, so Cancel asks, and without Yes the dialog would stay open.
        m_answer = IDYES;
        Choose(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(SetDisplayFormatTest, ALongStoredListAndWildOptionsOpenAWorkingDialog)
{
    QStringList rows;
    for (int i = 0; i < 10000; ++i)
        rows << QStringLiteral("%0TM% #%1").arg(i);
    StoreFormats(rows.join(u'\n'));
    // -7 counts as shown, just as 1 does; on closing it is stored as a plain 1.
    WriteInt(SHOW_PANEL_FORMAT_OPTION.name, -7);
    const int result = Run(-3, [&](Dlg& dialog) {
        EXPECT_EQ(ListTexts(dialog).size(), 10000);
        EXPECT_EQ(CurrentRow(dialog), 0);
        EXPECT_TRUE(dialog.KeywordOptionsShown());
        Choose(dialog, ID_FORMAT_DOWN);
        PressOk(&dialog);
    });
    EXPECT_EQ(result, IDOK);
    // One step down swaps rows 0 and 1, so the same swap on the source gives the expected text;
    // the other 9,998 rows must come back in order.
    rows.swapItemsAt(0, 1);
    EXPECT_EQ(StoredText(DISPLAY_FORMATS.name), rows.join(u'\n'));
    EXPECT_EQ(StoredInt(DISPLAY_FORMAT_INDEX.name), 1);
    EXPECT_EQ(StoredInt(SHOW_PANEL_FORMAT_OPTION.name), 1);
}

TEST_F(SetDisplayFormatTest, EveryControlFitsAboveTheBarWithoutOverlapOnEachScreen)
{
    for (const QSize screen :
         {QSize(240, 320), QSize(320, 240), QSize(480, 640), QSize(480, 800)}) {
        SCOPED_TRACE(
            QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
        CDialog::SetScreenSize(screen);
        Run(0, [&](Dlg& dialog) {
            const int bar = dialog.SoftKeyBar().Window()->geometry().top();
            // The keyword options are open when nothing is stored, and Cancel stores them as open
            // for the next screen, so their controls take part in the overlap check on each size.
            const int ids[] = {Dlg::IDC_FORMAT_EDIT, Dlg::IDC_OPTIONS, Dlg::IDC_KEYWORD_LABEL,
                               Dlg::IDC_KEYWORD,     Dlg::IDC_INSERT,  Dlg::IDC_HELP,
                               Dlg::IDC_FORMATS,     Dlg::IDC_PREVIEW};
            for (const int id : ids) {
                const QRect place = dialog.GetDlgItem(id)->geometry();
                EXPECT_TRUE(dialog.rect().contains(place)) << id;
                EXPECT_LE(place.bottom(), bar) << id;
                for (const int other : ids) {
                    if (other != id) {
                        EXPECT_FALSE(place.intersects(dialog.GetDlgItem(other)->geometry()))
                            << id << " " << other;
                    }
                }
            }
            // The button texts are not cut.
            for (const int id : {Dlg::IDC_INSERT, Dlg::IDC_OPTIONS}) {
                auto* button = dialog.Item<QAbstractButton>(id);
                // The text needs 8 spare pixels besides its own width, so a caption that just
                // touches both edges fails.
                EXPECT_GE(button->width(),
                          button->fontMetrics().horizontalAdvance(button->text()) + 8)
                    << id;
            }
            // A picture shows the preview once it has ticked; without one nothing waits.
            if (qEnvironmentVariableIsSet("TAVREL_DIALOG_SHOTS"))
                QTest::qWait(600);
            Shoot(&dialog,
                  QStringLiteral("display-format-%1x%2").arg(screen.width()).arg(screen.height()));
            Choose(dialog, IDCANCEL);
        });
    }
}

}  // namespace
