#include "filesel/ui/controls/FSDButton.h"

CFSDButton::CFSDButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setAutoDefault(false);
}
