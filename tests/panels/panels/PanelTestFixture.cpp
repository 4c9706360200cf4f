// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelTestFixture.h"
#include "tests/support/WidgetInput.h"

#include "count/TimerEngine.h"
#include "filesel/ui/controls/FSDComboBox.h"
#include "platform/store/Profile.h"

#include <QAbstractButton>
#include <QApplication>

namespace {
const QString SECTION = QStringLiteral("SETTINGS");
const QString ROOT = QStringLiteral("Software\\OLVAN APP\\Tavrel");
}  // namespace

void PanelTest::SetUp()
{
    // The store belongs to the fixture, not to the application, so values written before Start are
    // there when it opens and a second Start sees what the first run stored.
    m_store = CRegistryStore::OpenInMemory();
    m_output.clock = &m_clock;
    SetMessageBoxAnswerer([this](const MessageBoxRecord& box) {
        m_boxes.push_back(box.stringId);
        return IDOK;
    });
    PanelBeep::SetBeepObserver([this](PanelBeep::Beep beep) { m_beeps.push_back(beep); });
    // The devices question of the first start is answered already.
    WriteInt("LED_DEVICE_REGISTED", 1);
    m_devices.AddLed(QStringLiteral("green:status"));
    m_devices.AddBacklight(QStringLiteral("panel0"), 0, 80);
}

void PanelTest::TearDown()
{
    // The application ends while the box answerer and beep observer are still set, so boxes and
    // beeps during its exit are still recorded. Both lambdas capture this and must be cleared
    // before the fixture goes.
    Stop();
    PanelBeep::SetBeepObserver({});
    SetMessageBoxAnswerer({});
    QApplication::processEvents();
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "a top-level window was left over";
}

CTimerApp& PanelTest::Start(QSize screen)
{
    CAppEnvironment environment;
    // The environment holds plain pointers to fixture members. They are declared before m_app, so
    // they are destroyed after it.
    environment.store = m_store.get();
    environment.clock = &m_clock;
    environment.output = &m_output;
    environment.windowSize = screen;
    environment.showWindow = true;
    environment.deviceRoots.sysfsRoot = m_devices.SysfsRoot();
    environment.deviceRoots.devfsRoot = m_devices.DevfsRoot();
    m_app = std::make_unique<CTimerApp>(environment);
    // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that returns
    // a value.
    EXPECT_TRUE(m_app->InitInstance());
    m_app->MainFrame()->activateWindow();
    QApplication::processEvents();
    return *m_app;
}

void PanelTest::Stop()
{
    // TearDown calls this too, so it has to do nothing after a test that stopped the application
    // itself or never started it.
    if (!m_app)
        return;
    m_app->ExitInstance();
    m_app.reset();
}

void PanelTest::WriteInt(const char* name, int value)
{
    CProfile(*m_store, ROOT).WriteProfileInt(SECTION, QString::fromLatin1(name), value);
}

void PanelTest::WriteText(const char* name, const QString& value)
{
    CProfile(*m_store, ROOT).WriteProfileString(SECTION, QString::fromLatin1(name), value);
}

void PanelTest::WriteWrongType(const char* name)
{
    m_store->Write(CProfile(*m_store, ROOT).SectionKey(SECTION), QString::fromLatin1(name),
                   RegValue::Binary(QByteArray("\x01\x02", 2)));
}

std::optional<int> PanelTest::StoredInt(const char* name) const
{
    const std::optional<uint32_t> value =
        m_store->ReadDword(CProfile(*m_store, ROOT).SectionKey(SECTION), QString::fromLatin1(name));
    // An absent value gives nullopt, which keeps it distinct from a stored 0.
    if (!value)
        return std::nullopt;
    return int(*value);
}

CPanelBase& PanelTest::Panel() const
{
    auto* panel = dynamic_cast<CPanelBase*>(m_app->CurrentPanel());
    if (!panel)
        throw std::runtime_error("no counting panel is shown");
    return *panel;
}

void PanelTest::Click(int id)
{
    auto* button = Panel().Item<QAbstractButton>(id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    // click() does nothing on a disabled button, and a failed assertion above leaves only this
    // helper, not the calling test.
    button->click();
}

QString PanelTest::ButtonText(int id) const
{
    // A label too long for its button is shown on two lines; the words are what count.
    auto* button = Panel().Item<QAbstractButton>(id);
    return button ? button->text().replace(QLatin1Char('\n'), QLatin1Char(' ')) : QString();
}

bool PanelTest::IsEnabled(int id) const
{
    QWidget* widget = Panel().GetDlgItem(id);
    return widget && widget->isEnabled();
}

QString PanelTest::DisplayText() const
{
    return Panel().CountDisplay()->GetText();
}

void PanelTest::Tick(int count)
{
    for (int i = 0; i < count; ++i) {
        // The clock moves before the tick is sent, and also when the engine turns out to be
        // stopped: Tick(3) with no running count advances one interval and returns. With a running
        // count, Tick(15) covers 15 x 200 ms, or 3 s.
        m_clock.AdvanceMs(CTimerEngine::TICK_INTERVAL_MS);
        CTimerEngine& engine = m_app->Engine();
        if (!engine.IsRunning())
            return;
        ::SendMessage(engine.GetOwner(), WM_TIMER, engine.GetTickTimerId());
    }
}

void PanelTest::IdleTimerEnds()
{
    ::SendMessage(Panel().GetSafeHwnd(), WM_TIMER, CPanelBase::TENKEY_IDLE_TIMER_ID);
}

void PanelTest::ChooseMode(int64_t data)
{
    CFSDComboBox* box = Panel().ModeListBox();
    ASSERT_NE(box, nullptr);
    const int index = Panel().ModeList().FindData(data);
    ASSERT_GE(index, 0) << "no entry with data " << data;
    box->setCurrentIndex(index);
    // setCurrentIndex doesn't emit activated, which Qt sends only for a user's choice, so it is
    // emitted by hand.
    emit box->activated(index);
}

int64_t PanelTest::SelectedModeData() const
{
    CPanelModeList& list = Panel().ModeList();
    // No selection gives 0, the same as an entry whose data is 0.
    return list.GetCurSel() < 0 ? 0 : list.GetItemData(list.GetCurSel());
}

void PanelTest::TapDisplay(uint32_t afterMs)
{
    m_clock.SetTickCountMs(m_clock.TickCountMs() + afterMs);
    TapCentre(Panel().CountDisplay());
}

void PanelTest::Resize(QSize screen)
{
    m_app->MainFrame()->resize(screen);
    QApplication::processEvents();
    // The second pass handles events posted while the first one ran.
    QApplication::processEvents();
}
