/*
 * Hands the parent to QSpinBox and leaves its behaviour unchanged.
 */
#include "filesel/FSDSpinButtonCtrl.h"

CFSDSpinButtonCtrl::CFSDSpinButtonCtrl(QWidget* parent) : QSpinBox(parent) {}
