// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TimerApp.h"

#include "res/ResourceIds.h"
#include "settings/RunningCount.h"

#include "app/AboutDlg.h"
#include "app/LanguageChoice.h"
#include "app/OptionDialogs.h"
#include "app/PanelTemplates.h"
#include "app/StoreNotice.h"
#include "app/WindowSight.h"
#include "filesel/ui/controls/SelectionControls.h"
#include "language/DesktopLanguage.h"
#include "language/LanguageStartup.h"
#include "output/ActionDefaults.h"
#include "output/LedPattern.h"
#include "output/OutputState.h"
#include "output/VolumeOverride.h"
#include "panels/PanelBase.h"
#include "platform/clock/SystemClock.h"
#include "platform/install/InstallPaths.h"
#include "platform/opener/Opener.h"
#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"
#include "platform/store/RegistryStore.h"
#include "platform/ui/MessageBox.h"
#include "platform/x11/StartupNotification.h"
#include "res/ResourceIds.h"
#include "settings/CountSettings.h"
#include "settings/RunningCount.h"
#include "settings/SettingNames.h"
#include "settings/ui/FSDStatic.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <optional>
#include <utility>

using namespace SettingNames;

namespace {

const QString SETTINGS = QString::fromLatin1(SETTINGS_SECTION);
// The registry key of the settings store, under which the application keeps its section.
const QString REGISTRY_KEY = QStringLiteral("OLVAN APP");
QString ProfileRoot()
{
    return QStringLiteral("Software\\") + REGISTRY_KEY + QLatin1Char('\\') +
           LoadResString(IDS_APP_NAME, QStringLiteral("Tavrel"));
}

}  // namespace

CTimerApp::CTimerApp(CAppEnvironment environment)
    : m_environment(std::move(environment)), m_profile(*m_environment.store, ProfileRoot()),
      m_devices(m_environment.deviceRoots),
      m_clock(m_environment.clock ? m_environment.clock : &CSystemClock::Instance()),
      m_machineOutput(std::make_unique<CMachineOutput>(m_environment.store,
                                                       m_environment.deviceRoots.sysfsRoot,
                                                       *m_clock, m_devices, m_profile)),
      m_engine(*m_clock, m_environment.output ? m_environment.output
                                              : &m_machineOutput->AlarmOutput()),
      m_count(m_engine, m_endAction, m_watch), m_formats(m_count), m_panelSimple(*this),
      m_panelTenKey(*this), m_panelTenKeyWide(*this), m_panelPreset(*this), m_panelAlarm(*this)
{
}

CTimerApp::~CTimerApp()
{
    m_alarmRinger.reset();
    m_machineOutput.reset();
    // The panels go before the frame that is their parent.
    m_currentPanel = nullptr;
    CFileSelectPreferences::SetCommon(nullptr);
}

QString CTimerApp::DefaultHelpPage()
{
    // Installed in the program's data folder; in a build tree, the source's.
    const QStringList candidates = {
        InstallPaths::DataFolder() + QStringLiteral("/help/Vantor.htm"),
        QStringLiteral(TAVREL_SOURCE_DIR) + QStringLiteral("/data/help/Vantor.htm"),
    };
    for (const QString& candidate : candidates) {
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    }
    return QFileInfo(candidates.front()).absoluteFilePath();
}

int CTimerApp::ReadInt(const IntSetting& setting) const
{
    return m_profile.GetProfileInt(SETTINGS, QString::fromLatin1(setting.name),
                                   setting.defaultValue);
}

void CTimerApp::WriteInt(const IntSetting& setting, int value)
{
    m_profile.WriteProfileInt(SETTINGS, QString::fromLatin1(setting.name), value);
}

ActionDeviceFacts CTimerApp::DeviceFacts()
{
    ActionDeviceFacts facts;
    facts.deviceCount = m_devices.GetLedDeviceCount();
    facts.ledIndex = m_devices.GetLedDeviceIndex();
    facts.vibratorIndex = m_devices.GetVibratorDeviceIndex();
    return facts;
}

bool CTimerApp::InitInstance()
{
    RegisterControlClasses();
    // What the start writes (at the first start the language, device and font choices and
    // the default patterns) goes to the store in one transaction. No question is asked while
    // it is open, so that it never holds the store's lock for a person's answer.
    std::optional<CStoreBatch> writes(std::in_place, Store());
    // The settings store's key is fixed by m_profile's root.
    LoadLanguage();
    if (!Store().DamagedCopyPath().isEmpty()) {
        writes.reset();
        TellOfDamagedStore(Store());
        writes.emplace(Store());
    }
    LoadDevicesAndPlaySettings();
    if (WillAskAboutDevices())
        writes.reset();
    AskAboutDevicesAtFirstStart();
    if (!writes)
        writes.emplace(Store());
    WriteDefaultPatternsAtFirstStart();
    LoadActionRecords();
    m_fileSelectPreferences.Load(m_profile);
    // Every file chooser of this run reads and writes these.
    CFileSelectPreferences::SetCommon(&m_fileSelectPreferences);
    LoadDisplaySettings();
    PrepareCount();
    CreateMainFrame();
    if (m_environment.showWindow) {
        // A quiet start at login raises nothing: the window waits minimised until the count
        // it goes on with comes to the front at its end point.
        if (m_environment.startMinimized)
            m_mainFrame->showMinimized();
        else
            m_mainFrame->show();
        FitFrameToScreen();
    }
    ChoosePanelFont();
    CreatePanels();
    ShowLastPanel();
    writes.reset();
    ResumeRunningCount();
    StartAlarms();
    RecoverVolumeOnceShown();
    // Settings that cannot be saved are told once the window is up.
    QTimer::singleShot(0, this, [this] { m_storeNotice.TellOfProblemAtStart(); });
    return true;
}

void CTimerApp::RegisterControlClasses()
{
    // The control classes of our own, so templates can name them.
    CFSDStatic::RegisterControlClass();
    RegisterSelectionControlClasses();
}

void CTimerApp::LoadLanguage()
{
    // A module that loads becomes the resource module, and stays loaded to the end.
    const StartupLanguage language = ChooseStartupLanguage(m_profile, DesktopLanguageId());
    m_languageId = language.languageId;
    // A chosen module that is refused is told of once the window is up.
    if (!language.refusedModulePath.isEmpty()) {
        QTimer::singleShot(0, this, [this, path = language.refusedModulePath] {
            ShowMessageBox(m_mainFrame.get(), IDS_LANGUAGE_REFUSED,
                           {QDir::toNativeSeparators(path)}, MbIcon::Exclamation, MbButtons::Ok,
                           QStringLiteral("The language module %s cannot be used with this "
                                          "version of Tavrel, so its texts are shown in "
                                          "English.\n\nChoose a language again with UI "
                                          "Language."));
        });
    }
}

void CTimerApp::LoadDevicesAndPlaySettings()
{
    // Device numbers first: the play options load the action records, which refer to them.
    m_devices.SetBeep([] { MessageBeep(); });
    m_devices.LoadDeviceIndexes(m_profile);
    LoadPlaySettings();
}

bool CTimerApp::WillAskAboutDevices()
{
    return ReadInt(LED_DEVICE_REGISTED) == 0 && m_devices.GetLedDeviceCount() >= 3;
}

void CTimerApp::AskAboutDevicesAtFirstStart()
{
    // The question about the LED and vibration devices is asked until it is answered once.
    if (ReadInt(LED_DEVICE_REGISTED) != 0)
        return;
    if (!WillAskAboutDevices()) {
        WriteInt(LED_DEVICE_REGISTED, 1);
    } else {
        // The question comes before the main window exists; the dialog still takes the size
        // the window will have, as every later dialog does.
        CDialog::SetScreenSize(MainWindowSize());
        ShowMessageBox(nullptr, IDS_DEVICE_QUESTION, MbIcon::Exclamation, MbButtons::Ok);
        OptionDialogs::RunDeviceDialog(nullptr, *this);
    }
}

void CTimerApp::WriteDefaultPatternsAtFirstStart()
{
    const QString marker = QString::fromLatin1(FIRST_START_MARKER);
    if (m_profile.GetProfileString(SETTINGS, LedPatternNameName(1), marker) == marker)
        LedPattern::WriteDefaultPatterns(m_profile);
}

void CTimerApp::LoadActionRecords()
{
    // The action records get their stored or default values. Loading them again brings
    // back their stored volume, so the play-volume rule applies once more: with
    // PLAY_USE_OWN_VOLUME off the alarm leaves the device volume alone.
    SetEndActionDefaults();
    SetCheckPointActionDefaults();
    if (m_playUseOwnVolume == 0)
        UseDeviceVolume(m_endAction, m_checkPointAction);
}

void CTimerApp::LoadDisplaySettings()
{
    // Panel colours, then the display formats and the current one.
    m_formats.LoadPanelColors(m_profile);
    LoadDisplayFormats();
    m_formats.LoadDisplayFormatIndex(m_profile);
    m_showCountOption = ReadInt(SHOW_COUNT_OPTION);
}

void CTimerApp::PrepareCount()
{
    // The count starts in the Stop mode without a snooze.
    m_count.SetCountMode(COUNT_MODE_STOP, 0);
    // The time-change detector: a running count is written again with the clock as set now.
    m_watch.StartWorker();
    m_count.SetChangeHandler([this] { StoreRunningCount(); });
    m_runningCountRetry.setInterval(RUNNING_COUNT_RETRY_MS);
    connect(&m_runningCountRetry, &QTimer::timeout, this, [this] { StoreRunningCount(); });
}

void CTimerApp::StoreRunningCount()
{
    // The state is one value, written in one statement: a program killed while it writes
    // leaves the last whole state.
    bool saved = true;
    if (m_engine.IsRunning()) {
        saved = RunningCount::Write(Store(), m_count.Snapshot(), RunningCount::ReadClock(*m_clock));
        StoreOwnEndAction();
    } else {
        RunningCount::Clear(Store());
        // Also one a killed program left, which no count goes on with now.
        if (m_ownEndActionStored || Store().KeyExists(RunningCount::OwnEndActionKeyPath()))
            Store().DeleteKey(RunningCount::OwnEndActionKeyPath());
        m_ownEndActionStored = false;
    }
    // A count that could not be written goes on in memory and is written again until it
    // lands, so that it survives the program's end once the disk has room.
    if (saved)
        m_runningCountRetry.stop();
    else if (!m_runningCountRetry.isActive())
        m_runningCountRetry.start();
    KeepResumeAtLogin();
}

void CTimerApp::StoreOwnEndAction()
{
    // Written when it changes only: the count is written at every act, its action seldom
    // changes within a count.
    if (m_ownEndActionStored && m_storedOwnEndActionChanges == m_count.OwnEndActionChanges())
        return;
    if (const CActionRecord* own = m_count.OwnEndAction())
        own->SaveAction(Store(), RunningCount::OwnEndActionKeyPath());
    else
        Store().DeleteKey(RunningCount::OwnEndActionKeyPath());
    m_ownEndActionStored = true;
    m_storedOwnEndActionChanges = m_count.OwnEndActionChanges();
}

bool CTimerApp::AlarmsPending() const
{
    return m_alarmRinger &&
           (m_alarmRinger->ArmedUtc() >= 0 || !m_alarmRinger->Alarms().Ringing().isEmpty());
}

void CTimerApp::KeepResumeAtLogin()
{
    // While a count is stored or an alarm is on, the desktop starts the program quietly at
    // the next login, which then goes on with the count and rings the alarms: a reboot or a
    // logout loses the user's run-at-time timer.
    const bool countStored = m_engine.IsRunning();
    const bool wanted = countStored || AlarmsPending();
    if (m_autostartWanted == wanted)
        return;
    m_autostartWanted = wanted;
    QString why;
    const bool done =
        wanted ? m_autostart.Keep(QStringLiteral("Tavrel (a running count or an alarm)"),
                                  QCoreApplication::applicationFilePath(),
                                  {QStringLiteral("--resume")}, &why)
               : m_autostart.Remove(&why);
    if (!done) {
        QTextStream(stderr) << "tavrel: " << why
                            << (wanted ? " (the count and the alarms will not go on after a "
                                         "logout)\n"
                                       : "\n");
        // Tried again at the next change.
        m_autostartWanted.reset();
    }
}

void CTimerApp::ScheduleAlarmWakeUp(int64_t dueUtc)
{
    // The timer's name is kept in the store, so that the next run withdraws one this run
    // could not (a kill, a change of the alarms made by an import).
    const QString key = CAlarmClock::RootKey();
    const QString name = QStringLiteral("WAKE_UNIT");
    QString unit = Store().ReadString(key, name).value_or(QString());
    const QString before = unit;
    m_engine.Output()->ScheduleAlarmWakeUp(dueUtc, &unit);
    if (unit != before) {
        if (unit.isEmpty())
            Store().DeleteValue(key, name);
        else
            Store().WriteString(key, name, unit);
    }
}

void CTimerApp::OnAlertEvent(AlertEvent event)
{
    static const bool diagnostics = qEnvironmentVariableIsSet("TAVREL_DIAGNOSTICS");
    if (diagnostics && event == AlertEvent::Started)
        QTextStream(stderr) << "tavrel: alert started\n";
    if (event == AlertEvent::Missed)
        QTextStream(stderr) << "tavrel: " << m_count.MissedText(m_clock->NowUtcMs()) << "\n";
    m_alertNotifications.OnAlertEvent(event);
    m_spokenStatus.OnAlertEvent(event);
    m_launcher.Refresh(IsWindowSeen());
}

void CTimerApp::OnDisplayShown()
{
    m_control.OnDisplayShown();
    m_alertNotifications.OnDisplayShown();
    m_launcher.Refresh(IsWindowSeen());
    // The alarm's stream is named after the count as the user sees it.
    QString text;
    m_formats.GetDisplayText(text);
    COutputState::Process().SetAlertName(text);
}

void CTimerApp::OnCountMoment(CountMoment moment, const CountView& view)
{
    // With TAVREL_DIAGNOSTICS a start tells its end point on the wall clock, to the ms, so a
    // measurement can time the alarm against the moment it is due.
    static const bool diagnostics = qEnvironmentVariableIsSet("TAVREL_DIAGNOSTICS");
    if (diagnostics && moment == CountMoment::Started && !m_engine.State().countUp)
        QTextStream(stderr) << "tavrel: count started, end point at "
                            << m_engine.ToUtcMs(m_engine.EndPointMs()) << " ms\n";
    m_spokenStatus.OnCountMoment(moment, view);
    if (moment != CountMoment::EndPoint || m_phoneAtEndPoint == 0)
        return;
    // The calls go out now and are answered later; the alert rings without waiting for them.
    const bool ring = m_phoneAtEndPoint == PHONE_RING;
    QString text;
    m_formats.GetDisplayText(text);
    m_phones.ReachAll(ring ? CKdeConnect::Reach::Ring : CKdeConnect::Reach::Ping,
                      QStringLiteral("Tavrel: ") + text, [this, ring](const QStringList& names) {
                          if (!names.isEmpty())
                              m_alertNotifications.OnPhonesReached(names, ring);
                      });
}

bool CTimerApp::IsWindowSeen() const
{
    // The sight tells of changes only: a frame never shown was never seen.
    return m_sight && m_sight->IsSeen();
}

void CTimerApp::OnAlertSoundReplaced(const QString& text)
{
    m_alertNotifications.OnSoundReplaced(text);
}

void CTimerApp::OnAlertSoundFailed(const QString& text, bool silent)
{
    QTextStream(stderr) << "tavrel: " << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))
                        << "\n";
    m_alertNotifications.OnSoundFailed(text, silent);
}

void CTimerApp::ResumeRunningCount()
{
    // The resident notice of an alert of a program that was killed has a Stop nobody answers.
    if (const uint32_t leftOver = RunningCount::ReadNotice(Store())) {
        m_alertNotifications.WithdrawLeftOver(leftOver);
        RunningCount::WriteNotice(Store(), 0);
    }
    m_alertNotifications.SetAlertNoticeHandler(
        [this](uint id) { RunningCount::WriteNotice(Store(), id); });
    // The wake-ups a killed program left for its count would fire once at their old time;
    // a count resumed here asks for its own.
    if (const QString leftOver = RunningCount::ReadWakeUp(Store()); !leftOver.isEmpty()) {
        m_machineOutput->WakeUp().WithdrawLeftOver(leftOver);
        RunningCount::WriteWakeUp(Store(), QString());
    }
    m_machineOutput->WakeUp().SetRecordHandler(
        [this](const QString& record) { RunningCount::WriteWakeUp(Store(), record); });
    QString why;
    QString note;
    const std::optional<CountSnapshot> snapshot =
        RunningCount::Read(Store(), RunningCount::ReadClock(*m_clock), &why, &note);
    if (!snapshot) {
        if (!why.isEmpty()) {
            QTextStream(stderr) << "tavrel: no count resumed: " << why << "\n";
            RunningCount::Clear(Store());
        }
        return;
    }
    // A count a defined timer started goes on with that timer's action.
    const QString ownKey = RunningCount::OwnEndActionKeyPath();
    if (Store().KeyExists(ownKey)) {
        CActionRecord own(m_endAction);
        if (own.LoadAction(Store(), ownKey, &m_endAction) == 0)
            m_count.SetOwnEndAction(own);
    }
    auto* panel = dynamic_cast<CPanelBase*>(m_currentPanel);
    if (!panel || !panel->ResumeCount(*snapshot)) {
        QTextStream(stderr) << "tavrel: no count resumed: the count could not be started\n";
        RunningCount::Clear(Store());
        return;
    }
    if (!note.isEmpty())
        QTextStream(stderr) << "tavrel: count resumed: " << note << "\n";
    else if (qEnvironmentVariableIsSet("TAVREL_DIAGNOSTICS"))
        QTextStream(stderr) << "tavrel: count resumed\n";
}

QSize CTimerApp::MainWindowSize() const
{
    if (!m_environment.windowSize.isEmpty())
        return m_environment.windowSize;
    // The design's 240 x 320 surface, made larger on a desktop monitor so the count stays
    // easy to read; a phone's shell maximises the window anyway.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int scale = screen && screen->availableSize().height() >= 900 ? 2 : 1;
    return QSize(240 * scale, 320 * scale);
}

void CTimerApp::CreateMainFrame()
{
    m_mainFrame = std::make_unique<CMainFrame>();
    m_mainFrame->setWindowTitle(LoadResString(IDS_APP_NAME, QStringLiteral("Tavrel")));
    m_mainFrame->SetShowCurrentPanel([this] { ShowCurrentPanel(); });
    m_mainFrame->SetCloseHandler([this] { return RequestExit(); });
    connect(m_mainFrame.get(), &CMainFrame::ClientResized, this, [this](const QSize& size) {
        for (CDialog* panel : AllPanels()) {
            if (panel->IsCreated())
                panel->setGeometry(QRect(QPoint(0, 0), size));
        }
    });
    const QSize size = MainWindowSize();
    m_mainFrame->resize(size);
    CDialog::SetScreenSize(size);
    // Nobody sees a count's display while the window is out of sight and no status bar
    // follows its text: the engine then wakes only when something is due.
    m_sight = std::make_unique<CWindowSight>(*m_mainFrame, [this](bool seen) {
        m_windowSeen = seen;
        m_engine.SetUnseen(!m_windowSeen && !m_control.IsFollowed());
        m_launcher.Refresh(seen);
    });
    m_control.SetFollowedHandler(
        [this](bool followed) { m_engine.SetUnseen(!m_windowSeen && !followed); });
}

void CTimerApp::FitFrameToScreen()
{
    // Under Wayland the program draws its own title bar, which the compositor counts as part
    // of the window: a window as high as the output would push the soft-key bar off it. The
    // decoration's margins are known once the window is shown. Elsewhere the window manager
    // draws the frame and places the window itself.
    const QScreen* screen = m_mainFrame->screen();
    const QWindow* window = m_mainFrame->windowHandle();
    if (!screen || !window || QGuiApplication::platformName() != QLatin1String("wayland"))
        return;
    const QMargins frame = window->frameMargins();
    const QSize room =
        screen->availableSize() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    if (room.isEmpty())
        return;
    const QSize fitted = m_mainFrame->size().boundedTo(room);
    if (fitted == m_mainFrame->size())
        return;
    m_mainFrame->resize(fitted);
    CDialog::SetScreenSize(fitted);
}

void CTimerApp::ShowLastPanel()
{
    // The panel shown last time, and the ten-key length.
    m_panelStyle = ReadInt(PANEL_STYLE);
    m_count.SetTenKeyLength(ReadInt(TENKEY_DISPLAY_LENGTH));
    ShowCurrentPanel();
}

void CTimerApp::RecoverVolumeOnceShown()
{
    // A previous run that died while an alert had the volume raised gives the user's volume,
    // mute and paused players back now; then the sink's settings are read into the volume
    // keys. This talks to the audio server, so it runs once the first panel is up.
    if (m_environment.output)
        return;
    QTimer::singleShot(0, this, [this] {
        CVolumeOverride(*m_environment.store, COutputState::Process(),
                        m_machineOutput->AlarmOutput().Runner().Audio())
            .RecoverAndSeed();
        // The media players it paused are played again on a thread of the runner's.
        m_machineOutput->AlarmOutput().Runner().RecoverPlayers();
    });
}

std::array<CDialog*, 5> CTimerApp::AllPanels()
{
    return {&m_panelSimple, &m_panelTenKey, &m_panelTenKeyWide, &m_panelPreset, &m_panelAlarm};
}

int CTimerApp::ExitInstance()
{
    // What ends the program from here leaves a running count in the store, to go on at the
    // next start; only a count that stopped removes it. One that could not be written yet
    // is tried once more.
    if (m_runningCountRetry.isActive())
        StoreRunningCount();
    m_runningCountRetry.stop();
    m_count.SetChangeHandler(nullptr);
    SaveApplicationActions(m_playUseOwnVolume != 0, *m_environment.store, m_endAction,
                           m_checkPointAction);
    m_formats.SaveDisplayFormatIndex(m_profile);
    WriteInt(PANEL_STYLE, m_panelStyle);
    WriteInt(TENKEY_DISPLAY_LENGTH, m_count.GetTenKeyLength());
    WriteInt(SHOW_COUNT_OPTION, m_showCountOption);
    m_machineOutput->Backlight().ReleaseBacklight();
    m_fileSelectPreferences.Save(m_profile);
    return 0;
}

void CTimerApp::ChoosePanelFont()
{
    const QString fontName = QString::fromLatin1(PANEL_FONT_NAME.name);
    if (!m_profile.GetProfileString(SETTINGS, fontName).isEmpty())
        return;
    const QString candidate =
        CResources::Current().String(IDS_DEFAULT_FACE).value_or(QStringLiteral("MS UI Gothic"));
    QString choice = QStringLiteral("Tahoma");
    for (const QString& family : QFontDatabase::families()) {
        if (family.compare(candidate, Qt::CaseInsensitive) == 0) {
            choice = candidate;
            break;
        }
    }
    m_profile.WriteProfileString(SETTINGS, fontName, choice);
}

void CTimerApp::CreatePanels()
{
    // The templates follow the screen's shape at start. The Simple panel is made now; each
    // other panel when it is first shown or asked for, so that a start makes (and keeps in
    // memory) only what it shows.
    m_panelTemplates = ChoosePanelTemplates(ScreenSize());
    EnsurePanel(m_panelSimple);
}

void CTimerApp::EnsurePanel(CDialog& panel)
{
    if (panel.IsCreated() || !m_mainFrame)
        return;
    const int templateId = &panel == &m_panelSimple       ? m_panelTemplates.simple
                           : &panel == &m_panelTenKey     ? m_panelTemplates.tenKey
                           : &panel == &m_panelTenKeyWide ? m_panelTemplates.tenKeyWide
                           : &panel == &m_panelAlarm      ? m_panelTemplates.alarmClock
                           : &panel == &m_panelPreset     ? m_panelTemplates.customAlarm
                                                          : 0;
    // A panel starts hidden until it is shown.
    if (templateId != 0 && panel.Create(templateId, m_mainFrame.get()))
        panel.hide();
}

QSize CTimerApp::ScreenSize() const
{
    return m_mainFrame ? m_mainFrame->size() : CDialog::ScreenSize();
}

uint32_t CTimerApp::TickCount() const
{
    return m_clock->TickCountMs();
}

QWidget* CTimerApp::Frame() const
{
    return m_mainFrame.get();
}

void CTimerApp::OnShowRequest(const QString& activationToken)
{
    // The token was given for this start by the launcher; Qt's Wayland platform takes it from
    // the environment when the frame asks to be activated (see CMainFrame::BringToFront).
    if (!activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    if (m_mainFrame)
        ::SendMessage(m_mainFrame->GetSafeHwnd(), WM_SHOW_CURRENT_PANEL);
    // Under X11 the launcher of that start waits for its startup to be completed, and the
    // window manager lets the frame come forward for the time of the user's act.
    const QByteArray startupId = std::exchange(m_startupId, QByteArray());
    if (!startupId.isEmpty() && m_mainFrame &&
        QGuiApplication::platformName() == QLatin1String("xcb") &&
        !StartupNotification::Complete(startupId, uint32_t(m_mainFrame->winId())))
        QTextStream(stderr) << "tavrel: the start's startup notification could not be "
                               "completed: the X display was not reached\n";
}

void CTimerApp::BringFrameToFront()
{
    if (m_mainFrame)
        m_mainFrame->BringToFront();
}

bool CTimerApp::IsPanelShown(const CDialog& panel) const
{
    // Shown in the frame, whether or not the frame itself is on screen (it may be minimised).
    return panel.IsCreated() && m_mainFrame && panel.isVisibleTo(m_mainFrame.get());
}

void CTimerApp::ShowOnly(CDialog* panel, int style)
{
    EnsurePanel(*panel);
    if (m_mainFrame && !m_mainFrame->isVisible() && m_environment.showWindow)
        m_mainFrame->show();
    for (CDialog* other : AllPanels()) {
        if (other != panel && other->IsCreated())
            other->hide();
    }
    // Showing a window that was never created has no effect.
    if (panel->IsCreated()) {
        if (m_mainFrame)
            panel->setGeometry(QRect(QPoint(0, 0), m_mainFrame->size()));
        panel->show();
        panel->setFocus();
    }
    m_currentPanel = panel;
    m_panelStyle = style;
}

void CTimerApp::EndTenKeyEntry()
{
    // The digits typed become the count's value before a panel without the keys shows it.
    if (m_currentPanel == &m_panelTenKey || m_currentPanel == &m_panelTenKeyWide) {
        if (m_count.IsTenKeyEntry())
            m_count.SetTenKeyEntry(false);
    }
}

void CTimerApp::ShowSimplePanel()
{
    EndTenKeyEntry();
    ShowOnly(&m_panelSimple, 0);
}

void CTimerApp::ShowTenKeyPanel()
{
    EnsurePanel(m_panelTenKey);
    EnsurePanel(m_panelTenKeyWide);
    if (!m_panelTenKey.IsCreated() || !m_panelTenKeyWide.IsCreated())
        return;
    const QSize size = ScreenSize();
    if (size.height() < size.width())
        ShowOnly(&m_panelTenKeyWide, 1);
    else
        ShowOnly(&m_panelTenKey, 1);
}

bool CTimerApp::ShowCustomAlarmPanel()
{
    // A square screen has no template for it: the style stays as it was.
    EnsurePanel(m_panelPreset);
    if (!m_panelPreset.IsCreated())
        return false;
    EndTenKeyEntry();
    ShowOnly(&m_panelPreset, 2);
    return true;
}

bool CTimerApp::ShowAlarmClockPanel()
{
    EnsurePanel(m_panelAlarm);
    if (!m_panelAlarm.IsCreated())
        return false;
    EndTenKeyEntry();
    ShowOnly(&m_panelAlarm, 3);
    return true;
}

bool CTimerApp::EditEndAction(QWidget* parent, CActionRecord& record)
{
    return OptionDialogs::RunEndActionDialog(parent, *this, record);
}

void CTimerApp::ShowCurrentPanel()
{
    switch (m_panelStyle) {
    case 1:
        ShowTenKeyPanel();
        break;
    case 2:
        if (!ShowCustomAlarmPanel())
            ShowSimplePanel();
        break;
    case 3:
        if (!ShowAlarmClockPanel())
            ShowSimplePanel();
        break;
    default:
        ShowSimplePanel();
        break;
    }
}

void CTimerApp::ShowPanelByName(const QString& name)
{
    if (QApplication::activeModalWidget())
        return;
    const int command = name == QLatin1String("simple")   ? ID_STYLE_SIMPLE
                        : name == QLatin1String("tenkey") ? ID_STYLE_TENKEY
                        : name == QLatin1String("preset") ? ID_STYLE_CUSTOM_ALARM
                        : name == QLatin1String("alarm")  ? ID_STYLE_ALARM_CLOCK
                                                          : 0;
    if (command != 0)
        OnCommand(command);
}

void CTimerApp::RestoreBacklight()
{
    if (m_count.GetPlayBackLightOff())
        m_machineOutput->Backlight().ReleaseBacklight();
}

void CTimerApp::RestoreBacklightOnInput()
{
    if (m_count.GetPlayBackLightOff() && m_machineOutput->Backlight().IsBacklightHeld() &&
        !m_machineOutput->Backlight().IsBacklightOn())
        m_machineOutput->Backlight().ReleaseBacklight();
}

void CTimerApp::LoadDisplayFormats()
{
    m_formats.LoadDisplayFormats(m_profile, m_languageId);
}

void CTimerApp::LoadPlaySettings()
{
    m_playFullScreen = ReadInt(PLAY_FULL_SCREEN);
    m_spokenStatus.SetEnabled(ReadInt(SPEAK_STATUS) != 0);
    m_alertNotifications.SetCountingNoticeEnabled(ReadInt(COUNTING_NOTICE) != 0);
    m_phoneAtEndPoint = ReadInt(PHONE_AT_END_POINT);
    m_playUseOwnVolume = ReadInt(PLAY_USE_OWN_VOLUME);
    if (m_playUseOwnVolume != 0) {
        SetEndActionDefaults();
        SetCheckPointActionDefaults();
    } else {
        // Volume 1 means the device volume is left as the user has it.
        UseDeviceVolume(m_endAction, m_checkPointAction);
    }
    // PLAY_NO_SUSPEND, PLAY_BACK_LIGHT_OFF, COUNT_AFTER_FORMAT, RESET_UPCOUNT and the snooze
    // presets.
    m_count.SetOptions(ReadCountOptions(m_profile));
    m_restoreStartTime = ReadInt(RESTORE_START_TIME);
}

void CTimerApp::SetEndActionDefaults()
{
    ::SetEndActionDefaults(*m_environment.store, m_endAction, DeviceFacts());
}

void CTimerApp::SetCheckPointActionDefaults()
{
    ::SetCheckPointActionDefaults(*m_environment.store, m_checkPointAction, DeviceFacts());
}

void CTimerApp::SendToAllPanels(uint32_t message)
{
    for (CDialog* panel : AllPanels()) {
        if (panel->IsCreated())
            ::SendMessage(panel->GetSafeHwnd(), message, 0, 0);
    }
}

bool CTimerApp::RequestExit()
{
    if (IsCountBusy(Busy::CountingOrPlaying))
        return false;
    QCoreApplication::quit();
    return true;
}

std::optional<bool> CTimerApp::IsCommandEnabled(int id) const
{
    // Commands that would change a running count wait until no count runs and no alert
    // plays; the device scan only needs the count to stand still.
    switch (id) {
    case ID_STYLE_SIMPLE:
    case ID_STYLE_TENKEY:
    case ID_OPTION_GENERAL:
    case ID_OPTION_END_ACTION:
    case ID_OPTION_PATTERN:
    case ID_OPTION_DISPLAY_PANEL:
    case ID_OPTION_DISPLAY_FORMAT:
    case ID_APP_EXIT:
        return !IsCountBusy(Busy::CountingOrPlaying);
    case ID_OPTION_DEVICE_SCAN:
        return !IsCountBusy(Busy::Counting);
    case ID_STYLE_CUSTOM_ALARM:
    case ID_STYLE_ALARM_CLOCK:
        // Like the other styles, and only where the screen's shape has their templates.
        return m_panelTemplates.customAlarm != 0 && !IsCountBusy(Busy::CountingOrPlaying);
    case ID_OPTION_TODAY:
        return false;
    case ID_OPTION_SNOOZE_INTERVAL:
    case ID_OPTION_SIMPLE_BUTTONS:
    case ID_OPTION_UI_LANGUAGE:
    case ID_OPTION_SPEAK_STATUS:
    case ID_OPTION_RING_PHONE:
    case ID_OPTION_PING_PHONE:
    case ID_APP_ABOUT:
    case ID_HELP_TOPICS:
        return true;
    default:
        return std::nullopt;
    }
}

void CTimerApp::OnUpdateCommand(CCmdUI& cmdUI)
{
    if (const std::optional<bool> enabled = IsCommandEnabled(cmdUI.Id()))
        cmdUI.Enable(*enabled);
    if (cmdUI.Id() == ID_STYLE_SIMPLE)
        cmdUI.SetCheck(IsPanelShown(m_panelSimple));
    else if (cmdUI.Id() == ID_STYLE_TENKEY)
        cmdUI.SetCheck(IsPanelShown(m_panelTenKey) || IsPanelShown(m_panelTenKeyWide));
    else if (cmdUI.Id() == ID_STYLE_CUSTOM_ALARM)
        cmdUI.SetCheck(IsPanelShown(m_panelPreset));
    else if (cmdUI.Id() == ID_STYLE_ALARM_CLOCK)
        cmdUI.SetCheck(IsPanelShown(m_panelAlarm));
    else if (cmdUI.Id() == ID_OPTION_SPEAK_STATUS)
        cmdUI.SetCheck(m_spokenStatus.IsEnabled());
    else if (cmdUI.Id() == ID_OPTION_RING_PHONE)
        cmdUI.SetCheck(m_phoneAtEndPoint == PHONE_RING);
    else if (cmdUI.Id() == ID_OPTION_PING_PHONE)
        cmdUI.SetCheck(m_phoneAtEndPoint == PHONE_PING);
}

void CTimerApp::OnCommand(int id)
{
    // A greyed command that arrives anyway (a key held over a stale menu) does nothing.
    if (!IsCommandEnabled(id).value_or(false))
        return;
    switch (id) {
    case ID_STYLE_SIMPLE:
        ShowSimplePanel();
        break;
    case ID_STYLE_TENKEY:
        ShowTenKeyPanel();
        break;
    case ID_STYLE_CUSTOM_ALARM:
        ShowCustomAlarmPanel();
        break;
    case ID_STYLE_ALARM_CLOCK:
        ShowAlarmClockPanel();
        break;
    case ID_APP_ABOUT:
        ShowAbout();
        break;
    case ID_HELP_TOPICS:
        OpenHelp();
        break;
    case ID_APP_EXIT:
        RequestExit();
        break;
    case ID_OPTION_SPEAK_STATUS:
        m_spokenStatus.SetEnabled(!m_spokenStatus.IsEnabled());
        WriteInt(SPEAK_STATUS, m_spokenStatus.IsEnabled() ? 1 : 0);
        break;
    case ID_OPTION_RING_PHONE:
    case ID_OPTION_PING_PHONE: {
        // Ringing and pinging are one choice: checking one clears the other.
        const int chosen = id == ID_OPTION_RING_PHONE ? PHONE_RING : PHONE_PING;
        m_phoneAtEndPoint = m_phoneAtEndPoint == chosen ? 0 : chosen;
        WriteInt(PHONE_AT_END_POINT, m_phoneAtEndPoint);
        break;
    }
    case ID_OPTION_UI_LANGUAGE:
        RunLanguageDialog(m_currentPanel, m_profile);
        break;
    case ID_OPTION_SNOOZE_INTERVAL:
        // The counting panels rebuild their After Countdown lists at the same position.
        if (OptionDialogs::RunOptionDialog(id, m_currentPanel, m_profile)) {
            m_count.SetOptions(ReadCountOptions(m_profile));
            m_panelSimple.ReloadModeList();
            m_panelTenKey.ReloadModeList();
            m_panelTenKeyWide.ReloadModeList();
        }
        break;
    case ID_OPTION_SIMPLE_BUTTONS:
        if (OptionDialogs::RunOptionDialog(id, m_currentPanel, m_profile))
            m_panelSimple.ReloadButtons();
        break;
    case ID_OPTION_GENERAL:
        if (OptionDialogs::RunOptionDialog(id, m_currentPanel, m_profile)) {
            LoadPlaySettings();
            SendToAllPanels(WM_PANEL_RELOAD_COLORS);
        }
        break;
    case ID_OPTION_END_ACTION: {
        // The dialog edits a copy; on OK the copy replaces the record and is saved at once.
        // While the device's own volume is used, the record keeps volume 1 in memory and its
        // stored level in the store.
        CActionRecord edited(m_endAction);
        if (OptionDialogs::RunEndActionDialog(m_currentPanel, *this, edited)) {
            if (m_playUseOwnVolume == 0)
                edited.m_playVolume = m_endAction.m_playVolume;
            m_endAction.CopyAction(edited);
            SaveEndAction(m_playUseOwnVolume != 0, *m_environment.store, m_endAction);
        }
        break;
    }
    case ID_OPTION_PATTERN:
    case ID_OPTION_DEVICE_SCAN:
        // The alert reads the slots and the device numbers when it starts: nothing to reload.
        OptionDialogs::RunOptionDialog(id, m_currentPanel, *this);
        break;
    case ID_OPTION_DISPLAY_PANEL:
        if (OptionDialogs::RunOptionDialog(id, m_currentPanel, m_profile, m_formats)) {
            SendToAllPanels(WM_PANEL_RELOAD_APPEARANCE);
            m_formats.LoadPanelColors(m_profile);
        }
        break;
    case ID_OPTION_DISPLAY_FORMAT:
        if (OptionDialogs::RunOptionDialog(id, m_currentPanel, m_profile,
                                           m_formats.GetDisplayFormatIndex(), m_languageId)) {
            LoadDisplayFormats();
            m_formats.LoadDisplayFormatIndex(m_profile);
            SendToAllPanels(WM_PANEL_RELOAD_COLORS);
        }
        break;
    default:
        OptionDialogs::RunOptionDialog(id, m_currentPanel, m_profile);
        break;
    }
}

void CTimerApp::ShowAbout()
{
    CAboutDlg about(m_mainFrame.get());
    if (!CWakeUpScheduler::NoWakeNote().isEmpty())
        about.SetNote(
            LoadResString(IDS_NO_WAKE, QStringLiteral("Cannot wake a sleeping machine.")));
    about.DoModal();
}

void CTimerApp::OpenHelp()
{
    const QString page =
        m_environment.helpPage.isEmpty() ? DefaultHelpPage() : m_environment.helpPage;
    // Where nothing can show the page, the user learns where it is, to open it by hand.
    const auto tell = [this, page] {
        const QString text = CTextFormat::Format(
            LoadResString(IDS_HELP_NOT_SHOWN, QStringLiteral("The help page could not be shown."
                                                             "\n\n%s")),
            {page});
        ShowMessageBoxText(MainFrame(), text, MbIcon::Exclamation, MbButtons::Ok);
    };
    if (!OpenWithDesktop(page + QStringLiteral("#Main_Contents"), this, tell))
        tell();
}

void CTimerApp::StartAlarms()
{
    CAlarmRinger::Parts parts;
    parts.store = m_environment.store;
    parts.clock = m_clock;
    parts.output = m_environment.output ? m_environment.output : &m_machineOutput->AlarmOutput();
    parts.defaults = [this] { return m_endAction; };
    parts.showPanel = [this] {
        // An alarm comes to the front on its panel, unless a dialog is open over the one
        // shown; the window itself still comes forward.
        if (!QApplication::activeModalWidget())
            ShowAlarmClockPanel();
        BringFrameToFront();
    };
    parts.changed = [this] {
        if (m_panelAlarm.IsCreated())
            m_panelAlarm.Refresh();
    };
    parts.windowSeen = [this] {
        return m_mainFrame && m_mainFrame->isVisible() && !m_mainFrame->isMinimized() &&
               m_mainFrame->isActiveWindow();
    };
    parts.nextDue = [this](int64_t dueUtc) {
        ScheduleAlarmWakeUp(dueUtc);
        KeepResumeAtLogin();
    };
    parts.wallClock = m_clock == &CSystemClock::Instance();
    m_alarmRinger = std::make_unique<CAlarmRinger>(std::move(parts));
    QStringList problems;
    m_alarmRinger->Start(&problems);
    // Nothing is due: the call from Start found the ringer not yet in place.
    KeepResumeAtLogin();
    if (!problems.isEmpty()) {
        for (const QString& problem : problems)
            QTextStream(stderr) << "tavrel: " << problem << "\n";
        // Told once the window is up; the list names at most a few, the rest are on stderr.
        QStringList shown = problems.mid(0, 5);
        if (problems.size() > shown.size())
            shown << QStringLiteral("(%1 more)").arg(problems.size() - shown.size());
        QTimer::singleShot(0, this, [this, text = shown.join(QLatin1Char('\n'))] {
            ShowMessageBox(m_mainFrame.get(), IDS_ALARM_PROBLEMS, {text}, MbIcon::Exclamation,
                           MbButtons::Ok);
        });
    }
}

bool CTimerApp::EditAlarm(AlarmEntry& entry, CActionRecord& action)
{
    return OptionDialogs::RunAlarmDialog(m_currentPanel, *this, entry, action);
}

void CTimerApp::OnAlarmsChanged()
{
    if (!m_alarmRinger)
        return;
    m_alarmRinger->Rearm();
    // A change from the bus shows on the panel as one made there.
    if (m_panelAlarm.IsCreated())
        m_panelAlarm.Refresh();
}

void CTimerApp::AnswerAlarm(const QString& id, AlarmAnswer answer)
{
    if (!m_alarmRinger)
        return;
    if (answer == AlarmAnswer::FullScreen) {
        if (m_panelAlarm.IsCreated())
            m_panelAlarm.ShowFullScreen();
        return;
    }
    m_alarmRinger->Answer(id, answer);
}
