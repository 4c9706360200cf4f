// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StoreNotice.h"
#include "app/TimerApp.h"
#include "count/CountMode.h"
#include "panels/PanelBase.h"
#include "platform/clock/ManualClock.h"
#include "platform/store/Profile.h"
#include "platform/store/RegistryStore.h"
#include "platform/ui/MessageBox.h"
#include "settings/RunningCount.h"
#include "settings/SettingNames.h"
#include "settings/ui/SetGeneralDlg.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FailingDiskVfs.h"
#include "tests/support/FakeEngineOutput.h"
#include "tests/support/ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace SettingNames;

namespace {

// Runs the timer application in-process on a registry database whose disk can be switched to full,
// and checks what the user is told and what reaches the store in the end. The fixture records each
// message box and answers it with Yes, so no box waits for a person. Tests flip the disk state
// before or after StartApp, act on the application, then run the event loop, because notices and
// late writes arrive through it. The application works on the fixture's store, clock and output,
// so it has to be shut down before they go.
class StoreFailureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetMessageBoxAnswerer([this](const MessageBoxRecord& box) {
            m_boxes.push_back(box);
            return IDYES;
        });
        m_store = CRegistryStore::Open(m_dir.filePath(QStringLiteral("registry.db")));
        // Written before the application exists, so it starts with this value already set. The
        // first-start test uses another database and expects the application to write the 1
        // itself.
        CProfile(*m_store, PROFILE_ROOT)
            .WriteProfileInt(SETTINGS_SECTION, LED_DEVICE_REGISTED.name, 1);
    }
    void TearDown() override
    {
        // Null when a test stopped before StartApp created the application.
        if (m_app)
            m_app->ExitInstance();
        // The application was given a plain pointer to the store, so it goes first.
        m_app.reset();
        m_store.reset();
        // The answerer captures this fixture, so it must not outlive it. Clearing it only now
        // still records boxes raised during shutdown.
        SetMessageBoxAnswerer({});
        QApplication::processEvents();
    }

    // The ASSERT inside only leaves this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void StartApp()
    {
        CAppEnvironment environment;
        environment.store = m_store.get();
        environment.clock = &m_clock;
        environment.output = &m_output;
        environment.windowSize = QSize(240, 320);
        // Both device roots point into the temporary folder, which keeps the machine's own devices
        // out of the test.
        environment.deviceRoots.sysfsRoot = m_dir.path();
        environment.deviceRoots.devfsRoot = m_dir.path();
        m_app = std::make_unique<CTimerApp>(environment);
        ASSERT_TRUE(m_app->InitInstance());
        m_app->MainFrame()->activateWindow();
        QApplication::processEvents();
    }

    int NotSavedBoxes() const
    {
        return int(std::count_if(m_boxes.begin(), m_boxes.end(), [](const MessageBoxRecord& box) {
            return box.stringId == IDS_STORE_NOT_SAVED;
        }));
    }

    // Declared before the store: members are destroyed in reverse order, so the failing disk
    // outlasts the database on it.
    CFailingDiskVfs m_vfs;
    QTemporaryDir m_dir;
    std::unique_ptr<CRegistryStore> m_store;
    CManualClock m_clock;
    CFakeEngineOutput m_output;
    std::unique_ptr<CTimerApp> m_app;
    std::vector<MessageBoxRecord> m_boxes;
};

TEST_F(StoreFailureTest, AnOptionDialogsOkOnAFullDiskIsToldWithTheReasonOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartApp());
    ASSERT_EQ(NotSavedBoxes(), 0);
    // Switched only after the start, so a box counted later comes from the dialog's write.
    m_vfs.SetState(CFailingDiskVfs::State::FULL);
    for (int run = 0; run < 2; ++run) {
        ::testing::internal::CaptureStderr();
        // Set up before the command, since the dialog is modal and the clicks must happen while it
        // is open.
        WhenModal([](QWidget* modal) {
            auto* dialog = qobject_cast<CSetGeneralDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            QTest::mouseClick(dialog->Item<QAbstractButton>(CSetGeneralDlg::IDC_FULL_SCREEN),
                              Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
            QTest::mouseClick(dialog->SoftKeyBar().Key(CSoftKeyBar::KEY_LEFT), Qt::LeftButton);
        });
        m_app->OnCommand(ID_OPTION_GENERAL);
        // The store tells of a failed write through a queued call, posted by the time the
        // dialog is done with.
        ProcessUntil([&] { return NotSavedBoxes() > 0; });
        // In the second run the wait above is already satisfied by the first run's box, so this is
        // what would let a wrong second box arrive and be counted.
        ASSERT_TRUE(ProcessPosted());
        ::testing::internal::GetCapturedStderr();
    }
    // Told once while the problem lasts, with the system's reason.
    ASSERT_EQ(NotSavedBoxes(), 1);
    const auto box = std::find_if(m_boxes.begin(), m_boxes.end(), [](const MessageBoxRecord& b) {
        return b.stringId == IDS_STORE_NOT_SAVED;
    });
    EXPECT_TRUE(box->text.contains(QStringLiteral("No space left on device")))
        << box->text.toStdString();
}

TEST_F(StoreFailureTest, ARunningCountIsWrittenOnceTheDiskHasRoom)
{
    ASSERT_NO_FATAL_FAILURE(StartApp());
    m_vfs.SetState(CFailingDiskVfs::State::FULL);
    auto* panel = dynamic_cast<CPanelBase*>(m_app->CurrentPanel());
    ASSERT_TRUE(panel);
    ::testing::internal::CaptureStderr();
    m_app->Count().AddPresetTime(600000, false);
    ASSERT_GE(m_app->Count().StartCount(panel->GetSafeHwnd(), COUNT_MODE_STOP, 0), 0);
    QApplication::processEvents();
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(m_store->Read(RunningCount::KeyPath(), RunningCount::ValueName()));

    m_vfs.SetState(CFailingDiskVfs::State::WORKING);
    // The test gives no further command: running the event loop alone must bring the value into
    // the store.
    EXPECT_TRUE(ProcessUntil([&] {
        return m_store->Read(RunningCount::KeyPath(), RunningCount::ValueName()).has_value();
    }));
}

// A first start on a fresh settings folder waits for no flush before its window (making the
// store included), and writes what it sets (the devices answered, the default patterns, the
// font) in one transaction.
TEST_F(StoreFailureTest, AFirstStartFlushesNothingAndWritesInOneTransaction)
{
    // Closes the store from SetUp before the counts are reset, so its work is not counted.
    m_store.reset();
    m_vfs.ResetCounts();
    m_store = CRegistryStore::Open(m_dir.filePath(QStringLiteral("fresh/registry.db")));
    // Creating the database may take write transactions of its own; they are subtracted below.
    // With 2 here and 3 after the start, the start made 1.
    const int makingTheStore = m_vfs.WriteTransactions();
    ASSERT_NO_FATAL_FAILURE(StartApp());
    EXPECT_EQ(m_vfs.Syncs(), 0);
    EXPECT_EQ(m_vfs.WriteTransactions() - makingTheStore, 1);
    EXPECT_EQ(CProfile(*m_store, PROFILE_ROOT)
                  .GetProfileInt(SETTINGS_SECTION, LED_DEVICE_REGISTED.name, 0),
              1);
}

TEST_F(StoreFailureTest, AStoreOpenedForReadingOnlyIsToldAtStart)
{
    m_store.reset();
    // Set before opening, so the existing database can only be opened for reading.
    m_vfs.SetState(CFailingDiskVfs::State::FULL);
    ::testing::internal::CaptureStderr();
    m_store = CRegistryStore::Open(m_dir.filePath(QStringLiteral("registry.db")));
    ASSERT_TRUE(m_store->IsReadOnly());
    ASSERT_NO_FATAL_FAILURE(StartApp());
    ProcessUntil([&] { return NotSavedBoxes() > 0; });
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(NotSavedBoxes(), 1);
}

}  // namespace
