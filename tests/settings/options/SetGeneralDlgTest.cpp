// SPDX-License-Identifier: GPL-3.0-or-later
// The General and Today dialogs and the ticker label on the offscreen platform.
#include "settings/ui/SetGeneralDlg.h"
#include "OptionDialogTest.h"
#include "res/ResourceIds.h"
#include "settings/ui/SetTodayDlg.h"
#include "settings/ui/TickerLabel.h"

#include <QCheckBox>

using namespace SettingNames;

namespace {

using Dlg = CSetGeneralDlg;

// Drives each dialog through its modal loop and checks both what the controls show and what ends
// up in the profile. A test writes stored values or sets the screen size first, passes its clicks
// to Run as a callback, and judges the result code, the recorded message boxes and the stored
// values after Run has returned. The ticker test steps a bare label by hand, and the Today test
// builds its own dialog because Run makes only the general one.
class SetGeneralDlgTest : public OptionDialogTest
{
protected:
    // The callback has to be registered before DoModal, which returns only after the dialog has
    // closed, so the actions must end by closing it. Each call builds a new dialog over the same
    // m_profile: stored values carry over from one run to the next, control states do not.
    int Run(std::function<void(Dlg&)> actions)
    {
        Dlg dialog(m_profile);
        WhenModal([&](QWidget*) { actions(dialog); });
        return dialog.DoModal();
    }
    static bool Checked(Dlg& dialog, int id)
    {
        return dialog.Item<QAbstractButton>(id)->isChecked();
    }
};

TEST_F(SetGeneralDlgTest, OpensWithTheStoredOptionsAndTheScrollingNote)
{
    const int result = Run([&](Dlg& dialog) {
        EXPECT_EQ(dialog.TemplateId(), IDD_SET_GENERAL);
        // Nothing was written beforehand, so these six checks pin down the defaults: the first
        // three off, the other three on.
        EXPECT_FALSE(Checked(dialog, Dlg::IDC_NO_SUSPEND));
        EXPECT_FALSE(Checked(dialog, Dlg::IDC_BACK_LIGHT_OFF));
        EXPECT_FALSE(Checked(dialog, Dlg::IDC_FULL_SCREEN));
        EXPECT_TRUE(Checked(dialog, Dlg::IDC_USE_OWN_VOLUME));
        EXPECT_TRUE(Checked(dialog, Dlg::IDC_RESTORE_START_TIME));
        EXPECT_TRUE(Checked(dialog, Dlg::IDC_RESET_UPCOUNT));
        auto* list = dialog.Item<QComboBox>(Dlg::IDC_MINUS_VALUE);
        ASSERT_EQ(list->count(), 6);
        EXPECT_EQ(list->currentText(), QStringLiteral("Red Characters"));
        auto* note = qobject_cast<CTickerLabel*>(dialog.GetDlgItem(Dlg::IDC_NOTE));
        // A failed ASSERT leaves only this callback, not the whole test, but that is enough to
        // keep a null note from being dereferenced below.
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisible());
        EXPECT_TRUE(note->IsRunning());
        // The note comes in from the right: blanks first, then its beginning.
        EXPECT_TRUE(note->text().startsWith(u' '));
        EXPECT_TRUE(note->text().trimmed().startsWith(QStringLiteral("On some devices")));
        // Let a few steps pass so the picture shows the note on its way.
        for (int i = 0; i < 30; ++i)
            note->OnTickerTimer();
        Shoot(&dialog, QStringLiteral("general-240x320"));
        PressCancel(&dialog);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_FALSE(StoredAnything());
}

TEST_F(SetGeneralDlgTest, OkWritesTheChecksAndKeepsAMarkWithoutAnEntry)
{
    // No list entry stands for 3, so the list opens with nothing selected. OK must then leave the
    // stored 3 alone instead of writing a value derived from index -1.
    WriteInt(COUNT_AFTER_FORMAT.name, 3);
    WriteInt(SNOOZE_MODE.name, 77);
    // Any value but 0 should show as a checked box; OK writes the state of the box, so the 7 comes
    // back as 1.
    WriteInt(PLAY_FULL_SCREEN.name, 7);
    const int result = Run([&](Dlg& dialog) {
        EXPECT_EQ(dialog.Item<QComboBox>(Dlg::IDC_MINUS_VALUE)->currentIndex(), -1);
        EXPECT_TRUE(Checked(dialog, Dlg::IDC_FULL_SCREEN));
        // The two clicks go in opposite directions: the first option starts off and is stored as
        // 1, the second starts on and is stored as 0.
        Click(&dialog, Dlg::IDC_NO_SUSPEND);
        Click(&dialog, Dlg::IDC_RESET_UPCOUNT);
        PressOk(&dialog);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(StoredInt(COUNT_AFTER_FORMAT.name), 3);
    EXPECT_EQ(StoredInt(SNOOZE_MODE.name), 77);
    EXPECT_EQ(StoredInt(PLAY_FULL_SCREEN.name), 1);
    EXPECT_EQ(StoredInt(PLAY_NO_SUSPEND.name), 1);
    // This option and the two after it were neither stored before nor clicked, so finding them
    // shows that OK writes untouched defaults too.
    EXPECT_EQ(StoredInt(PLAY_BACK_LIGHT_OFF.name), 0);
    EXPECT_EQ(StoredInt(PLAY_USE_OWN_VOLUME.name), 1);
    EXPECT_EQ(StoredInt(RESTORE_START_TIME.name), 1);
    EXPECT_EQ(StoredInt(RESET_UPCOUNT.name), 0);
}

TEST_F(SetGeneralDlgTest, MinusValueChoiceIsStored)
{
    Run([&](Dlg& dialog) {
        Choose(&dialog, Dlg::IDC_MINUS_VALUE, 5);
        PressOk(&dialog);
    });
    // Item 5 is the last of the six, and what is stored is the value belonging to that entry, not
    // its position in the list.
    EXPECT_EQ(StoredInt(COUNT_AFTER_FORMAT.name), 0x82);
}

// The end rules change without a question on Cancel; the other options ask.
TEST_F(SetGeneralDlgTest, CancelAsksOnlyAfterTheCountOptionsChanged)
{
    const struct
    {
        int id;
        bool asks;
    } cases[] = {
        {Dlg::IDC_RESTORE_START_TIME, false}, {Dlg::IDC_RESET_UPCOUNT, false},
        {Dlg::IDC_NO_SUSPEND, true},          {Dlg::IDC_BACK_LIGHT_OFF, true},
        {Dlg::IDC_FULL_SCREEN, true},         {Dlg::IDC_USE_OWN_VOLUME, true},
        {Dlg::IDC_MINUS_VALUE, true},
    };
    for (const auto& c : cases) {
        // Boxes are counted per case, so those of the previous case must go. The answer IDYES lets
        // Cancel go through where a question comes up, which is why every row can expect IDCANCEL.
        m_boxes.clear();
        m_answer = IDYES;
        const int result = Run([&](Dlg& dialog) {
            if (c.id == Dlg::IDC_MINUS_VALUE)
                Choose(&dialog, c.id, 2);
            else
                Click(&dialog, c.id);
            PressCancel(&dialog);
        });
        EXPECT_EQ(result, IDCANCEL) << c.id;
        EXPECT_EQ(m_boxes.size(), c.asks ? 1u : 0u) << c.id;
        // The cases share one profile, so a value left behind here would also change what the next
        // dialog opens with.
        EXPECT_FALSE(StoredAnything()) << c.id;
    }
}

TEST_F(SetGeneralDlgTest, LowScreenGetsTheCompactTemplateWithoutTheNote)
{
    // The limit lies between these two heights: 319 gets the compact template, 320 already the
    // full one.
    EXPECT_EQ(Dlg::TemplateFor(QSize(240, 319)), IDD_SET_GENERAL_COMPACT);
    EXPECT_EQ(Dlg::TemplateFor(QSize(240, 320)), IDD_SET_GENERAL);
    // Run builds the dialog, so the screen size must be set before it. A height of 240 is below
    // the limit of 320.
    CDialog::SetScreenSize(QSize(320, 240));
    Run([&](Dlg& dialog) {
        EXPECT_EQ(dialog.TemplateId(), IDD_SET_GENERAL_COMPACT);
        // The compact dialog still has the note control and merely hides it, so looking it up by
        // id keeps working.
        EXPECT_FALSE(dialog.GetDlgItem(Dlg::IDC_NOTE)->isVisible());
        const QRect area = dialog.TemplateArea();
        for (int id : {Dlg::IDC_NO_SUSPEND, Dlg::IDC_USE_OWN_VOLUME, Dlg::IDC_MINUS_VALUE})
            EXPECT_TRUE(area.contains(dialog.GetDlgItem(id)->geometry())) << id;
        Shoot(&dialog, QStringLiteral("general-320x240"));
        Click(&dialog, Dlg::IDC_FULL_SCREEN);
        PressOk(&dialog);
    });
    EXPECT_EQ(StoredInt(PLAY_FULL_SCREEN.name), 1);
}

TEST_F(SetGeneralDlgTest, LargerScreenPicture)
{
    CDialog::SetScreenSize(QSize(480, 800));
    Run([&](Dlg& dialog) {
        const QRect area = dialog.TemplateArea();
        // The note is among the controls that must fit here, unlike on the low screen, where it is
        // hidden.
        for (int id : {Dlg::IDC_NO_SUSPEND, Dlg::IDC_RESET_UPCOUNT, Dlg::IDC_NOTE})
            EXPECT_TRUE(area.contains(dialog.GetDlgItem(id)->geometry())) << id;
        Shoot(&dialog, QStringLiteral("general-480x800"));
        PressCancel(&dialog);
    });
}

TEST_F(SetGeneralDlgTest, TickerStopsWithTheNoteAtTheLeftEdgeAndIgnoresASecondStart)
{
    QWidget window;
    window.resize(200, 40);
    CTickerLabel label(&window);
    label.setGeometry(0, 0, 120, 30);
    window.show();
    label.SetPasses(2);
    label.SetRepeatingText(QStringLiteral("A long note"));
    label.SetFinalText(QStringLiteral("The end"));
    // No event loop runs in this test after the start, so the text moves on only where
    // OnTickerTimer is called directly.
    label.StartTicker(100000);
    ASSERT_TRUE(label.IsRunning());
    label.OnTickerTimer();
    // One step has moved the text past its starting position. If the second start began again from
    // there, the comparison below would see the earlier text.
    const QString second = label.text();
    label.StartTicker(100000);
    EXPECT_EQ(label.text(), second);
    int steps = 0;
    // The step limit turns a ticker that never stops into a failed check below instead of an
    // endless loop.
    while (label.IsRunning() && ++steps < 10000)
        label.OnTickerTimer();
    EXPECT_FALSE(label.IsRunning());
    EXPECT_EQ(label.text(), QStringLiteral("The end"));
}

TEST_F(SetGeneralDlgTest, TodayPageClosesAndKeepsNothing)
{
    for (bool ok : {true, false}) {
        CSetTodayDlg dialog;
        WhenModal([&](QWidget*) {
            // Both buttons are pressed before closing, so the checks after the loop also show that
            // they raise no message box and store nothing, whether OK or Cancel follows.
            Click(&dialog, CSetTodayDlg::IDC_REGISTER);
            Click(&dialog, CSetTodayDlg::IDC_FONT_CHOOSE);
            EXPECT_EQ(dialog.Item<QComboBox>(CSetTodayDlg::IDC_DISPLAY_MODE)->count(), 0);
            Shoot(&dialog, QStringLiteral("today-240x320"));
            ok ? PressOk(&dialog) : PressCancel(&dialog);
        });
        EXPECT_EQ(dialog.DoModal(), ok ? IDOK : IDCANCEL);
    }
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_FALSE(StoredAnything());
}

}  // namespace
