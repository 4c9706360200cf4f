// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/SetLEDDeviceWizerd.h"

#include "output/NotificationDevices.h"
#include "platform/resource/ResourceModule.h"
#include "platform/store/Profile.h"
#include "platform/ui/MessageBox.h"
#include "settings/SettingNames.h"
#include "settings/ui/TemplateFit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>

#include <chrono>
#include <system_error>

// Assigns the LED and the vibrator to devices of the machine and can blink one device after
// another so that the user recognises them. The scan runs on a thread that shares m_state with the
// dialog and posts messages, from which the dialog updates its lists. Setting the detected flag
// ends a scan, whether by the user's press, by cancel or by the destructor. A stored index outside
// the device count is taken as -1, no assignment. OK is refused while a scan runs.
CSetLEDDeviceWizerd::CSetLEDDeviceWizerd(CProfile& profile, CNotificationDevices& devices,
                                         QWidget* parent)
    : CSetDialogBase(IDD_LED_DEVICE, parent), m_profile(profile), m_devices(devices)
{
    m_count = m_devices.GetLedDeviceCount();
    const auto accepted = [this](int n) { return n >= 0 && n < m_count ? n : -1; };
    m_initialLed = accepted(m_devices.GetLedDeviceIndex());
    m_initialVibrator = accepted(m_devices.GetVibratorDeviceIndex());
}

CSetLEDDeviceWizerd::~CSetLEDDeviceWizerd()
{
    if (!m_thread.joinable())
        return;
    // The thread tests this flag before it switches a device on and again after switching it off,
    // so it ends after about one half period.
    m_state->detected = true;
    // A thread that ended (or ends within a pause) is joined; one stuck in a device write
    // is left to finish on its own, holding only its shared state.
    QElapsedTimer waited;
    waited.start();
    while (!m_state->ended && waited.elapsed() < SCAN_END_WAIT_MS)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A std::thread destroyed while still joinable ends the program, so one of the two calls has
    // to be made.
    if (m_state->ended)
        m_thread.join();
    else
        m_thread.detach();
}

bool CSetLEDDeviceWizerd::IsScanning() const
{
    return m_state->scanning;
}

QComboBox* CSetLEDDeviceWizerd::LedList() const
{
    return Item<QComboBox>(IDC_LED_LIST);
}

QComboBox* CSetLEDDeviceWizerd::VibratorList() const
{
    return Item<QComboBox>(IDC_VIBRATOR_LIST);
}

bool CSetLEDDeviceWizerd::OnInitDialog()
{
    CreateSoftKeyBar(IDR_MENUBAR_LED_DEVICE);
    SetDlgItemText(IDC_COUNT, QString::number(m_count));
    QStringList items{LoadResString(IDS_NO_ASSIGNMENT, QStringLiteral("(No Assignment)"))};
    // The number is what the program stores; the name beside it tells the user which light
    // or motor it is.
    for (int n = 1; n <= m_count; ++n) {
        // Device indexes start at 0, list positions for devices at 1, because position 0 is "No
        // Assignment". Device 2 appears at position 3 with the number 3, and an index of -1
        // selects position 0.
        const QString name = m_devices.GetDeviceName(n - 1);
        items << (name.isEmpty() ? QString::number(n) : QStringLiteral("%1: %2").arg(n).arg(name));
    }
    for (auto [list, initial] :
         {std::pair{LedList(), m_initialLed}, std::pair{VibratorList(), m_initialVibrator}}) {
        if (!list)
            continue;
        list->addItems(items);
        list->setCurrentIndex(initial + 1);
    }
    const QString scan = LoadResString(IDS_SCAN, QStringLiteral("Scan"));
    SetDlgItemText(IDC_LED_SCAN, scan);
    SetDlgItemText(IDC_VIBRATOR_SCAN, scan);
    SetupFocusGrid(2, {IDC_LED_LIST, IDC_LED_SCAN, IDC_VIBRATOR_LIST, IDC_VIBRATOR_SCAN});
    if (m_count == 0) {
        EnableControls(false);
        ShowMessageBox(this, IDS_NO_DEVICES, MbIcon::Exclamation, MbButtons::Ok);
    } else if (QComboBox* list = LedList()) {
        list->setFocus();
    }
    return true;
}

void CSetLEDDeviceWizerd::OnSize(int width, int height)
{
    CSetDialogBase::OnSize(width, height);
    // The rows take the whole width; a landscape screen keeps the texts on their lines.
    if (IsCreated())
        FitTemplateToWidth(Template(), Controls(), TemplateArea());
}

void CSetLEDDeviceWizerd::EnableControls(bool enable)
{
    for (int id : {IDC_LED_LIST, IDC_LED_SCAN, IDC_VIBRATOR_LIST, IDC_VIBRATOR_SCAN}) {
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(enable);
    }
}

void CSetLEDDeviceWizerd::Scan(int listId, int buttonId, unsigned startStringId)
{
    auto* list = Item<QComboBox>(listId);
    if (!list)
        return;
    // Remembered before the scan moves the selection, so that a scan without a detection can
    // restore it.
    const int previous = list->currentIndex();
    if (m_count == 0) {
        ShowMessageBox(this, IDS_NO_DEVICES, MbIcon::Stop, MbButtons::Ok);
        return;
    }
    if (m_state->scanning) {
        // While a scan runs its button means "Detected".
        m_state->detected = true;
        return;
    }
    // The thread of an earlier scan may have ended without being joined yet, and assigning to a
    // joinable std::thread would end the program.
    if (m_thread.joinable())
        m_thread.join();
    m_state->detected = false;
    // Set before the message box opens, so that a command handled meanwhile finds a scan under way
    // and does not start a second one.
    m_state->scanning = true;
    ShowMessageBox(this, startStringId, {m_count}, MbIcon::Exclamation, MbButtons::Ok);
    SetDlgItemText(buttonId, LoadResString(IDS_DETECTED, QStringLiteral("Detected")));
    EnableControls(false);
    // The pressed button stays usable because it now means "Detected".
    if (QWidget* button = GetDlgItem(buttonId))
        button->setEnabled(true);
    // Stored before the thread starts, since OnMessage uses them to find the list and button its
    // messages concern.
    m_scanList = listId;
    m_scanButton = buttonId;

    // The thread gets copies of what it needs and no pointer to the dialog; the shared pointer
    // keeps the flags alive for it. The device object is taken by reference and must outlive the
    // thread.
    const std::shared_ptr<ScanState> state = m_state;
    CNotificationDevices& devices = m_devices;
    const HWND hwnd = GetSafeHwnd();
    const int count = m_count;
    const uint32_t half = BLINK_HALF_PERIOD_MS;
    Pause pause = m_pause ? m_pause : [](uint32_t ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    // Cleared before the thread starts: FinishScan and the waits take a set flag to mean that
    // joining is quick.
    state->ended = false;
    try {
        m_thread = std::thread([state, &devices, hwnd, count, half, pause, previous] {
            // Returns false as soon as the user has detected the device. The device is switched
            // off before the second test, so a detection does not leave it on.
            const auto blink = [&](int device) {
                for (int i = 0; i < BLINK_COUNT; ++i) {
                    if (state->detected)
                        return false;
                    devices.SetDeviceState(device, CNotificationDevices::STATE_ON);
                    pause(half);
                    devices.SetDeviceState(device, CNotificationDevices::STATE_OFF);
                    if (state->detected)
                        return false;
                    // No pause follows the last blink; three blinks, for instance, would take five
                    // half periods.
                    if (i + 1 < BLINK_COUNT)
                        pause(half);
                }
                return true;
            };
            bool completed = true;
            for (int device = 0; device < count && completed; ++device) {
                // Posted instead of set directly, because widgets may be touched only on the
                // dialog's own thread. After a detection no further item is posted, and the list
                // stays on the device that was blinking.
                PostMessage(hwnd, WM_SCAN_SHOW_ITEM, WPARAM(device + 1));
                completed = blink(device);
            }
            // Nothing was detected: the list shows what it showed before the scan.
            if (completed)
                PostMessage(hwnd, WM_SCAN_SHOW_ITEM, WPARAM(previous));
            // Both flags are set before the message goes out, so FinishScan finds the thread ended
            // and joins it.
            state->scanning = false;
            state->ended = true;
            PostMessage(hwnd, WM_SCAN_ENDED);
        });
    } catch (const std::system_error&) {
        // No thread came into being, so the flags are reset here and FinishScan is called directly
        // to free the controls again.
        state->scanning = false;
        state->ended = true;
        ShowMessageBox(this, IDS_NO_THREAD, MbIcon::Stop, MbButtons::Ok);
        FinishScan();
    }
}

void CSetLEDDeviceWizerd::FinishScan()
{
    if (m_thread.joinable() && m_state->ended)
        m_thread.join();
    EnableControls(true);
    if (m_scanButton != 0)
        SetDlgItemText(m_scanButton, LoadResString(IDS_SCAN, QStringLiteral("Scan")));
}

LRESULT CSetLEDDeviceWizerd::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SCAN_SHOW_ITEM:
        if (auto* list = Item<QComboBox>(m_scanList); list && int(wParam) < list->count())
            list->setCurrentIndex(int(wParam));
        return 0;
    case WM_SCAN_ENDED:
        FinishScan();
        return 0;
    default:
        return CSetDialogBase::OnMessage(message, wParam, lParam);
    }
}

void CSetLEDDeviceWizerd::OnControlCommand(int id)
{
    switch (id) {
    case IDC_LED_SCAN:
    case ID_SCAN_LED:
        Scan(IDC_LED_LIST, IDC_LED_SCAN, IDS_SCAN_LED);
        break;
    case IDC_VIBRATOR_SCAN:
    case ID_SCAN_VIBRATOR:
        Scan(IDC_VIBRATOR_LIST, IDC_VIBRATOR_SCAN, IDS_SCAN_VIBRATOR);
        break;
    // Counts only during a scan, like the button.
    case ID_DETECTED:
        if (m_state->scanning)
            m_state->detected = true;
        break;
    default:
        break;
    }
}

void CSetLEDDeviceWizerd::OnUpdateCommand(CCmdUI& cmdUI)
{
    switch (cmdUI.Id()) {
    case ID_DETECTED:
        cmdUI.Enable(m_state->scanning);
        break;
    case ID_SCAN_LED:
    case ID_SCAN_VIBRATOR:
        cmdUI.Enable(!m_state->scanning);
        break;
    default:
        break;
    }
}

bool CSetLEDDeviceWizerd::OnApply()
{
    // The lists follow the blinking device during a scan, so their selection is not yet a choice.
    if (m_state->scanning)
        return false;
    const int led = LedList() ? LedList()->currentIndex() : 0;
    const int vibrator = VibratorList() ? VibratorList()->currentIndex() : 0;
    // One device cannot serve as both, but both may stay at position 0, unassigned.
    if (m_count > 0 && led > 0 && led == vibrator) {
        ShowMessageBox(this, IDS_SAME_DEVICE, MbIcon::Exclamation, MbButtons::Ok);
        return false;
    }
    // Turns positions back into indexes: position 0 becomes -1, position 3 becomes device 2.
    m_devices.SetLedDeviceIndex(led - 1);
    m_devices.SetVibratorDeviceIndex(vibrator - 1);
    m_devices.SaveDeviceIndexes(m_profile);
    m_profile.WriteProfileInt(QLatin1String(SettingNames::SETTINGS_SECTION),
                              QLatin1String(SettingNames::LED_DEVICE_REGISTED.name), 1);
    return true;
}

void CSetLEDDeviceWizerd::OnCancel()
{
    const int led = LedList() ? LedList()->currentIndex() : 0;
    const int vibrator = VibratorList() ? VibratorList()->currentIndex() : 0;
    // Positions are compared with the initial indexes plus one. A scan that has moved a list
    // counts as a difference too. Any answer but Yes keeps the dialog open, with a running scan
    // going on.
    if ((led != m_initialLed + 1 || vibrator != m_initialVibrator + 1) &&
        ShowMessageBox(this, IDS_OPTIONS_MODIFIED, MbIcon::Question, MbButtons::YesNo) != IDYES)
        return;
    if (m_state->scanning) {
        m_state->detected = true;
        QElapsedTimer waited;
        waited.start();
        // The wait is bounded, so a slow device write cannot hold the dialog for good; a thread
        // that has not ended by then is left to the destructor.
        while (!m_state->ended && waited.elapsed() < SCAN_END_WAIT_MS)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (m_state->ended && m_thread.joinable())
            m_thread.join();
    }
    EndDialog(IDCANCEL);
}
