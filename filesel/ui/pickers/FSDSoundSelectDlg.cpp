// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/pickers/FSDSoundSelectDlg.h"

#include "filesel/sound/BuiltInSounds.h"
#include "filesel/sound/SoundFileRules.h"
#include "filesel/ui/controls/EditCommands.h"
#include "filesel/ui/controls/SelectionControls.h"
#include "filesel/ui/pickers/FSDRenameDlg.h"
#include "filesel/ui/pickers/SoundBrowse.h"
#include "output/ActionRecord.h"
#include "output/SoundPath.h"
#include "platform/resource/ResourceModule.h"
#include "platform/ui/MessageBox.h"
#include "res/ResourceIds.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QThread>

#include <thread>

namespace {

// The code below ties these to the type box: entry n, whose item data is also n, stands for type n
// + 1. System, built-in and file therefore have to be 1, 2 and 3 in this order.
constexpr uint32_t SOUND_SYSTEM = CActionRecord::SOUND_SYSTEM;
constexpr uint32_t SOUND_BUILTIN = CActionRecord::SOUND_BUILTIN;
constexpr uint32_t SOUND_FILE = CActionRecord::SOUND_WAVE_FILE;

// The wait for a sound to end: this many rounds of handling messages and a pause.
constexpr int STOP_WAIT_ROUNDS = 15;
// Fifteen rounds of 200 ms make StopAndWait give up after about three seconds, plus the time the
// messages take.
constexpr auto STOP_WAIT_PAUSE = std::chrono::milliseconds(200);
// The room the layout leaves at the dialog's edges and between the path box and "...".
constexpr int EDGE = 5;
constexpr int BESIDE = 2;

// An item of the sound list, which keeps its items in alphabetical order ignoring case, as
// the names of sound files are read.
class CSortedItem : public QListWidgetItem
{
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override
    {
        // Names that differ only in case are ordered by the exact comparison, so "Alarm" comes
        // before "alarm" and the order does not depend on insertion.
        const int folded = text().compare(other.text(), Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : text() < other.text();
    }
};

bool IsFileType(uint32_t type)
{
    return type == SOUND_SYSTEM || type == SOUND_BUILTIN || type == SOUND_FILE;
}

}  // namespace

// m_preview is built from the member because the parameter has already been moved from. Members
// are initialised in the order of their declaration, so m_environment has to stay declared ahead
// of m_preview.
CFSDSoundSelectDlg::CFSDSoundSelectDlg(Environment environment, QWidget* parent)
    : CDialog(IDD_SOUND_SELECT, parent), m_environment(std::move(environment)),
      m_preview(m_environment.audioServer)
{
    RegisterSelectionControlClasses();
}

CFSDSoundSelectDlg::~CFSDSoundSelectDlg()
{
    // A sound still playing ends with the dialog; its thread is joined by the preview.
    if (CSoundPreview::IsPlaying())
        m_preview.Stop();
}

void CFSDSoundSelectDlg::SetShowMode(int mode)
{
    m_showMode = (mode == SHOW_FILE_NAME || mode == SHOW_CUSTOM_NAME) ? mode : SHOW_FULL_PATH;
}

// Checks the name against m_soundType, so the type has to be set before the name. A built-in sound
// must be known, a file must exist and not be a folder, and a system sound must resolve to a file.
// A name that fails leaves m_resultName as it was.
void CFSDSoundSelectDlg::SetSoundName(const QString& name)
{
    const QString trimmed = name.trimmed();
    bool valid = false;
    switch (m_soundType) {
    case SOUND_BUILTIN:
        valid = BuiltInSounds::GetBuiltInSoundName(trimmed).has_value();
        break;
    case SOUND_FILE: {
        const QFileInfo file(trimmed);
        valid = !trimmed.isEmpty() && file.exists() && !file.isDir();
        break;
    }
    case SOUND_SYSTEM:
        valid = !SystemSoundFile(trimmed).isEmpty();
        break;
    default:
        break;
    }
    if (valid)
        m_resultName = trimmed;
}

QComboBox* CFSDSoundSelectDlg::TypeBox() const
{
    return Item<QComboBox>(IDC_TYPE);
}

QLineEdit* CFSDSoundSelectDlg::PathEdit() const
{
    return Item<QLineEdit>(IDC_PATH);
}

QListWidget* CFSDSoundSelectDlg::RecentList() const
{
    return Item<QListWidget>(IDC_RECENT);
}

QListWidget* CFSDSoundSelectDlg::SoundList() const
{
    return Item<QListWidget>(IDC_SOUNDS);
}

QString CFSDSoundSelectDlg::SystemSoundFile(const QString& name) const
{
    return ResolveSoundPath(SOUND_SYSTEM, name, m_environment.systemSoundFolder);
}

bool CFSDSoundSelectDlg::OnInitDialog()
{
    m_softKeyBar.Create(this, IDR_MENUBAR_SOUND_SELECT);
    SetBottomReserve(m_softKeyBar.Height());
    QComboBox* types = TypeBox();
    QLineEdit* path = PathEdit();
    QListWidget* sounds = SoundList();
    QListWidget* recent = RecentList();
    // ShowType, the fill methods and the handlers use these controls without a check, so set-up
    // stops here when one is missing.
    if (!types || !path || !sounds || !recent)
        return false;
    sounds->setAccessibleName(LoadResString(IDS_ACC_SOUND_LIST, QStringLiteral("Sounds")));
    types->addItem(LoadResString(IDS_TYPE_SYSTEM, QStringLiteral("System")), 0);
    types->addItem(LoadResString(IDS_TYPE_BUILT_IN, QStringLiteral("Built In Sound")), 1);
    types->addItem(LoadResString(IDS_TYPE_FILE, QStringLiteral("Wav File")), 2);
    sounds->setSelectionMode(QAbstractItemView::SingleSelection);
    recent->setSelectionMode(QAbstractItemView::SingleSelection);
    // Long paths lose their middle rather than run out of sight.
    recent->setTextElideMode(Qt::ElideMiddle);
    recent->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    if (m_soundType == SOUND_FILE) {
        path->setText(m_resultName);
        // A path put in by the code is no change, so OnCancel does not ask about it.
        path->setModified(false);
    }
    // The row of the type box is computed from the type below, so a type outside the three becomes
    // System first.
    if (!IsFileType(m_soundType))
        m_soundType = SOUND_SYSTEM;
    // The list shows the name the action holds the first time its type is shown.
    if (m_soundType == SOUND_SYSTEM) {
        m_lastSystemSound = m_resultName;
    } else if (m_soundType == SOUND_BUILTIN) {
        // For a built-in sound m_resultName holds the resource name while the list shows another
        // text, so it is translated before FillSoundList looks for it.
        if (const std::optional<QString> shown = BuiltInSounds::GetBuiltInSoundName(m_resultName))
            m_lastBuiltInSound = *shown;
    }
    types->setCurrentIndex(int(m_soundType) - 1);
    // Filled before the signals are connected, so opening the dialog plays nothing and asks
    // nothing.
    ShowType(m_soundType);

    connect(types, &QComboBox::activated, this, [this, types](int index) {
        if (index < 0)
            return;
        m_soundType = types->itemData(index).toUInt() + 1;
        ShowType(m_soundType);
    });
    connect(sounds, &QListWidget::currentRowChanged, this, [this] { OnSoundSelected(); });
    connect(recent, &QListWidget::currentRowChanged, this, [this] { OnRecentSelected(); });
    connect(sounds, &QListWidget::itemDoubleClicked, this, [this] { OnCommand(IDOK); });
    connect(recent, &QListWidget::itemDoubleClicked, this, [this] { OnCommand(IDOK); });

    // The focus decides more than where typing goes: for a file, PlaySound and OnOK take the
    // recent row only while the recent list has the focus, and the path box otherwise.
    if (m_soundType == SOUND_FILE)
        path->setFocus(Qt::OtherFocusReason);
    else if (sounds->count() > 0)
        sounds->setFocus(Qt::OtherFocusReason);
    else
        types->setFocus(Qt::OtherFocusReason);
    m_initialised = true;
    return true;
}

// Swaps the two halves of the dialog: path box, "..." and recent list for a file, the sound list
// for the other types. The half to be shown is filled, then OnSize places the controls.
void CFSDSoundSelectDlg::ShowType(uint32_t type)
{
    const bool file = type == SOUND_FILE;
    for (const int id : {int(IDC_PATH), int(IDC_BROWSE), int(IDC_RECENT_LABEL), int(IDC_RECENT)}) {
        if (QWidget* control = GetDlgItem(id))
            control->setVisible(file);
    }
    SoundList()->setVisible(!file);
    if (file)
        FillRecentList();
    else
        FillSoundList(type);
    OnSize(width(), height());
}

void CFSDSoundSelectDlg::FillSoundList(uint32_t type)
{
    QListWidget* sounds = SoundList();
    // Without the block, clearing and selecting would run OnSoundSelected, which overwrites the
    // remembered name and may play a sound.
    const QSignalBlocker block(sounds);
    sounds->clear();
    if (type == SOUND_SYSTEM) {
        for (const QString& name :
             SoundFileRules::ListSystemSounds(m_environment.systemSoundFolder))
            sounds->addItem(new CSortedItem(name));
    } else {
        for (const BuiltInSounds::Entry& entry : BuiltInSounds::Table()) {
            auto* item = new CSortedItem(BuiltInSounds::ShownName(entry));
            // The row shows the readable name; the resource name travels with it for PlaySound and
            // OnOK.
            item->setData(KEY_ROLE, QString::fromLatin1(entry.resource));
            sounds->addItem(item);
        }
    }
    // Sorted once when full rather than at every insertion: a folder may hold thousands.
    sounds->sortItems();
    // A reference, so that the fallback below also updates the remembered name. System and
    // built-in sounds each keep their own, so switching the type back and forth returns to the
    // same sound.
    QString& last = type == SOUND_SYSTEM ? m_lastSystemSound : m_lastBuiltInSound;
    int row = -1;
    for (int i = 0; i < sounds->count() && row < 0; ++i) {
        if (sounds->item(i)->text().compare(last, Qt::CaseInsensitive) == 0)
            row = i;
    }
    // The remembered sound may be gone or not set, and the first row stands in. An empty list
    // keeps row -1 and the remembered name.
    if (row < 0 && sounds->count() > 0) {
        row = 0;
        last = sounds->item(0)->text();
    }
    sounds->setCurrentRow(row);
}

QString CFSDSoundSelectDlg::RecentItemText(int index) const
{
    switch (m_showMode) {
    case SHOW_FILE_NAME:
        return CRecentSoundFiles::FileNameOf(m_recent.Path(index));
    case SHOW_CUSTOM_NAME:
        return m_recent.CustomName(index);
    default:
        return m_recent.Path(index);
    }
}

void CFSDSoundSelectDlg::FillRecentList()
{
    QListWidget* recent = RecentList();
    // Blocked so that the new selection neither starts a sound nor asks about a missing file.
    const QSignalBlocker block(recent);
    recent->clear();
    for (int i = 0; i < m_recent.Count(); ++i) {
        // Row i is entry i of m_recent, whatever text is shown; Rename, RemoveRecent and OnOK rely
        // on this.
        auto* item = new QListWidgetItem(RecentItemText(i));
        item->setData(KEY_ROLE, m_recent.Path(i));
        item->setToolTip(m_recent.Path(i));
        recent->addItem(item);
    }
    const QString typed = PathEdit()->text().trimmed();
    // The row of the path in the box is chosen when the list has it, otherwise the first; an empty
    // list ends with -1.
    int row = typed.isEmpty() ? -1 : m_recent.Find(typed);
    if (row < 0 && recent->count() > 0)
        row = 0;
    recent->setCurrentRow(row);
}

int CFSDSoundSelectDlg::SelectedRecent() const
{
    QListWidget* recent = RecentList();
    return recent ? recent->currentRow() : -1;
}

void CFSDSoundSelectDlg::OnSoundSelected()
{
    QListWidgetItem* item = SoundList()->currentItem();
    if (!item)
        return;
    (m_soundType == SOUND_SYSTEM ? m_lastSystemSound : m_lastBuiltInSound) = item->text();
    AutoPlaySelection();
}

void CFSDSoundSelectDlg::OnRecentSelected()
{
    const int row = SelectedRecent();
    if (row < 0)
        return;
    // A file gone since it was listed is offered for removal instead of being played.
    if (!QFileInfo::exists(m_recent.Path(row))) {
        AskRemoveMissing(row);
        return;
    }
    AutoPlaySelection();
}

void CFSDSoundSelectDlg::AutoPlaySelection()
{
    if (!m_autoPlay || !m_initialised)
        return;
    // PlaySound only stops a sound that is running, so the old one has to end first. If it has not
    // ended when the wait runs out, PlaySound stops it once more and the new one does not start.
    StopAndWait();
    PlaySound();
}

void CFSDSoundSelectDlg::StopAndWait()
{
    if (!CSoundPreview::IsPlaying())
        return;
    m_preview.Stop();
    // Messages are handled in each round so that the dialog still reacts while it waits; the end
    // of the sound is noticed after the current pause.
    for (int round = 0; round < STOP_WAIT_ROUNDS && CSoundPreview::IsPlaying(); ++round) {
        PumpWaitingMessages();
        std::this_thread::sleep_for(STOP_WAIT_PAUSE);
    }
}

// One command for both: while a sound plays it stops it, otherwise it plays the sound selected or
// typed now.
void CFSDSoundSelectDlg::PlaySound()
{
    if (CSoundPreview::IsPlaying()) {
        // The soft key reads "Play Sound" again when the thread has ended.
        m_preview.Stop();
        return;
    }
    // The flag goes up before the sound is looked up, so each refusal ahead of Start has to lower
    // it again, or the next call would take a sound to be playing and only stop it.
    CSoundPreview::PlayingFlag().store(1);
    QString sound;
    CSoundPreview::Kind kind = CSoundPreview::Kind::FILE;
    if (m_soundType == SOUND_SYSTEM || m_soundType == SOUND_BUILTIN) {
        QListWidgetItem* item = SoundList()->currentItem();
        if (item && m_soundType == SOUND_SYSTEM) {
            sound = SystemSoundFile(item->text());
            // A name whose file is gone gives the path it was looked for at, "not found".
            if (sound.isEmpty())
                sound = SystemSoundFolderList(m_environment.systemSoundFolder).value(0) +
                        item->text() + QStringLiteral(".wav");
        } else if (item) {
            sound = item->data(KEY_ROLE).toString();
            kind = CSoundPreview::Kind::BUILT_IN;
        } else {
            CSoundPreview::PlayingFlag().store(0);
            MessageBeep();
            return;
        }
    } else if (QApplication::focusWidget() == RecentList()) {
        // With the focus in the recent list its row counts; with the focus anywhere else, even on
        // "...", the path box does. OnOK chooses in the same way.
        const int row = SelectedRecent();
        if (row < 0) {
            CSoundPreview::PlayingFlag().store(0);
            MessageBeep();
            return;
        }
        sound = m_recent.Path(row);
    } else {
        sound = PathEdit()->text().trimmed();
    }
    if (kind == CSoundPreview::Kind::FILE) {
        unsigned problem = 0;
        const QFileInfo file(sound);
        if (sound.isEmpty())
            problem = IDS_ENTER_PATH;
        else if (!file.exists())
            problem = IDS_FILE_NOT_FOUND;
        else if (file.isDir())
            problem = IDS_PATH_IS_FOLDER;
        if (problem != 0) {
            CSoundPreview::PlayingFlag().store(0);
            ShowMessageBox(this, problem, MbIcon::Exclamation, MbButtons::Ok);
            return;
        }
    }
    m_playPath = sound;
    if (!m_preview.Start(kind, sound, GetSafeHwnd(), WM_PREVIEW_ENDED)) {
        MessageBeep();
        return;
    }
    m_softKeyBar.SetButtonText(ID_PLAY_SOUND,
                               LoadResString(IDS_STOP_SOUND, QStringLiteral("Stop")));
}

LRESULT CFSDSoundSelectDlg::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PREVIEW_ENDED) {
        // A newer sound may have begun since this one's thread posted its end.
        if (!CSoundPreview::IsPlaying())
            m_softKeyBar.SetButtonText(ID_PLAY_SOUND,
                                       LoadResString(IDS_PLAY_SOUND, QStringLiteral("Play Sound")));
        return 0;
    }
    return CDialog::OnMessage(message, wParam, lParam);
}

bool CFSDSoundSelectDlg::AskRemoveMissing(int index)
{
    const int answer = ShowMessageBox(
        this, IDS_FILE_MISSING_QUESTION, {m_recent.Path(index)}, MbIcon::Question, MbButtons::YesNo,
        QStringLiteral("This file may have been deleted.\nRemove it from the list?\n\n%s"));
    if (answer != IDYES)
        return false;
    RemoveRecent(index);
    return true;
}

void CFSDSoundSelectDlg::RemoveRecent(int index)
{
    QListWidget* recent = RecentList();
    if (index < 0 || index >= m_recent.Count())
        return;
    m_recent.Remove(index);
    {
        const QSignalBlocker block(recent);
        // takeItem gives up the item, so it is deleted here. Entry and row go together to keep the
        // rows in step with m_recent.
        delete recent->takeItem(index);
        // The row above is chosen: removing row 3 selects 2, removing row 0 selects the new row 0,
        // and removing the only row selects none. With signals blocked this starts no sound and
        // asks no further question.
        recent->setCurrentRow(recent->count() > 0 ? std::max(0, index - 1) : -1);
    }
    m_customNamesChanged = true;
}

bool CFSDSoundSelectDlg::AcceptFile(const QString& file)
{
    // The question is for files that should be WAV: the sound theme's own files are not.
    if (!file.endsWith(QStringLiteral(".oga"), Qt::CaseInsensitive) || m_soundType == SOUND_FILE) {
        // An .oga file passes unasked only as a system sound: "bell.oga" under System is taken,
        // while under Wav File it is tested like the rest, and the user decides when the test
        // fails.
        if (!SoundFileRules::IsRiffWave(file) &&
            ShowMessageBox(this, IDS_NOT_WAV_QUESTION, MbIcon::Question, MbButtons::YesNo,
                           QStringLiteral("This file may not be WAV.\nSelect it anyway?")) != IDYES)
            return false;
    }
    return true;
}

// m_resultName is set only after the checks for the type have passed; a refusal returns early and
// leaves the dialog open.
void CFSDSoundSelectDlg::OnOK()
{
    QString result;
    QString file;
    if (m_soundType == SOUND_SYSTEM || m_soundType == SOUND_BUILTIN) {
        QListWidgetItem* item = SoundList()->currentItem();
        if (!item) {
            ShowMessageBox(this, IDS_SELECT_SOUND, MbIcon::Exclamation, MbButtons::Ok);
            return;
        }
        if (m_soundType == SOUND_BUILTIN) {
            // The result is the resource name and not the text shown; OnInitDialog finds the shown
            // name from it again.
            result = item->data(KEY_ROLE).toString();
        } else {
            result = item->text();
            file = SystemSoundFile(result);
            if (!AcceptFile(file))
                return;
        }
    } else if (QApplication::focusWidget() == RecentList()) {
        const int row = SelectedRecent();
        if (row < 0) {
            ShowMessageBox(this, IDS_SELECT_SOUND, MbIcon::Exclamation, MbButtons::Ok);
            return;
        }
        const QFileInfo info(m_recent.Path(row));
        if (!info.exists()) {
            // Whatever the answer, the dialog stays open, as this entry cannot be the result.
            AskRemoveMissing(row);
            return;
        }
        if (info.isDir()) {
            ShowMessageBox(this, IDS_PATH_IS_FOLDER, MbIcon::Exclamation, MbButtons::Ok);
            PathEdit()->setFocus(Qt::OtherFocusReason);
            return;
        }
        result = m_recent.Path(row);
        if (!AcceptFile(result))
            return;
    } else {
        result = PathEdit()->text().trimmed();
        unsigned problem = 0;
        const QFileInfo info(result);
        // A typed path may hold anything, so an empty text and refused characters are ruled out
        // before the file is looked for.
        if (result.isEmpty())
            problem = IDS_ENTER_PATH;
        else if (SoundFileRules::HasRefusedCharacters(result))
            problem = IDS_REFUSED_CHARACTERS;
        else if (!info.exists())
            problem = IDS_FILE_NOT_FOUND;
        else if (info.isDir())
            problem = IDS_PATH_IS_FOLDER;
        if (problem != 0) {
            ShowMessageBox(this, problem, MbIcon::Exclamation, MbButtons::Ok);
            PathEdit()->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (!AcceptFile(result))
            return;
    }
    if (m_soundType == SOUND_FILE)
        m_recent.MoveToTop(result);
    m_resultName = result;
    EndDialog(IDOK);
}

void CFSDSoundSelectDlg::OnCancel()
{
    unsigned question = 0;
    if (PathEdit() && PathEdit()->isModified())
        question = IDS_OPTIONS_MODIFIED;
    else if (m_customNamesChanged)
        question = IDS_NAMES_MODIFIED;
    if (question != 0 && ShowMessageBox(this, question, MbIcon::Question, MbButtons::YesNo,
                                        QStringLiteral("Discard the changes?")) != IDYES) {
        PathEdit()->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_playPath.clear();
    m_customNamesChanged = false;
    EndDialog(IDCANCEL);
}

// StopAndWait returns at once when nothing plays; otherwise closing can take about three seconds.
void CFSDSoundSelectDlg::done(int result)
{
    // The sound ends with the dialog, before the opener looks at the result.
    StopAndWait();
    CDialog::done(result);
}

void CFSDSoundSelectDlg::OnUpdateCommand(CCmdUI& cmdUI)
{
    const bool file = m_soundType == SOUND_FILE;
    const int id = cmdUI.Id();
    if (id == ID_EDIT_CUT || id == ID_EDIT_COPY || id == ID_EDIT_PASTE) {
        QLineEdit* path = PathEdit();
        EditCommands::Update(cmdUI, file && path && path->hasFocus() ? path : nullptr);
        return;
    }
    switch (id) {
    case ID_AUTO_PLAY:
        cmdUI.SetCheck(m_autoPlay);
        break;
    case ID_SHOW_FULL_PATH:
    case ID_SHOW_FILE_NAME:
    case ID_SHOW_CUSTOM_NAMES: {
        const int mode = id == ID_SHOW_FULL_PATH   ? SHOW_FULL_PATH
                         : id == ID_SHOW_FILE_NAME ? SHOW_FILE_NAME
                                                   : SHOW_CUSTOM_NAME;
        cmdUI.Enable(file);
        cmdUI.SetCheck(mode == m_showMode);
        break;
    }
    case ID_RENAME:
        cmdUI.Enable(file && m_showMode == SHOW_CUSTOM_NAME && SelectedRecent() >= 0);
        break;
    case ID_REMOVE:
        cmdUI.Enable(file && SelectedRecent() >= 0);
        break;
    case ID_SOUND_PROPERTY: {
        bool enable = false;
        // Follows the choice ShowProperty makes: the path box when it has the focus, otherwise the
        // recent row. A row is enough here; whether its file still exists is tested when the
        // command runs.
        if (file && PathEdit()->hasFocus()) {
            const QFileInfo info(PathEdit()->text().trimmed());
            enable = info.exists() && !info.isDir();
        } else {
            enable = file && SelectedRecent() >= 0;
        }
        cmdUI.Enable(enable);
        break;
    }
    default:
        break;
    }
}

void CFSDSoundSelectDlg::OnCommand(int id)
{
    switch (id) {
    case ID_PLAY_SOUND:
        PlaySound();
        return;
    case ID_AUTO_PLAY:
        m_autoPlay = !m_autoPlay;
        return;
    case ID_SHOW_FULL_PATH:
    case ID_SHOW_FILE_NAME:
    case ID_SHOW_CUSTOM_NAMES: {
        const int mode = id == ID_SHOW_FULL_PATH   ? SHOW_FULL_PATH
                         : id == ID_SHOW_FILE_NAME ? SHOW_FILE_NAME
                                                   : SHOW_CUSTOM_NAME;
        if (m_soundType == SOUND_FILE && mode != m_showMode) {
            m_showMode = mode;
            // Refilling changes the selection as well as the texts: it goes to the path in the box
            // or to the first row, not back to the row chosen before.
            FillRecentList();
        }
        return;
    }
    case ID_RENAME:
        Rename();
        return;
    case ID_REMOVE:
        if (m_soundType == SOUND_FILE)
            RemoveRecent(SelectedRecent());
        return;
    case ID_SOUND_PROPERTY:
        ShowProperty();
        return;
    case IDC_BROWSE:
        Browse();
        return;
    default:
        break;
    }
    if (EditCommands::IsEditCommand(id)) {
        QLineEdit* path = PathEdit();
        // An edit command that ran marks the box as changed, so that OnCancel asks. With the other
        // types the command ends here without effect.
        if (m_soundType == SOUND_FILE && EditCommands::Run(id, path))
            path->setModified(true);
        return;
    }
    CDialog::OnCommand(id);
}

void CFSDSoundSelectDlg::Rename()
{
    const int row = SelectedRecent();
    // Only custom names can be edited, and the row's text is the custom name only in that mode.
    if (m_soundType != SOUND_FILE || m_showMode != SHOW_CUSTOM_NAME || row < 0)
        return;
    CFSDRenameDlg rename(this);
    rename.SetText(RecentList()->item(row)->text());
    if (rename.DoModal() != IDOK)
        return;
    m_recent.SetCustomName(row, rename.Text());
    // The name is kept in m_recent and the row is only brought up to date, without a signal that
    // could play the sound.
    const QSignalBlocker block(RecentList());
    RecentList()->item(row)->setText(rename.Text());
    RecentList()->setCurrentRow(row);
    m_customNamesChanged = true;
}

void CFSDSoundSelectDlg::ShowProperty()
{
    QString path;
    if (PathEdit()->hasFocus())
        path = PathEdit()->text().trimmed();
    else if (SelectedRecent() >= 0)
        path = m_recent.Path(SelectedRecent());
    const QFileInfo info(path);
    if (!path.isEmpty() && info.exists() && !info.isDir())
        SoundBrowse::ShowFileProperty(this, path);
}

void CFSDSoundSelectDlg::Browse()
{
    const QString start = SoundFileRules::StartingFolder(PathEdit()->text());
    const QString filter = LoadResString(IDS_BROWSE_FILTER, QStringLiteral("All Files(*.*)|*.*||"));
    const QString title = LoadResString(IDS_BROWSE_TITLE, QStringLiteral("Open"));
    if (const std::optional<QString> chosen =
            SoundBrowse::BrowseSoundFile(this, start, filter, title)) {
        PathEdit()->setText(*chosen);
        // setText clears the modified mark, so it is set by hand; a chosen file counts as a change
        // for OnCancel.
        PathEdit()->setModified(true);
    }
    // With the focus on "..." and not in the recent list, PlaySound and OnOK take the path just
    // chosen.
    if (QWidget* browse = GetDlgItem(IDC_BROWSE))
        browse->setFocus(Qt::OtherFocusReason);
}

void CFSDSoundSelectDlg::OnSize(int width, int height)
{
    CDialog::OnSize(width, height);
    QLineEdit* path = PathEdit();
    QWidget* browse = GetDlgItem(IDC_BROWSE);
    QListWidget* recent = RecentList();
    QListWidget* sounds = SoundList();
    if (!path || !browse || !recent || !sounds)
        return;
    const QRect area = TemplateArea();
    // "..." keeps its size at the right edge, level with the path box, which fills the rest.
    QRect button = browse->geometry();
    // The button goes first, as the box is fitted to its left edge. With area.right() at 239, a
    // button 20 wide spans 215 to 234.
    button.moveTopRight(QPoint(area.right() - EDGE, path->y()));
    browse->setGeometry(button);
    QRect box = path->geometry();
    // QRect::right() is the last pixel inside, hence the extra 1: a button starting at 215 ends
    // the box at 212 and leaves 213 and 214 free.
    box.setRight(button.left() - BESIDE - 1);
    path->setGeometry(box);
    QRect list = recent->geometry();
    list.setBottomRight(QPoint(area.right() - EDGE, area.bottom() - EDGE));
    recent->setGeometry(list);
    // The sound list takes the place of the path box and the recent list together, since ShowType
    // does not show them at the same time.
    QRect all(path->geometry().topLeft(), QPoint(area.right() - EDGE, area.bottom() - EDGE));
    sounds->setGeometry(all);
}
