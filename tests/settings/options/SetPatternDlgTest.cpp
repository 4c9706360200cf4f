// SPDX-License-Identifier: GPL-3.0-or-later
// The LED/vibration pattern editor and its point pop-up on the offscreen platform, trying
// patterns out on LEDs of a fake sysfs tree through the real alarm output.
#include "settings/ui/SetPatternDlg.h"
#include "OptionDialogTest.h"
#include "output/AlarmOutput.h"
#include "output/LedPattern.h"
#include "output/NotificationAlertDevices.h"
#include "output/NotificationDevices.h"
#include "output/OutputState.h"
#include "res/ResourceIds.h"
#include "settings/ui/EditLEDPatternDlg.h"
#include "settings/ui/SetLEDDeviceWizerd.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FakeDeviceTree.h"

#include <QHeaderView>
#include <QSpinBox>
#include <QTreeWidget>

using namespace SettingNames;

namespace {

using Dlg = CSetPatternDlg;

// Drives the pattern editor with commands, taps and typed keys, and checks the rows it shows, the
// slot text left in the profile and the brightness file of a fake LED. Many tests prepare a slot
// with SetData, hand Run the actions to take while the dialog is modal, and read the slot back
// with Data once it has closed. Slot text is the unit followed by pairs of status and time point;
// the list shows these as lengths or as points. Slots count from 1 in the profile and from 0 in
// the name box, so entry 1 there is slot 2.
class SetPatternDlgTest : public OptionDialogTest
{
protected:
    void SetUp() override
    {
        // The base goes first, and the default patterns are written before a test body runs, so a
        // test that needs another slot text overwrites it with SetData before it calls Run.
        OptionDialogTest::SetUp();
        m_led = m_tree.AddLed(QStringLiteral("green:status"));
        m_tree.AddLed(QStringLiteral("vibrator"));
        LedPattern::WriteDefaultPatterns(m_profile);
    }

    int Run(std::function<void(Dlg&)> actions)
    {
        Dlg dialog(m_profile, m_devices, &m_output);
        // The actions are registered before DoModal because that call blocks until the dialog
        // closes. They have to end with a command that closes it, IDOK or IDCANCEL. A failing
        // ASSERT inside them returns from the lambda alone, not from the test.
        WhenModal([&](QWidget*) { actions(dialog); });
        return dialog.DoModal();
    }
    QString Data(int slot) const
    {
        return m_profile.GetProfileString(SETTINGS_SECTION, LedPatternDataName(slot));
    }
    void SetData(int slot, const QString& data)
    {
        m_profile.WriteProfileString(SETTINGS_SECTION, LedPatternDataName(slot), data);
    }
    QString Brightness() const { return CFakeDeviceTree::Read(m_led + "/brightness"); }

    // The rows as the list shows them: "ON 5", "OFF Infinite".
    static QStringList Rows(Dlg& dialog)
    {
        QStringList rows;
        QTreeWidget* list = dialog.List();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0) + u' ' + list->topLevelItem(i)->text(1);
        return rows;
    }
    // A tap on a cell of the list, where the user sees it.
    static void TapCell(Dlg& dialog, int row, int column)
    {
        QTreeWidget* list = dialog.List();
        QTreeWidgetItem* item = list->topLevelItem(row);
        // ASSERT macros can only be used in functions that return void, which is why this helper
        // and EditTime hand nothing back. On failure just the helper is left, and the calling test
        // goes on.
        ASSERT_NE(item, nullptr) << row;
        const QRect place = list->visualItemRect(item);
        // The item's rectangle spans all columns, so it serves for the height alone; the middle of
        // the wanted column comes from the header. Both are in viewport coordinates, which is why
        // the click goes to the viewport and not to the list.
        const int x = list->header()->sectionViewportPosition(column) +
                      list->header()->sectionSize(column) / 2;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(x, place.center().y()));
    }
    // Types a time into the in-place editor of a cell and confirms it with Enter.
    static void EditTime(Dlg& dialog, int row, const QString& keys, int stepsDown = 0)
    {
        TapCell(dialog, row, 1);
        QSpinBox* editor = dialog.CellEditor();
        ASSERT_TRUE(editor->isVisible());
        QLineEdit* field = editor->findChild<QLineEdit*>();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, keys);
        // Each Down lowers the typed value by a step before Enter confirms it. That is how a test
        // gets below 0: keys "0" with one step down turns the last interval into Infinite.
        for (int i = 0; i < stepsDown; ++i)
            QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_FALSE(editor->isVisible());
    }

    CFakeDeviceTree m_tree;
    QString m_led;
    // The order of these members matters: each is built from the ones above it and destroyed
    // before them. They are constructed before SetUp runs, so the fake LEDs appear in the tree
    // after the device objects already exist.
    CNotificationDevices m_devices{DeviceRoots{m_tree.SysfsRoot(), m_tree.DevfsRoot()}};
    CNotificationAlertDevices m_alertDevices{m_devices, m_profile};
    COutputState m_state;
    CAlarmOutput m_output{CAlertRunner::Context{m_store.get(), &m_state, &m_alertDevices, {}, {}, {}},
                          {}};
};

TEST_F(SetPatternDlgTest, ShowsSlotsInBothViews)
{
    const int result = Run([&](Dlg& dialog) {
        EXPECT_EQ(dialog.Names()->count(), 4);
        EXPECT_EQ(dialog.Names()->currentText(), QStringLiteral("Long Once"));
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_UNIT_LABEL), QStringLiteral("Unit: 500 ms"));
        EXPECT_EQ(Rows(dialog), QStringList{QStringLiteral("ON 5")});
        EXPECT_EQ(dialog.List()->headerItem()->text(1), QStringLiteral("LED Blink Interval"));
        Shoot(&dialog, QStringLiteral("pattern-240x320"));
        dialog.OnCommand(ID_SHOW_PAST_TIME);
        // The one interval ON 5 becomes two points: on at 0 and off at 5.
        EXPECT_EQ(Rows(dialog), (QStringList{"ON 0", "OFF 5"}));
        EXPECT_EQ(dialog.List()->headerItem()->text(1), QStringLiteral("Past Time"));
        Choose(&dialog, Dlg::IDC_PATTERN, 1);
        EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_UNIT_LABEL), QStringLiteral("Unit: 250 ms"));
        // Slot 2 has seven points here, and mid(5) keeps the last two. A closing point that
        // follows an OFF is shown as END, whereas the single ON of slot 1 closes with a plain OFF
        // row.
        EXPECT_EQ(Rows(dialog).mid(5), (QStringList{"OFF 5", "END 6"}));
        // Back on slot 1 in the other view: the list is the slot's again.
        Choose(&dialog, Dlg::IDC_PATTERN, 0);
        dialog.OnCommand(ID_SHOW_TIME_INTERVAL);
        EXPECT_EQ(Rows(dialog), QStringList{QStringLiteral("ON 5")});
        dialog.OnCommand(ID_SHOW_PAST_TIME);
        dialog.OnCommand(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    // Changing the view or the slot is no edit, so Cancel closes without the discard question.
    EXPECT_TRUE(m_boxes.empty());
    // The view is kept on every close; the slots are not written by Cancel.
    EXPECT_EQ(StoredInt(PATTERN_VIEW_MODE.name), 1);
    EXPECT_EQ(StoredInt(PATTERN_AUTO_ADJUST_ONOFF.name), 1);
    EXPECT_EQ(Data(1), LedPattern::DefaultPatternData(1));
}

TEST_F(SetPatternDlgTest, IntervalsOnFiveOffThreeAreStoredAsTimePoints)
{
    SetData(1, QString());
    const int result = Run([&](Dlg& dialog) {
        EXPECT_TRUE(Rows(dialog).isEmpty());
        EXPECT_EQ(dialog.Unit()->value(), 500);
        dialog.OnCommand(ID_ADD_POINT);
        // In an empty list the first entry is ON with a time of 1.
        EXPECT_EQ(Rows(dialog), QStringList{QStringLiteral("ON 1")});
        EditTime(dialog, 0, QStringLiteral("5"));
        // The edited row is selected again, so the next entry goes below it.
        dialog.OnCommand(ID_ADD_POINT);
        // The new entry takes the time of the row above it, here 5, and the opposite status.
        EXPECT_EQ(Rows(dialog), (QStringList{"ON 5", "OFF 5"}));
        EditTime(dialog, 1, QStringLiteral("3"));
        EXPECT_EQ(Rows(dialog), (QStringList{"ON 5", "OFF 3"}));
        dialog.OnCommand(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // Lengths are summed into points: on at 0, off at 0 + 5 = 5, and a closing 0 at 5 + 3 = 8.
    // Without that last pair the length of the OFF row would be lost.
    EXPECT_EQ(Data(1), QStringLiteral("500,1,0,0,5,0,8"));
    // The other slots are written back as they were.
    for (int slot = 2; slot <= 4; ++slot)
        EXPECT_EQ(Data(slot), LedPattern::DefaultPatternData(slot)) << slot;
}

TEST_F(SetPatternDlgTest, AnInfiniteLastRowStoresNoEndAndLeavesTheLedOn)
{
    const int result = Run([&](Dlg& dialog) {
        // Below 0 the last Time Interval row keeps the device on.
        EditTime(dialog, 0, QStringLiteral("0"), 1);
        EXPECT_EQ(Rows(dialog), QStringList{QStringLiteral("ON Infinite")});
        ASSERT_EQ(dialog.SoftKeyBar().Key(CSoftKeyBar::KEY_LEFT)->text(),
                  QStringLiteral("Play LED"));
        dialog.OnCommand(ID_PLAY);
        // Playing ends by itself although the last state has no end: with nothing further to
        // switch, the editor returns to its idle key text while the LED stays lit.
        EXPECT_TRUE(ProcessUntil([&] { return !dialog.IsPlaying(); }));
        EXPECT_EQ(Brightness(), QStringLiteral("255"));
        EXPECT_EQ(dialog.SoftKeyBar().Key(CSoftKeyBar::KEY_LEFT)->text(),
                  QStringLiteral("Play LED"));
        dialog.OnCommand(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // Only the starting pair, on at 0, is stored. The missing closing pair is what makes the row
    // read as Infinite when the slot is loaded.
    EXPECT_EQ(Data(1), QStringLiteral("500,1,0"));
    // Closing the editor switches every device off.
    EXPECT_EQ(Brightness(), QStringLiteral("0"));
}

TEST_F(SetPatternDlgTest, TryOutStopsWithTheKeyAndSwitchesTheLedOff)
{
    // With a unit of 1000 ms the ON lasts 30 units, or 30 seconds, so within the test it is the
    // key that ends the playing and not the pattern running out.
    SetData(1, QStringLiteral("1000,1,0,0,30"));
    Run([&](Dlg& dialog) {
        dialog.OnCommand(ID_PLAY);
        ASSERT_TRUE(dialog.IsPlaying());
        EXPECT_EQ(dialog.SoftKeyBar().Key(CSoftKeyBar::KEY_LEFT)->text(), QStringLiteral("Stop"));
        // The LED may light after the command has returned, hence the wait. Stopping is held to
        // more: the brightness is read straight after the second command, so the LED has to be
        // dark by the time that command returns.
        EXPECT_TRUE(ProcessUntil([&] { return Brightness() == QStringLiteral("255"); }));
        dialog.OnCommand(ID_PLAY);
        EXPECT_FALSE(dialog.IsPlaying());
        EXPECT_EQ(Brightness(), QStringLiteral("0"));
        EXPECT_EQ(dialog.SoftKeyBar().Key(CSoftKeyBar::KEY_LEFT)->text(),
                  QStringLiteral("Play LED"));
        dialog.OnCommand(IDCANCEL);
    });
}

TEST_F(SetPatternDlgTest, APastTimeListStartingLaterIsSavedWithALeadingDarkEntry)
{
    const int result = Run([&](Dlg& dialog) {
        dialog.OnCommand(ID_SHOW_PAST_TIME);
        Choose(&dialog, Dlg::IDC_PATTERN, 1);
        dialog.List()->topLevelItem(0)->setSelected(true);
        dialog.List()->topLevelItem(1)->setSelected(true);
        dialog.OnCommand(ID_DELETE_POINT);
        // One question covers both selected rows, and they are gone afterwards because it was
        // answered Yes.
        EXPECT_EQ(m_boxes, std::vector<unsigned>{IDS_DELETE_POINTS});
        EXPECT_EQ(Rows(dialog).first(), QStringLiteral("ON 2"));
        // The first Past Time entry cannot be moved.
        TapCell(dialog, 0, 1);
        // The fixed entry is whichever row comes first, even when it stands at 2 and not at 0
        // after the deletion.
        EXPECT_EQ(m_boxes.back(), unsigned(IDS_FIRST_POINT_FIXED));
        EXPECT_FALSE(dialog.CellEditor()->isVisible());
        dialog.OnCommand(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // Stored patterns start at point 0, so the pair 0,0 is put in front: off from 0, then on at 2.
    // The five rows left in the list follow with their times unchanged.
    EXPECT_EQ(Data(2), QStringLiteral("250,0,0,1,2,0,3,1,4,0,5,0,6"));
}

TEST_F(SetPatternDlgTest, AStatusTapTogglesTheCell)
{
    Run([&](Dlg& dialog) {
        dialog.OnCommand(ID_AUTO_ON_OFF);
        TapCell(dialog, 0, 0);
        EXPECT_EQ(Rows(dialog), QStringList{QStringLiteral("OFF 5")});
        TapCell(dialog, 0, 0);
        EXPECT_EQ(Rows(dialog), QStringList{QStringLiteral("ON 5")});
        // Two taps bring the row back to ON 5, yet the editor still counts as modified, so Cancel
        // has to ask.
        EXPECT_TRUE(dialog.IsModified());
        m_answer = IDNO;
        dialog.OnCommand(IDCANCEL);
        // The discard question was answered No: the editor stays.
        EXPECT_TRUE(dialog.isVisible());
        m_answer = IDYES;
        dialog.OnCommand(IDCANCEL);
    });
    EXPECT_EQ(m_boxes, (std::vector<unsigned>{IDS_DISCARD_CHANGES, IDS_DISCARD_CHANGES}));
    // The automatic on/off setting is stored even though the dialog was cancelled, unlike the
    // pattern, which keeps its old text.
    EXPECT_EQ(StoredInt(PATTERN_AUTO_ADJUST_ONOFF.name), 0);
    EXPECT_EQ(Data(1), LedPattern::DefaultPatternData(1));
}

TEST_F(SetPatternDlgTest, ABadNameIsRefusedAndTheFocusGoesBack)
{
    const struct
    {
        const char* name;
        // The first name belongs to slot 1 while slot 2 is being edited, so it is a duplicate. The
        // second is made of blanks alone and counts as no name.
        unsigned message;
    } cases[] = {{"Long Once", IDS_NAME_USED}, {"   ", IDS_NAME_MISSING}};
    for (const auto& c : cases) {
        // The record of boxes goes on across dialogs, so it is emptied for each case; the checks
        // below count from zero.
        m_boxes.clear();
        Run([&](Dlg& dialog) {
            Choose(&dialog, Dlg::IDC_PATTERN, 1);
            QLineEdit* name = dialog.Names()->lineEdit();
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, QLatin1String(c.name));
            // Taking the focus away from the name is what triggers the check. The box has already
            // been recorded when this call returns.
            dialog.List()->setFocus();
            EXPECT_EQ(m_boxes, std::vector<unsigned>{c.message}) << c.name;
            // Pending events are run before the focus is looked at, so that a focus change left to
            // the event loop has taken place.
            QApplication::processEvents();
            EXPECT_TRUE(dialog.Names()->hasFocus()) << c.name;
            // OK refuses the name without a word and keeps the editor open.
            dialog.OnCommand(IDOK);
            EXPECT_TRUE(dialog.isVisible()) << c.name;
            EXPECT_EQ(m_boxes.size(), 1u) << c.name;
            dialog.OnCommand(IDCANCEL);
        });
        EXPECT_EQ(m_profile.GetProfileString(SETTINGS_SECTION, LedPatternNameName(2)),
                  QStringLiteral("Short x 3"));
    }
}

TEST_F(SetPatternDlgTest, ARenamedSlotKeepsItsPattern)
{
    Run([&](Dlg& dialog) {
        Choose(&dialog, Dlg::IDC_PATTERN, 2);
        QLineEdit* name = dialog.Names()->lineEdit();
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Door bell"));
        dialog.List()->setFocus();
        // The new name is taken over when the focus leaves the field, so the box lists it before
        // OK has stored anything.
        EXPECT_EQ(dialog.Names()->itemText(2), QStringLiteral("Door bell"));
        dialog.OnCommand(IDOK);
    });
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(m_profile.GetProfileString(SETTINGS_SECTION, LedPatternNameName(3)),
              QStringLiteral("Door bell"));
    EXPECT_EQ(Data(3), LedPattern::DefaultPatternData(3));
}

TEST_F(SetPatternDlgTest, AddingBelowInfiniteAsksFirst)
{
    // The points 0, 5 and 8 give ON 5 and OFF 3. The last pair has status 1 and no point after it,
    // so it shows as ON Infinite.
    SetData(1, QStringLiteral("500,1,0,0,5,1,8"));
    // No has to come before Yes. Both runs close with OK and the slot is set up just once, so the
    // first run must write back the same pattern for the second to start from the same three rows.
    for (const int answer : {IDNO, IDYES}) {
        std::vector<QString> texts;
        // The wording of the question is checked here, so an answerer that sees the text is used
        // in place of the recorded ids.
        SetMessageBoxAnswerer([&](const MessageBoxRecord& box) {
            texts.push_back(box.text);
            return answer;
        });
        Run([&](Dlg& dialog) {
            ASSERT_EQ(Rows(dialog), (QStringList{"ON 5", "OFF 3", "ON Infinite"}));
            dialog.OnCommand(ID_ADD_POINT);
            ASSERT_EQ(texts.size(), 1u);
            // The Infinite entry would take the time of the entry above it.
            EXPECT_TRUE(texts[0].contains(QStringLiteral("from Infinite to 3.")))
                << texts[0].toStdString();
            if (answer == IDNO)
                EXPECT_EQ(Rows(dialog), (QStringList{"ON 5", "OFF 3", "ON Infinite"}));
            else
                EXPECT_EQ(Rows(dialog), (QStringList{"ON 5", "OFF 3", "ON 3", "OFF 3"}));
            dialog.OnCommand(IDOK);
        });
    }
    // After Yes the former Infinite row lasts 3 and the added OFF lasts 3 as well, which puts the
    // points at 8 + 3 = 11 and 11 + 3 = 14.
    EXPECT_EQ(Data(1), QStringLiteral("500,1,0,0,5,1,8,0,11,0,14"));
}

TEST_F(SetPatternDlgTest, EnterOnTheListEditsTheEntryInThePopUp)
{
    Run([&](Dlg& dialog) {
        dialog.List()->setFocus();
        dialog.List()->topLevelItem(0)->setSelected(true);
        // This has to be set before the Enter key is sent, because the key click does not return
        // until the pop-up has closed.
        WhenModal([&](QWidget* modal) {
            auto* point = qobject_cast<CEditLEDPatternDlg*>(modal);
            ASSERT_NE(point, nullptr);
            EXPECT_EQ(point->StatusTexts(), (QStringList{"ON", "OFF"}));
            EXPECT_EQ(point->GetDlgItemText(CEditLEDPatternDlg::IDC_TIME_LABEL),
                      QStringLiteral("Time Interval\uFF1A"));
            auto* time = point->Item<QSpinBox>(CEditLEDPatternDlg::IDC_TIME);
            EXPECT_EQ(time->value(), 5);
            Choose(point, CEditLEDPatternDlg::IDC_STATUS, 1);
            time->findChild<QLineEdit*>()->selectAll();
            QTest::keyClicks(time->findChild<QLineEdit*>(), QStringLiteral("7"));
            PressOk(point);
        });
        QTest::keyClick(dialog.List(), Qt::Key_Return);
        EXPECT_EQ(Rows(dialog), QStringList{QStringLiteral("OFF 7")});
        dialog.OnCommand(IDOK);
    });
    // Off at 0, then the closing pair at 7: an OFF row keeps its length through the closing point
    // just as an ON row does.
    EXPECT_EQ(Data(1), QStringLiteral("500,0,0,0,7"));
}

TEST_F(SetPatternDlgTest, PointPopUpKeepsItsStatusesAndTimesValid)
{
    CEditLEDPatternDlg point;
    point.SetMode(1);
    // A status differing from a present one only by a trailing blank is not added again, and an
    // empty one is dropped.
    for (const char* status : {"ON", "OFF", "ON ", ""})
        point.AddStatus(QLatin1String(status));
    EXPECT_EQ(point.StatusTexts(), (QStringList{"ON", "OFF"}));
    point.SelectStatus(QStringLiteral("END"));
    // A status the pop-up does not offer clears the choice; it does not keep the former one.
    EXPECT_TRUE(point.Status().isEmpty());
    point.SelectStatus(QStringLiteral("OFF"));
    point.SetValue(12);
    point.SetValue(40000);
    // A value out of range is refused, not cut to the limit: 12 from the call before stays.
    EXPECT_EQ(point.Value(), 12);
    WhenModal([&](QWidget*) {
        EXPECT_EQ(point.Item<QComboBox>(CEditLEDPatternDlg::IDC_STATUS)->currentText(),
                  QStringLiteral("OFF"));
        EXPECT_EQ(point.GetDlgItemText(CEditLEDPatternDlg::IDC_TIME_LABEL),
                  QStringLiteral("Past Time\uFF1A"));
        QLineEdit* field =
            point.Item<QSpinBox>(CEditLEDPatternDlg::IDC_TIME)->findChild<QLineEdit*>();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("50000"));
        PressOk(&point);
    });
    EXPECT_EQ(point.DoModal(), IDOK);
    // The last digit did not fit: the last valid value typed counts.
    EXPECT_EQ(point.Value(), 5000);
    EXPECT_EQ(point.Status(), QStringLiteral("OFF"));
}

TEST_F(SetPatternDlgTest, HugeOrGarbageSlotsOpenAndStayUntouchedByCancel)
{
    QStringList numbers{QStringLiteral("100")};
    // After the unit come pairs of status and point: 1,0 then 0,1 then 1,2 and so on. The 9999
    // numbers make 4999 pairs and leave one status without a time, which makes no row.
    for (int i = 0; i < 9999; ++i)
        numbers << QString::number(i % 2 == 0 ? (i / 2 + 1) % 2 : i / 2);
    const QString huge = numbers.join(u',');
    const QString garbage = QStringLiteral("garbage, ,\u2603,-5,99999999,,");
    SetData(1, huge);
    SetData(2, garbage);
    const int result = Run([&](Dlg& dialog) {
        EXPECT_EQ(dialog.List()->topLevelItemCount(), 4999);
        EXPECT_EQ(dialog.Unit()->value(), 100);
        Choose(&dialog, Dlg::IDC_PATTERN, 1);
        // The unit reads 0 and is shown at the slider's least.
        EXPECT_EQ(dialog.Unit()->value(), Dlg::UNIT_MIN);
        dialog.OnCommand(ID_SHOW_PAST_TIME);
        // The unreadable first pair counts as off at 0, and the time 99999999 of the second is
        // brought down to 57599. The two empty fields at the end add no row.
        EXPECT_EQ(Rows(dialog), (QStringList{"OFF 0", "END 57599"}));
        dialog.OnCommand(ID_SHOW_TIME_INTERVAL);
        dialog.OnCommand(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    // Showing limited values in place of the stored ones is not an edit, so Cancel asks nothing
    // and the texts below stay as they were.
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(Data(1), huge);
    EXPECT_EQ(Data(2), garbage);
}

// The controls of a dialog that are shown lie inside it, above its soft-key bar, and do not
// overlap.
void ExpectLaidOut(CSetDialogBase& dialog, const std::vector<int>& ids)
{
    const int bar = dialog.SoftKeyBar().Window()->geometry().top();
    for (const int id : ids) {
        // A control's geometry is relative to its parent, so it can be compared with the dialog's
        // own rect, which starts at 0,0.
        const QRect place = dialog.GetDlgItem(id)->geometry();
        EXPECT_TRUE(dialog.rect().contains(place)) << id;
        EXPECT_LE(place.bottom(), bar) << id;
        EXPECT_GE(place.height(), 16) << id;
        for (const int other : ids) {
            if (other != id) {
                EXPECT_FALSE(place.intersects(dialog.GetDlgItem(other)->geometry()))
                    << id << " " << other;
            }
        }
    }
}

TEST_F(SetPatternDlgTest, EditorAndPopUpFitEachScreen)
{
    for (const QSize screen :
         {QSize(240, 320), QSize(320, 240), QSize(480, 640), QSize(480, 800)}) {
        const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
        SCOPED_TRACE(size.toStdString());
        // The size is set before Run builds the dialog, so that the dialog is laid out for this
        // screen.
        CDialog::SetScreenSize(screen);
        Run([&](Dlg& dialog) {
            ExpectLaidOut(dialog,
                          {Dlg::IDC_PATTERN, Dlg::IDC_UNIT_LABEL, Dlg::IDC_UNIT, Dlg::IDC_LIST});
            // The list shows a few rows at least, and its time column fills it.
            EXPECT_GE(dialog.List()->height(), 100);
            EXPECT_GE(dialog.List()->columnWidth(1), dialog.List()->width() / 2);
            dialog.OnCommand(ID_SHOW_PAST_TIME);
            Choose(&dialog, Dlg::IDC_PATTERN, 2);
            // Row 3 is tapped and not row 0, since the first entry in the Past Time view opens no
            // cell editor.
            TapCell(dialog, 3, 1);
            const QRect editor = dialog.CellEditor()->geometry();
            EXPECT_TRUE(dialog.List()->geometry().contains(editor.center()));
            Shoot(&dialog, QStringLiteral("pattern-") + size);
            QTest::keyClick(dialog.CellEditor()->findChild<QLineEdit*>(), Qt::Key_Escape);
            dialog.List()->setFocus();
            dialog.List()->topLevelItem(3)->setSelected(true);
            WhenModal([&](QWidget* modal) {
                auto* point = qobject_cast<CEditLEDPatternDlg*>(modal);
                ASSERT_NE(point, nullptr);
                ExpectLaidOut(*point,
                              {CEditLEDPatternDlg::IDC_STATUS_LABEL, CEditLEDPatternDlg::IDC_STATUS,
                               CEditLEDPatternDlg::IDC_TIME_LABEL, CEditLEDPatternDlg::IDC_TIME});
                // Centred over the editor, never above or left of it.
                const QRect frame = dialog.frameGeometry();
                EXPECT_GE(point->x(), frame.x());
                EXPECT_GE(point->y(), frame.y());
                // One pixel is allowed because halving odd widths rounds the centres.
                EXPECT_LE(std::abs(point->frameGeometry().center().x() - frame.center().x()), 1);
                EXPECT_LE(point->width(), screen.width());
                Shoot(point, QStringLiteral("pattern-point-") + size);
                // The pop-up has to be closed from in here; ID_EDIT_POINT below returns only then,
                // and the editor is closed after it.
                point->OnCommand(IDCANCEL);
            });
            dialog.OnCommand(ID_EDIT_POINT);
            dialog.OnCommand(IDCANCEL);
        });
    }
}

// The device dialog is laid out here, away from the suite that runs its scan thread under
// ThreadSanitizer: painting at these sizes starts the toolkit's own worker threads.
TEST_F(SetPatternDlgTest, DeviceDialogFitsEachScreen)
{
    for (const QSize screen :
         {QSize(240, 320), QSize(320, 240), QSize(480, 640), QSize(480, 800)}) {
        const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
        SCOPED_TRACE(size.toStdString());
        CDialog::SetScreenSize(screen);
        CSetLEDDeviceWizerd dialog(m_profile, m_devices);
        WhenModal([&](QWidget*) {
            const int bar = dialog.SoftKeyBar().Window()->geometry().top();
            const int ids[] = {
                CSetLEDDeviceWizerd::IDC_COUNT_LABEL,   CSetLEDDeviceWizerd::IDC_COUNT,
                CSetLEDDeviceWizerd::IDC_LED_LIST,      CSetLEDDeviceWizerd::IDC_LED_SCAN,
                CSetLEDDeviceWizerd::IDC_VIBRATOR_LIST, CSetLEDDeviceWizerd::IDC_VIBRATOR_SCAN};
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
            auto* scan = dialog.Item<QAbstractButton>(CSetLEDDeviceWizerd::IDC_LED_SCAN);
            // The width is measured in the button's own font, so the word has to fit with 8 pixels
            // to spare on each screen size, whatever the button shows at the moment.
            EXPECT_GE(scan->width(),
                      scan->fontMetrics().horizontalAdvance(QStringLiteral("Detected")) + 8);
            Shoot(&dialog, QStringLiteral("devices-") + size);
            dialog.OnCommand(IDCANCEL);
        });
        dialog.DoModal();
    }
}

}  // namespace
