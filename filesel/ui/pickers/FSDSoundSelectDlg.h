// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filesel/sound/RecentSoundFiles.h"
#include "filesel/sound/SoundPreview.h"
#include "platform/ui/CommandTarget.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SoftKeyBar.h"
#include "res/ResourceIds.h"

#include <cstdint>
#include <string>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

// The Sound Select dialog: a system sound, a built-in sound or a sound file, heard first if
// the user likes, with a list of recently used files that may carry names of the user's own.
// The opener gives it the automatic-play option, the recent files, their show mode, the
// action's sound type and name, runs it, and after it closes takes back the type and name
// (on OK), the recent files and the two options.
class CFSDSoundSelectDlg : public CDialog, public ICommandTarget
{
    Q_OBJECT

public:
    enum
    {
        IDC_TYPE = 1084,
        IDC_PATH = 1097,
        IDC_BROWSE = 1087,
        IDC_RECENT_LABEL = 1151,
        IDC_RECENT = 1102,
        IDC_SOUNDS = 1101,
    };
    // How the recent list shows its entries.
    enum ShowMode : int
    {
        SHOW_FULL_PATH = 0,
        SHOW_FILE_NAME = 1,
        SHOW_CUSTOM_NAME = 2,
    };
    // The message the playback thread posts when its sound has ended.
    static constexpr uint32_t WM_PREVIEW_ENDED = WM_USER + 0x120;
    // The role of a list item that holds its path (recent list) or resource name (built-in).
    static constexpr int KEY_ROLE = Qt::UserRole + 1;

    struct Environment
    {
        QString systemSoundFolder;  // one folder or several separated by ":"; empty: the desktop's
        std::string audioServer;    // empty: the environment's PulseAudio server
    };

    explicit CFSDSoundSelectDlg(Environment environment = {}, QWidget* parent = nullptr);
    ~CFSDSoundSelectDlg() override;

    void SetAutoPlay(bool on) { m_autoPlay = on; }
    bool AutoPlay() const { return m_autoPlay; }
    void SetRecentFiles(const CRecentSoundFiles& files) { m_recent = files; }
    const CRecentSoundFiles& RecentFiles() const { return m_recent; }
    // Any value other than 0, 1 and 2 counts as 0.
    void SetShowMode(int mode);
    int ShowMode() const { return m_showMode; }
    void SetSoundType(uint32_t type) { m_soundType = type; }
    uint32_t SoundType() const { return m_soundType; }
    // Kept, trimmed, as the result only when it names a sound of the type set before.
    void SetSoundName(const QString& name);
    const QString& ResultName() const { return m_resultName; }
    bool CustomNamesChanged() const { return m_customNamesChanged; }

    CSoftKeyBar& SoftKeyBar() { return m_softKeyBar; }

    void OnUpdateCommand(CCmdUI& cmdUI) override;
    void OnCommand(int id) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnSize(int width, int height) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void done(int result) override;

private:
    QComboBox* TypeBox() const;
    QLineEdit* PathEdit() const;
    QListWidget* RecentList() const;
    QListWidget* SoundList() const;

    void ShowType(uint32_t type);
    void FillSoundList(uint32_t type);
    void FillRecentList();
    QString RecentItemText(int index) const;
    void OnSoundSelected();
    void OnRecentSelected();
    void AutoPlaySelection();
    void PlaySound();
    // Stops the sound that plays and waits for its thread, pumping the window's messages.
    void StopAndWait();
    // The file of the system sound shown as name, or empty.
    QString SystemSoundFile(const QString& name) const;
    // Asks whether to remove the missing entry; true when it was removed.
    bool AskRemoveMissing(int index);
    void RemoveRecent(int index);
    void Rename();
    void ShowProperty();
    void Browse();
    // Checks the file for OK of a system sound or a file; false keeps the dialog open.
    bool AcceptFile(const QString& file);
    int SelectedRecent() const;

    Environment m_environment;
    CSoftKeyBar m_softKeyBar;
    CSoundPreview m_preview;
    uint32_t m_soundType = 0;  // 0 until the opener sets it
    QString m_resultName;
    QString m_lastSystemSound;   // as shown in the list
    QString m_lastBuiltInSound;  // as shown in the list
    bool m_autoPlay = false;
    CRecentSoundFiles m_recent;
    int m_showMode = SHOW_FULL_PATH;
    QString m_playPath;  // the sound the playback thread plays
    bool m_customNamesChanged = false;
    bool m_initialised = false;
};
