// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ui/CommandTarget.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SoftKeyBar.h"
#include "res/ResourceIds.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

// The folder, name, size and last write time of one file or folder, with its attribute
// flags (CFileAttributes) as check boxes; OK applies the flags that changed. The caller sets
// the values (or lets FillFrom read them) and runs the dialog; after OK, Attributes() holds
// what the item has now.
class CFSDFilePropertyDlg : public CDialog, public ICommandTarget
{
    Q_OBJECT

public:
    enum
    {
        IDC_NAME_LABEL = 9900,
        IDC_READONLY = 9904,
        IDC_ARCHIVE = 9905,
        IDC_SYSTEM = 9906,
        IDC_INROM = 9907,
        IDC_TEMPORARY = 9909,
        IDC_HIDDEN = 9911,
        IDC_NAME = 9912,
        IDC_FOLDER = 9913,
        IDC_FOLDER_LABEL = 9915,
        IDC_SIZE_LABEL = 9916,
        IDC_TIME_LABEL = 9917,
        IDC_TIME = 9919,
        IDC_LINE_TOP = 9920,
        IDC_LINE_BOTTOM = 9921,
        IDC_SIZE = 9922,
    };

    explicit CFSDFilePropertyDlg(QWidget* parent = nullptr);

    void SetFolder(const QString& folder) { m_folder = folder; }
    void SetName(const QString& name) { m_name = name; }
    // The size in bytes, whole: a file larger than 4 GB shows its real size.
    void SetSize(uint64_t size) { m_size = size; }
    void SetAttributes(uint32_t attributes) { m_attributes = attributes; }
    void SetLastWriteTime(const QDateTime& time) { m_lastWriteTime = time; }
    // Reads size, attributes and last write time of folder + name (of folder alone when
    // name is empty) from the file system. False when nothing is there.
    bool FillFrom(const QString& folder, const QString& name);

    uint32_t Attributes() const { return m_attributes; }
    const QString& Folder() const { return m_folder; }
    const QString& Name() const { return m_name; }

    void OnCommand(int id) override { CDialog::OnCommand(id); }

    // "9,876" followed by IDS_BYTE (" Byte").
    static QString SizeText(uint64_t size);
    // The time in local time by IDS_TIME_FORMAT ("%d/%d/%d %d:%02d:%02d").
    static QString TimeText(const QDateTime& time);

protected:
    bool OnInitDialog() override;
    void OnSize(int width, int height) override;
    void OnOK() override;

private:
    QString Path() const;

    CSoftKeyBar m_softKeyBar;
    QDateTime m_lastWriteTime;
    uint64_t m_size = 0;
    uint32_t m_attributes = 0;
    QString m_folder;
    QString m_name;
};
