// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the option dialog tests share beyond every dialog test: the dialog driven through its
// real controls by id, and message boxes answered Yes unless a test says otherwise.
#include "platform/resource/ResourceModule.h"
#include "platform/store/Profile.h"
#include "platform/store/RegistryStore.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "settings/SettingNames.h"
#include "settings/ui/SetDialogBase.h"
#include "tests/support/DialogTest.h"
#include "tests/support/ModalDriver.h"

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

class OptionDialogTest : public DialogTest
{
protected:
    OptionDialogTest() { m_answer = IDYES; }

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
};
