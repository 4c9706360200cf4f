// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/SetEditActionDlg.h"

#include "filesel/sound/BuiltInSounds.h"
#include "filesel/sound/RecentSoundFiles.h"
#include "filesel/ui/controls/SelectionControls.h"
#include "filesel/ui/pickers/FSDSoundSelectDlg.h"
#include "output/AlarmLevel.h"
#include "output/NotificationDevices.h"
#include "output/SoundPath.h"
#include "platform/clock/SystemClock.h"
#include "platform/resource/ResourceModule.h"
#include "platform/store/Profile.h"
#include "platform/ui/MessageBox.h"
#include "settings/SettingNames.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

#include <thread>

namespace {

// Edits a working copy of an action record through the controls of a dialog and plays it on an
// engine the dialog owns. OnInitDialog carries the record into the controls and CollectControls
// carries them back, both for a try-out and for OK; the sound picker writes its result into the
// record directly. TryOut sets m_playing, and the handler of WM_ACTION_FINISHED clears it.
// StopTryOut therefore has to keep handling messages while it waits, and it runs before the
// controls are collected for OK.
const QString SETTINGS = QLatin1String(SettingNames::SETTINGS_SECTION);

// The wait for a try-out to end: this many rounds of handling messages and a pause.
constexpr int STOP_WAIT_ROUNDS = 15;
// Together with the rounds this limits the wait to 15 x 200 ms, about 3 seconds.
constexpr auto STOP_WAIT_PAUSE = std::chrono::milliseconds(200);

// A slot is offered when its pattern text holds at least two numbers.
bool IsUsableSlot(const QString& data)
{
    QString text = data.trimmed();
    if (text.isEmpty())
        return false;
    // A closing comma separates nothing, so it goes before the count. "100," becomes "100", holds
    // no comma and is refused; "100,200," becomes "100,200" and is accepted.
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    return text.count(QLatin1Char(',')) >= 1;
}

}  // namespace

// The environment is moved into its member first, and the later members read that member, never
// the emptied parameter. Its devices and profile pointers are dereferenced here, so they must not
// be null. The output keeps the address of the alert devices and the engine gets the address of
// the output; the declaration order in the class builds them in that sequence and destroys the
// engine first.
CSetEditActionDlg::CSetEditActionDlg(Environment environment, const CActionRecord& record,
                                     QWidget* parent)
    : CSetDialogBase(IDD_SET_EDIT_ACTION, parent), m_environment(std::move(environment)),
      m_record(record), m_alertDevices(*m_environment.devices, *m_environment.profile),
      m_output(CAlertRunner::Context{m_environment.store, m_environment.state, &m_alertDevices,
                                     m_environment.audioServer, m_environment.systemSoundFolder, {}},
               CAlarmOutput::Parts{}),
      m_engine(CSystemClock::Instance(), &m_output)
{
    RegisterSelectionControlClasses();
    m_engine.SetWakeUps(WakeUps::Never);
}

// OnCancel makes no call to end the try-out, so on that path this is the place that does. After OK
// the try-out has normally ended already, and the call just switches the LEDs off again.
CSetEditActionDlg::~CSetEditActionDlg()
{
    // The try-out ends with the dialog, and no device is left on.
    StopTryOut();
}

bool CSetEditActionDlg::OnInitDialog()
{
    CreateSoftKeyBar(IDR_MENUBAR_END_ACTION);
    auto* ledList = Item<QComboBox>(IDC_LED_LIST);
    auto* vibrationList = Item<QComboBox>(IDC_VIBRATION_LIST);
    auto* led = Item<QAbstractButton>(IDC_LED);
    auto* vibration = Item<QAbstractButton>(IDC_VIBRATION);
    auto* sound = Item<QAbstractButton>(IDC_SOUND);
    auto* spin = Item<QSpinBox>(IDC_REPEAT_SPIN);
    auto* repeat = Item<QLineEdit>(IDC_REPEAT);
    auto* volume = Item<QSlider>(IDC_VOLUME);
    auto* rise = Item<QLineEdit>(IDC_RISE);
    auto* pausePlayers = Item<QAbstractButton>(IDC_PAUSE_PLAYERS);
    auto* alsoSpeaker = Item<QAbstractButton>(IDC_ALSO_SPEAKER);
    // One missing control fails the whole dialog here, which is why the code below uses these
    // pointers without testing them.
    if (!ledList || !vibrationList || !led || !vibration || !sound || !spin || !repeat || !volume ||
        !rise || !pausePlayers || !alsoSpeaker)
        return false;
    for (QAbstractButton* box : {led, vibration, sound, pausePlayers, alsoSpeaker})
        box->setCheckable(true);
    pausePlayers->setChecked(m_record.m_pausePlayers != 0);
    alsoSpeaker->setChecked(m_record.m_alsoBuiltinSpeaker != 0);
    FillDeviceList(ledList);
    FillDeviceList(vibrationList);

    // The message about a deleted pattern appears only if the output concerned was switched on. A
    // lost pattern of an output that was off is replaced without a word.
    bool warn = false;
    bool ledOn = (m_record.m_playMode & CActionRecord::PLAY_LED) != 0;
    // With ACTION_PATTERN and slot 3, for example, the selection fails once the data of slot 3 is
    // no longer usable, because FillDeviceList then adds no item for it. The LED falls back to ON
    // and the vibrator, below, to BLINK, and the output is unchecked so that the substitute does
    // not run unasked.
    if (!SelectDeviceItem(ledList, m_record.m_ledAction, m_record.m_ledPattern)) {
        ledList->setCurrentIndex(ledList->findData(ITEM_ON));
        warn = warn || ledOn;
        ledOn = false;
    }
    bool vibrationOn = (m_record.m_playMode & CActionRecord::PLAY_VIBRATION) != 0;
    if (!SelectDeviceItem(vibrationList, m_record.m_vibrationAction, m_record.m_vibrationPattern)) {
        vibrationList->setCurrentIndex(vibrationList->findData(ITEM_BLINK));
        warn = warn || vibrationOn;
        vibrationOn = false;
    }
    led->setChecked(ledOn);
    ledList->setEnabled(ledOn);
    vibration->setChecked(vibrationOn);
    vibrationList->setEnabled(vibrationOn);

    CNotificationDevices& devices = *m_environment.devices;
    // A negative index means that no device is assigned. The play bit leaves the working copy as
    // well as the check box, and the disabled box keeps CollectControls from setting it again.
    if (devices.GetLedDeviceIndex() < 0) {
        m_record.m_playMode &= ~uint32_t(CActionRecord::PLAY_LED);
        led->setChecked(false);
        led->setEnabled(false);
        ledList->setEnabled(false);
    }
    if (devices.GetVibratorDeviceIndex() < 0) {
        m_record.m_playMode &= ~uint32_t(CActionRecord::PLAY_VIBRATION);
        vibration->setChecked(false);
        vibration->setEnabled(false);
        vibrationList->setEnabled(false);
    }
    if (warn)
        ShowMessageBox(this, IDS_PATTERN_DELETED, MbIcon::Exclamation, MbButtons::Ok);

    // A missing sound clears the check box but leaves type and path in the record, so the name
    // still shows which sound was meant.
    bool soundOn = (m_record.m_playMode & CActionRecord::PLAY_SOUND) != 0;
    if (soundOn && !SoundExists()) {
        ShowMessageBox(this, IDS_SOUND_NOT_FOUND, {m_record.m_soundFilePath}, MbIcon::Exclamation,
                       MbButtons::Ok,
                       QStringLiteral("The sound was not found, so the [Sound] check box has "
                                      "been unchecked.\n\n%s"));
        soundOn = false;
    }
    sound->setChecked(soundOn);
    EnableSoundControls(soundOn);

    // The spin is the pair of arrows beside the repeat count; the count box shows the number.
    spin->setRange(REPEAT_MIN, REPEAT_MAX);
    // Hides the number field inside the spin box, since the separate count box already shows the
    // value.
    if (auto* inner = spin->findChild<QLineEdit*>())
        inner->setVisible(false);
    // The low 16 bits are taken and the spin's range limits them: 0x10005 shows as 5, and 0 shows
    // as 1. This comes before the signal is connected, so filling the value marks nothing as
    // modified.
    spin->setValue(int(m_record.m_repeatCount & 0xFFFF));
    repeat->setText(QString::number(spin->value()));
    repeat->setValidator(new QIntValidator(0, 999, repeat));
    connect(spin, &QSpinBox::valueChanged, this, [this, repeat](int value) {
        const QSignalBlocker block(repeat);
        repeat->setText(QString::number(value));
        SetModified();
    });
    // textEdited reports typing and not setText, so the handler does not answer the spin's own
    // updates.
    connect(repeat, &QLineEdit::textEdited, this, [this, spin](const QString& text) {
        // A typed count moves the spin, within its range.
        const QSignalBlocker block(spin);
        // The spin's signal is blocked because its handler would rewrite the text being typed:
        // clearing the box gives 0, clamped to 1, and a "1" would appear at once. CollectControls
        // reads the spin and not this box, so a typed 250 is stored as 100.
        spin->setValue(std::clamp(text.toInt(), REPEAT_MIN, REPEAT_MAX));
        if (m_initialised)
            SetModified();
    });

    volume->setRange(VOLUME_MIN, VOLUME_MAX);
    volume->setPageStep(1);
    volume->setTickPosition(QSlider::TicksBelow);
    // A stored volume of another scale shows as the nearest level.
    volume->setValue(PlayLevel(m_record.m_playVolume));
    rise->setValidator(new QIntValidator(0, int(CActionRecord::MAX_RISE_SECONDS), rise));
    rise->setMaxLength(2);
    // A stored rise above the maximum is shown as the maximum, and that is what CollectControls
    // then takes over.
    rise->setText(QString::number(
        std::min(m_record.m_riseSeconds, CActionRecord::MAX_RISE_SECONDS)));
    connect(rise, &QLineEdit::textEdited, this, [this] {
        if (m_initialised)
            SetModified();
    });
    SetDlgItemText(IDC_SOUND_NAME, ShownSoundName());

    // The activated signal comes from a choice by the user, not from setCurrentIndex, so selecting
    // items in code does not mark the dialog as modified.
    connect(ledList, &QComboBox::activated, this, [this] { SetModified(); });
    connect(vibrationList, &QComboBox::activated, this, [this] { SetModified(); });

    FitButtonTexts();
    // The grid has two columns; a control that fills a row alone is named twice to keep the pairs
    // aligned.
    SetupFocusGrid(2, {IDC_LED, IDC_LED_LIST,              //
                       IDC_VIBRATION, IDC_VIBRATION_LIST,  //
                       IDC_SOUND, IDC_SOUND_SELECT,        //
                       IDC_REPEAT, IDC_REPEAT_SPIN,        //
                       IDC_VOLUME, IDC_VOLUME,             //
                       IDC_RISE, IDC_RISE,                 //
                       IDC_PAUSE_PLAYERS, IDC_PAUSE_PLAYERS,  //
                       IDC_ALSO_SPEAKER, IDC_ALSO_SPEAKER});
    // Cleared after all the filling above, so that opening the dialog does not count as a change.
    // The handlers of the two text boxes start to report changes once m_initialised is set.
    SetModified(false);
    m_initialised = true;
    // Ties the engine to this window, whose OnMessage handles the end of an action.
    m_engine.SetOwner(GetSafeHwnd());
    return true;
}

// Both lists offer the same slots. The item data, not the position, says what an item means,
// because unusable slots are left out: if slot 2 is unusable, slot 3 stands at position 3 instead
// of 4.
void CSetEditActionDlg::FillDeviceList(QComboBox* list)
{
    list->addItem(LoadResString(IDS_LED_ON, QStringLiteral("ON")), ITEM_ON);
    list->addItem(LoadResString(IDS_BLINK, QStringLiteral("BLINK")), ITEM_BLINK);
    const CProfile& profile = *m_environment.profile;
    for (int slot = 1; slot <= SettingNames::LED_PATTERN_COUNT; ++slot) {
        if (!IsUsableSlot(profile.GetProfileString(SETTINGS, SettingNames::LedPatternDataName(slot),
                                                   QString())))
            continue;
        QString name =
            profile.GetProfileString(SETTINGS, SettingNames::LedPatternNameName(slot), QString());
        // A slot without a name gets a stock one, found by counting up from the first string id.
        // The ids of these names must therefore stay consecutive and in slot order.
        if (name.isEmpty())
            name = LoadResString(IDS_PATTERN_LONG_ONCE + unsigned(slot - 1));
        list->addItem(name, slot);
    }
}

bool CSetEditActionDlg::SelectDeviceItem(QComboBox* list, uint32_t action, int32_t pattern)
{
    int value = 0;
    switch (action) {
    case CActionRecord::ACTION_ON:
        value = ITEM_ON;
        break;
    case CActionRecord::ACTION_BLINK:
        value = ITEM_BLINK;
        break;
    case CActionRecord::ACTION_PATTERN:
        // Without this check a stored slot of 0 or -1 would match the item data of BLINK or ON and
        // select the wrong kind of action.
        if (pattern < 1 || pattern > SettingNames::LED_PATTERN_COUNT)
            return false;
        value = pattern;
        break;
    default:
        return false;
    }
    const int index = list->findData(value);
    if (index < 0)
        return false;
    list->setCurrentIndex(index);
    return true;
}

// What counts as existing depends on the type: a built-in sound must be in the table, a system
// sound must resolve to a path, and the rest must name a file on disk. An empty path of the last
// kind is reported as missing.
bool CSetEditActionDlg::SoundExists() const
{
    switch (m_record.m_soundType) {
    case CActionRecord::SOUND_BUILTIN:
        return BuiltInSounds::GetBuiltInSoundName(m_record.m_soundFilePath).has_value();
    case CActionRecord::SOUND_SYSTEM:
        return !ResolveSoundPath(CActionRecord::SOUND_SYSTEM, m_record.m_soundFilePath,
                                 m_environment.systemSoundFolder)
                    .isEmpty();
    default:
        return !m_record.m_soundFilePath.isEmpty() && QFileInfo::exists(m_record.m_soundFilePath);
    }
}

// A built-in sound is shown by its display name, or by its stored name if the table has no entry.
// Other types must come back as the bare path, because CollectControls reads the label's text back
// into the record.
QString CSetEditActionDlg::ShownSoundName() const
{
    if (m_record.m_soundType == CActionRecord::SOUND_BUILTIN) {
        if (const std::optional<QString> shown =
                BuiltInSounds::GetBuiltInSoundName(m_record.m_soundFilePath))
            return *shown;
    }
    return m_record.m_soundFilePath;
}

void CSetEditActionDlg::EnableSoundControls(bool on)
{
    // Walks the ids 1107 to 1115, from the sound name to the volume slider, and skips those
    // without a control. It relies on the numbering in the class: an unrelated control given an id
    // in this range would be switched along with the sound.
    for (int id = IDC_SOUND_NAME; id <= IDC_VOLUME; ++id) {
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(on);
    }
    // The rise's ids follow the vibration box's, which is no sound control.
    for (int id :
         {IDC_RISE_LABEL, IDC_RISE, IDC_RISE_UNIT, IDC_PAUSE_PLAYERS, IDC_ALSO_SPEAKER}) {
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(on);
    }
}

bool CSetEditActionDlg::IsChecked(int id) const
{
    auto* button = Item<QAbstractButton>(id);
    return button && button->isChecked();
}

int CSetEditActionDlg::VolumeLevel() const
{
    auto* volume = Item<QSlider>(IDC_VOLUME);
    return volume ? volume->value() : VOLUME_MIN;
}

// Brings the working copy up to date with the controls. The list choices are taken even for an
// output that is unchecked, so its setting survives until it is switched on again.
void CSetEditActionDlg::CollectControls()
{
    m_record.m_playMode =
        (IsChecked(IDC_LED) ? uint32_t(CActionRecord::PLAY_LED) : 0u) |
        (IsChecked(IDC_VIBRATION) ? uint32_t(CActionRecord::PLAY_VIBRATION) : 0u) |
        (IsChecked(IDC_SOUND) ? uint32_t(CActionRecord::PLAY_SOUND) : 0u);
    m_record.m_ledCount = 1;
    m_record.m_vibrationCount = 1;
    const auto fromList = [this](int listId, uint32_t& action, int32_t& pattern) {
        auto* list = Item<QComboBox>(listId);
        if (!list || list->currentIndex() < 0) {
            action = 0;
            pattern = 0;
            return;
        }
        const int value = list->currentData().toInt();
        // ON and BLINK leave the slot number as it was; the action alone tells whether the slot is
        // used.
        if (value == ITEM_ON) {
            action = CActionRecord::ACTION_ON;
        } else if (value == ITEM_BLINK) {
            action = CActionRecord::ACTION_BLINK;
        } else {
            action = CActionRecord::ACTION_PATTERN;
            pattern = value;
        }
    };
    fromList(IDC_LED_LIST, m_record.m_ledAction, m_record.m_ledPattern);
    fromList(IDC_VIBRATION_LIST, m_record.m_vibrationAction, m_record.m_vibrationPattern);
    if (auto* spin = Item<QSpinBox>(IDC_REPEAT_SPIN))
        m_record.m_repeatCount = uint32_t(spin->value());
    // The step is a fifth of the 32-bit range: level 3 gives 0x99999999 and level 5 exactly
    // 0xFFFFFFFF. A sixth level would overflow, so VOLUME_MAX and VOLUME_STEP have to change
    // together.
    m_record.m_playVolume = uint32_t(VolumeLevel()) * VOLUME_STEP;
    // An empty box converts to 0, which means no rise.
    if (auto* rise = Item<QLineEdit>(IDC_RISE))
        m_record.m_riseSeconds = uint32_t(std::clamp(rise->text().toInt(), 0,
                                                     int(CActionRecord::MAX_RISE_SECONDS)));
    m_record.m_pausePlayers = IsChecked(IDC_PAUSE_PLAYERS);
    m_record.m_alsoBuiltinSpeaker = IsChecked(IDC_ALSO_SPEAKER);
    const QString shown = GetDlgItemText(IDC_SOUND_NAME);
    if (m_record.m_soundType == CActionRecord::SOUND_BUILTIN) {
        // A name the table no longer knows leaves the stored resource name as it is.
        if (const std::optional<QString> resource = BuiltInSounds::GetBuiltInSoundResource(shown))
            m_record.m_soundFilePath = *resource;
    } else {
        m_record.m_soundFilePath = shown;
    }
}

void CSetEditActionDlg::OnControlCommand(int id)
{
    switch (id) {
    case IDC_LED:
    case IDC_VIBRATION:
        if (QWidget* list = GetDlgItem(id == IDC_LED ? IDC_LED_LIST : IDC_VIBRATION_LIST))
            list->setEnabled(IsChecked(id));
        SetModified();
        break;
    case IDC_SOUND:
        EnableSoundControls(IsChecked(IDC_SOUND));
        SetModified();
        break;
    case IDC_PAUSE_PLAYERS:
    case IDC_ALSO_SPEAKER:
        SetModified();
        break;
    // ChooseSound marks the change itself, and only after OK in the picker.
    case IDC_SOUND_SELECT:
        ChooseSound();
        break;
    default:
        break;
    }
}

void CSetEditActionDlg::ChooseSound()
{
    CProfile& profile = *m_environment.profile;
    CFSDSoundSelectDlg select(
        CFSDSoundSelectDlg::Environment{m_environment.systemSoundFolder, m_environment.audioServer},
        this);
    select.SetAutoPlay(profile.GetProfileInt(SETTINGS, SettingNames::SOUND_AUTO_PLAY.name,
                                             SettingNames::SOUND_AUTO_PLAY.defaultValue) != 0);
    select.SetRecentFiles(CRecentSoundFiles::Parse(
        profile.GetProfileString(SETTINGS, SettingNames::RECENT_USED_FILE_LIST.name,
                                 SettingNames::RECENT_USED_FILE_LIST.defaultValue)));
    select.SetShowMode(
        profile.GetProfileInt(SETTINGS, SettingNames::RECENT_USED_FILE_LIST_SHOW_MODE.name,
                              SettingNames::RECENT_USED_FILE_LIST_SHOW_MODE.defaultValue));
    // A type outside the known range is not handed over, and the picker starts with its own
    // default.
    if (m_record.m_soundType >= CActionRecord::SOUND_SYSTEM &&
        m_record.m_soundType <= CActionRecord::SOUND_WAVE_FILE)
        select.SetSoundType(m_record.m_soundType);
    select.SetSoundName(m_record.m_soundFilePath);
    const bool ok = select.DoModal() == IDOK;
    if (ok) {
        const uint32_t type = select.SoundType();
        // Name and type are both set before the label is refreshed, because ShownSoundName decides
        // by the type how to read the name.
        m_record.m_soundFilePath = select.ResultName();
        m_record.m_soundType =
            (type >= CActionRecord::SOUND_SYSTEM && type <= CActionRecord::SOUND_WAVE_FILE)
                ? type
                : CActionRecord::SOUND_NONE;
        SetDlgItemText(IDC_SOUND_NAME, ShownSoundName());
        SetModified();
    }
    // The recent list is written after OK, and also after a cancel if the user changed custom
    // names in it.
    if (ok || select.CustomNamesChanged())
        profile.WriteProfileString(SETTINGS, SettingNames::RECENT_USED_FILE_LIST.name,
                                   select.RecentFiles().Text());
    // Auto-play and the show mode are preferences of the picker, not part of the action, so they
    // are kept even when it was cancelled.
    profile.WriteProfileInt(SETTINGS, SettingNames::SOUND_AUTO_PLAY.name,
                            select.AutoPlay() ? 1 : 0);
    profile.WriteProfileInt(SETTINGS, SettingNames::RECENT_USED_FILE_LIST_SHOW_MODE.name,
                            select.ShowMode());
    if (QWidget* button = GetDlgItem(IDC_SOUND_SELECT))
        button->setFocus(Qt::OtherFocusReason);
}

void CSetEditActionDlg::OnUpdateCommand(CCmdUI& cmdUI)
{
    Q_UNUSED(cmdUI);
}

void CSetEditActionDlg::OnCommand(int id)
{
    switch (id) {
    case ID_PLAY_ACTION:
        TryOut();
        return;
    case ID_STOP_LED_VIBRATION:
        StopTryOut();
        return;
    default:
        CSetDialogBase::OnCommand(id);
    }
}

void CSetEditActionDlg::SetPlayKeyText(const QString& text)
{
    // The message carries the address of the caller's string, often a temporary. That works
    // because SendMessage returns after the handler has run; a posted message would arrive when
    // the string is gone.
    SendMessage(GetSafeHwnd(), WM_SET_SOFTKEY_TEXT, 0, reinterpret_cast<LPARAM>(&text));
}

// The same key starts and stops: a call during a try-out ends it. The controls are collected
// first, so the user hears the current settings and not the ones last stored.
void CSetEditActionDlg::TryOut()
{
    if (m_playing) {
        StopTryOut();
        return;
    }
    CollectControls();
    SetPlayKeyText(LoadResString(IDS_STOP, QStringLiteral("Stop")));
    // Set before the engine starts, so that an end reported during PlayAction is not overwritten
    // afterwards.
    m_playing = true;
    m_engine.PlayAction(m_record, false);
}

// Asks the engine to stop and waits for the finish message. OnMessage clears m_playing, so without
// handling messages here the loop would run through all its rounds. If no message comes, the wait
// gives up with m_playing still set.
void CSetEditActionDlg::StopTryOut()
{
    if (m_playing) {
        m_engine.StopOutput();
        for (int round = 0; round < STOP_WAIT_ROUNDS && m_playing; ++round) {
            PumpWaitingMessages();
            if (!m_playing)
                break;
            std::this_thread::sleep_for(STOP_WAIT_PAUSE);
        }
    }
    // Outside the condition on purpose: the stop command also darkens the LEDs when no try-out is
    // running.
    m_environment.devices->AllLedsOff();
}

LRESULT CSetEditActionDlg::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SET_SOFTKEY_TEXT:
        // The address belongs to the sender and is valid during this call only; a null one leaves
        // the key as it is.
        if (lParam != 0)
            SoftKeyBar().SetButtonText(ID_PLAY_ACTION, *reinterpret_cast<const QString*>(lParam));
        return 0;
    case WM_ACTION_FINISHED:
        m_playing = false;
        SetPlayKeyText(LoadResString(IDS_PLAY_ACTION, QStringLiteral("Play")));
        return 0;
    default:
        return CSetDialogBase::OnMessage(message, wParam, lParam);
    }
}

bool CSetEditActionDlg::OnApply()
{
    // The try-out ends, and every device goes off, before the dialog closes.
    StopTryOut();
    // Collected after the stop, because the wait handles messages and the controls may still
    // change during it.
    CollectControls();
    return true;
}

void CSetEditActionDlg::OnCancel()
{
    // No handler is connected to the volume slider, so its change is found here by comparing it
    // with the working copy. This must come before the base class handles the cancel with the
    // modified mark.
    if (uint32_t(VolumeLevel()) * VOLUME_STEP != m_record.m_playVolume)
        SetModified();
    CSetDialogBase::OnCancel();
}
