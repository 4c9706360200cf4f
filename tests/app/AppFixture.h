// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/TimerApp.h"
#include "platform/clock/ManualClock.h"
#include "platform/store/Profile.h"
#include "platform/store/RegistryStore.h"
#include "settings/SettingNames.h"
#include "tests/support/FakeEngineOutput.h"

#include <QApplication>
#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The whole application on the offscreen platform, for the tests that work it through its
// menu commands, dialogs and panels: a store in memory in which the devices were asked about
// already (so the first start opens no question), a manual clock, a recording output (these
// tests never reach an end point, and the machine stays quiet), and device folders of its
// own that hold no LED, vibrator or backlight. A test sets its message-box answers before
// StartApp; Base is the test's gtest base (a parameterised test gives its own).
template <class Base = ::testing::Test> class AppFixture : public Base
{
protected:
    // Starts the application with a window of the size. Call it under
    // ASSERT_NO_FATAL_FAILURE: a start that fails leaves nothing to test.
    void StartApp(QSize windowSize)
    {
        CProfile(*m_store, SettingNames::PROFILE_ROOT)
            .WriteProfileInt(SettingNames::SETTINGS_SECTION, SettingNames::LED_DEVICE_REGISTED.name,
                             1);
        CAppEnvironment environment;
        environment.store = m_store.get();
        environment.clock = &m_clock;
        environment.output = &m_output;
        environment.windowSize = windowSize;
        environment.deviceRoots.sysfsRoot = m_devices.path();
        environment.deviceRoots.devfsRoot = m_devices.path();
        m_app = std::make_unique<CTimerApp>(environment);
        ASSERT_TRUE(m_app->InitInstance());
        QApplication::processEvents();
    }

    // Ends the application as the program's exit does; the fixture's TearDown calls it.
    void StopApp()
    {
        if (m_app)
            m_app->ExitInstance();
        m_app.reset();
        QApplication::processEvents();
    }

    void TearDown() override { StopApp(); }

    std::unique_ptr<CRegistryStore> m_store = CRegistryStore::OpenInMemory();
    QTemporaryDir m_devices;
    CManualClock m_clock;
    CFakeEngineOutput m_output;
    std::unique_ptr<CTimerApp> m_app;
};
