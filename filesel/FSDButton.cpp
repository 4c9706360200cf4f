/*
 * A push button that does not become its dialog's default by taking focus.
 */
#include "filesel/FSDButton.h"

CFSDButton::CFSDButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setAutoDefault(false);
}
