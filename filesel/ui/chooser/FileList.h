// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filesel/chooser/FileListing.h"
#include "filesel/ui/chooser/FileListModel.h"
#include "platform/ui/CommandTarget.h"
#include "platform/window/Window.h"
#include "res/ResourceIds.h"

#include <QWidget>

#include <functional>

class CTapAndHold;
class IFileListCommands;
class QAbstractItemView;
class QListView;
class QMenu;
class QTreeView;

// The file list of the chooser: the contents of one folder, filtered by extension and sorted
// by name, size, time or type, shown as a detail table, small icons or a list. It carries its
// own tap-and-hold menu and keys, asks its owner (the chooser) to open folders and to take
// OK and Cancel, and hands the file commands to an IFileListCommands.
class CFSDFileList : public QWidget, public ICommandTarget
{
    Q_OBJECT

public:
    enum ViewStyle
    {
        STYLE_DETAIL = 1,
        STYLE_ICON = 2,
        STYLE_LIST = 3,
    };
    enum TypeClass
    {
        CLASS_TEXT,
        CLASS_PICTURE,
        CLASS_WEB,
        CLASS_SOUND,
    };
    enum Command
    {
    };
    // The result of a refresh when a record could not be made.
    static constexpr uint32_t STATUS_NO_RECORD = 0x20010004;

    explicit CFSDFileList(QWidget* parent = nullptr);
    ~CFSDFileList() override;

    // Called once by the chooser: style, mode word, whether refreshes read the folder,
    // single selection, whether shortcut files are read.
    void Initialise(int viewStyle, uint32_t mode, bool populate, bool singleSelection,
                    bool resolveShortcuts);
    // The chooser that takes OK, Cancel, "Select a .lnk File", "To Parent Folder" and the
    // open-folder message.
    void SetOwner(HWND owner) { m_owner = owner; }
    // The file commands of the menus and keys; without them (null) the list offers none.
    void SetCommands(IFileListCommands* commands) { m_commands = commands; }

    void SetMode(uint32_t mode);
    uint32_t Mode() const { return m_mode; }
    bool ShowsFolders() const;
    void SetSortKey(int key);
    int SortKey() const { return m_sortKey; }
    bool IsAscending() const { return m_ascending; }
    // With toggle and key the current one, the direction flips; then the items are sorted.
    void Sort(int key, bool toggle);
    // Adds an extension (blanks and leading dots removed) to a type class unless it is there.
    void RegisterTypeExtension(const QString& extension, TypeClass typeClass);
    void SetExtensionFilter(const QStringList& extensions) { m_filter = extensions; }

    // False unless path is an existing folder; the folder ends with one "/".
    bool SetFolder(const QString& path);
    const QString& Folder() const { return m_folder; }
    uint32_t Refresh();
    // Follows a change on disk without building the list anew: items whose files are gone
    // leave, new files are added, and the selection and ghost marks of the others stay.
    void SyncWithDisk();
    uint32_t ListPattern(const QString& patternPath);
    // Reads folder + name again and puts it in place of the item of that name, or at the
    // end; the item is selected.
    void AddOrUpdate(const QString& name);
    // Name gets the width left after the size and time columns.
    void SetColumnWidths();

    int ViewStyle() const { return m_viewStyle; }
    void SetViewStyle(int style);
    int Count() const { return m_model.Count(); }
    const CFileRecord& Record(int row) const { return m_model.Record(row); }
    QString Name(int row) const { return m_model.Record(row).name; }
    // Selected rows in list order.
    QVector<int> SelectedRows() const;
    int SelectedCount() const { return int(SelectedRows().size()); }
    int FocusedRow() const;
    void SelectRow(int row, bool focus);
    void SelectAll();
    bool IsMultipleSelectionMode() const { return m_multipleSelection; }
    CFileListModel& Model() { return m_model; }

    QAbstractItemView* View() const;
    QTreeView* DetailView() const { return m_detail; }
    bool HasFocusInside() const;

    // The tap-and-hold menu for the row held (-1 for none), with its items set as the
    // list's state says; the caller owns it.
    QMenu* BuildContextMenu(int heldRow);
    void ShowContextMenu(QPoint at);
    // The tick of the last tap-and-hold menu, for the tap guard.
    uint32_t LastMenuTick() const { return m_lastMenuTick; }

    // ICommandTarget
    void OnCommand(int id) override;
    void OnUpdateCommand(CCmdUI& cmdUI) override { Q_UNUSED(cmdUI); }

    // What the chooser is told: a tap and a double tap on a row, a tap where there is no row
    // (the answer true takes the tap), and the focus coming and going.
    std::function<void(int row)> onTap;
    // The focused row moved while the list has the focus (a tap, an arrow key, Page Down):
    // what the user now points at.
    std::function<void(int row)> onFocusedRow;
    std::function<void(int row)> onDoubleTap;
    std::function<bool(bool doubleTap)> onEmptyTap;
    std::function<void(bool in)> onFocus;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FileListing::Options ListingOptions() const;
    void Populate(std::vector<CFileRecord>&& records);
    bool HandleKey(QKeyEvent* key);
    void OpenFocused();
    void HeaderClicked(int section);
    void LeaveMultipleSelection();
    void ToggleMultipleSelection();
    void ApplySelectionMode();
    void Post(uint32_t message, WPARAM wParam = 0);
    bool TapGuardHolds() const;

    CFileListModel m_model;
    QTreeView* m_detail = nullptr;
    QListView* m_icons = nullptr;
    CTapAndHold* m_detailHold = nullptr;
    CTapAndHold* m_iconsHold = nullptr;
    QStringList m_filter;
    FileListRules::TypeClasses m_classes;
    int m_sortKey = 0;
    bool m_ascending = true;
    bool m_multipleSelection = false;
    bool m_singleSelection = true;
    bool m_resolveShortcuts = true;
    bool m_populate = true;
    int m_viewStyle = STYLE_DETAIL;
    QString m_folder = QStringLiteral("/");
    // The path the open-folder message points to; it lives as long as the list.
    QString m_openPath;
    IFileListCommands* m_commands = nullptr;
    uint32_t m_lastMenuTick = 0;
    uint32_t m_mode = 0;
    HWND m_owner = 0;
    int m_heldRow = -1;
};
