// SPDX-License-Identifier: GPL-3.0-or-later
// The look of the panels and dialogs, in both colour schemes: the Start/Stop button in the
// accent colour, pressed and focused states that differ from the resting one, readable
// texts, and a soft-key bar that stands apart from the window above it.
#include "platform/ui/FocusRing.h"
#include "platform/ui/SoftKeyBarWindow.h"
#include "platform/ui/TavrelStyle.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

namespace {

using Scheme = CTavrelStyle::Scheme;

// The colour that covers most of an image: the fill of a button, whatever its label.
QColor Dominant(const QImage& image)
{
    std::map<QRgb, int> counts;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[rgb.pixel(x, y)];
    }
    QRgb best = 0;
    int most = -1;
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            best = colour;
            most = count;
        }
    }
    return QColor(best);
}

// The contrast ratio of two colours as the accessibility guidelines define it (1 to 21).
double Contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

const char* NameOf(Scheme scheme)
{
    return scheme == Scheme::Dark ? "dark" : "light";
}

class StyleTest : public ::testing::TestWithParam<Scheme>
{
protected:
    void SetUp() override
    {
        m_palette = CTavrelStyle::PaletteFor(GetParam());
        m_dialog.setStyle(&m_style);
        m_dialog.setPalette(m_palette);
        m_dialog.resize(400, 300);
    }

    // A button as the templates make them: Start is the dialog's default button.
    QPushButton* AddButton(const QString& text, bool isDefault)
    {
        auto* button = new QPushButton(text, &m_dialog);
        button->setAutoDefault(false);
        button->setDefault(isDefault);
        button->setStyle(&m_style);
        button->setGeometry(10, 10 + 80 * m_buttons++, 200, 60);
        return button;
    }

    CTavrelStyle m_style;
    QPalette m_palette;
    QDialog m_dialog;
    int m_buttons = 0;
};

// Start is filled with the accent colour and its label with the accent's text colour; the
// other buttons keep the button colour. Pressing either shows at once, and the accent is
// never the colour the focus is marked with, so a focused Start is still plainly marked.
TEST_P(StyleTest, StartIsInTheAccentColourAndPressedButtonsChange)
{
    QPushButton* start = AddButton(QStringLiteral("Start"), true);
    QPushButton* clear = AddButton(QStringLiteral("CLR"), false);
    m_dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_dialog));
    const QColor accent = CTavrelStyle::AccentColor(m_palette);

    const QImage startImage = start->grab().toImage();
    EXPECT_EQ(Dominant(startImage), accent) << qPrintable(Dominant(startImage).name());
    EXPECT_EQ(Dominant(clear->grab().toImage()), m_palette.color(QPalette::Button));
    EXPECT_NE(accent, m_palette.color(QPalette::Highlight));
    EXPECT_GE(Contrast(CTavrelStyle::AccentTextColor(m_palette), accent), 3.0);
    // The label is drawn in the accent's text colour: some of its pixels are that colour.
    bool labelSeen = false;
    const QColor labelColour = CTavrelStyle::AccentTextColor(m_palette);
    for (int y = 0; y < startImage.height() && !labelSeen; ++y) {
        for (int x = 0; x < startImage.width() && !labelSeen; ++x)
            labelSeen = startImage.pixelColor(x, y) == labelColour;
    }
    EXPECT_TRUE(labelSeen);

    for (QPushButton* button : {start, clear}) {
        SCOPED_TRACE(button->text().toStdString());
        const QColor resting = Dominant(button->grab().toImage());
        button->setDown(true);
        const QColor pressed = Dominant(button->grab().toImage());
        button->setDown(false);
        EXPECT_NE(pressed, resting);
        // Not a shade one can only find with a colour picker.
        EXPECT_GE(Contrast(pressed, resting), 1.2)
            << qPrintable(pressed.name()) << " against " << qPrintable(resting.name());
        EXPECT_EQ(Dominant(button->grab().toImage()), resting);
    }
}

// The button with the focus carries a frame in the highlight colour along its edge; the
// button it left has none.
TEST_P(StyleTest, TheFocusedButtonIsFramed)
{
    QPushButton* start = AddButton(QStringLiteral("Start"), true);
    QPushButton* clear = AddButton(QStringLiteral("CLR"), false);
    m_dialog.show();
    m_dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_dialog));
    const QColor highlight = m_palette.color(QPalette::Active, QPalette::Highlight);
    const auto edgeColour = [](QPushButton* button) {
        const QImage image = button->grab().toImage();
        return image.pixelColor(QPoint(1, image.height() / 2));
    };
    // The window gives the focus to its first control; taken away, no button is framed.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    const QColor startResting = edgeColour(start);
    const QColor clearResting = edgeColour(clear);
    EXPECT_NE(startResting, highlight);
    EXPECT_NE(clearResting, highlight);

    start->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(start->hasFocus());
    EXPECT_EQ(edgeColour(start), highlight);
    EXPECT_EQ(edgeColour(clear), clearResting);

    clear->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(clear->hasFocus());
    EXPECT_EQ(edgeColour(clear), highlight);
    EXPECT_EQ(edgeColour(start), startResting);
}

// The focus ring lies along the inside of a control's edge: a check box or radio button
// keeps its box clear of it, so the focused box stays whole and its state readable.
TEST_P(StyleTest, CheckBoxesStandClearOfTheFocusRing)
{
    auto* check = new QCheckBox(QStringLiteral("Don't suspend"), &m_dialog);
    auto* radio = new QRadioButton(QStringLiteral("Automatic"), &m_dialog);
    const QColor highlight = m_palette.color(QPalette::Active, QPalette::Highlight);
    int y = 10;
    for (QAbstractButton* box : std::initializer_list<QAbstractButton*>{check, radio}) {
        box->setStyle(&m_style);
        box->setChecked(true);
        box->setGeometry(10, y, 200, 30);
        y += 40;
    }
    m_dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_dialog));
    for (QAbstractButton* box : std::initializer_list<QAbstractButton*>{check, radio}) {
        SCOPED_TRACE(box->text().toStdString());
        const QImage image = box->grab().toImage();
        const int ring = std::max(CFocusRing::MIN_WIDTH, QFontMetrics(box->font()).height() / 8);
        int firstMarked = -1;
        for (int x = 0; x < image.width() && firstMarked < 0; ++x) {
            for (int row = 0; row < image.height(); ++row) {
                if (image.pixelColor(x, row) == highlight) {
                    firstMarked = x;
                    break;
                }
            }
        }
        // The checked box is drawn, and wholly beside the ring.
        ASSERT_GE(firstMarked, 0);
        EXPECT_GT(firstMarked, ring);
    }
}

// Every text is readable on what it is drawn on: 4.5:1 for text, 3:1 for disabled text and
// for the focus ring against what lies on either side of it (the window, a control's fill,
// Start's accent, and the inner line that parts it from that fill). The table is printed, so
// the figures can be read off a run.
TEST_P(StyleTest, EveryColourPairKeepsItsContrast)
{
    const auto colour = [this](QPalette::ColorGroup group, QPalette::ColorRole role) {
        return m_palette.color(group, role);
    };
    const auto active = [&](QPalette::ColorRole role) { return colour(QPalette::Active, role); };
    const auto disabled = [&](QPalette::ColorRole role) {
        return colour(QPalette::Disabled, role);
    };
    const QColor accent = CTavrelStyle::AccentColor(m_palette);
    const QColor bar = CTavrelStyle::SoftKeyBarColor(m_palette);
    const struct
    {
        const char* what;
        QColor front, back;
        double floor;
    } pairs[] = {
        {"window text on window", active(QPalette::WindowText), active(QPalette::Window), 4.5},
        {"button text on button", active(QPalette::ButtonText), active(QPalette::Button), 4.5},
        {"text on field", active(QPalette::Text), active(QPalette::Base), 4.5},
        {"text on alternate row", active(QPalette::Text), active(QPalette::AlternateBase), 4.5},
        {"chosen item text", active(QPalette::HighlightedText), active(QPalette::Highlight), 4.5},
        {"placeholder on field", active(QPalette::PlaceholderText), active(QPalette::Base), 4.5},
        {"link on field", active(QPalette::Link), active(QPalette::Base), 4.5},
        {"Start text on accent", CTavrelStyle::AccentTextColor(m_palette), accent, 4.5},
        {"soft key text on bar", active(QPalette::ButtonText), bar, 4.5},
        {"disabled label on window", disabled(QPalette::WindowText), disabled(QPalette::Window), 3.0},
        {"disabled button text", disabled(QPalette::ButtonText), disabled(QPalette::Button), 3.0},
        {"disabled field text", disabled(QPalette::Text), disabled(QPalette::Base), 3.0},
        {"focus ring on window", active(QPalette::Highlight), active(QPalette::Window), 3.0},
        {"focus ring on button", active(QPalette::Highlight), active(QPalette::Button), 3.0},
        {"focus ring on field", active(QPalette::Highlight), active(QPalette::Base), 3.0},
        {"focus ring on soft-key bar", active(QPalette::Highlight), bar, 3.0},
        {"ring inner line on ring", active(QPalette::HighlightedText), active(QPalette::Highlight),
         3.0},
        {"ring inner line on accent", active(QPalette::HighlightedText), accent, 3.0},
    };
    for (const auto& pair : pairs) {
        const double ratio = Contrast(pair.front, pair.back);
        std::printf("contrast %-5s %-28s %s on %s %5.2f:1 (at least %.1f)\n", NameOf(GetParam()),
                    pair.what, qPrintable(pair.front.name()), qPrintable(pair.back.name()), ratio,
                    pair.floor);
        EXPECT_GE(ratio, pair.floor) << pair.what;
    }
    EXPECT_NE(disabled(QPalette::ButtonText), active(QPalette::ButtonText));
}

// The soft-key bar is a band of its own shade with a line along its top, and a key pressed
// on it shows under the thumb.
TEST_P(StyleTest, SoftKeyBarStandsApartAndShowsAPressedKey)
{
    QWidget owner;
    owner.setStyle(&m_style);
    owner.setPalette(m_palette);
    owner.resize(240, 320);
    auto* bar = new CSoftKeyBarWindow(&owner);
    QAction left(QStringLiteral("Start"));
    QAction right(QStringLiteral("Menu"));
    QAbstractButton* key = bar->AddKey(&left);
    bar->AddKey(&right);
    key->setStyle(&m_style);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    ASSERT_EQ(bar->geometry().bottom(), owner.height() - 1);

    const QColor barColour = CTavrelStyle::SoftKeyBarColor(m_palette);
    EXPECT_NE(barColour, m_palette.color(QPalette::Window));
    const QImage image = bar->grab().toImage();
    EXPECT_EQ(Dominant(image), barColour);
    EXPECT_EQ(image.pixelColor(image.width() / 2, 0), CTavrelStyle::SoftKeyBarLineColor(m_palette));

    const QRect inKey = key->geometry();
    const QPoint probe(inKey.left() + inKey.width() / 8, inKey.center().y());
    EXPECT_EQ(bar->grab().toImage().pixelColor(probe), barColour);
    key->setDown(true);
    const QColor pressed = bar->grab().toImage().pixelColor(probe);
    key->setDown(false);
    EXPECT_GE(Contrast(pressed, barColour), 1.2) << qPrintable(pressed.name());
}

INSTANTIATE_TEST_SUITE_P(BothSchemes, StyleTest, ::testing::Values(Scheme::Light, Scheme::Dark),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// The scheme follows the desktop: a dark desktop palette gives the dark form, Qt's own and
// a light one the light form, and each of the program's palettes is in its own scheme.
TEST(StyleSchemeTest, TheSchemeFollowsTheDesktopPalette)
{
    EXPECT_EQ(CTavrelStyle::SchemeOf(QPalette()), Scheme::Light);
    QPalette dark(QColor(0x31, 0x36, 0x3b));
    dark.setColor(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
    EXPECT_EQ(CTavrelStyle::SchemeOf(dark), Scheme::Dark);
    QPalette light(QColor(0xef, 0xf0, 0xf1));
    light.setColor(QPalette::WindowText, QColor(0x23, 0x26, 0x29));
    EXPECT_EQ(CTavrelStyle::SchemeOf(light), Scheme::Light);
    for (Scheme scheme : {Scheme::Light, Scheme::Dark})
        EXPECT_EQ(CTavrelStyle::SchemeOf(CTavrelStyle::PaletteFor(scheme)), scheme);
}

// The list that drops from a box has rows a thumb can choose: each at least twice the
// height of its text.
TEST(StyleListTest, TheRowsOfADroppedListAreTouchSized)
{
    CTavrelStyle style;
    QWidget window;
    window.resize(240, 320);
    auto* combo = new QComboBox(&window);
    combo->setStyle(&style);
    combo->addItems({QStringLiteral("Stop"), QStringLiteral("Continue"), QStringLiteral("Repeat")});
    combo->setGeometry(5, 50, 200, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    const int textHeight = QFontMetrics(list->font()).height();
    for (int row = 0; row < combo->count(); ++row)
        EXPECT_GE(list->visualRect(combo->model()->index(row, 0)).height(), 2 * textHeight) << row;
    combo->hidePopup();
}

// Installed as the application's style, the program's palette replaces the desktop's in
// the desktop's scheme (on the offscreen platform Qt's light palette), and a new window
// takes it up; a scheme chosen for the screenshots then replaces it.
TEST(StyleSchemeTest, InstalledTheApplicationTakesTheProgramsPalette)
{
    const Scheme desktop = CTavrelStyle::SchemeOf(QGuiApplication::palette());
    CTavrelStyle::Install();
    EXPECT_EQ(QApplication::style()->objectName(), QStringLiteral("tavrel"));
    const QPalette expected = CTavrelStyle::PaletteFor(desktop);
    for (QPalette::ColorRole role :
         {QPalette::Window, QPalette::Button, QPalette::Highlight, QPalette::ButtonText}) {
        SCOPED_TRACE(int(role));
        EXPECT_EQ(QApplication::palette().color(role), expected.color(role));
    }
    QWidget window;
    EXPECT_EQ(window.palette().color(QPalette::Window), expected.color(QPalette::Window));

    CTavrelStyle::ApplyScheme(Scheme::Dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              CTavrelStyle::PaletteFor(Scheme::Dark).color(QPalette::Window));
    QApplication::setPalette(QPalette());
}

}  // namespace
