// SPDX-License-Identifier: GPL-3.0-or-later
// The Defined Timer dialog: what it shows of a timer, what OK gives back, the values it
// refuses, the own end-point action, and its layout on every screen.
#include "OptionDialogTest.h"

#include "count/CountMode.h"
#include "settings/ui/SetDefinedTimerDlg.h"

namespace {

using Dlg = CSetDefinedTimerDlg;

// Opens the Defined Timer dialog over a sample timer and checks what the user sees, what is
// refused and what is handed back. Run keeps the dialog in m_dialog, so a test acts on the
// controls from inside the modal loop and reads Timer() and OwnAction() after it has ended; the
// next Run replaces the dialog and with it those results. The end-point action editor is passed in
// as a function, so a test can stand in for the second dialog.
class SetDefinedTimerDlgTest : public OptionDialogTest
{
protected:
    void TearDown() override
    {
        // Without this the dialog, built on the fixture's profile, would live until the fixture is
        // destroyed, after the base class has already done its tear-down.
        m_dialog.reset();
        OptionDialogTest::TearDown();
    }

    DefinedTimer Tea() const
    {
        DefinedTimer timer;
        timer.id = QStringLiteral("button1");
        timer.name = QStringLiteral("Tea");
        // 1 h 2 min 3 s is 3,723,000 ms. The three parts differ, so boxes filled in the wrong
        // order would be noticed.
        timer.durationMs = (1 * 3600 + 2 * 60 + 3) * 1000;
        timer.mode = COUNT_MODE_REPEAT;
        return timer;
    }

    // Runs the dialog over timer; body acts on it from inside its modal loop.
    int Run(const DefinedTimer& timer, const std::function<void(Dlg&)>& body,
            Dlg::ActionEditor editor = {})
    {
        CActionRecord action;
        // A recognisable sound, so that a test can tell that the editor got this very record's
        // content.
        action.m_soundFilePath = QStringLiteral("CHIME2");
        m_dialog = std::make_unique<Dlg>(m_profile, timer, action, std::move(editor));
        WhenModal([&](QWidget*) { body(*m_dialog); });
        return m_dialog->DoModal();
    }

    std::unique_ptr<Dlg> m_dialog;
};

TEST_F(SetDefinedTimerDlgTest, ShowsTheTimerAndOkGivesTheChangedOneBack)
{
    const int result = Run(Tea(), [&](Dlg& dialog) {
        EXPECT_EQ(dialog.Item<QLineEdit>(Dlg::IDC_NAME)->text(), QStringLiteral("Tea"));
        EXPECT_EQ(dialog.Item<QLineEdit>(Dlg::IDC_HOURS)->text(), QStringLiteral("1"));
        EXPECT_EQ(dialog.Item<QLineEdit>(Dlg::IDC_MINUTES)->text(), QStringLiteral("2"));
        EXPECT_EQ(dialog.Item<QLineEdit>(Dlg::IDC_SECONDS)->text(), QStringLiteral("3"));
        auto* mode = dialog.Item<QComboBox>(Dlg::IDC_MODE);
        EXPECT_EQ(mode->currentText(), QStringLiteral("Repeat"));
        // This timer has no own action, so there is nothing to edit yet.
        EXPECT_FALSE(dialog.GetDlgItem(Dlg::IDC_EDIT_ACTION)->isEnabled());
        Type(&dialog, Dlg::IDC_NAME, QStringLiteral("Green tea"));
        // An emptied box counts as 0: the result below is 90 * 60 + 5 = 5405 s with no hour added.
        Type(&dialog, Dlg::IDC_HOURS, QString());
        // A box may hold more than its unit: 90 minutes and 5 seconds.
        Type(&dialog, Dlg::IDC_MINUTES, QStringLiteral("90"));
        Type(&dialog, Dlg::IDC_SECONDS, QStringLiteral("5"));
        // The last entry is the first snooze interval the After Countdown list offers.
        Choose(&dialog, Dlg::IDC_MODE, 4);
        PressOk(&dialog);
    });
    ASSERT_EQ(result, IDOK);
    const DefinedTimer& timer = m_dialog->Timer();
    // The id must come through unchanged while name, time and mode are replaced.
    EXPECT_EQ(timer.id, QStringLiteral("button1"));
    EXPECT_EQ(timer.name, QStringLiteral("Green tea"));
    EXPECT_EQ(timer.durationMs, (90 * 60 + 5) * 1000u);
    EXPECT_EQ(timer.mode, uint32_t(COUNT_MODE_SNOOZE));
    // Snooze mode needs its interval too; the chosen list entry has to supply both.
    EXPECT_GT(timer.snoozeIntervalMs, 0u);
    EXPECT_EQ(m_dialog->OwnAction(), nullptr);
    EXPECT_TRUE(m_boxes.empty());
}

// Values that cannot be kept are refused with their message and the dialog stays open; a
// name longer than a timer keeps is cut off as it is typed.
TEST_F(SetDefinedTimerDlgTest, RefusesTimesOutOfRangeAndAnEmptyName)
{
    struct Case
    {
        const char* name;
        const char* hours;
        const char* minutes;
        const char* seconds;
        unsigned message;
    };
    // 99:99:99 adds up to 362,439 s and is out of range as a whole, though a single box may go
    // past its unit. The blank name comes with a valid 3 minutes, so the name alone is to blame;
    // spaces count as empty.
    const Case cases[] = {
        {"Tea", "0", "0", "0", IDS_PRESET_BAD_TIME},
        {"Tea", "99", "99", "99", IDS_PRESET_BAD_TIME},
        {"   ", "0", "3", "0", IDS_PRESET_BAD_NAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        m_boxes.clear();
        Run(Tea(), [&](Dlg& dialog) {
            Type(&dialog, Dlg::IDC_NAME, QLatin1String(c.name));
            Type(&dialog, Dlg::IDC_HOURS, QLatin1String(c.hours));
            Type(&dialog, Dlg::IDC_MINUTES, QLatin1String(c.minutes));
            Type(&dialog, Dlg::IDC_SECONDS, QLatin1String(c.seconds));
            PressOk(&dialog);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(m_boxes, std::vector<unsigned>{c.message});
            PressCancel(&dialog);
        });
    }
    Run(Tea(), [&](Dlg& dialog) {
        // Over a million characters put in at one go; the name OK gives back is cut to
        // MAX_NAME_CHARS all the same.
        dialog.Item<QLineEdit>(Dlg::IDC_NAME)->setText(QString(1024 * 1024, u'x'));
        PressOk(&dialog);
    });
    EXPECT_EQ(m_dialog->Timer().name.size(), CDefinedTimers::MAX_NAME_CHARS);
}

// The own action is edited in the Count End Point Action dialog over the record the timer
// came with; unticked, OK gives none.
TEST_F(SetDefinedTimerDlgTest, TheOwnActionIsEditedAndGivenBackOnlyWhileTicked)
{
    QString seen;
    // Takes the place of the action dialog: it notes the sound it was given, changes it in the
    // record passed by reference, and returns true for an accepted edit.
    const auto editor = [&seen](QWidget*, CActionRecord& record) {
        seen = record.m_soundFilePath;
        record.m_soundFilePath = QStringLiteral("ALARM3");
        return true;
    };
    Run(
        Tea(),
        [&](Dlg& dialog) {
            // Ticking comes first, because the edit button is greyed until then.
            Click(&dialog, Dlg::IDC_OWN_ACTION);
            Click(&dialog, Dlg::IDC_EDIT_ACTION);
            PressOk(&dialog);
        },
        editor);
    EXPECT_EQ(seen, QStringLiteral("CHIME2"));
    ASSERT_NE(m_dialog->OwnAction(), nullptr);
    EXPECT_EQ(m_dialog->OwnAction()->m_soundFilePath, QStringLiteral("ALARM3"));
    EXPECT_TRUE(m_dialog->Timer().ownAction);

    // The other way round: the box starts ticked and is unticked. The dialog still had an action
    // record to give, but OwnAction() is null and the flag is off.
    DefinedTimer owned = Tea();
    owned.ownAction = true;
    Run(
        owned,
        [&](Dlg& dialog) {
            EXPECT_TRUE(dialog.GetDlgItem(Dlg::IDC_EDIT_ACTION)->isEnabled());
            Click(&dialog, Dlg::IDC_OWN_ACTION);
            EXPECT_FALSE(dialog.GetDlgItem(Dlg::IDC_EDIT_ACTION)->isEnabled());
            PressOk(&dialog);
        },
        editor);
    EXPECT_EQ(m_dialog->OwnAction(), nullptr);
    EXPECT_FALSE(m_dialog->Timer().ownAction);
}

TEST_F(SetDefinedTimerDlgTest, EveryControlFitsAboveTheBarWithoutOverlapOnEachScreen)
{
    for (const QSize screen : {QSize(240, 320), QSize(320, 240), QSize(480, 800), QSize(800, 480),
                               QSize(1280, 1024)}) {
        SCOPED_TRACE(
            QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
        CDialog::SetScreenSize(screen);
        Run(Tea(), [&](Dlg& dialog) {
            const int bar = dialog.SoftKeyBar().Window()->geometry().top();
            const int line = dialog.fontMetrics().height();
            const int ids[] = {Dlg::IDC_NAME_LABEL, Dlg::IDC_NAME,    Dlg::IDC_TIME_LABEL,
                               Dlg::IDC_HOURS,      Dlg::IDC_MINUTES, Dlg::IDC_SECONDS,
                               Dlg::IDC_MODE_LABEL, Dlg::IDC_MODE,    Dlg::IDC_OWN_ACTION,
                               Dlg::IDC_EDIT_ACTION};
            for (const int id : ids) {
                QWidget* control = dialog.GetDlgItem(id);
                const QRect place = control->geometry();
                EXPECT_TRUE(dialog.rect().contains(place)) << id;
                EXPECT_LE(place.bottom(), bar) << id;
                EXPECT_GE(place.height(), line) << id;
                // A rectangle intersects itself, so the control is skipped in its own comparison.
                for (const int other : ids) {
                    if (other != id) {
                        EXPECT_FALSE(place.intersects(dialog.GetDlgItem(other)->geometry()))
                            << id << " " << other;
                    }
                }
            }
            // The captions are read whole.
            for (const int id : {Dlg::IDC_OWN_ACTION, Dlg::IDC_EDIT_ACTION}) {
                auto* button = dialog.Item<QAbstractButton>(id);
                // The & marks the shortcut letter and is not drawn, so it must not add to the
                // measured width.
                const QString caption = button->text().remove(QLatin1Char('&'));
                // A caption may run over more than one line; each line is measured by itself
                // against the button.
                for (const QString& part : caption.split(QLatin1Char('\n'))) {
                    EXPECT_LE(button->fontMetrics().horizontalAdvance(part), button->width())
                        << id;
                }
            }
            Shoot(&dialog,
                  QStringLiteral("defined-timer-%1x%2").arg(screen.width()).arg(screen.height()));
            PressCancel(&dialog);
        });
    }
}

}  // namespace
