// SPDX-License-Identifier: GPL-3.0-or-later
// Every option dialog and chooser, opened as the menu opens it, shows its texts whole: on a
// phone's small screen, with text half as large again on a phone, and in a desktop window,
// where a dialog is laid out at its text's size instead of the window's.
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "settings/ui/SetDisplayPanelDlg.h"
#include "tests/app/AppFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TextOverflow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Opens dialogs through their menu commands at several screen and text sizes and measures whether
// their texts fit. Each test registers a callback with WhenModal() before it sends the command;
// the callback receives the open dialog, collects its cut texts with CutTexts(), reports them and
// ends the dialog, so that the command can return. The application font and the dialogs' screen
// size are shared by the whole process, so the fixture puts them back after each test.
struct Screen
{
    QSize size;
    int textPixels;  // the desktop's text; the templates are drawn for 12
};

// What a dialog shows that does not fit: "control 1117 (overflow 4.0 px)" and the like.
QStringList CutTexts(CDialog& dialog)
{
    // One entry for each fault, so a control can appear twice: once for overflowing and once for a
    // broken word. An empty list means that everything fits.
    QStringList cut;
    const std::optional<DialogTemplate> form = CResources::Current().Dialog(dialog.TemplateId());
    for (QWidget* control : dialog.findChildren<QWidget*>()) {
        // Asks whether the control would show if the dialog did, which passes over those the
        // dialog itself has hidden. A control without width has no room to measure.
        if (!control->isVisibleTo(&dialog) || control->width() <= 0)
            continue;
        const int id = ControlIdOf(control);
        const QString name = QStringLiteral("control %1 \"%2\"")
                                 .arg(id)
                                 .arg(control->property("text").toString().left(30));
        // A pixel of a letter's blank beyond the edge is no loss.
        const qreal overflow = TextOverflow::Overflow(control);
        // An overflow of exactly 1 px passes, one of 1.5 px is reported.
        if (overflow > 1)
            cut << name + QStringLiteral(" overflows by %1 px").arg(overflow);
        auto* button = qobject_cast<QAbstractButton*>(control);
        // The check needs the template's wording to compare with the text shown, so a button
        // without a positive id, or a dialog without a template, gets the overflow check alone.
        if (button && form && id > 0) {
            for (const ControlTemplate& c : form->controls) {
                if (c.id == id && TextOverflow::BrokenInsideAWord(button->text(), c.text))
                    cut << name + QStringLiteral(" is broken inside a word");
            }
        }
    }
    return cut;
}

class DialogTextTest : public AppFixture<::testing::TestWithParam<Screen>>
{
protected:
    void SetUp() override
    {
        // Kept before the change, since TearDown() has to restore it for the tests that follow.
        m_font = QApplication::font();
        QFont font = m_font;
        font.setPixelSize(GetParam().textPixels);
        // Set before the application starts, so that its windows are built with this text size
        // from the beginning.
        QApplication::setFont(font);
        SetMessageBoxAnswerer([](const MessageBoxRecord&) { return IDOK; });
        // A fatal failure inside StartApp() only leaves that function; the macro makes SetUp()
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(StartApp(GetParam().size));
    }
    void TearDown() override
    {
        StopApp();
        SetMessageBoxAnswerer({});
        QApplication::setFont(m_font);
        // This size is static and would otherwise carry over into later tests of the same process.
        CDialog::SetScreenSize(QSize(240, 320));
        QApplication::processEvents();
    }

    // Checks the dialog open now, then closes it.
    static void CheckAndClose(QWidget* modal, const std::string& what)
    {
        auto* dialog = qobject_cast<CDialog*>(modal);
        ASSERT_NE(dialog, nullptr) << what;
        // Lets pending layout and paint events run, so that the controls are measured at their
        // settled sizes.
        QApplication::processEvents();
        const QStringList cut = CutTexts(*dialog);
        // An EXPECT and not an ASSERT: a cut text must not return from here before EndDialog() is
        // reached, or the dialog would stay open and the command would not come back.
        EXPECT_TRUE(cut.isEmpty())
            << what << " at " << GetParam().size.width() << "x" << GetParam().size.height()
            << ", text of " << GetParam().textPixels
            << " px: " << cut.join(QStringLiteral("; ")).toStdString();
        // The width is checked only at the template's own text size, on screens that don't count
        // as phones, and for dialogs with a template id. On a screen 1280 wide the dialog must
        // stay under 640.
        if (!CDialog::IsPhoneSized(GetParam().size) && dialog->TemplateId() != 0 &&
            GetParam().textPixels == 12) {
            EXPECT_LT(dialog->width(), GetParam().size.width() / 2) << what << " is stretched";
        }
        dialog->EndDialog(IDCANCEL);
    }

    QFont m_font;
};

TEST_P(DialogTextTest, EveryOptionDialogShowsItsTextsWhole)
{
    const struct
    {
        int command;
        const char* name;
    } commands[] = {
        {ID_OPTION_GENERAL, "General"},
        {ID_OPTION_END_ACTION, "Count End Point Action"},
        {ID_OPTION_PATTERN, "LED/Vibration Pattern"},
        {ID_OPTION_DISPLAY_PANEL, "Display Panel"},
        {ID_OPTION_DISPLAY_FORMAT, "Display Format"},
        {ID_OPTION_SNOOZE_INTERVAL, "Customize Times (snooze)"},
        {ID_OPTION_SIMPLE_BUTTONS, "Customize Times (buttons)"},
        {ID_OPTION_DEVICE_SCAN, "Devices"},
        {ID_OPTION_UI_LANGUAGE, "Select UI Language"},
    };
    for (const auto& c : commands) {
        // Fresh for each command, so a dialog that doesn't open is reported under its own name and
        // not hidden by an earlier one that did.
        bool opened = false;
        WhenModal([&](QWidget* modal) {
            opened = true;
            CheckAndClose(modal, c.name);
        });
        m_app->OnCommand(c.command);
        EXPECT_TRUE(opened) << c.name;
    }
}

TEST_P(DialogTextTest, TheFontAndColourChoosersShowTheirTextsWhole)
{
    for (int button :
         {CSetDisplayPanelDlg::IDC_FONT_BUTTON, CSetDisplayPanelDlg::IDC_FONT_COLOR_BUTTON}) {
        bool opened = false;
        WhenModal([&](QWidget* modal) {
            auto* panel = qobject_cast<CDialog*>(modal);
            ASSERT_NE(panel, nullptr);
            // The chooser opens on top of the panel dialog, so its callback is registered from
            // inside the panel's, before the click that opens it. The click returns once the
            // chooser has ended, and only then is the panel closed.
            WhenModal([&](QWidget* chooser) {
                opened = true;
                CheckAndClose(chooser, button == CSetDisplayPanelDlg::IDC_FONT_BUTTON
                                           ? "Select Font"
                                           : "Select Color");
            });
            QTest::mouseClick(panel->Item<QAbstractButton>(button), Qt::LeftButton);
            panel->EndDialog(IDCANCEL);
        });
        m_app->OnCommand(ID_OPTION_DISPLAY_PANEL);
        // Set only by the inner callback: a panel that opens but whose button brings up no chooser
        // fails here, with the button's id.
        EXPECT_TRUE(opened) << button;
    }
}

// Five screens for two tests make ten cases. Text of 18 px is 1.5 times the 12 px the templates
// are drawn for.
INSTANTIATE_TEST_SUITE_P(Screens, DialogTextTest,
                         ::testing::Values(Screen{{240, 320}, 12}, Screen{{480, 800}, 12},
                                           Screen{{480, 800}, 18}, Screen{{800, 480}, 18},
                                           Screen{{1280, 1024}, 12}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             // Gives names such as 480x800_text18. The text size is needed because
                             // 480x800 occurs twice and GoogleTest requires unique names, made of
                             // letters, digits and underscores.
                             return std::to_string(info.param.size.width()) + "x" +
                                    std::to_string(info.param.size.height()) + "_text" +
                                    std::to_string(info.param.textPixels);
                         });

}  // namespace
