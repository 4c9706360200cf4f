// SPDX-License-Identifier: GPL-3.0-or-later
// The Customize Times dialog on the offscreen platform, driven through its controls by id.
#include "settings/ui/SetCustomizeTime.h"
#include "OptionDialogTest.h"
#include "res/ResourceIds.h"

#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

using namespace SettingNames;

namespace {

using Dlg = CSetCustomizeTime;

// Drives the Customize Times dialog one modal run at a time and then checks what reached the
// settings store. Run builds the dialog on the fixture's profile, picks the set of presets to edit
// and has the test's actions played inside the modal loop, so checks in the actions look at the
// open dialog and checks after Run look at the result. A stored integer holds the count in its
// upper 16 bits and the unit code in its low bits: 1 second, 2 minute, 3 hour. The actions have to
// close the dialog themselves, or DoModal does not return.
class SetCustomizeTimeTest : public OptionDialogTest
{
protected:
    // Runs the dialog on set with the user's actions; the result of the modal run.
    int Run(CCustomTimeSet::Set set, std::function<void(Dlg&)> actions)
    {
        Dlg dialog(m_profile);
        dialog.SetTarget(set);
        // Registered before DoModal, which blocks until the dialog ends, so this is where the
        // actions get their turn. The dialog and the actions are captured by reference; both
        // outlive the modal run.
        WhenModal([&](QWidget*) { actions(dialog); });
        return dialog.DoModal();
    }
    static QString Text(Dlg& dialog, int id) { return dialog.GetDlgItemText(id); }
    static bool Checked(Dlg& dialog, int id)
    {
        return dialog.Item<QAbstractButton>(id)->isChecked();
    }
    static bool Enabled(Dlg& dialog, int id) { return dialog.GetDlgItem(id)->isEnabled(); }
};

TEST_F(SetCustomizeTimeTest, OpensOnTheFirstButtonWithItsUnitAndAutomaticLabel)
{
    const int result = Run(CCustomTimeSet::Set::Buttons, [&](Dlg& dialog) {
        EXPECT_EQ(Text(dialog, Dlg::IDC_TITLE),
                  QStringLiteral("Customize the buttons of Simple Style"));
        auto* target = dialog.Item<QComboBox>(Dlg::IDC_TARGET);
        ASSERT_EQ(target->count(), 4);
        EXPECT_EQ(target->currentIndex(), 0);
        EXPECT_EQ(target->itemText(3), QStringLiteral("Customize the buttons of Simple Style 4"));
        auto* unit = dialog.Item<QComboBox>(Dlg::IDC_UNIT);
        ASSERT_EQ(unit->count(), 3);
        // The item data is the unit code that gets stored, not the row: row 2, Hour, carries 3,
        // which is the low part of 0x00020003 for two hours.
        EXPECT_EQ(unit->itemData(2).toInt(), 3);
        EXPECT_EQ(unit->itemText(2), QStringLiteral("Hour"));
        EXPECT_EQ(Text(dialog, Dlg::IDC_COUNT), QStringLiteral("1"));
        EXPECT_EQ(unit->currentText(), QStringLiteral("Second"));
        EXPECT_TRUE(Checked(dialog, Dlg::IDC_AUTOMATIC));
        EXPECT_FALSE(Enabled(dialog, Dlg::IDC_FIXED_TEXT));
        EXPECT_EQ(Text(dialog, Dlg::IDC_AUTOMATIC_TEXT), QStringLiteral("1 Sec"));
        EXPECT_EQ(dialog.GetDlgItem(Dlg::IDC_RULE)->height(), 1);

        // The fourth button: 10 minutes.
        Choose(&dialog, Dlg::IDC_TARGET, 3);
        EXPECT_EQ(Text(dialog, Dlg::IDC_COUNT), QStringLiteral("10"));
        EXPECT_EQ(unit->currentText(), QStringLiteral("Minute"));
        EXPECT_EQ(Text(dialog, Dlg::IDC_AUTOMATIC_TEXT), QStringLiteral("10 Min"));
        Shoot(&dialog, QStringLiteral("customize-times-240x320"));
        PressCancel(&dialog);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_FALSE(StoredAnything());
}

TEST_F(SetCustomizeTimeTest, TypedCountsAreStoredAsShown)
{
    const int result = Run(CCustomTimeSet::Set::Buttons, [&](Dlg& dialog) {
        // The stored count has 16 bits. 70000 is 0x11170 and would lose its top bit there, leaving
        // 4464, so the dialog holds it to 65535 before it makes the label and the stored value.
        Type(&dialog, Dlg::IDC_COUNT, QStringLiteral("70000"));
        EXPECT_EQ(Text(dialog, Dlg::IDC_AUTOMATIC_TEXT), QStringLiteral("65535 Sec"));
        // Leaving a target keeps its edits in the dialog until OK: the 65535 typed for button 0 is
        // checked in the store below, after two more targets were edited.
        Choose(&dialog, Dlg::IDC_TARGET, 1);
        Type(&dialog, Dlg::IDC_COUNT, QStringLiteral("3"));
        EXPECT_EQ(Text(dialog, Dlg::IDC_AUTOMATIC_TEXT), QStringLiteral("3 Sec"));
        // Letters cannot be typed into the count.
        Choose(&dialog, Dlg::IDC_TARGET, 2);
        Type(&dialog, Dlg::IDC_COUNT, QStringLiteral("2x"));
        Choose(&dialog, Dlg::IDC_UNIT, 2);
        EXPECT_EQ(Text(dialog, Dlg::IDC_AUTOMATIC_TEXT), QStringLiteral("2 Hour"));
        PressOk(&dialog);
    });
    EXPECT_EQ(result, IDOK);
    // 65535 in the upper half and unit 1 make 0xFFFF0001, which as a signed 32-bit int is -65535;
    // the cast gives the expected number the same sign as the stored int.
    EXPECT_EQ(StoredInt(ButtonCustomValueName(0)), int(0xFFFF0001u));
    EXPECT_EQ(StoredInt(ButtonCustomValueName(1)), 0x00030001);
    EXPECT_EQ(StoredInt(ButtonCustomValueName(2)), 0x00020003);
    // OK writes all four, the untouched one too.
    EXPECT_EQ(StoredInt(ButtonCustomValueName(3)), 0x000A0002);
    // Flag 1 marks an automatic label; a fixed one is stored as 0.
    EXPECT_EQ(StoredInt(ButtonCustomAutoFlagName(3)), 1);
    EXPECT_FALSE(StoredInt(SnoozeCustomValueName(0)).has_value());
}

TEST_F(SetCustomizeTimeTest, SpinStepsTheCountShownWithinItsRange)
{
    Run(CCustomTimeSet::Set::Buttons, [&](Dlg& dialog) {
        auto* spin = dialog.Item<QSpinBox>(Dlg::IDC_SPIN);
        EXPECT_EQ(spin->minimum(), 1);
        EXPECT_EQ(spin->maximum(), 65535);
        Type(&dialog, Dlg::IDC_COUNT, QStringLiteral("41"));
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_Up);
        EXPECT_EQ(Text(dialog, Dlg::IDC_COUNT), QStringLiteral("42"));
        EXPECT_EQ(Text(dialog, Dlg::IDC_AUTOMATIC_TEXT), QStringLiteral("42 Sec"));
        Type(&dialog, Dlg::IDC_COUNT, QStringLiteral("65535"));
        // At the top of the range Up stays at 65535; it does not wrap round to 1.
        QTest::keyClick(spin, Qt::Key_Up);
        EXPECT_EQ(Text(dialog, Dlg::IDC_COUNT), QStringLiteral("65535"));
        PressOk(&dialog);
    });
    EXPECT_EQ(StoredInt(ButtonCustomValueName(0)), int(0xFFFF0001u));
}

// Only the radio buttons and the unit box count as a change; the count and the fixed label
// do not, so Cancel after them asks nothing and stores nothing.
TEST_F(SetCustomizeTimeTest, CancelAsksOnlyAfterARadioOrUnitChange)
{
    const struct
    {
        const char* what;
        std::function<void(Dlg&)> change;
        // Whether Cancel puts the discard question after the change. Clicking Automatic is
        // expected to ask although that button is already ticked when the dialog opens: the click
        // counts, not a difference in state.
        bool asks;
    } cases[] = {
        {"count", [](Dlg& d) { Type(&d, Dlg::IDC_COUNT, QStringLiteral("5")); }, false},
        {"fixed label",
         [](Dlg& d) { d.Item<QLineEdit>(Dlg::IDC_FIXED_TEXT)->setText(QStringLiteral("Tea")); },
         false},
        {"target", [](Dlg& d) { Choose(&d, Dlg::IDC_TARGET, 2); }, false},
        {"unit", [](Dlg& d) { Choose(&d, Dlg::IDC_UNIT, 1); }, true},
        {"fixed radio", [](Dlg& d) { Click(&d, Dlg::IDC_FIXED); }, true},
        {"automatic radio", [](Dlg& d) { Click(&d, Dlg::IDC_AUTOMATIC); }, true},
    };
    for (const auto& c : cases) {
        // The recorded boxes are dropped and the answer set back to No for each case, since the
        // case before leaves IDYES behind.
        m_boxes.clear();
        m_answer = IDNO;
        bool stayedOpen = false;
        const int result = Run(CCustomTimeSet::Set::SnoozeIntervals, [&](Dlg& dialog) {
            c.change(dialog);
            PressCancel(&dialog);
            stayedOpen = dialog.isVisible();
            // Yes to the question lets it close.
            m_answer = IDYES;
            // A dialog that closed at the first Cancel gets no second one; one that stayed gets it
            // with Yes as the answer, which ends the modal run.
            if (stayedOpen)
                PressCancel(&dialog);
        });
        EXPECT_EQ(result, IDCANCEL) << c.what;
        EXPECT_EQ(stayedOpen, c.asks) << c.what;
        // A case that asks shows the question twice, once for the Cancel answered No and once for
        // the one answered Yes.
        const std::vector<unsigned> asked =
            c.asks ? std::vector<unsigned>{IDS_DISCARD_CHANGES, IDS_DISCARD_CHANGES}
                   : std::vector<unsigned>{};
        EXPECT_EQ(m_boxes, asked) << c.what;
        EXPECT_FALSE(StoredAnything()) << c.what;
    }
}

TEST_F(SetCustomizeTimeTest, FixedStringIsStoredAndTheAutomaticLabelIsKeptOnSwitchingBack)
{
    // Two hours, count 2 with unit code 3, for the second interval; without a stored value the
    // first one opens at its default of 1 minute.
    WriteInt(SnoozeCustomValueName(1), 0x00020003);
    const int result = Run(CCustomTimeSet::Set::SnoozeIntervals, [&](Dlg& dialog) {
        EXPECT_EQ(Text(dialog, Dlg::IDC_TITLE),
                  QStringLiteral("Customize the snooze interval times"));
        EXPECT_EQ(Text(dialog, Dlg::IDC_AUTOMATIC_TEXT), QStringLiteral("Snooze(1 Min.)"));
        Choose(&dialog, Dlg::IDC_TARGET, 1);
        EXPECT_EQ(Text(dialog, Dlg::IDC_AUTOMATIC_TEXT), QStringLiteral("Snooze(2 Hr.)"));
        Click(&dialog, Dlg::IDC_FIXED);
        EXPECT_TRUE(Enabled(dialog, Dlg::IDC_FIXED_TEXT));
        EXPECT_FALSE(Enabled(dialog, Dlg::IDC_AUTOMATIC_TEXT));
        Type(&dialog, Dlg::IDC_FIXED_TEXT, QStringLiteral("Long nap"));
        // The first interval: back to its own state, then to the second again.
        Choose(&dialog, Dlg::IDC_TARGET, 0);
        // The choice of label and the fixed text belong to the target. The first interval must not
        // show what was typed for the second.
        EXPECT_TRUE(Checked(dialog, Dlg::IDC_AUTOMATIC));
        EXPECT_TRUE(Text(dialog, Dlg::IDC_FIXED_TEXT).isEmpty());
        Choose(&dialog, Dlg::IDC_TARGET, 1);
        EXPECT_TRUE(Checked(dialog, Dlg::IDC_FIXED));
        EXPECT_EQ(Text(dialog, Dlg::IDC_FIXED_TEXT), QStringLiteral("Long nap"));
        PressOk(&dialog);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(StoredInt(SnoozeCustomAutoFlagName(1)), 0);
    EXPECT_EQ(m_profile.GetProfileString(SETTINGS_SECTION, SnoozeCustomLabelName(1)),
              QStringLiteral("Long nap"));
    EXPECT_EQ(StoredInt(SnoozeCustomAutoFlagName(0)), 1);
    EXPECT_FALSE(StoredInt(ButtonCustomValueName(0)).has_value());
}

// A stored value the dialog would never write (a unit of 15 or 8, bits 4-15 set) opens as
// the preset's default, and OK stores that, never the unit it cannot show.
TEST_F(SetCustomizeTimeTest, UnknownStoredUnitOpensAsTheDefault)
{
    WriteInt(ButtonCustomValueName(0), int(0xFFFFFFFFu));
    WriteInt(ButtonCustomValueName(1), 0x12345678);
    Run(CCustomTimeSet::Set::Buttons, [&](Dlg& dialog) {
        EXPECT_EQ(Text(dialog, Dlg::IDC_COUNT), QStringLiteral("1"));
        EXPECT_EQ(dialog.Item<QComboBox>(Dlg::IDC_UNIT)->currentText(), QStringLiteral("Second"));
        EXPECT_EQ(Text(dialog, Dlg::IDC_AUTOMATIC_TEXT), QStringLiteral("1 Sec"));
        PressOk(&dialog);
    });
    EXPECT_EQ(StoredInt(ButtonCustomValueName(0)), 0x00010001);
    // The second button was not opened in this run, yet OK replaced its value too: the default, 10
    // seconds, is 0x000A0001.
    EXPECT_EQ(StoredInt(ButtonCustomValueName(1)), 0x000A0001);
}

// A count past 65535 is held to 65535 in the box, and OK refuses a count of 0 (a snooze of
// no time would ring without end) with the range, on the preset it is in.
TEST_F(SetCustomizeTimeTest, CountsAreHeldToTheirRangeAndZeroIsRefused)
{
    const int result = Run(CCustomTimeSet::Set::SnoozeIntervals, [&](Dlg& dialog) {
        Type(&dialog, Dlg::IDC_COUNT, QStringLiteral("9999999"));
        EXPECT_EQ(Text(dialog, Dlg::IDC_COUNT), QStringLiteral("65535"));
        EXPECT_EQ(Text(dialog, Dlg::IDC_AUTOMATIC_TEXT), QStringLiteral("Snooze(65535 Min.)"));
        Choose(&dialog, Dlg::IDC_TARGET, 2);
        Type(&dialog, Dlg::IDC_COUNT, QStringLiteral("0"));
        // The zero is left behind on the third interval while the first is on show, so OK has to
        // check the whole set and not just the open target.
        Choose(&dialog, Dlg::IDC_TARGET, 0);
        m_boxes.clear();
        PressOk(&dialog);
        EXPECT_EQ(m_boxes, std::vector<unsigned>{IDS_COUNT_OUT_OF_RANGE});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.Item<QComboBox>(Dlg::IDC_TARGET)->currentIndex(), 2);
        // 65536, one past the limit, becomes 65535 and ends the refusal; the interval's unit is
        // minutes, so 0xFFFF0002 is stored.
        Type(&dialog, Dlg::IDC_COUNT, QStringLiteral("65536"));
        PressOk(&dialog);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(StoredInt(SnoozeCustomValueName(0)), int(0xFFFF0002u));
    EXPECT_EQ(StoredInt(SnoozeCustomValueName(2)), int(0xFFFF0002u));
}

// The direction pad walks the rows; the drop-down lists and the spin keep Up and Down.
TEST_F(SetCustomizeTimeTest, DirectionPadMovesBetweenTheRows)
{
    Run(CCustomTimeSet::Set::Buttons, [&](Dlg& dialog) {
        QWidget* automatic = dialog.GetDlgItem(Dlg::IDC_AUTOMATIC);
        automatic->setFocus();
        QTest::keyClick(automatic, Qt::Key_Down);
        // Moving the focus to Fixed does not tick it, which is why its text box is still greyed
        // for the next step.
        EXPECT_EQ(QApplication::focusWidget(), dialog.GetDlgItem(Dlg::IDC_FIXED));
        // The fixed label is disabled, so Down wraps to the target box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), dialog.GetDlgItem(Dlg::IDC_TARGET));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), dialog.GetDlgItem(Dlg::IDC_TARGET));
        EXPECT_EQ(dialog.Item<QComboBox>(Dlg::IDC_TARGET)->currentIndex(), 1);
        QWidget* count = dialog.GetDlgItem(Dlg::IDC_COUNT);
        count->setFocus();
        QTest::keyClick(count, Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), dialog.GetDlgItem(Dlg::IDC_TARGET));
        // The target did move from 0 to 1, but that is no change to save, so Cancel closes at
        // once.
        PressCancel(&dialog);
    });
}

// Portrait and landscape screens: every control lies inside the area above the soft keys and
// keeps the height of a line of text.
TEST_F(SetCustomizeTimeTest, FitsLargerAndLandscapeScreens)
{
    for (const QSize screen : {QSize(480, 800), QSize(480, 640), QSize(320, 240)}) {
        // The size has to be set before Run builds the dialog, whose own size is compared with it
        // below.
        CDialog::SetScreenSize(screen);
        Run(CCustomTimeSet::Set::SnoozeIntervals, [&](Dlg& dialog) {
            // Fixed enables the text box, so the picture shows a typed label; the click also
            // counts as a change, hence the Yes answer before Cancel.
            Click(&dialog, Dlg::IDC_FIXED);
            Type(&dialog, Dlg::IDC_FIXED_TEXT, QStringLiteral("Long nap"));
            EXPECT_EQ(dialog.size(), screen);
            const QRect area = dialog.TemplateArea();
            const int line = dialog.fontMetrics().height();
            for (int id : {Dlg::IDC_TITLE, Dlg::IDC_TARGET, Dlg::IDC_COUNT, Dlg::IDC_SPIN,
                           Dlg::IDC_UNIT, Dlg::IDC_LABEL_GROUP, Dlg::IDC_FIXED_TEXT}) {
                const QRect place = dialog.GetDlgItem(id)->geometry();
                EXPECT_TRUE(area.contains(place)) << id << " at " << screen.width();
                // A control squeezed flat to fit the 240 rows of the last screen would still lie
                // in the area, so the height is held against one line of the dialog's font.
                EXPECT_GE(place.height(), line) << id << " at " << screen.width();
            }
            Shoot(&dialog,
                  QStringLiteral("customize-times-%1x%2").arg(screen.width()).arg(screen.height()));
            m_answer = IDYES;
            PressCancel(&dialog);
        });
    }
}

}  // namespace
