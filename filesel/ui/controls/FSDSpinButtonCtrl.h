#pragma once

#include <QSpinBox>

// The up-down control of the settings dialogs; it adds nothing to the toolkit's control and
// exists so that templates can name it ("CFSDSpinButtonCtrl").
class CFSDSpinButtonCtrl : public QSpinBox
{
    Q_OBJECT

public:
    explicit CFSDSpinButtonCtrl(QWidget* parent = nullptr);
};
