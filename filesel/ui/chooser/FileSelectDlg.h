// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filesel/chooser/OpenFileName.h"
#include "filesel/chooser/TypeFilter.h"
#include "platform/ui/CommandTarget.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SoftKeyBar.h"
#include "res/ResourceIds.h"

#include <QStringList>

#include <memory>
#include <optional>

class CFileOperationCommands;
class CFileSelectPreferences;
class CFSDComboBox;
class CFSDFileList;
class CFSDFolderTree;
class CTapAndHold;
class IFileListCommands;
class QLabel;
class QLineEdit;

// The file chooser: a folder tree of the whole file system above or beside the file list of
// the selected folder, a Name box, a Type list from the request's filter and an optional
// Options list. The person picks one file, several, a folder or a shortcut file; the
// request's flags and the mode word decide what is asked and accepted. FSDGetFileName runs it.
class CFSDFileSelectDlg : public CDialog, public ICommandTarget
{
    Q_OBJECT

public:
    enum
    {
        IDC_TITLE = 9901,
        IDC_LINE = 9920,
        IDC_NAME_LABEL = 9900,
        IDC_NAME = 9912,
        IDC_TYPE_LABEL = 9918,
        IDC_TYPE = 9914,
        IDC_OPTIONS_LABEL = 9903,
        IDC_OPTIONS = 9902,
        IDC_TREE = 9908,
        IDC_LIST = 9910,
    };
    enum Command
    {
    };
    // The pending layout after a focus change waits on this window timer.
    static constexpr uint32_t RESIZE_TIMER_ID = 1;
    static constexpr uint32_t RESIZE_DELAY_MS = 1000;

    CFSDFileSelectDlg(OPENFILENAME& request, uint32_t mode, CFileSelectPreferences& preferences,
                      bool useCommon, QWidget* parent = nullptr);
    ~CFSDFileSelectDlg() override;

    // The Options row: its label (null for the default) and the options ("|" or NUL
    // separated, ending with an empty entry), with the one selected first.
    void SetOptions(const QString& label, const QString& options, int index);
    void SetListStyle(int style) { m_listStyle = style; }
    // The file commands of the panes: the chooser's own file operations unless another set
    // is given (null gives the own ones back).
    void SetCommands(IFileListCommands* commands);

    // What OK leaves for the caller.
    const QString& ResultFolder() const { return m_folder; }
    const QStringList& SelectedNames() const { return m_selectedNames; }
    int TypeIndex() const { return m_typeIndex; }
    int OptionIndex() const { return m_optionIndex; }
    int ListStyleAtClose() const { return m_listStyle; }
    bool ShowFoldersAtClose() const { return m_showFolders; }
    uint32_t Mode() const { return m_mode; }
    int SortKey() const { return m_sortKey; }

    CSoftKeyBar& SoftKeyBar() { return m_softKeyBar; }
    CFSDFolderTree* Tree() const;
    CFSDFileList* List() const;
    QLineEdit* NameBox() const;
    CFSDComboBox* TypeList() const;
    CFSDComboBox* OptionsList() const;
    // How the tree and the list share the room for the panes.
    enum class PaneSplit
    {
        Even,
        TreeLarger,
        ListLarger,
    };
    // The split used last, remembered for the whole process.
    static PaneSplit LastSplit();
    static void ResetLastSplit();

    // Lays the rows and panes out with the split asked for; with a resizing mode, Layout
    // may choose another (the pane with the focus, or even shares at a second request).
    void Layout(PaneSplit split);

    // ICommandTarget
    void OnCommand(int id) override;
    void OnUpdateCommand(CCmdUI& cmdUI) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnSize(int width, int height) override;
    void OnTimer(uint32_t id) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillTypeList();
    void ApplyType();
    void FillOptions();
    // False when the typed name keeps the dialog open.
    bool CheckTypedName(const QString& folder, QString& name);
    // The full path of a choice, an empty one for a folder choice, or nothing when refused.
    std::optional<QString> Validate(const QString& folder, const QString& name);
    bool AddSelectedItems();
    // False, after telling the user, when the choice is longer than the caller's buffer takes.
    bool FitsCaller();
    void SelectLnkFile();
    // The Name box shows the name of the list's row, as a tap and the keys make it.
    void ShowNameOf(int row);
    void OnListTap(int row);
    void OnListDoubleTap(int row);
    void OnPaneFocus();
    bool OnEmptyTap(bool doubleTap, PaneSplit split);
    void ShowNameMenu(QPoint at);
    void SelectNameText();
    void StoreForCaller();
    bool PreTranslate(QObject* watched, QEvent* event);
    int SelectedTypeEntry() const;
    bool ClearReadOnly(const QString& path);
    void ToggleModeBit(uint32_t bit);

    OPENFILENAME& m_request;
    CFileSelectPreferences& m_preferences;
    bool m_useCommon;
    bool m_showFolders = false;
    int m_listStyle = 1;
    int m_sortKey = 0;
    int m_typeIndex = 0;
    QVector<TypeFilter::Entry> m_types;
    int m_optionIndex = -1;
    QString m_optionsText;  // null for no options list
    bool m_hasOptions = false;
    uint32_t m_flags;
    uint32_t m_mode;
    QString m_folder;
    QString m_title;
    QString m_initialName;
    QStringList m_selectedNames;
    QString m_optionsLabel;
    bool m_labelEdit = false;
    QString m_savedPath;
    CSoftKeyBar m_softKeyBar;
    bool m_pendingTimer = false;
    bool m_initialising = false;
    std::unique_ptr<CFileOperationCommands> m_fileCommands;
    IFileListCommands* m_commands = nullptr;
    CTapAndHold* m_nameHold = nullptr;
};

// Runs the chooser modally on the request and writes the result into it; true only after OK
// and only when the result fits the caller's buffer. optionsLabel (null for the default
// text) and optionsList are taken only with optionIndex; listStyle and showFolders receive
// the list's state at close; with useCommon the remembered preferences apply at start.
bool FSDGetFileName(OPENFILENAME* request, uint32_t mode, const QString& optionsLabel = QString(),
                    const QString& optionsList = QString(), int* optionIndex = nullptr,
                    int* listStyle = nullptr, int* showFolders = nullptr, bool useCommon = false);
