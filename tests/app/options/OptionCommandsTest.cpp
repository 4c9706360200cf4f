// SPDX-License-Identifier: GPL-3.0-or-later
// The option commands of the main menu open their dialogs, and what OK stored reaches the
// panels: the whole application on the offscreen platform with a store in memory.
#include "filesel/ui/pickers/FSDColorSelectDlg.h"
#include "filesel/ui/pickers/FSDFontSelectDlg.h"
#include "output/ActionDefaults.h"
#include "panels/PanelSimple.h"
#include "platform/store/Profile.h"
#include "platform/ui/MessageBox.h"
#include "res/ResourceIds.h"
#include "settings/SettingNames.h"
#include "settings/ui/FSDStatic.h"
#include "settings/ui/SetCustomizeTime.h"
#include "settings/ui/SetDisplayFormat.h"
#include "settings/ui/SetDisplayPanelDlg.h"
#include "settings/ui/SetEditActionDlg.h"
#include "settings/ui/SetGeneralDlg.h"
#include "settings/ui/SetLEDDeviceWizerd.h"
#include "settings/ui/SetPatternDlg.h"
#include "tests/app/AppFixture.h"
#include "tests/support/ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace SettingNames;

namespace {

// Drives a started application through its menu commands and checks what the panels, the settings
// objects and the store hold afterwards. RunCommand arms a handler for the next modal dialog and
// then sends the command; the handler plays the user while the command is still running, so the
// checks after it see the finished result. Message boxes raised on the way are answered by the
// fixture and their string ids collected, which lets a test also prove that no question was asked.
class OptionCommandsTest : public AppFixture<>
{
protected:
    void SetUp() override
    {
        // The answerer goes in before the application starts, so a box raised during the start is
        // recorded and answered too. It replies Yes to whatever is asked.
        SetMessageBoxAnswerer([this](const MessageBoxRecord& box) {
            m_boxes.push_back(box.stringId);
            return IDYES;
        });
        // A fatal assertion inside StartApp returns only from StartApp; the macro makes SetUp stop
        // as well.
        ASSERT_NO_FATAL_FAILURE(StartApp(QSize(240, 320)));
    }
    void TearDown() override
    {
        // The order matters: the application stops while its boxes can still be answered, then the
        // answerer, which holds this fixture's pointer, is removed. Pending events run before the
        // check for leftover windows.
        StopApp();
        SetMessageBoxAnswerer({});
        QApplication::processEvents();
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "a window was left over";
    }

    // Runs the menu command with the user's actions on the dialog it opens.
    template <class Dialog> void RunCommand(int command, std::function<void(Dialog&)> actions)
    {
        // Stays false when no dialog appears or when it is of another type, because the assertion
        // in the handler leaves only the handler. The expectation after the command then fails as
        // well.
        bool opened = false;
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<Dialog*>(modal);
            ASSERT_NE(dialog, nullptr) << "command " << command << " opened another window";
            opened = true;
            actions(*dialog);
        });
        // The handler has to be armed by now, since the dialog runs inside this call.
        m_app->OnCommand(command);
        EXPECT_TRUE(opened) << command;
    }

    // Sends real key events instead of calling setText, so the edit also emits textEdited, which
    // Qt keeps for changes by the user. The old text is selected and deleted first; otherwise the
    // new text would be added to it.
    static void Type(CDialog& dialog, int id, const QString& text)
    {
        auto* edit = dialog.Item<QLineEdit>(id);
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    static void Choose(CDialog& dialog, int id, int index)
    {
        auto* box = dialog.Item<QComboBox>(id);
        ASSERT_NE(box, nullptr);
        box->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
        // emitted by hand for code that listens to it.
        emit box->activated(index);
    }
    // In these tests KEY_LEFT acts as OK and KEY_RIGHT as Cancel.
    static void Tap(CSetDialogBase& dialog, int key)
    {
        QTest::mouseClick(dialog.SoftKeyBar().Key(key), Qt::LeftButton);
    }
    // A panel without a mode list gives an empty list. An expectation that a text is absent would
    // then pass by itself, so pair it with one that a text is present.
    QStringList ModeListTexts(CDialog& panel) const
    {
        QStringList texts;
        if (auto* box = panel.Item<QComboBox>(CPanelBase::IDC_MODE_LIST)) {
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
        }
        return texts;
    }

    std::vector<unsigned> m_boxes;
};

TEST_F(OptionCommandsTest, ButtonsOfSimpleStyleReachTheSimplePanelAfterOk)
{
    CDialog& simple = m_app->PanelSimple();
    const int firstButton = CPanelSimple::ADD_BUTTONS[0];
    ASSERT_EQ(simple.GetDlgItemText(firstButton), QStringLiteral("1 Sec"));
    RunCommand<CSetCustomizeTime>(ID_OPTION_SIMPLE_BUTTONS, [&](CSetCustomizeTime& dialog) {
        Type(dialog, CSetCustomizeTime::IDC_COUNT, QStringLiteral("2"));
        // Unit index 2 is the hour: with the count 2 the button goes from "1 Sec" to "2 Hour".
        Choose(dialog, CSetCustomizeTime::IDC_UNIT, 2);
        Tap(dialog, CSoftKeyBar::KEY_LEFT);
    });
    EXPECT_EQ(simple.GetDlgItemText(firstButton), QStringLiteral("2 Hour"));
    // Cancel leaves the panel as it is.
    RunCommand<CSetCustomizeTime>(ID_OPTION_SIMPLE_BUTTONS, [&](CSetCustomizeTime& dialog) {
        Type(dialog, CSetCustomizeTime::IDC_COUNT, QStringLiteral("5"));
        Tap(dialog, CSoftKeyBar::KEY_RIGHT);
    });
    EXPECT_EQ(simple.GetDlgItemText(firstButton), QStringLiteral("2 Hour"));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(OptionCommandsTest, SnoozeIntervalRebuildsTheAfterCountdownLists)
{
    ASSERT_TRUE(ModeListTexts(m_app->PanelSimple()).contains(QStringLiteral("Snooze(1 Min.)")));
    RunCommand<CSetCustomizeTime>(ID_OPTION_SNOOZE_INTERVAL, [&](CSetCustomizeTime& dialog) {
        // Clicks near the top left corner, not the centre: a Qt check box or radio button reacts
        // only on its indicator and label, and the centre of a wide one may lie outside both.
        QTest::mouseClick(dialog.Item<QAbstractButton>(CSetCustomizeTime::IDC_FIXED),
                          Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
        Type(dialog, CSetCustomizeTime::IDC_FIXED_TEXT, QStringLiteral("Short nap"));
        Tap(dialog, CSoftKeyBar::KEY_LEFT);
    });
    for (CDialog* panel : {static_cast<CDialog*>(&m_app->PanelSimple()),
                           static_cast<CDialog*>(&m_app->PanelTenKey())}) {
        const QStringList texts = ModeListTexts(*panel);
        EXPECT_TRUE(texts.contains(QStringLiteral("Short nap"))) << texts.join(", ").toStdString();
        // The old text must be gone, which shows that the entry was replaced and not just added
        // to.
        EXPECT_FALSE(texts.contains(QStringLiteral("Snooze(1 Min.)")));
    }
}

TEST_F(OptionCommandsTest, GeneralOptionsTakeEffectAfterOk)
{
    ASSERT_FALSE(m_app->PlayFullScreen());
    // Both start values are asserted so that the checks after OK prove a change: full screen goes
    // from false to true, and entry 3 of the list takes the format from 0x80 to 0x81.
    ASSERT_EQ(m_app->CountAfterFormat(), 0x80);
    RunCommand<CSetGeneralDlg>(ID_OPTION_GENERAL, [&](CSetGeneralDlg& dialog) {
        QTest::mouseClick(dialog.Item<QAbstractButton>(CSetGeneralDlg::IDC_FULL_SCREEN),
                          Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
        Choose(dialog, CSetGeneralDlg::IDC_MINUS_VALUE, 3);
        Tap(dialog, CSoftKeyBar::KEY_LEFT);
    });
    EXPECT_TRUE(m_app->PlayFullScreen());
    EXPECT_EQ(m_app->CountAfterFormat(), 0x81);
}

TEST_F(OptionCommandsTest, AnEditedDisplayFormatReachesEveryPanelAfterOk)
{
    // Gives a marker text when control 1000 is missing or of another type, so a comparison fails
    // readably instead of using a null pointer.
    const auto shown = [](CDialog& panel) {
        auto* display = qobject_cast<CFSDStatic*>(panel.GetDlgItem(1000));
        return display ? display->GetText() : QStringLiteral("<no display>");
    };
    ASSERT_EQ(shown(m_app->PanelSimple()), QStringLiteral("00:00"));
    // Change Display twice: the dialog opens on the format shown, which is not stored yet.
    m_app->Formats().NextDisplayFormat();
    m_app->Formats().NextDisplayFormat();
    RunCommand<CSetDisplayFormat>(ID_OPTION_DISPLAY_FORMAT, [&](CSetDisplayFormat& dialog) {
        EXPECT_EQ(dialog.Formats().Current(), 2);
        // With a count of zero this format shows "00 s": the part up to the second percent sign
        // becomes 00 and the rest is kept as typed.
        Type(dialog, CSetDisplayFormat::IDC_FORMAT_EDIT, QStringLiteral("%0TS% s"));
        Tap(dialog, CSoftKeyBar::KEY_LEFT);
    });
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(m_app->Formats().GetDisplayFormatIndex(), 2);
    ASSERT_NE(m_app->Formats().GetDisplayFormat(2), nullptr);
    EXPECT_EQ(*m_app->Formats().GetDisplayFormat(2), QStringLiteral("%0TS% s"));
    EXPECT_EQ(shown(m_app->PanelSimple()), QStringLiteral("00 s"));
    EXPECT_EQ(shown(m_app->PanelTenKey()), QStringLiteral("00 s"));
}

TEST_F(OptionCommandsTest, AChangedFontAndColourReachEveryPanelAfterOk)
{
    const QString family = QFontDatabase::families().value(0);
    ASSERT_FALSE(family.isEmpty());
    const uint32_t red = 0x0000FF;  // the palette's pure red, 0x00BBGGRR
    RunCommand<CSetDisplayPanelDlg>(ID_OPTION_DISPLAY_PANEL, [&](CSetDisplayPanelDlg& dialog) {
        // Each chooser runs modally from its button, answered from inside its own run.
        WhenModal([&](QWidget* modal) {
            // No OK is sent to this chooser, unlike the font chooser below; the click on the
            // colour is its last action.
            auto* chooser = qobject_cast<CFSDColorSelectDlg*>(modal);
            ASSERT_NE(chooser, nullptr);
            chooser->OnCommand(ID_TAP_SELECT);
            QTest::mouseClick(chooser->GetDlgItem(5512), Qt::LeftButton);
        });
        QTest::mouseClick(dialog.GetDlgItem(CSetDisplayPanelDlg::IDC_FONT_COLOR_BUTTON),
                          Qt::LeftButton);
        WhenModal([&](QWidget* modal) {
            auto* chooser = qobject_cast<CFSDFontSelectDlg*>(modal);
            ASSERT_NE(chooser, nullptr);
            auto* names = chooser->Item<QListWidget>(CFSDFontSelectDlg::IDC_NAME_LIST);
            // For a family that is not listed, value(0) gives a null item and nothing is selected.
            names->setCurrentItem(names->findItems(family, Qt::MatchExactly).value(0));
            chooser->OnCommand(IDOK);
        });
        QTest::mouseClick(dialog.GetDlgItem(CSetDisplayPanelDlg::IDC_FONT_BUTTON), Qt::LeftButton);
        Tap(dialog, CSoftKeyBar::KEY_LEFT);
    });
    // The setting is checked here and the display controls below, so a colour that was stored but
    // not passed on to a panel is noticed.
    EXPECT_EQ(m_app->Formats().GetPanelFontColor(), red);
    for (CDialog* panel : {static_cast<CDialog*>(&m_app->PanelSimple()),
                           static_cast<CDialog*>(&m_app->PanelTenKey())}) {
        auto* display = qobject_cast<CFSDStatic*>(panel->GetDlgItem(1000));
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->GetTextColor(), red);
        EXPECT_EQ(display->font().family(), family);
    }
}

// Count End Point Action edits a copy of the end-point record; OK puts it in place and stores
// it, Cancel leaves both alone.
TEST_F(OptionCommandsTest, TheEditedEndActionIsTakenAndStoredAfterOk)
{
    const CActionRecord before = m_app->EndAction();
    ASSERT_EQ(before.m_repeatCount, 3u);
    // Reads the store directly, apart from the record in memory, so that each is proved on its
    // own.
    const auto stored = [this](const char* value) {
        return m_store->ReadDword(::EndActionKeyPath(), QLatin1String(value));
    };
    RunCommand<CSetEditActionDlg>(ID_OPTION_END_ACTION, [&](CSetEditActionDlg& dialog) {
        dialog.Item<QSpinBox>(CSetEditActionDlg::IDC_REPEAT_SPIN)->setValue(7);
        // Cancel after a change asks whether to discard it. The fixture's Yes closes the dialog,
        // and the repeat count stays 3.
        dialog.OnCommand(IDCANCEL);
    });
    EXPECT_EQ(m_app->EndAction().m_repeatCount, 3u);
    EXPECT_EQ(m_boxes, std::vector<unsigned>{IDS_DISCARD_CHANGES});
    RunCommand<CSetEditActionDlg>(ID_OPTION_END_ACTION, [&](CSetEditActionDlg& dialog) {
        dialog.Item<QSpinBox>(CSetEditActionDlg::IDC_REPEAT_SPIN)->setValue(7);
        dialog.Item<QSlider>(CSetEditActionDlg::IDC_VOLUME)->setValue(5);
        dialog.OnCommand(IDOK);
    });
    EXPECT_EQ(m_app->EndAction().m_repeatCount, 7u);
    // Slider position 5 gives 0xFFFFFFFF, both in the record and in the store.
    EXPECT_EQ(m_app->EndAction().m_playVolume, 0xFFFFFFFFu);
    EXPECT_EQ(m_app->EndAction().m_soundFilePath, QStringLiteral("CHIME2"));
    EXPECT_EQ(stored("REPEAT_COUNT"), 7u);
    EXPECT_EQ(stored("PLAY_VOLUME"), 0xFFFFFFFFu);
    EXPECT_EQ(stored("SOUND_TYPE"), 2u);
}

// With the device's own volume in use, the record plays at volume 1 and its stored level stays.
TEST_F(OptionCommandsTest, TheEndActionKeepsTheDeviceVolumeWhenTheOwnVolumeIsOff)
{
    RunCommand<CSetGeneralDlg>(ID_OPTION_GENERAL, [&](CSetGeneralDlg& dialog) {
        QTest::mouseClick(dialog.Item<QAbstractButton>(CSetGeneralDlg::IDC_USE_OWN_VOLUME),
                          Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
        Tap(dialog, CSoftKeyBar::KEY_LEFT);
    });
    ASSERT_EQ(m_app->EndAction().m_playVolume, 1u);
    // Puts a level in the store that differs from the record's 1, so that an OK writing the
    // record's volume back would show.
    m_store->WriteDword(::EndActionKeyPath(), QStringLiteral("PLAY_VOLUME"), 0x66666666);
    RunCommand<CSetEditActionDlg>(ID_OPTION_END_ACTION, [&](CSetEditActionDlg& dialog) {
        dialog.Item<QSpinBox>(CSetEditActionDlg::IDC_REPEAT_SPIN)->setValue(4);
        dialog.OnCommand(IDOK);
    });
    EXPECT_EQ(m_app->EndAction().m_repeatCount, 4u);
    EXPECT_EQ(m_app->EndAction().m_playVolume, 1u);
    EXPECT_EQ(m_store->ReadDword(::EndActionKeyPath(), QStringLiteral("PLAY_VOLUME")), 0x66666666u);
    // The new repeat count shows that OK did write to the store, so the unchanged volume above was
    // left out on purpose and not because nothing was saved.
    EXPECT_EQ(m_store->ReadDword(::EndActionKeyPath(), QStringLiteral("REPEAT_COUNT")), 4u);
}

// Today stays greyed: the command opens nothing.
TEST_F(OptionCommandsTest, PatternAndDeviceCommandsOpenTheirDialogs)
{
    RunCommand<CSetPatternDlg>(ID_OPTION_PATTERN, [&](CSetPatternDlg& dialog) {
        dialog.OnCommand(ID_SHOW_PAST_TIME);
        dialog.OnCommand(ID_TOGGLE);
        dialog.OnCommand(IDOK);
    });
    // Reads the pattern through a profile on the same in-memory store, not from the dialog.
    CProfile profile(*m_store, PROFILE_ROOT);
    EXPECT_EQ(profile.GetProfileString(SETTINGS_SECTION, LedPatternDataName(1)),
              QStringLiteral("500,0,0,1,5"));
    // Without devices the device dialog says so and its OK still answers the question.
    RunCommand<CSetLEDDeviceWizerd>(ID_OPTION_DEVICE_SCAN,
                                    [&](CSetLEDDeviceWizerd& dialog) { dialog.OnCommand(IDOK); });
    // The list holds this one id only, so the pattern dialog before it asked nothing.
    EXPECT_EQ(m_boxes, std::vector<unsigned>{IDS_NO_DEVICES});
}

TEST_F(OptionCommandsTest, TodayStaysGreyed)
{
    // Sent directly, because RunCommand would fail when no dialog opens.
    m_app->OnCommand(ID_OPTION_TODAY);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
