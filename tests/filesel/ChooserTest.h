#pragma once

// What the chooser tests share: a store in memory with the built-in resources, every message
// box answered and recorded, and the chooser run modally with the person's actions inside.
#include "platform/resource/ResourceModule.h"
#include "platform/store/Profile.h"
#include "platform/store/RegistryStore.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "settings/SettingNames.h"
#include "tests/support/ModalDriver.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

class ChooserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CResources::SetCurrent(CResourceModule::Builtin());
        CDialog::SetScreenSize(QSize(240, 320));
        SetMessageBoxAnswerer([this](const MessageBoxRecord& box) {
            m_boxes.push_back(box.stringId);
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxAnswerer({});
        CDialog::SetScreenSize(QSize(240, 320));
        QApplication::processEvents();
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "a window was left over";
    }

    // Runs the dialog modally; actions act on it from inside and must close it.
    template <class Dialog> static int Run(Dialog& dialog, std::function<void(Dialog&)> actions)
    {
        WhenModal([&](QWidget*) {
            actions(dialog);
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog.EndDialog(IDCANCEL);
            }
        });
        return dialog.DoModal();
    }

    std::optional<int> StoredInt(const char* name) const
    {
        const auto value = m_store->Read(m_profile.SectionKey(SettingNames::SETTINGS_SECTION),
                                         QLatin1String(name));
        if (!value || value->type != RegType::REG_DWORD)
            return std::nullopt;
        return int(value->dword);
    }
    void WriteInt(const char* name, int value)
    {
        m_profile.WriteProfileInt(SettingNames::SETTINGS_SECTION, QLatin1String(name), value);
    }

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
};
