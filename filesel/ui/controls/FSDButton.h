// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

// The push button of the selection dialogs; it adds nothing to the toolkit's button and
// exists so that templates can name it ("CFSDButton").
class CFSDButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CFSDButton(const QString& text = QString(), QWidget* parent = nullptr);
};
