// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/SelectLanguageDlg.h"
#include "res/ResourceIds.h"

#include "platform/resource/ResourceModule.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/ModalDriver.h"

#include <QListWidget>

#include <vector>

namespace {

// Drives the language dialog without a user and checks what it shows and what it reports
// afterwards. WhenModal is given the steps before DoModal is called, because DoModal does not
// return until the dialog closes. The steps pick rows and send commands; message boxes are
// answered with OK by the fixture, which keeps their string ids in m_boxes. The result is read
// from the dialog object once DoModal has returned.
class SelectLanguageDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CResources::SetCurrent(CResourceModule::Builtin());
        SetMessageBoxAnswerer([this](const MessageBoxRecord& box) {
            m_boxes.push_back(box.stringId);
            return IDOK;
        });
    }
    // The answerer captures this fixture, so it must be removed before the fixture is destroyed.
    void TearDown() override { SetMessageBoxAnswerer({}); }

    // Paths and names run in parallel: m_paths[i] belongs to m_names[i], and index 0 is English.
    const QStringList m_paths{QStringLiteral("/opt/tavrel"),
                              QStringLiteral("/opt/Language/Deutsch.so"),
                              QStringLiteral("/opt/Language/Nihongo.so")};
    const QStringList m_names{QStringLiteral("English"), QStringLiteral("Deutsch"),
                              QStringLiteral("Nihongo")};
    std::vector<unsigned> m_boxes;
};

QListWidget* List(QWidget* dialog)
{
    // Gives null when the control is missing or is not a list widget, which the first test checks
    // before using it.
    return qobject_cast<QListWidget*>(
        static_cast<CDialog*>(dialog)->GetDlgItem(CSelectLanguageDlg::IDC_LANGUAGES));
}

QStringList Rows(QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

}  // namespace

TEST_F(SelectLanguageDlgTest, EmptyLinesSeparateTheNamesAndOnlyANameCanBeChosen)
{
    // The path is m_paths[1] in capitals. With an empty line between names, name i stands on row 2
    // * i, so Deutsch is on row 2 and Nihongo on row 4.
    CSelectLanguageDlg dialog(m_paths, m_names, QStringLiteral("/OPT/LANGUAGE/DEUTSCH.SO"), true);
    WhenModal([&](QWidget* modal) {
        QListWidget* list = List(modal);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Rows(list),
                  QStringList({QStringLiteral("English"), QString(), QStringLiteral("Deutsch"),
                               QString(), QStringLiteral("Nihongo")}));
        EXPECT_EQ(list->currentRow(), 2) << "the current language, ignoring case";
        // When the variable names a folder, a picture of the dialog is saved there; no check
        // depends on it.
        if (qEnvironmentVariableIsSet("TAVREL_DIALOG_SHOTS"))
            modal->grab().save(qEnvironmentVariable("TAVREL_DIALOG_SHOTS") +
                               QStringLiteral("/select-language.png"));
        EXPECT_TRUE(static_cast<CDialog*>(modal)
                        ->GetDlgItem(CSelectLanguageDlg::IDC_RESTART_NOTE)
                        ->isVisible());

        // OK on an empty line asks for a language and stays open.
        list->setCurrentRow(3);
        static_cast<CSetDialogBase*>(modal)->OnCommand(IDOK);
        EXPECT_EQ(m_boxes, std::vector<unsigned>({IDS_SELECT_LANGUAGE}));
        ASSERT_TRUE(modal->isVisible());

        list->setCurrentRow(4);
        static_cast<CSetDialogBase*>(modal)->OnCommand(IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The first id comes from OK on the empty line, the second from the OK that was accepted.
    EXPECT_EQ(m_boxes, std::vector<unsigned>({IDS_SELECT_LANGUAGE, IDS_LANGUAGE_NEXT_START}));
    EXPECT_EQ(dialog.ChosenPath(), m_paths[2]);
    EXPECT_EQ(dialog.ChosenName(), QStringLiteral("Nihongo"));
}

TEST_F(SelectLanguageDlgTest, AnUnknownCurrentPathSelectsEnglishAndCancelKeepsIt)
{
    // An empty path matches none of the three, so the selection falls back to row 0. The last
    // argument, false here, goes with a hidden restart note.
    CSelectLanguageDlg dialog(m_paths, m_names, QString(), false);
    WhenModal([&](QWidget* modal) {
        EXPECT_EQ(List(modal)->currentRow(), 0);
        EXPECT_FALSE(static_cast<CDialog*>(modal)
                         ->GetDlgItem(CSelectLanguageDlg::IDC_RESTART_NOTE)
                         ->isVisible());
        static_cast<CSetDialogBase*>(modal)->OnCommand(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Cancel leaves the path empty although English was selected, so a preselected row does not
    // count as a choice.
    EXPECT_TRUE(dialog.ChosenPath().isEmpty());
    EXPECT_TRUE(m_boxes.empty());
}
