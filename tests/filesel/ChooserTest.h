// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the chooser tests share beyond every dialog test: the chooser run modally with the
// person's actions inside.
#include "tests/support/DialogTest.h"
#include "tests/support/ModalDriver.h"

#include <QTest>

#include <functional>

class ChooserTest : public DialogTest
{
protected:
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

    void WriteInt(const char* name, int value)
    {
        m_profile.WriteProfileInt(SettingNames::SETTINGS_SECTION, QLatin1String(name), value);
    }
};
