// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A language folder of the test's own beside a stand-in for the program's file, filled with
// copies of the real and the test modules, and a store in memory.
#include "language/LanguageModule.h"
#include "platform/resource/ResourceModule.h"
#include "platform/store/Profile.h"
#include "platform/store/RegistryStore.h"
#include "settings/SettingNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Gives each test a temporary directory with a Language folder and an empty file in the program's
// place, and points the language code at both. The Install helpers copy built modules into that
// folder, and the Stored helpers read back what the code under test wrote through m_profile. The
// current resources are shared by the whole process, so they are reset both before and after a
// test. A derived fixture that overrides SetUp or TearDown has to call these too.
class LanguageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here makes the framework skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("Language"));
        m_program = m_dir.filePath(QStringLiteral("tavrel"));
        QFile program(m_program);
        // Opening for writing creates the file; the QFile closes it when SetUp returns.
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        SetLanguageFoldersForTest({Folder()}, m_program);
        CResources::SetCurrent(nullptr);
    }
    void TearDown() override
    {
        SetLanguageFoldersForTest({});
        CResources::SetCurrent(nullptr);
    }

    QString Folder() const { return m_dir.filePath(QStringLiteral("Language")); }

    // Copies a module into the language folder under the name given; returns its path.
    QString Install(const QString& from, const QString& name)
    {
        const QString to = Folder() + QLatin1Char('/') + name;
        // QFile::copy does not overwrite, so installing the same name twice in one test fails
        // here.
        EXPECT_TRUE(QFile::copy(from, to)) << from.toStdString();
        return to;
    }
    QString InstallTest(const char* module, const QString& name)
    {
        // The name may differ from the module's own, which lets a test choose its place in the
        // sorted list or its suffix.
        return Install(QStringLiteral(TEST_MODULE_DIR "/") + QLatin1String(module) +
                           QLatin1String(".so"),
                       name);
    }
    QString InstallGerman()
    {
        return Install(QStringLiteral(REAL_MODULE_DIR "/Deutsch.so"), QStringLiteral("Deutsch.so"));
    }
    QString InstallJapanese()
    {
        return Install(QStringLiteral(REAL_MODULE_DIR "/") + QString::fromUtf8("日本語.so"),
                       QString::fromUtf8("日本語.so"));
    }

    QString StoredString(const char* name) const
    {
        // The default tells a value that is missing from one stored as an empty string.
        return m_profile.GetProfileString(QLatin1String(SettingNames::SETTINGS_SECTION),
                                          QLatin1String(name), QStringLiteral("<none>"));
    }
    int StoredInt(const char* name) const
    {
        return m_profile.GetProfileInt(QLatin1String(SettingNames::SETTINGS_SECTION),
                                       QLatin1String(name), -1);
    }
    bool StoredAnything() const
    {
        return !m_store->ValueNames(m_profile.SectionKey(SettingNames::SETTINGS_SECTION)).isEmpty();
    }

    QTemporaryDir m_dir;
    QString m_program;
    // Must stay declared before m_profile, whose initializer dereferences it.
    std::unique_ptr<CRegistryStore> m_store = CRegistryStore::OpenInMemory();
    CProfile m_profile{*m_store, SettingNames::PROFILE_ROOT};
};
