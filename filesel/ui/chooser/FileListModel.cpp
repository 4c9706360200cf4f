// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/chooser/FileListModel.h"

#include "filesel/chooser/FileListRules.h"
#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "res/ResourceIds.h"

#include <QFont>
#include <QPalette>

#include <algorithm>
#include <numeric>

// Serves file records to Qt views as table cells and keeps a row-by-row vector of ghost marks in
// step with them. Records come in bulk through Reset or singly through Put, and a cell's text,
// icon, font or colour is worked out from its record when a view asks for that role. m_ghosted is
// either empty, meaning no row is marked, or exactly as long as m_records, so code that adds,
// removes or reorders records must treat both alike. Such changes run between the model's begin
// and end signals, which lets views carry their selection and current row across.
CFileListModel::CFileListModel(QObject* parent) : QAbstractTableModel(parent) {}

int CFileListModel::rowCount(const QModelIndex& parent) const
{
    // Only the invisible root has rows: a valid parent is a cell, and answering 0 there keeps a
    // tree view from finding children under it.
    return parent.isValid() ? 0 : Count();
}

int CFileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant CFileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    const CFileRecord& record = Record(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (index.column() == COLUMN_NAME)
            return record.display;
        if (index.column() == COLUMN_SIZE)
            return FileListRules::SizeText(record);
        if (index.column() == COLUMN_TIME)
            return record.kind == CFileRecord::PARENT
                       ? QString()
                       : FileListRules::TimeText(record.writeTime, m_now);
        return {};
    case Qt::AccessibleTextRole: {
        // A screen reader reads a row by its first cell: the name, what it is and its size.
        // The size of a folder, which shows nothing, says that it is a folder.
        const QString size = FileListRules::SizeText(record);
        // Links are tested before plain items, because a link to a folder also answers true to
        // IsFolder and would otherwise be read out as an ordinary folder.
        if (index.column() == COLUMN_NAME && record.isLink)
            return record.IsFolder()
                       ? CTextFormat::Format(LoadResString(IDS_ACC_LINK_FOLDER_ROW,
                                                           QStringLiteral("%s, link to a folder")),
                                             {QVariant(record.display)})
                       : CTextFormat::Format(
                             LoadResString(IDS_ACC_LINK_FILE_ROW,
                                           QStringLiteral("%s, link to a file, %s")),
                             {QVariant(record.display), QVariant(size)});
        if (index.column() == COLUMN_NAME)
            return record.IsFolder()
                       ? CTextFormat::Format(
                             LoadResString(IDS_ACC_FOLDER_ROW, QStringLiteral("%s, folder")),
                             {QVariant(record.display)})
                       : CTextFormat::Format(
                             LoadResString(IDS_ACC_FILE_ROW, QStringLiteral("%s, file, %s")),
                             {QVariant(record.display), QVariant(size)});
        if (index.column() == COLUMN_SIZE && size.isEmpty())
            return LoadResString(IDS_ACC_FOLDER, QStringLiteral("Folder"));
        // The parent folder's row has no time: the cell says which row it is in.
        const QString shown = data(index, Qt::DisplayRole).toString();
        return shown.isEmpty() ? record.display : shown;
    }
    case Qt::DecorationRole:
        // The bound keeps an image number outside m_images from indexing past the array; such a
        // row simply has no icon.
        if (index.column() == COLUMN_NAME && record.image < IMAGE_COUNT) {
            // A ghost shows in its image too, which stays visible while the row is selected.
            if (IsGhosted(index.row()))
                return QIcon(m_images[record.image].pixmap(QSize(16, 16), QIcon::Disabled));
            return m_images[record.image];
        }
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == COLUMN_SIZE)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
        // A link is written in italics, as file managers mark it: deleting it leaves what it
        // points to, and a copy copies the link.
        if (record.isLink && index.column() == COLUMN_NAME) {
            // Only the italic property is set, so Qt's standard delegate fills in family and size
            // from the view's own font.
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        if (IsGhosted(index.row()))
            return QPalette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    default:
        return {};
    }
}

QVariant CFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= COLUMN_COUNT)
        return {};
    if (role == Qt::DisplayRole)
        return section < m_headers.size() ? m_headers[section] : QString();
    if (role == Qt::TextAlignmentRole)
        return int((section == COLUMN_SIZE ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

void CFileListModel::Reset(std::vector<CFileRecord>&& records, const QDateTime& now)
{
    beginResetModel();
    m_records = std::move(records);
    m_records.shrink_to_fit();
    // Marks belong to row numbers, not names, so they mean nothing for the new records; a caller
    // that wants them kept must set them again afterwards.
    m_ghosted.clear();
    m_now = now;
    endResetModel();
}

void CFileListModel::Clear()
{
    Reset({}, m_now);
}

void CFileListModel::Sort(int key, bool ascending)
{
    // Must come before the persistent indexes are read below: on this signal, views and selection
    // models store their rows as persistent indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> order(m_records.size());
    std::iota(order.begin(), order.end(), 0);
    // Row numbers are sorted instead of records, since the ghost marks and persistent indexes need
    // the same permutation. Being stable, the sort leaves records that compare equal in their
    // present order.
    std::stable_sort(order.begin(), order.end(), [this, key, ascending](int a, int b) {
        return FileListRules::Compare(m_records[size_t(a)], m_records[size_t(b)], key, ascending) <
               0;
    });
    // The inverse of order, from old row to new. If order is {2, 0, 1}, old row 2 moves to the top
    // and newRowOf becomes {1, 2, 0}.
    std::vector<int> newRowOf(order.size());
    std::vector<CFileRecord> sorted;
    sorted.reserve(m_records.size());
    std::vector<bool> ghosted(m_ghosted.empty() ? 0 : m_records.size());
    for (size_t i = 0; i < order.size(); ++i) {
        newRowOf[size_t(order[i])] = int(i);
        if (!ghosted.empty())
            ghosted[i] = m_ghosted[size_t(order[i])];
        sorted.push_back(std::move(m_records[size_t(order[i])]));
    }
    m_records = std::move(sorted);
    m_ghosted = std::move(ghosted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // The loop variable hides the index() method, hence this->. Both lists must run in the same
    // order, as Qt pairs them by position.
    for (const QModelIndex& index : before)
        after << this->index(newRowOf[size_t(index.row())], index.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Any row outside the list, such as the -1 of FindName, appends. A replaced row keeps its ghost
// mark, and nothing is sorted here, so the record stays where it is put until the next Sort.
int CFileListModel::Put(int row, CFileRecord&& record)
{
    if (row >= 0 && row < Count()) {
        m_records[size_t(row)] = std::move(record);
        emit dataChanged(index(row, 0), index(row, COLUMN_COUNT - 1));
        return row;
    }
    const int last = Count();
    beginInsertRows({}, last, last);
    m_records.push_back(std::move(record));
    if (!m_ghosted.empty())
        m_ghosted.push_back(false);
    endInsertRows();
    return last;
}

// Later rows move up by one, so a caller removing several goes from the last row to the first, as
// CFileOperationCommands::Delete does.
void CFileListModel::Remove(int row)
{
    if (row < 0 || row >= Count())
        return;
    beginRemoveRows({}, row, row);
    m_records.erase(m_records.begin() + row);
    if (!m_ghosted.empty())
        m_ghosted.erase(m_ghosted.begin() + row);
    endRemoveRows();
}

int CFileListModel::FindName(const QString& name) const
{
    for (int row = 0; row < Count(); ++row) {
        if (m_records[size_t(row)].name.compare(name, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

void CFileListModel::SetGhosted(int row, bool ghosted)
{
    if (row < 0 || row >= Count())
        return;
    // The first mark creates the vector, with every row unmarked.
    if (m_ghosted.empty())
        m_ghosted.resize(m_records.size());
    m_ghosted[size_t(row)] = ghosted;
    emit dataChanged(index(row, 0), index(row, COLUMN_COUNT - 1));
}

void CFileListModel::ClearGhosts()
{
    // Besides saving a repaint, this guarantees at least one row below, so Count() - 1 is a valid
    // row for the signal.
    if (m_ghosted.empty())
        return;
    m_ghosted.clear();
    emit dataChanged(index(0, 0), index(Count() - 1, COLUMN_COUNT - 1));
}
