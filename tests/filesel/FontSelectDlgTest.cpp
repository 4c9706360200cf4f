// SPDX-License-Identifier: GPL-3.0-or-later
// The Select Font dialog on the offscreen platform: the families of this machine, the face
// and size it opens on, the size checks and what OK gives.
#include "ChooserTest.h"
#include "filesel/ui/pickers/FSDFontSelectDlg.h"
#include "res/ResourceIds.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

using Dlg = CFSDFontSelectDlg;

class FontSelectDlgTest : public ChooserTest
{
protected:
    static QString AFamily()
    {
        const QStringList families = QFontDatabase::families();
        return families.isEmpty() ? QString() : families.last();
    }
    static QString Selected(Dlg& dialog)
    {
        QListWidgetItem* item = dialog.Item<QListWidget>(Dlg::IDC_NAME_LIST)->currentItem();
        return item ? item->text() : QString();
    }
    static void TypeSize(Dlg& dialog, const QString& text)
    {
        auto* box = dialog.Item<QLineEdit>(Dlg::IDC_SIZE);
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
};

// Every family of the machine is listed, in order; a face given exactly is selected and
// shown in the sample, one in other letter case is not taken.
TEST_F(FontSelectDlgTest, ListsTheFamiliesAndTakesOnlyAnExactFace)
{
    const QString family = AFamily();
    ASSERT_FALSE(family.isEmpty()) << "no font on this machine";
    {
        Dlg dialog;
        dialog.SetUp(nullptr, QString(), 12, 0, 0, family);
        Run<Dlg>(dialog, [&](Dlg& d) {
            auto* names = d.Item<QListWidget>(Dlg::IDC_NAME_LIST);
            QStringList listed;
            for (int i = 0; i < names->count(); ++i)
                listed << names->item(i)->text();
            QStringList expected = Dlg::FamilyNames(QFontDatabase::families());
            expected.sort();
            EXPECT_EQ(listed.size(), expected.size());
            EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
            EXPECT_EQ(Selected(d), family);
            EXPECT_EQ(d.PreviewFont()->family(), family);
            EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_SAMPLE), QStringLiteral("Sample Text"));
            d.OnCommand(IDOK);
        });
        EXPECT_EQ(dialog.GetFaceName(), family);
        EXPECT_EQ(dialog.GetSize(), 12);
    }
    {
        const QString other = family.toUpper() == family ? family.toLower() : family.toUpper();
        Dlg dialog;
        dialog.SetUp(nullptr, QStringLiteral("0123"), 12, 0, 0, other);
        Run<Dlg>(dialog, [&](Dlg& d) {
            EXPECT_NE(Selected(d), other);
            EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_SAMPLE), QStringLiteral("0123"));
            d.EndDialog(IDCANCEL);
        });
    }
}

// Bold and italic come from the caller and the boxes; the sample shows them at the size's
// character height for the screen.
TEST_F(FontSelectDlgTest, BoldItalicAndSizeReachTheSampleAndTheResult)
{
    Dlg dialog;
    dialog.SetUp(nullptr, QString(), 20, 1, 0, AFamily());
    Run<Dlg>(dialog, [&](Dlg& d) {
        EXPECT_TRUE(d.Item<QCheckBox>(Dlg::IDC_BOLD)->isChecked());
        EXPECT_FALSE(d.Item<QCheckBox>(Dlg::IDC_ITALIC)->isChecked());
        EXPECT_EQ(d.Item<QListWidget>(Dlg::IDC_SIZE_LIST)->currentItem()->text(),
                  QStringLiteral("20"));
        QTest::mouseClick(d.GetDlgItem(Dlg::IDC_ITALIC), Qt::LeftButton, Qt::NoModifier,
                          QPoint(6, 6));
        QTest::mouseClick(d.GetDlgItem(Dlg::IDC_BOLD), Qt::LeftButton, Qt::NoModifier,
                          QPoint(6, 6));
        auto* sizes = d.Item<QListWidget>(Dlg::IDC_SIZE_LIST);
        sizes->setCurrentRow(Dlg::ListSizes().indexOf(36));
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_SIZE), QStringLiteral("36"));
        const QFont* font = d.PreviewFont();
        EXPECT_TRUE(font->italic());
        EXPECT_EQ(font->weight(), QFont::Normal);
        EXPECT_EQ(font->pixelSize(), d.logicalDpiY() * 36 / 72);
        // The sample shows that face and style, made smaller where the size is too large
        // for the sample's place.
        const QFont sample = d.GetDlgItem(Dlg::IDC_SAMPLE)->font();
        EXPECT_EQ(sample.family(), font->family());
        EXPECT_EQ(sample.italic(), font->italic());
        EXPECT_EQ(sample.weight(), font->weight());
        EXPECT_LE(sample.pixelSize(), font->pixelSize());
        d.OnCommand(IDOK);
    });
    EXPECT_TRUE(dialog.IsItalic());
    EXPECT_FALSE(dialog.IsBold());
    EXPECT_EQ(dialog.GetSize(), 36);
    EXPECT_TRUE(m_boxes.empty());
}

// Sizes outside 1 to 144 are refused while typed, yet a size above 144 is accepted by OK;
// a size that is no number keeps the dialog open.
TEST_F(FontSelectDlgTest, SizeChecks)
{
    Dlg dialog;
    dialog.SetUp(nullptr, QString(), 200, -1, -1, QString());
    Run<Dlg>(dialog, [&](Dlg& d) {
        // Putting 200 into the box at the start was refused once.
        EXPECT_EQ(m_boxes, std::vector<unsigned>{IDS_BAD_SIZE});
        m_boxes.clear();
        struct Case
        {
            const char* text;
            bool refused;
        };
        const Case cases[] = {{"0", true},           {"145", true},  {"abc", true},
                              {"99999999999", true}, {"144", false}, {"", false}};
        for (const Case& c : cases) {
            TypeSize(d, QLatin1String(c.text));
            const bool refused = !m_boxes.empty() && m_boxes.back() == IDS_BAD_SIZE;
            EXPECT_EQ(refused, c.refused) << c.text;
            m_boxes.clear();
        }
        d.OnCommand(IDOK);  // an empty box
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(m_boxes, std::vector<unsigned>{IDS_BAD_SIZE});
        d.SetDlgItemText(Dlg::IDC_SIZE, QStringLiteral("200"));
        d.OnCommand(IDOK);
    });
    EXPECT_EQ(dialog.GetSize(), 200);
}

// At the screen sizes of phones and in landscape every control lies in the area above the
// soft-key bar.
// A family of several foundries is one name to the user.
TEST(FontFamilyNamesTest, FoundriesGoAndEachFamilyIsListedOnce)
{
    EXPECT_EQ(
        Dlg::FamilyNames({QStringLiteral("Nimbus Sans [UKWN]"), QStringLiteral("DejaVu Sans"),
                          QStringLiteral("Nimbus Sans [urw]"), QStringLiteral("Nimbus Sans [URW ]"),
                          QStringLiteral("Noto [x] Serif"), QStringLiteral("DejaVu Sans"),
                          QStringLiteral("[odd]")}),
        (QStringList{QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans"),
                     QStringLiteral("Noto [x] Serif")}));
}

// On a small screen a large size still shows the whole sample, in a smaller font of the
// same face, while the chosen size stays the one the result gives.
TEST_F(FontSelectDlgTest, TheSampleShowsWholeAtALargeSize)
{
    CDialog::SetScreenSize(QSize(240, 320));
    Dlg dialog;
    dialog.SetUp(nullptr, QString(), 48, 0, 0, AFamily());
    Run<Dlg>(dialog, [&](Dlg& d) {
        auto* sample = d.Item<QLabel>(Dlg::IDC_SAMPLE);
        ASSERT_NE(sample, nullptr);
        const QFontMetrics shown(sample->font());
        EXPECT_LE(shown.horizontalAdvance(sample->text()), sample->contentsRect().width());
        EXPECT_EQ(sample->font().family(), d.PreviewFont()->family());
        EXPECT_GT(QFontInfo(*d.PreviewFont()).pixelSize(), QFontInfo(sample->font()).pixelSize());
        d.OnCommand(IDOK);
    });
    EXPECT_EQ(dialog.GetSize(), 48);
}

TEST_F(FontSelectDlgTest, FitsEveryScreen)
{
    for (const QSize size :
         {QSize(240, 320), QSize(480, 640), QSize(480, 800), QSize(800, 480), QSize(320, 240)}) {
        CDialog::SetScreenSize(size);
        Dlg dialog;
        dialog.SetUp(nullptr, QString(), 14, 0, 0, AFamily());
        Run<Dlg>(dialog, [&](Dlg& d) {
            const QRect area = d.TemplateArea();
            for (QWidget* child : d.findChildren<QWidget*>()) {
                if (ControlIdOf(child) > 0 && child->isVisible()) {
                    EXPECT_TRUE(area.contains(child->geometry()))
                        << ControlIdOf(child) << " at " << size.width() << "x" << size.height();
                }
            }
            Shoot(&d, QStringLiteral("font-%1x%2").arg(size.width()).arg(size.height()));
            d.EndDialog(IDCANCEL);
        });
    }
}

}  // namespace
