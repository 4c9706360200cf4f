// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/AlarmRinger.h"
#include "app/AlertNotifications.h"
#include "app/ApplicationId.h"
#include "app/ControlService.h"
#include "app/LauncherProgress.h"
#include "app/MachineOutput.h"
#include "platform/phone/KdeConnect.h"
#include "app/MainFrame.h"
#include "app/PanelTemplates.h"
#include "app/SpokenStatus.h"
#include "app/StoreNotice.h"
#include "count/TimeChangeWatch.h"
#include "count/TimerCount.h"
#include "count/TimerEngine.h"
#include "filesel/chooser/FileSelectPreferences.h"
#include "output/ActionDefaults.h"
#include "output/ActionRecord.h"
#include "output/NotificationDevices.h"
#include "panels/PanelAlarm.h"
#include "panels/PanelHost.h"
#include "panels/PanelPreset.h"
#include "panels/PanelSimple.h"
#include "panels/PanelTenKey.h"
#include "panels/PanelTenKeyWide.h"
#include "platform/autostart/AutostartEntry.h"
#include "platform/store/Profile.h"
#include "res/ResourceIds.h"
#include "settings/DisplayFormatList.h"
#include "settings/SettingNames.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>

class CRegistryStore;
class CWindowSight;
class IClock;
class IEngineOutput;

// What the application is started with. Tests give their own store, clock and output.
struct CAppEnvironment
{
    CRegistryStore* store = nullptr;  // required; owned by the caller
    const IClock* clock = nullptr;    // null: the system clock
    IEngineOutput* output = nullptr;  // null: the machine's real alarm output
    QSize windowSize;                 // empty: the default window size
    bool showWindow = true;           // false leaves the frame hidden (tests)
    bool startMinimized = false;      // the frame is shown minimised (a quiet start at login)
    QString helpPage;                 // empty: the installed help page
    DeviceRoots deviceRoots;          // where the LEDs, vibrators and backlight are found
};

// Command ids of the main menu and of the panels' menus.
enum AppCommand : int
{
};

// The application object: owns everything that lives as long as the program, runs the
// start-up and exit sequences, creates the panels by screen shape, shows one at a time and
// answers the commands of the main menu.
class CTimerApp : public QObject, public IPanelHost
{
    Q_OBJECT

public:
    // PHONE_AT_END_POINT: what is done to the user's phones at an end point.
    static constexpr int PHONE_RING = 1;
    static constexpr int PHONE_PING = 2;

    explicit CTimerApp(CAppEnvironment environment);
    ~CTimerApp() override;

    bool InitInstance();
    int ExitInstance();

    void ShowSimplePanel();
    // False where the screen's shape has no such panel (a square screen).
    bool ShowCustomAlarmPanel();
    bool ShowAlarmClockPanel();
    void ShowCurrentPanel();
    // A panel asked for by name from outside the window ("simple", "tenkey", "preset",
    // "alarm": the desktop entry's actions). Shown only while the menu's style entries could show it: no count
    // runs, no alert plays and no dialog is open.
    void ShowPanelByName(const QString& name);
    // A later start asked to be shown: the frame comes forward with the panel shown, using the
    // activation token that start brought (empty when it brought none).
    void OnShowRequest(const QString& activationToken);
    // The X11 startup notification id of the later start whose show request follows: the
    // frame completes it once it has come forward.
    void OnStartupId(const QByteArray& id) { m_startupId = id; }

    // ICommandTarget: the commands the panels pass on to the application.
    void OnUpdateCommand(CCmdUI& cmdUI) override;
    void OnCommand(int id) override;

    // IPanelHost: the count and the display formats.
    CTimerCount& Count() override { return m_count; }
    CDisplayFormatList& Formats() override { return m_formats; }
    uint32_t TickCount() const override;
    // IPanelHost: the frame.
    QWidget* Frame() const override;
    void BringFrameToFront() override;
    QSize ScreenSize() const override;
    // IPanelHost: panel switching.
    CDialog* CurrentPanel() const override { return m_currentPanel; }
    int PanelStyle() const override { return m_panelStyle; }
    void ShowTenKeyPanel() override;
    // IPanelHost: the play options.
    bool PlayFullScreen() const override { return m_playFullScreen != 0; }
    bool RestoreStartTime() const override { return m_restoreStartTime != 0; }
    bool KeyNavigation() const override { return m_keyNavigation != 0; }
    bool ShowCountOption() const override { return m_showCountOption != 0; }
    void SetShowCountOption(bool show) override { m_showCountOption = show ? 1 : 0; }
    // IPanelHost: the devices.
    void RestoreBacklight() override;
    void RestoreBacklightOnInput() override;
    void SwitchLedsOff() override { m_devices.AllLedsOff(); }
    void SwitchVibratorOff() override { m_devices.VibratorOff(); }
    // IPanelHost: the alerts, told on the desktop while the window is not seen.
    void OnAlertEvent(AlertEvent event) override;
    void OnAlertSoundFailed(const QString& text, bool silent) override;
    void OnAlertSoundReplaced(const QString& text) override;
    // IPanelHost: the display text, told to those who follow the count on the bus.
    void OnDisplayShown() override;
    // The spoken status hears every moment; the phones are reached at the end point.
    void OnCountMoment(CountMoment moment, const CountView& view) override;
    CSpokenStatus& SpokenStatus() { return m_spokenStatus; }
    // IPanelHost: the store.
    CProfile& Profile() override { return m_profile; }
    // IPanelHost: the alarms at a time of day.
    CAlarmClock* Alarms() override { return m_alarmRinger ? &m_alarmRinger->Alarms() : nullptr; }
    bool EditAlarm(AlarmEntry& entry, CActionRecord& action) override;
    CActionRecord NewAlarmAction() override { return m_endAction; }
    void OnAlarmsChanged() override;
    void AnswerAlarms(AlarmAnswer answer) override { AnswerAlarm(QString(), answer); }
    void AnswerAlarm(const QString& id, AlarmAnswer answer) override;
    CAlarmRinger* AlarmRinger() { return m_alarmRinger.get(); }
    bool EditEndAction(QWidget* parent, CActionRecord& record) override;
    // An alarm is on or rings: the program is wanted at the next login.
    bool AlarmsPending() const;

    // True while a count runs, or with Busy::CountingOrPlaying also while an action output
    // plays.
    bool IsCountBusy(Busy busy) const { return m_count.IsCountBusy(busy); }

    // The engine, the clock and the devices of the count.
    CTimerEngine& Engine() { return m_engine; }
    const IClock& Clock() const { return *m_clock; }
    CBacklightControl& Backlight() { return m_machineOutput->Backlight(); }
    CNotificationDevices& Devices() { return m_devices; }
    ActionDeviceFacts DeviceFacts();
    void LoadDisplayFormats();

    // Settings services.
    void LoadPlaySettings();
    void SetEndActionDefaults();
    void SetCheckPointActionDefaults();

    CRegistryStore& Store() { return *m_environment.store; }
    CMainFrame* MainFrame() const { return m_mainFrame.get(); }
    // The count as scripts reach it on the bus; published by the program once it is up.
    CControlService& Control() { return m_control; }
    CWindowSight& Sight() { return *m_sight; }
    int CountAfterFormat() const { return int(m_count.GetCountAfterFormat()); }
    CActionRecord& EndAction() { return m_endAction; }
    CActionRecord& CheckPointAction() { return m_checkPointAction; }
    // Each panel, made now when it was not made yet.
    CPanelSimple& PanelSimple() { return EnsurePanel(m_panelSimple), m_panelSimple; }
    CPanelTenKey& PanelTenKey() { return EnsurePanel(m_panelTenKey), m_panelTenKey; }
    CPanelTenKeyWide& PanelTenKeyWide()
    {
        return EnsurePanel(m_panelTenKeyWide), m_panelTenKeyWide;
    }
    CPanelPreset& PanelPreset() { return EnsurePanel(m_panelPreset), m_panelPreset; }
    CPanelAlarm& PanelAlarm() { return EnsurePanel(m_panelAlarm), m_panelAlarm; }

    // Sends the message synchronously to the five panels, Simple first; panels that were
    // never created are skipped.
    void SendToAllPanels(uint32_t message);

    // The Exit command: refused (false) while it is greyed.
    bool RequestExit();

    static QString DefaultHelpPage();

    int ReadInt(const SettingNames::IntSetting& setting) const;
    void WriteInt(const SettingNames::IntSetting& setting, int value);

private:
    // The steps of InitInstance, in the order it runs them.
    void RegisterControlClasses();
    void LoadLanguage();
    void LoadDevicesAndPlaySettings();
    // Whether the first start asks which devices are the LED and the vibrator.
    bool WillAskAboutDevices();
    void AskAboutDevicesAtFirstStart();
    void WriteDefaultPatternsAtFirstStart();
    void LoadActionRecords();
    void LoadDisplaySettings();
    void PrepareCount();
    // The size the main window starts with: the one asked for, or the design's surface at
    // the screen's scale.
    QSize MainWindowSize() const;
    void CreateMainFrame();
    // Makes the shown frame smaller where it and the title bar the program draws itself
    // (Wayland) would not fit the screen.
    void FitFrameToScreen();
    void ShowLastPanel();
    // A count that ran when an earlier run ended without the user's Exit goes on.
    void ResumeRunningCount();
    // The running count in the store, or none when it stands still.
    void StoreRunningCount();
    void StoreOwnEndAction();
    void EndTenKeyEntry();
    // Keeps the autostart entry that resumes the count at login while one is stored.
    void KeepResumeAtLogin();
    // The wake-up of the machine and the program's start for the next alarm (-1: none).
    void ScheduleAlarmWakeUp(int64_t dueUtc);
    void RecoverVolumeOnceShown();
    // The alarms are read and the due ones rung, once the panels exist to show them.
    void StartAlarms();
    // Whether anybody sees the frame now.
    bool IsWindowSeen() const;

    // The five panels, Simple first, whether or not they were created.
    std::array<CDialog*, 5> AllPanels();
    void ShowOnly(CDialog* panel, int style);
    bool IsPanelShown(const CDialog& panel) const;
    // Whether a command of the application may run now; nullopt for commands it does not own.
    std::optional<bool> IsCommandEnabled(int id) const;
    void ChoosePanelFont();
    void CreatePanels();
    // Makes the panel from its template when it was not made yet (and a frame exists).
    void EnsurePanel(CDialog& panel);
    void ShowAbout();
    void OpenHelp();

    // Each member is built from the members declared above it; the constructor's list reads
    // in that order.
    CAppEnvironment m_environment;
    CProfile m_profile;
    // The machine's notification devices, one object for the whole program.
    CNotificationDevices m_devices;
    // The clock of the count: the environment's, or the system's.
    const IClock* m_clock;
    // The alarm output of the machine. The destructor ends it before any other member goes:
    // ending a playing alert may still deliver its end to a panel, which then finds the
    // count, the engine and the records in place.
    std::unique_ptr<CMachineOutput> m_machineOutput;

    CActionRecord m_endAction;
    CActionRecord m_checkPointAction;
    // The engine talks to the output given by the environment or to the machine's own. The
    // watch comes after it, so it is shut down first.
    CTimerEngine m_engine;
    CTimeChangeWatch m_watch;
    // The count state and its operations, over the engine, the end-point record and the
    // time-change watch.
    CTimerCount m_count;
    // The display formats with the current index and the panel colours.
    CDisplayFormatList m_formats;
    CFileSelectPreferences m_fileSelectPreferences;

    // The frame is declared before the panels, its children, so they are destroyed first.
    std::unique_ptr<CMainFrame> m_mainFrame;
    std::unique_ptr<CWindowSight> m_sight;  // whether anybody sees the frame
    bool m_windowSeen = true;

    CDialog* m_currentPanel = nullptr;
    CPanelSimple m_panelSimple;
    CPanelTenKey m_panelTenKey;
    CPanelTenKeyWide m_panelTenKeyWide;
    CPanelPreset m_panelPreset;
    CPanelAlarm m_panelAlarm;
    int m_panelStyle = 0;
    // The panels' templates, chosen by the screen's shape at start.
    PanelTemplates m_panelTemplates;
    int m_languageId = 0;

    // Play options; PLAY_NO_SUSPEND and PLAY_BACK_LIGHT_OFF are kept by the count, which
    // acts on them.
    int m_playFullScreen = 0;
    int m_playUseOwnVolume = 1;
    int m_showCountOption = 1;
    int m_restoreStartTime = 1;
    int m_keyNavigation = 1;

    // The desktop notifications of the alerts.
    CAlertNotifications m_alertNotifications{*this};
    // Tells of settings that cannot be saved, in the frame once it is seen.
    CStoreWriteNotice m_storeNotice{
        *m_environment.store,
        {[this]() -> QWidget* { return m_mainFrame.get(); },
         [this] { return m_mainFrame && m_mainFrame->isVisible() && m_windowSeen; }}};
    // While the running count could not be written (a full disk), it is written again at
    // this interval until it lands; the count itself goes on in memory.
    static constexpr int RUNNING_COUNT_RETRY_MS = 2000;
    QTimer m_runningCountRetry;
    // Whether the running count's own end-point action is in the store as of which change.
    bool m_ownEndActionStored = false;
    uint32_t m_storedOwnEndActionChanges = 0;
    CSpokenStatus m_spokenStatus;  // SPEAK_STATUS
    // The count on the bus.
    CControlService m_control{*this};
    // The count's progress on the launcher.
    CLauncherProgress m_launcher{*this};
    // The user's phones through KDE Connect, rung or pinged at the end point
    // (PHONE_AT_END_POINT: 0 no, 1 ring, 2 ping).
    CKdeConnect m_phones;
    int m_phoneAtEndPoint = 0;
    CAutostartEntry m_autostart{ApplicationId() + QStringLiteral("-resume.desktop")};
    std::optional<bool> m_autostartWanted;  // what the entry was last made to be
    // The alarms at a time of day and their rings; made at start once the panels exist, and
    // ended before the output they play on.
    std::unique_ptr<CAlarmRinger> m_alarmRinger;
    QByteArray m_startupId;  // of the later start whose show request comes next
};
