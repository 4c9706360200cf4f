#pragma once

// What the option dialog tests share: a store in memory with the built-in resources, every
// message box answered and recorded, the dialog driven through its real controls by id, and
// pictures of a dialog on request.
#include "tests/support/ModalDriver.h"
#include "platform/resource/ResourceModule.h"
#include "platform/store/Profile.h"
#include "platform/store/RegistryStore.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "settings/SettingNames.h"
#include "settings/ui/SetDialogBase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

class OptionDialogTest : public ::testing::Test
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

    std::optional<int> StoredInt(const QString& name) const
    {
        const auto value =
            m_store->Read(m_profile.SectionKey(SettingNames::SETTINGS_SECTION), name);
        if (!value || value->type != RegType::REG_DWORD)
            return std::nullopt;
        return int(value->dword);
    }
    bool StoredAnything() const
    {
        return !m_store->ValueNames(m_profile.SectionKey(SettingNames::SETTINGS_SECTION)).isEmpty();
    }
    void WriteInt(const QString& name, int value)
    {
        m_profile.WriteProfileInt(SettingNames::SETTINGS_SECTION, name, value);
    }

    static void Click(CDialog* dialog, int id)
    {
        auto* button = qobject_cast<QAbstractButton*>(dialog->GetDlgItem(id));
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        // A check box or radio button takes clicks on its mark and caption, at its left.
        const bool marked = button->isCheckable() && !qobject_cast<QPushButton*>(button);
        const QPoint at = marked ? QPoint(6, button->height() / 2) : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
    }
    // Replaces the text of an edit box key by key, as typing does.
    static void Type(CDialog* dialog, int id, const QString& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(dialog->GetDlgItem(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // Chooses the entry of a drop-down list as the user does (the list's activation).
    static void Choose(CDialog* dialog, int id, int index)
    {
        auto* box = qobject_cast<QComboBox*>(dialog->GetDlgItem(id));
        ASSERT_NE(box, nullptr) << id;
        ASSERT_LT(index, box->count()) << id;
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // A tap on the left (OK) or right (Cancel) soft key.
    static void PressOk(CSetDialogBase* dialog) { TapKey(dialog, CSoftKeyBar::KEY_LEFT); }
    static void PressCancel(CSetDialogBase* dialog) { TapKey(dialog, CSoftKeyBar::KEY_RIGHT); }
    static void TapKey(CSetDialogBase* dialog, int key)
    {
        QAbstractButton* button = dialog->SoftKeyBar().Key(key);
        ASSERT_NE(button, nullptr) << "soft key " << key;
        QTest::mouseClick(button, Qt::LeftButton);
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
    int m_answer = IDYES;
};
