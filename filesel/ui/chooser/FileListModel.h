// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filesel/chooser/FileRecord.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QIcon>

#include <array>
#include <vector>

// The records of the file list as a table of three columns (name, size, last update). The
// size and time texts are made when a row is shown, so a folder of a hundred thousand files
// costs its records and nothing more.
class CFileListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        COLUMN_NAME = 0,
        COLUMN_SIZE = 1,
        COLUMN_TIME = 2,
        COLUMN_COUNT = 3,
    };

    explicit CFileListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Replaces every record; now is the moment the time texts compare with.
    void Reset(std::vector<CFileRecord>&& records, const QDateTime& now);
    void Clear();
    // Orders the records; selected rows stay selected.
    void Sort(int key, bool ascending);
    // Replaces the record of row, or appends one at the end; the row it is in.
    int Put(int row, CFileRecord&& record);
    // Takes the record of row out of the list.
    void Remove(int row);

    int Count() const { return int(m_records.size()); }
    const CFileRecord& Record(int row) const { return m_records[size_t(row)]; }
    // The row of the record of that name (ignoring case), or -1.
    int FindName(const QString& name) const;
    // Rows shown with the cut mark (the ghost of a cut or copied item).
    void SetGhosted(int row, bool ghosted);
    void ClearGhosts();
    bool IsGhosted(int row) const
    {
        return row >= 0 && size_t(row) < m_ghosted.size() && m_ghosted[size_t(row)];
    }

    void SetImages(const std::array<QIcon, IMAGE_COUNT>& images) { m_images = images; }
    void SetHeaderTexts(const QStringList& texts) { m_headers = texts; }
    const QDateTime& Now() const { return m_now; }

private:
    std::vector<CFileRecord> m_records;
    std::vector<bool> m_ghosted;
    std::array<QIcon, IMAGE_COUNT> m_images;
    QStringList m_headers;
    QDateTime m_now;
};
