// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the tests of dialogs share: a store in memory, the built-in resources on a 240 x 320
// screen, every message box answered with m_answer and recorded, no window left over at the
// end, and pictures of a dialog on request.
#include "platform/resource/ResourceModule.h"
#include "platform/store/Profile.h"
#include "platform/store/RegistryStore.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "settings/SettingNames.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CResources::SetCurrent(CResourceModule::Builtin());
        CDialog::SetScreenSize(QSize(240, 320));
        SetMessageBoxAnswerer([this](const MessageBoxRecord& box) {
            m_boxes.push_back(box.stringId);
            return m_answer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxAnswerer({});
        CDialog::SetScreenSize(QSize(240, 320));
        QApplication::processEvents();
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "a window was left over";
    }

    // A number of the SETTINGS section, when one of that type is stored.
    std::optional<int> StoredInt(const QString& name) const
    {
        const auto value =
            m_store->Read(m_profile.SectionKey(SettingNames::SETTINGS_SECTION), name);
        if (!value || value->type != RegType::REG_DWORD)
            return std::nullopt;
        return int(value->dword);
    }
    std::optional<int> StoredInt(const char* name) const { return StoredInt(QLatin1String(name)); }

    // With TAVREL_DIALOG_SHOTS set to a folder, writes a picture of the dialog there.
    static void Shoot(QWidget* dialog, const QString& name)
    {
        const QString folder = qEnvironmentVariable("TAVREL_DIALOG_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        dialog->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    std::unique_ptr<CRegistryStore> m_store = CRegistryStore::OpenInMemory();
    CProfile m_profile{*m_store, SettingNames::PROFILE_ROOT};
    std::vector<unsigned> m_boxes;
    int m_answer = IDOK;
};
