#include "filesel/ui/controls/FSDSpinButtonCtrl.h"

CFSDSpinButtonCtrl::CFSDSpinButtonCtrl(Look look, QWidget* parent) : CSpinArrows(look, parent) {}
