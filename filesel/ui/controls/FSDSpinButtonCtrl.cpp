#include "filesel/ui/controls/FSDSpinButtonCtrl.h"

CFSDSpinButtonCtrl::CFSDSpinButtonCtrl(QWidget* parent) : QSpinBox(parent) {}
