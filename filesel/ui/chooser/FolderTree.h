// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ui/CommandTarget.h"
#include "platform/window/Window.h"
#include "res/ResourceIds.h"

#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

class CFSDFileList;
class CTapAndHold;
class IFileListCommands;

// The folder tree of the chooser: the whole file system under one root item ("/"). A folder
// is read only when it is expanded and forgotten when it is collapsed. Selecting a folder
// shows it in the linked file list.
class CFSDFolderTree : public QTreeWidget, public ICommandTarget
{
    Q_OBJECT

public:
    enum Command
    {
    };
    static constexpr uint32_t STATUS_NOT_ROOTED = 0x20000002;
    static constexpr uint32_t STATUS_FAILURE = 0x2000FFFF;
    static constexpr uint32_t STATUS_NOT_FOLDER = 0x2000000B;

    explicit CFSDFolderTree(QWidget* parent = nullptr);

    // Inserts the root item with its placeholder; the mode word and the list it drives.
    void Setup(uint32_t mode, CFSDFileList* list);
    void SetMode(uint32_t mode);
    void SetOwner(HWND owner) { m_owner = owner; }
    // The file commands of the menu, the keys and the label edit; null offers none.
    void SetCommands(IFileListCommands* commands) { m_commands = commands; }
    // The file list this tree drives, or null.
    CFSDFileList* List() const { return m_list; }

    // Selects the deepest existing folder of path (which must begin with "/"); 0 or a status.
    uint32_t SelectPath(const QString& path);
    // After a rename: the current path becomes path (an existing folder) and nothing else.
    uint32_t SetCurrentPath(const QString& path);
    const QString& CurrentPath() const { return m_currentPath; }
    // The path of an item: "/" for the root, "/a/b/" below it.
    static QString PathOf(const QTreeWidgetItem* item);
    // Reads the subfolders of the item unless they were read already.
    void ReadChildren(QTreeWidgetItem* item);
    // Forgets the children of a folder item and collapses it; the next expansion reads the
    // folder again. The list is left alone meanwhile.
    void ResetItem(QTreeWidgetItem* item);
    // Appends an item for the folder name below parent, as reading the folder would make it.
    QTreeWidgetItem* AddFolderItem(QTreeWidgetItem* parent, const QString& name);
    // The item of a folder path among the items read so far ("/" is the root), or null.
    QTreeWidgetItem* ItemOfPath(const QString& path) const;
    void Refresh();
    // While set, a new selection leaves the list alone.
    void SetRefreshing(bool on) { m_refreshing = on; }
    bool IsRootSelected() const;

    // Starts editing the name of a folder item in place (New Folder does so for the folder
    // it made); false for the root or when onBeginLabelEdit refuses.
    bool EditLabel(QTreeWidgetItem* item);
    bool IsEditingLabel() const { return m_editing != nullptr; }

    QMenu* BuildContextMenu();
    uint32_t LastMenuTick() const { return m_lastMenuTick; }

    // ICommandTarget
    void OnCommand(int id) override;

    std::function<bool(bool doubleTap)> onEmptyTap;
    std::function<void(bool in)> onFocus;
    // The label edit: its start (the answer false refuses it) and its end.
    std::function<bool(QTreeWidgetItem* item)> onBeginLabelEdit;
    std::function<void()> onEndLabelEdit;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Reads an item's folder again: children whose folder is gone leave (the item is selected
    // when one of them was), folders made since are added in their place, the rest keep their
    // state. An item whose own folder is gone is removed, and its parent is synced instead.
    void SyncItem(QTreeWidgetItem* item);
    void SyncItemNow(QTreeWidgetItem* item);
    // The folders changed on disk that the next sync reads: changes come in bursts (a paste of
    // many files), and one sync serves them all.
    void OnFolderChanged(const QString& path);
    void SyncChanged();
    // Watches the folders the tree shows open and the current one.
    void UpdateWatches();
    void OnExpanded(QTreeWidgetItem* item);
    void OnCollapsed(QTreeWidgetItem* item);
    void OnSelectionChanged();
    void ShowContextMenu(QPoint at);
    QTreeWidgetItem* MakeFolderItem(const QString& name, bool link = false) const;
    static void MarkLink(QTreeWidgetItem* item, bool link);
    static bool HasPlaceholder(const QTreeWidgetItem* item);
    static void AddPlaceholder(QTreeWidgetItem* item);
    bool EmptyTap(QMouseEvent* event, bool doubleTap);
    void EndLabelEdit();

    uint32_t m_mode = 0;
    CFSDFileList* m_list = nullptr;
    IFileListCommands* m_commands = nullptr;
    CTapAndHold* m_hold = nullptr;
    uint32_t m_lastMenuTick = 0;
    bool m_refreshing = false;
    // Moving or deleting the selection while a sync walks an item's children runs the
    // selection handler, which syncs items of its own and may delete the very children the
    // walk holds; while a sync runs the handler only notes that it is due, and runs after.
    bool m_syncing = false;
    bool m_selectionDue = false;
    QString m_currentPath = QStringLiteral("/");
    HWND m_owner = 0;
    QIcon m_images[4];
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_syncTimer = nullptr;
    QSet<QString> m_changed;
    QTreeWidgetItem* m_editing = nullptr;
    QString m_editPath;  // the folder's path when its edit began
    QString m_editName;
};
