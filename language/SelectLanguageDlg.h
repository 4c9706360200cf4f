// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "res/ResourceIds.h"
#include "settings/ui/SetDialogBase.h"

#include <QStringList>

// Select UI Language: the installed languages, each with the path of its module, and an
// empty line between two of them. OK takes the selected language; the application stores
// it, and it takes effect at the next start.
class CSelectLanguageDlg : public CSetDialogBase
{
    Q_OBJECT

public:
    enum
    {
        IDC_LANGUAGES = 1055,
        IDC_RESTART_NOTE = 1056,
    };

    // paths and names are parallel; currentPath is selected at start (ignoring case).
    CSelectLanguageDlg(const QStringList& paths, const QStringList& names,
                       const QString& currentPath, bool showRestartNote, QWidget* parent = nullptr);

    // The choice after OK.
    const QString& ChosenPath() const { return m_path; }
    const QString& ChosenName() const { return m_name; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QStringList m_paths;
    QStringList m_names;
    QString m_path;
    QString m_name;
    bool m_showRestartNote;
};
