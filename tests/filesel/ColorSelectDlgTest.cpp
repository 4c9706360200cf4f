// SPDX-License-Identifier: GPL-3.0-or-later
// The Select Color dialog on the offscreen platform: the direction pad over its grid, the
// layout it opens in, the tap actions, the recent colours and its remembered settings.
#include "ChooserTest.h"
#include "filesel/ui/controls/FSDSliderCtrl.h"
#include "filesel/ui/pickers/FSDColorSelectDlg.h"
#include "filesel/ui/pickers/FSDSwatchButton.h"
#include "res/ResourceIds.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

using namespace SettingNames;

namespace {

using Dlg = CFSDColorSelectDlg;

class ColorSelectDlgTest : public ChooserTest
{
protected:
    void SetUp() override
    {
        ChooserTest::SetUp();
        Dlg::SetCurrentStyle(Dlg::STYLE_BOTH);
        Dlg::SetCurrentTapAction(Dlg::TAP_PICKUP);
    }

    static QWidget* Focused(Dlg& dialog)
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && dialog.isAncestorOf(focus) ? focus : nullptr;
    }
    static int FocusedId(Dlg& dialog)
    {
        QWidget* focus = Focused(dialog);
        while (focus && ControlIdOf(focus) <= 0)
            focus = focus->parentWidget();
        return focus ? ControlIdOf(focus) : 0;
    }
    static void Key(Dlg& dialog, int key)
    {
        QWidget* focus = Focused(dialog);
        ASSERT_NE(focus, nullptr) << "nothing of the dialog has the focus";
        QTest::keyClick(focus, Qt::Key(key));
    }
    static QStringList Marked(Dlg& dialog)
    {
        QStringList marked;
        for (int id = Dlg::IDC_BASIC_FIRST; id <= Dlg::IDC_RECENT_LAST; ++id) {
            if (!dialog.GetDlgItemText(id).isEmpty())
                marked << QString::number(id);
        }
        return marked;
    }
    static uint32_t Rgb(uint32_t rgb)
    {
        return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    }
};

// The direction pad from one control to the next, with the palette's wrap in each row, the
// style list over the whole width, the custom rows and the recent row with its disabled
// buttons passed over; the mark follows the focus.
TEST_F(ColorSelectDlgTest, TheDirectionPadWalksTheGridWithWrap)
{
    Dlg dialog(&m_profile);
    const uint32_t recent[2] = {0x123456, 0x654321};
    dialog.SetRecentColors(2, recent);
    dialog.SetColor(0x010203);  // no button's colour: the walk starts on 5504
    Run<Dlg>(dialog, [&](Dlg& d) {
        ASSERT_EQ(FocusedId(d), 5504);
        struct Step
        {
            int key;
            int to;
        };
        const Step walk[] = {
            {Qt::Key_Left, 5511},  {Qt::Key_Right, 5504}, {Qt::Key_Down, 5512},
            {Qt::Key_Right, 5513}, {Qt::Key_Up, 5505},    {Qt::Key_Up, 1155},
            {Qt::Key_Right, 1155}, {Qt::Key_Down, 5505},  {Qt::Key_Up, 1155},
            {Qt::Key_Up, 5552},    {Qt::Key_Right, 5553}, {Qt::Key_Right, 5552},
            {Qt::Key_Up, 5503},    {Qt::Key_Up, 5502},    {Qt::Key_Up, 5501},
            {Qt::Key_Up, 5505},    {Qt::Key_Down, 5513},
        };
        for (const Step& step : walk) {
            Key(d, step.key);
            EXPECT_EQ(FocusedId(d), step.to) << "key " << step.key << " towards " << step.to;
            const QStringList marked = Marked(d);
            if (Dlg::IsColorButton(step.to))
                EXPECT_EQ(marked, QStringList{QString::number(step.to)});
            else
                EXPECT_TRUE(marked.isEmpty()) << marked.join(',').toStdString();
        }
        d.EndDialog(IDCANCEL);
    });
}

// Left and Right stay in an edit box and move a slider; Enter goes from the edit to its
// slider and back; a slider moved by key shows its value in its edit, and an edit's number
// moves its slider and the new colour's swatch.
TEST_F(ColorSelectDlgTest, EditsAndSlidersFollowEachOtherByKey)
{
    Dlg dialog(&m_profile);
    dialog.SetColor(0x000000);
    Run<Dlg>(dialog, [&](Dlg& d) {
        d.OnCommand(ID_EDIT_CUSTOM);
        ASSERT_EQ(FocusedId(d), Dlg::IDC_RED_EDIT);
        Key(d, Qt::Key_Left);
        Key(d, Qt::Key_Right);
        EXPECT_EQ(FocusedId(d), Dlg::IDC_RED_EDIT);
        Key(d, Qt::Key_Return);
        ASSERT_EQ(FocusedId(d), Dlg::IDC_RED_SLIDER);
        Key(d, Qt::Key_Right);
        Key(d, Qt::Key_Right);
        EXPECT_EQ(FocusedId(d), Dlg::IDC_RED_SLIDER);
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_RED_EDIT), QStringLiteral("2"));
        Key(d, Qt::Key_Enter);
        EXPECT_EQ(FocusedId(d), Dlg::IDC_RED_EDIT);
        auto* green = d.Item<QLineEdit>(Dlg::IDC_GREEN_EDIT);
        green->setText(QStringLiteral("300"));
        EXPECT_EQ(d.Item<CFSDSliderCtrl>(Dlg::IDC_GREEN_SLIDER)->value(), 255);
        // The box shows the channel used, never a number the colour does not have.
        EXPECT_EQ(green->text(), QStringLiteral("255"));
        green->setText(QStringLiteral("-5"));
        EXPECT_EQ(green->text(), QStringLiteral("0"));
        green->setText(QStringLiteral("999"));
        EXPECT_EQ(green->text(), QStringLiteral("255"));
        d.Item<QLineEdit>(Dlg::IDC_BLUE_EDIT)->setText(QStringLiteral("x1"));
        EXPECT_EQ(d.EditColor(), 0x00FF02u);
        d.OnCommand(IDOK);
    });
    EXPECT_EQ(dialog.GetColor(), 0x00FF02u);
    EXPECT_EQ(dialog.GetRecentCount(), 1);
    EXPECT_EQ(dialog.GetRecentColor(0), 0x00FF02u);
}

// The layout the dialog opens in follows the colour: a basic colour shows the palette even
// when custom only is stored, a colour of the recent list alone shows the custom part, and a
// colour found nowhere opens on the first basic button or the red edit.
TEST_F(ColorSelectDlgTest, TheOpeningLayoutAndFocusFollowTheColour)
{
    const uint32_t red = Rgb(0xFF0000);  // button 5512
    struct Case
    {
        int stored;
        uint32_t color;
        int style;
        int focus;
    };
    const Case cases[] = {
        {Dlg::STYLE_CUSTOM, red, Dlg::STYLE_BASIC, 5512},
        {Dlg::STYLE_BASIC, 0x123456, Dlg::STYLE_CUSTOM, 5553},
        {Dlg::STYLE_BOTH, 0x123456, Dlg::STYLE_BOTH, 5553},
        {Dlg::STYLE_BOTH, 0x010203, Dlg::STYLE_BOTH, 5504},
        {Dlg::STYLE_BASIC, 0x010203, Dlg::STYLE_BASIC, 5504},
        {Dlg::STYLE_CUSTOM, 0x010203, Dlg::STYLE_CUSTOM, Dlg::IDC_RED_EDIT},
    };
    for (const Case& c : cases) {
        Dlg::SetCurrentStyle(c.stored);
        Dlg dialog(nullptr);
        const uint32_t recent[2] = {0xABCDEF, 0x123456};
        dialog.SetRecentColors(2, recent);
        dialog.SetColor(c.color);
        Run<Dlg>(dialog, [&](Dlg& d) {
            EXPECT_EQ(Dlg::CurrentStyle(), c.style) << c.stored << " " << c.color;
            EXPECT_EQ(FocusedId(d), c.focus) << c.stored << " " << c.color;
            if (Dlg::IsColorButton(c.focus)) {
                EXPECT_EQ(Marked(d), QStringList{QString::number(c.focus)});
            }
            EXPECT_EQ(d.GetDlgItem(5504)->isVisible(), c.style != Dlg::STYLE_CUSTOM);
            EXPECT_EQ(d.GetDlgItem(Dlg::IDC_RED_EDIT)->isVisible(), c.style != Dlg::STYLE_BASIC);
            if (c.style == Dlg::STYLE_CUSTOM) {
                // The custom part stands where the palette starts.
                EXPECT_EQ(d.GetDlgItem(Dlg::IDC_CUSTOM_GROUP)->y(), d.GetDlgItem(5504)->y());
            }
            d.EndDialog(IDCANCEL);
        });
    }
}

// What a tap on a colour button does, by the tap action chosen in the menu.
TEST_F(ColorSelectDlgTest, TapActions)
{
    const uint32_t recent[3] = {0x111111, 0x222222, 0x333333};
    {
        // Select: a tap on a recent colour is the result at once, the recent list unchanged.
        Dlg dialog(nullptr);
        dialog.SetRecentColors(3, recent);
        const int result = Run<Dlg>(dialog, [&](Dlg& d) {
            d.OnCommand(ID_TAP_SELECT);
            QTest::mouseClick(d.GetDlgItem(5554), Qt::LeftButton);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dialog.GetColor(), 0x333333u);
        ASSERT_EQ(dialog.GetRecentCount(), 3);
        EXPECT_EQ(dialog.GetRecentColor(0), 0x111111u);
    }
    {
        // Move focus only: the mark moves, the custom colour stays.
        Dlg dialog(nullptr);
        dialog.SetColor(0x010203);
        Run<Dlg>(dialog, [&](Dlg& d) {
            d.OnCommand(ID_TAP_MOVE_FOCUS);
            QTest::mouseClick(d.GetDlgItem(5520), Qt::LeftButton);
            EXPECT_EQ(Marked(d), QStringList{QStringLiteral("5520")});
            EXPECT_EQ(d.EditColor(), 0x010203u);
            d.EndDialog(IDCANCEL);
        });
    }
    {
        // Pick up: the button's colour goes into the edits and sliders; OK with a basic
        // button focused takes that colour and leaves the recent list alone.
        Dlg dialog(nullptr);
        dialog.SetRecentColors(3, recent);
        Run<Dlg>(dialog, [&](Dlg& d) {
            d.OnCommand(ID_TAP_PICKUP);
            QTest::mouseClick(d.GetDlgItem(5520), Qt::LeftButton);
            EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_RED_EDIT), QStringLiteral("153"));
            EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_GREEN_EDIT), QStringLiteral("51"));
            EXPECT_EQ(d.Item<CFSDSliderCtrl>(Dlg::IDC_BLUE_SLIDER)->value(), 51);
            d.OnCommand(IDOK);
        });
        EXPECT_EQ(dialog.GetColor(), Rgb(0x993333));
        EXPECT_EQ(dialog.GetRecentCount(), 3);
    }
}

// A custom colour already in the recent list moves to the front; a new one pushes the
// oldest of five out.
TEST_F(ColorSelectDlgTest, CustomColoursGoToTheFrontOfTheRecentList)
{
    const uint32_t recent[5] = {0x000001, 0x000002, 0x000003, 0x000004, 0x000005};
    const auto chooseCustom = [&](uint32_t color) {
        Dlg dialog(nullptr);
        dialog.SetRecentColors(5, recent);
        Run<Dlg>(dialog, [&](Dlg& d) {
            d.OnCommand(ID_EDIT_CUSTOM);
            d.Item<QLineEdit>(Dlg::IDC_RED_EDIT)->setText(QString::number(color & 0xFF));
            d.Item<QLineEdit>(Dlg::IDC_GREEN_EDIT)->setText(QString::number((color >> 8) & 0xFF));
            d.Item<QLineEdit>(Dlg::IDC_BLUE_EDIT)->setText(QString::number(color >> 16));
            d.OnCommand(IDOK);
        });
        std::vector<uint32_t> colors;
        for (int i = 0; i < dialog.GetRecentCount(); ++i)
            colors.push_back(dialog.GetRecentColor(i));
        return colors;
    };
    EXPECT_EQ(chooseCustom(0x000003), (std::vector<uint32_t>{3, 1, 2, 4, 5}));
    EXPECT_EQ(chooseCustom(0x000009), (std::vector<uint32_t>{9, 1, 2, 3, 4}));
}

// The layout and the tap action are read at construction and written back at the end; a
// stored value that names neither falls back and is written back valid. The style list
// and the menu change them.
TEST_F(ColorSelectDlgTest, RemembersLayoutAndTapActionInTheStore)
{
    WriteInt(FSD_COLOR_SELECT_STYLE.name, 7);
    WriteInt(FSD_COLOR_SELECT_TAP_ACTION.name, -3);
    {
        Dlg dialog(&m_profile);
        EXPECT_EQ(Dlg::CurrentStyle(), Dlg::STYLE_BOTH);
        EXPECT_EQ(Dlg::CurrentTapAction(), Dlg::TAP_PICKUP);
        Run<Dlg>(dialog, [&](Dlg& d) {
            auto* styles = d.Item<QComboBox>(Dlg::IDC_STYLE);
            ASSERT_EQ(styles->count(), 3);
            styles->setFocus();
            styles->setCurrentIndex(2);
            emit styles->activated(2);
            EXPECT_FALSE(d.GetDlgItem(5504)->isVisible());
            // The list that was chosen from keeps the focus.
            EXPECT_EQ(FocusedId(d), Dlg::IDC_STYLE);
            d.OnCommand(ID_TAP_MOVE_FOCUS);
            d.EndDialog(IDCANCEL);
        });
    }
    EXPECT_EQ(StoredInt(FSD_COLOR_SELECT_STYLE.name), Dlg::STYLE_CUSTOM);
    EXPECT_EQ(StoredInt(FSD_COLOR_SELECT_TAP_ACTION.name), Dlg::TAP_MOVE_FOCUS);
}

// The menu's items as they show when their pop-ups open: enabled and check marks follow the
// layout, the focus and the tap action; Pickup Color focuses the red edit after it.
TEST_F(ColorSelectDlgTest, MenuItemsFollowLayoutFocusAndTapAction)
{
    const auto item = [](Dlg& d, int command) -> QAction* {
        std::function<QAction*(QMenu*)> find = [&](QMenu* menu) -> QAction* {
            CSoftKeyBar::PreparePopup(&d, menu);
            for (QAction* action : menu->actions()) {
                if (QMenu* sub = action->menu()) {
                    if (QAction* found = find(sub))
                        return found;
                } else if (action->data().toInt() == command) {
                    return action;
                }
            }
            return nullptr;
        };
        return find(d.SoftKeyBar().Popup(CSoftKeyBar::KEY_RIGHT));
    };
    Dlg dialog(nullptr);
    dialog.SetColor(0x010203);
    Run<Dlg>(dialog, [&](Dlg& d) {
        // Both layouts, a basic button focused.
        EXPECT_TRUE(item(d, ID_STYLE_BOTH)->isChecked());
        EXPECT_TRUE(item(d, ID_EDIT_BASIC)->isChecked());
        EXPECT_FALSE(item(d, ID_EDIT_CUSTOM)->isChecked());
        EXPECT_TRUE(item(d, ID_PICKUP)->isEnabled());
        EXPECT_FALSE(item(d, ID_RESET_CUSTOM)->isEnabled());
        EXPECT_TRUE(item(d, ID_TAP_PICKUP)->isChecked());
        item(d, ID_PICKUP)->trigger();
        EXPECT_EQ(FocusedId(d), Dlg::IDC_RED_EDIT);
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_RED_EDIT), QStringLiteral("255"));  // 5504
        EXPECT_FALSE(item(d, ID_PICKUP)->isEnabled());
        EXPECT_TRUE(item(d, ID_EDIT_CUSTOM)->isChecked());
        // Custom only: the palette's target is greyed.
        item(d, ID_STYLE_CUSTOM)->trigger();
        EXPECT_FALSE(item(d, ID_EDIT_BASIC)->isEnabled());
        EXPECT_TRUE(item(d, ID_STYLE_CUSTOM)->isChecked());
        EXPECT_FALSE(item(d, ID_STYLE_BOTH)->isChecked());
        item(d, ID_TAP_SELECT)->trigger();
        EXPECT_TRUE(item(d, ID_TAP_SELECT)->isChecked());
        EXPECT_FALSE(item(d, ID_TAP_PICKUP)->isChecked());
        // Basic only: the custom target is greyed and Edit Target Basic focuses the palette.
        item(d, ID_STYLE_BASIC)->trigger();
        EXPECT_FALSE(item(d, ID_EDIT_CUSTOM)->isEnabled());
        EXPECT_TRUE(Dlg::IsBasicButton(FocusedId(d)));
        d.EndDialog(IDCANCEL);
    });
}

// The mark is white on dark colours and black on light ones, by the weighted squares of the
// colour's parts; the cases sit on both sides of the limit.
TEST_F(ColorSelectDlgTest, TheMarkIsWhiteOnDarkColours)
{
    struct Case
    {
        uint32_t color;  // 0x00BBGGRR
        bool dark;
    };
    const Case cases[] = {
        {0x000000, true},  {0xFFFFFF, false}, {0xFF0000, true},   // blue counts six tenths
        {0x00FF00, false}, {0x0000DC, true},  {0x0000DD, false},  // 220 and 221 of red
        {0xFF009F, true},  {0xFF00A0, false},  // with blue: 153^2 + 159^2 and + 160^2
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFSDSwatchButton::IsDark(c.color), c.dark) << std::hex << c.color;
}

// The window of the dialog at the screen sizes of phones and in landscape: every control
// that shows lies inside the area above the soft-key bar.
TEST_F(ColorSelectDlgTest, FitsEveryScreen)
{
    for (const QSize size :
         {QSize(240, 320), QSize(480, 640), QSize(480, 800), QSize(800, 480), QSize(320, 240)}) {
        for (int style : {Dlg::STYLE_BOTH, Dlg::STYLE_CUSTOM}) {
            CDialog::SetScreenSize(size);
            Dlg::SetCurrentStyle(style);
            Dlg dialog(nullptr);
            Run<Dlg>(dialog, [&](Dlg& d) {
                const QRect area = d.TemplateArea();
                for (QWidget* child : d.findChildren<QWidget*>()) {
                    if (ControlIdOf(child) > 0 && child->isVisible()) {
                        EXPECT_TRUE(area.contains(child->geometry()))
                            << ControlIdOf(child) << " at " << size.width() << "x" << size.height();
                    }
                }
                Shoot(&d, QStringLiteral("color-%1-%2x%3")
                              .arg(style)
                              .arg(size.width())
                              .arg(size.height()));
                d.EndDialog(IDCANCEL);
            });
        }
    }
}

}  // namespace
