// SPDX-License-Identifier: GPL-3.0-or-later
// The Display Panel dialog on the offscreen platform, driven through its controls by id and
// its soft keys, with the font and colour choosers it opens answered from inside.
#include "settings/ui/SetDisplayPanelDlg.h"
#include "OptionDialogTest.h"
#include "count/TimeChangeWatch.h"
#include "count/TimerCount.h"
#include "count/TimerEngine.h"
#include "filesel/ui/pickers/FSDColorSelectDlg.h"
#include "filesel/ui/pickers/FSDColorSwatch.h"
#include "filesel/ui/pickers/FSDFontSelectDlg.h"
#include "output/ActionRecord.h"
#include "platform/clock/ManualClock.h"
#include "res/ResourceIds.h"
#include "settings/DisplayFormatList.h"
#include "settings/ui/FSDStatic.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QListWidget>

using namespace SettingNames;

namespace {

using Dlg = CSetDisplayPanelDlg;

class SetDisplayPanelDlgTest : public OptionDialogTest
{
protected:
    int Run(std::function<void(Dlg&)> actions)
    {
        Dlg dialog(m_profile, &m_formats, nullptr, &m_clock);
        WhenModal([&](QWidget*) {
            actions(dialog);
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog.EndDialog(IDCANCEL);
            }
        });
        return dialog.DoModal();
    }
    // Opens a chooser from the dialog's button and acts on it inside its own modal run.
    template <class Chooser>
    static void OpenChooser(Dlg& dialog, int button, std::function<void(Chooser&)> actions)
    {
        bool opened = false;
        WhenModal([&](QWidget* modal) {
            auto* chooser = qobject_cast<Chooser*>(modal);
            ASSERT_NE(chooser, nullptr) << "button " << button << " opened another window";
            opened = true;
            actions(*chooser);
        });
        Click(&dialog, button);
        EXPECT_TRUE(opened) << button;
    }
    // One tick of the preview's window timer, after the clock moved on.
    void Tick(Dlg& dialog)
    {
        m_clock.AdvanceMs(500);
        dialog.WindowProc(WM_TIMER, CFormatPreview::TIMER_ID, 0);
    }
    std::optional<QString> StoredText(const char* name) const
    {
        const auto value = m_store->Read(m_profile.SectionKey(SETTINGS_SECTION), name);
        if (!value)
            return std::nullopt;
        return m_profile.GetProfileString(SETTINGS_SECTION, name, QString());
    }

    CManualClock m_clock;
    // The application's count, which the format list belongs to; the preview never uses it.
    CTimerEngine m_engine{m_clock, nullptr};
    CActionRecord m_endAction;
    CTimeChangeWatch m_watch;
    CTimerCount m_count{m_engine, m_endAction, m_watch};
    CDisplayFormatList m_formats{m_count};
};

// Each font size mode chosen in the box rules the preview's painting at once and is what
// OK stores: fixed paints at the chosen size, fit area fills the control, fit when over
// flowing keeps the size of a text that fits.
TEST_F(SetDisplayPanelDlgTest, FitModesRuleThePreviewAndAreStored)
{
    for (int mode : {FIT_FONT_FIXED, FIT_FONT_AREA, FIT_FONT_OVERFLOW}) {
        WriteInt(PANEL_FIT_FONT.name, mode == FIT_FONT_FIXED ? 1 : 0);
        WriteInt(PANEL_FONT_SIZE.name, 8);
        Run([&](Dlg& d) {
            Choose(&d, Dlg::IDC_FIT_FONT, mode);
            CFSDStatic* preview = d.Preview();
            EXPECT_EQ(preview->GetFitMode(), mode);
            const QFont painted = CFSDStatic::FittedFont(preview->font(), preview->GetText(),
                                                         preview->size(), preview->GetFitMode());
            const int chosen = CFSDStatic::PixelHeightOf(preview->font());
            if (mode == FIT_FONT_AREA)
                EXPECT_GT(CFSDStatic::PixelHeightOf(painted), chosen * 2);
            else
                EXPECT_EQ(CFSDStatic::PixelHeightOf(painted), chosen);
            PressOk(&d);
        });
        EXPECT_EQ(StoredInt(QLatin1String(PANEL_FIT_FONT.name)), mode);
    }
}

// A stored mode that names no item shows the first item, while the preview paints by the
// stored value until OK stores the item shown.
TEST_F(SetDisplayPanelDlgTest, AStoredFitModeOfSevenShowsFixedAndOkStoresIt)
{
    WriteInt(PANEL_FIT_FONT.name, 7);
    Run([&](Dlg& d) {
        auto* box = d.Item<QComboBox>(Dlg::IDC_FIT_FONT);
        EXPECT_EQ(box->currentIndex(), 0);
        EXPECT_EQ(box->currentText(), QStringLiteral("Fixed"));
        EXPECT_EQ(d.Preview()->GetFitMode(), 7);
        PressCancel(&d);
    });
    EXPECT_TRUE(m_boxes.empty()) << "Cancel without a change asked";
    EXPECT_EQ(StoredInt(QLatin1String(PANEL_FIT_FONT.name)), 7);
    Run([&](Dlg& d) { PressOk(&d); });
    EXPECT_EQ(StoredInt(QLatin1String(PANEL_FIT_FONT.name)), 0);
}

// The colour chooser's recent colours reach the store when it closes with OK, so Cancel of
// the dialog after the question keeps them and stores no colour of the panel.
TEST_F(SetDisplayPanelDlgTest, CancelAfterAColourChoiceKeepsTheCustomColours)
{
    WriteInt(CustomColorName(3), 0x445566);
    Run([&](Dlg& d) {
        OpenChooser<CFSDColorSelectDlg>(d, Dlg::IDC_FONT_COLOR_BUTTON, [](CFSDColorSelectDlg& c) {
            c.OnCommand(ID_EDIT_CUSTOM);
            c.SetDlgItemText(CFSDColorSelectDlg::IDC_RED_EDIT, QStringLiteral("16"));
            c.SetDlgItemText(CFSDColorSelectDlg::IDC_GREEN_EDIT, QStringLiteral("32"));
            c.SetDlgItemText(CFSDColorSelectDlg::IDC_BLUE_EDIT, QStringLiteral("48"));
            c.OnCommand(IDOK);
        });
        EXPECT_EQ(d.FontColor(), 0x302010u);
        EXPECT_EQ(d.Preview()->GetTextColor(), 0x302010u);
        EXPECT_EQ(d.Item<CFSDColorSwatch>(Dlg::IDC_FONT_COLOR)->Color(), 0x302010u);
        EXPECT_EQ(d.focusWidget(), d.GetDlgItem(Dlg::IDC_FONT_COLOR_BUTTON));
        PressCancel(&d);
    });
    EXPECT_EQ(m_boxes, std::vector<unsigned>{IDS_DISCARD_CHANGES});
    EXPECT_EQ(StoredInt(QLatin1String(CUSTOM_COLOR_COUNT.name)), 1);
    EXPECT_EQ(StoredInt(CustomColorName(1)), 0x302010);
    EXPECT_EQ(StoredInt(CustomColorName(3)), 0x445566);
    EXPECT_FALSE(StoredInt(QLatin1String(PANEL_COLOR_FONT.name)).has_value());
}

// A font chosen in the font chooser is described, previewed and stored by OK.
TEST_F(SetDisplayPanelDlgTest, AChosenFontIsDescribedPreviewedAndStored)
{
    const QString family = QFontDatabase::families().value(0);
    ASSERT_FALSE(family.isEmpty());
    Run([&](Dlg& d) {
        OpenChooser<CFSDFontSelectDlg>(d, Dlg::IDC_FONT_BUTTON, [&](CFSDFontSelectDlg& c) {
            auto* names = c.Item<QListWidget>(CFSDFontSelectDlg::IDC_NAME_LIST);
            names->setCurrentItem(names->findItems(family, Qt::MatchExactly).value(0));
            c.SetDlgItemText(CFSDFontSelectDlg::IDC_SIZE, QStringLiteral("20"));
            Click(&c, CFSDFontSelectDlg::IDC_BOLD);
            c.OnCommand(IDOK);
        });
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_FONT_NAME), QStringLiteral("%1 (20pt)").arg(family));
        EXPECT_EQ(d.Preview()->font().family(), family);
        EXPECT_EQ(d.Preview()->font().weight(), QFont::Bold);
        PressOk(&d);
    });
    EXPECT_EQ(StoredText(PANEL_FONT_NAME.name), family);
    EXPECT_EQ(StoredInt(QLatin1String(PANEL_FONT_SIZE.name)), 20);
    EXPECT_EQ(StoredInt(QLatin1String(PANEL_FONT_BOLD.name)), 1);
    EXPECT_EQ(StoredInt(QLatin1String(PANEL_FONT_ITALIC.name)), 0);
    // A size the chooser accepts past what a font can have is stored as the largest.
    Run([&](Dlg& d) {
        OpenChooser<CFSDFontSelectDlg>(d, Dlg::IDC_FONT_BUTTON, [&](CFSDFontSelectDlg& c) {
            c.SetDlgItemText(CFSDFontSelectDlg::IDC_SIZE, QStringLiteral("999999999999"));
            c.OnCommand(IDOK);
        });
        PressOk(&d);
    });
    EXPECT_EQ(StoredInt(QLatin1String(PANEL_FONT_SIZE.name)), Dlg::MAX_FONT_SIZE);
}

// Wild stored values open a working dialog on the fallbacks, and OK stores only values that
// are valid.
TEST_F(SetDisplayPanelDlgTest, BadStoredValuesOpenAWorkingDialogAndOkStoresValidOnes)
{
    m_profile.WriteProfileString(SETTINGS_SECTION, PANEL_FONT_NAME.name,
                                 QStringLiteral("No Such Font 4711"));
    WriteInt(PANEL_FONT_SIZE.name, -40);
    WriteInt(PANEL_FONT_BOLD.name, 9);
    WriteInt(PANEL_COLOR_FONT.name, 0x7F123456);
    WriteInt(PANEL_COLOR_BACKGROUND.name, -1);
    WriteInt(PANEL_TEXT_ALIGN.name, 9);
    WriteInt(CUSTOM_COLOR_COUNT.name, 99);
    WriteInt(CustomColorName(1), -5);
    Run([&](Dlg& d) {
        // The face is not installed: the dialog names the font the preview draws instead.
        const QString drawn = QFontInfo(d.Preview()->font()).family();
        EXPECT_NE(drawn, QStringLiteral("No Such Font 4711"));
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_FONT_NAME), QStringLiteral("%1 (32pt)").arg(drawn));
        EXPECT_EQ(d.Item<CFSDColorSwatch>(Dlg::IDC_FONT_COLOR)->Color(), 0x123456u);
        EXPECT_EQ(d.Item<CFSDColorSwatch>(Dlg::IDC_BACKGROUND)->Color(), 0xFFFFFFu);
        EXPECT_EQ(d.Item<QComboBox>(Dlg::IDC_ALIGN)->currentText(), QStringLiteral("Center Align"));
        // The colour chooser opens on the five recent colours, the wild one cut to a colour.
        OpenChooser<CFSDColorSelectDlg>(d, Dlg::IDC_BACKGROUND_BUTTON, [](CFSDColorSelectDlg& c) {
            EXPECT_EQ(c.GetRecentCount(), 5);
            EXPECT_EQ(c.GetRecentColor(0), 0xFFFFFBu);
            c.EndDialog(IDCANCEL);
        });
        Tick(d);
        EXPECT_FALSE(d.Preview()->GetText().isEmpty());
        PressOk(&d);
    });
    EXPECT_EQ(StoredInt(QLatin1String(PANEL_FONT_SIZE.name)), 32);
    EXPECT_EQ(StoredInt(QLatin1String(PANEL_FONT_BOLD.name)), 1);
    EXPECT_EQ(StoredInt(QLatin1String(PANEL_COLOR_FONT.name)), 0x123456);
    EXPECT_EQ(StoredInt(QLatin1String(PANEL_COLOR_BACKGROUND.name)), 0xFFFFFF);
    EXPECT_EQ(StoredInt(QLatin1String(PANEL_TEXT_ALIGN.name)), 1);
}

// Display steps the preview through the formats from the one shown now, after the last to
// the first; the preview counts down on its own engine that wakes nothing.
TEST_F(SetDisplayPanelDlgTest, DisplayStepsThePreviewThroughTheFormats)
{
    m_formats.SetDisplayFormats(QStringLiteral("%0H%:%0M%:%0S%\n%0TM% min\n%0TS%"));
    m_formats.SetDisplayFormatIndex(1);
    Run([&](Dlg& d) {
        EXPECT_EQ(d.PreviewEngine().GetWakeUps(), WakeUps::Never);
        EXPECT_EQ(d.Preview()->GetText(), QStringLiteral("120 min"));
        // Half a second a tick: the seconds left are 7215 on the first, 7214 on the second.
        const QStringList expected = {QStringLiteral("7215"), QStringLiteral("02:00:14"),
                                      QStringLiteral("120 min")};
        for (const QString& text : expected) {
            Click(&d, Dlg::IDC_DISPLAY);
            Tick(d);
            EXPECT_EQ(d.Preview()->GetText(), text);
        }
        EXPECT_EQ(d.PreviewFormatIndex(), 1);
        PressCancel(&d);
    });
    EXPECT_TRUE(m_boxes.empty()) << "Display alone is no change";
}

// The alignment chosen moves the preview's text and is stored by OK.
TEST_F(SetDisplayPanelDlgTest, TheAlignmentReachesThePreviewAndTheStore)
{
    Run([&](Dlg& d) {
        Choose(&d, Dlg::IDC_ALIGN, 2);
        EXPECT_EQ(d.Preview()->GetStyle() & SS_ALIGN_MASK, uint32_t(SS_RIGHT));
        PressOk(&d);
    });
    EXPECT_EQ(StoredInt(QLatin1String(PANEL_TEXT_ALIGN.name)), SS_RIGHT);
}

// On a screen lower than 320 pixels the preview, its label and Display are hidden but the
// preview still counts; at every size every control shown lies in the area above the bar.
TEST_F(SetDisplayPanelDlgTest, FitsEveryScreenAndHidesThePreviewOnALowOne)
{
    for (const QSize size :
         {QSize(240, 320), QSize(480, 640), QSize(480, 800), QSize(800, 480), QSize(320, 240)}) {
        CDialog::SetScreenSize(size);
        Run([&](Dlg& d) {
            const bool low = size.height() < 320;
            for (int id : {Dlg::IDC_PREVIEW, Dlg::IDC_PREVIEW_LABEL, Dlg::IDC_DISPLAY})
                EXPECT_EQ(d.GetDlgItem(id)->isVisible(), !low) << id;
            EXPECT_TRUE(d.PreviewEngine().IsRunning());
            const QRect area = d.TemplateArea();
            for (QWidget* control : d.findChildren<QWidget*>()) {
                if (ControlIdOf(control) > 0 && control->isVisible()) {
                    EXPECT_TRUE(area.contains(control->geometry()))
                        << ControlIdOf(control) << " at " << size.width() << "x" << size.height();
                }
            }
            Shoot(&d, QStringLiteral("display-panel-%1x%2").arg(size.width()).arg(size.height()));
            PressCancel(&d);
        });
    }
}

}  // namespace
