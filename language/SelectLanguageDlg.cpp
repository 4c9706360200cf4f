// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/SelectLanguageDlg.h"

#include "platform/ui/MessageBox.h"
#include "res/ResourceIds.h"

#include <QListWidget>

namespace {
// Lists the languages and keeps each one's module path in its own row, so the choice is read back
// from the row and not from a position in the two name and path lists. The path and name members
// take the chosen values only when OnOK accepts a selected row.
constexpr int PATH_ROLE = Qt::UserRole;
}

CSelectLanguageDlg::CSelectLanguageDlg(const QStringList& paths, const QStringList& names,
                                       const QString& currentPath, bool showRestartNote,
                                       QWidget* parent)
    : CSetDialogBase(IDD_SELECT_LANGUAGE, parent), m_paths(paths), m_names(names),
      m_path(currentPath), m_showRestartNote(showRestartNote)
{
}

bool CSelectLanguageDlg::OnInitDialog()
{
    CreateSoftKeyBar();
    if (QWidget* note = GetDlgItem(IDC_RESTART_NOTE))
        note->setVisible(m_showRestartNote);

    auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_LANGUAGES));
    if (!list)
        return true;
    // Lists of unequal length are cut to the shorter, which keeps both indexes in range.
    const int count = int(std::min(m_paths.size(), m_names.size()));
    // Row 0, the first language, stays selected when no path equals the current one.
    int selected = 0;
    for (int i = 0; i < count; ++i) {
        // The empty lines keep the names apart on a touch screen; they carry no path.
        if (i > 0)
            list->addItem(QString());
        // A spacer is no choice: the keys and a screen reader pass over it.
        if (i > 0)
            list->item(list->count() - 1)->setFlags(Qt::NoItemFlags);
        auto* item = new QListWidgetItem(m_names[i], list);
        item->setData(PATH_ROLE, m_paths[i]);
        // The row is asked of the list because the spacers shift it: entry 2 sits in row 4.
        if (m_paths[i].compare(m_path, Qt::CaseInsensitive) == 0)
            selected = list->row(item);
    }
    if (list->count() > 0)
        list->setCurrentRow(selected);
    list->setFocus();
    SetupFocusGrid(1, {IDC_LANGUAGES});
    return true;
}

void CSelectLanguageDlg::OnOK()
{
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_LANGUAGES));
    const QListWidgetItem* item = list ? list->currentItem() : nullptr;
    const QString path = item ? item->data(PATH_ROLE).toString() : QString();
    // A current row can be unselected, and a spacer has no path; either way the dialog stays open.
    if (!item || !item->isSelected() || path.isEmpty()) {
        ShowMessageBox(this, IDS_SELECT_LANGUAGE, MbIcon::Exclamation, MbButtons::Ok);
        return;
    }
    // Both are set before EndDialog, so they are ready once the dialog closes.
    m_path = path;
    m_name = item->text();
    if (m_showRestartNote)
        ShowMessageBox(this, IDS_LANGUAGE_NEXT_START, MbIcon::Information, MbButtons::Ok);
    EndDialog(IDOK);
}
