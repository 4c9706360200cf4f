/*
 * Gives the dialog builder one factory for each of the selection dialogs' small control classes. A
 * factory receives the template's entry and the parent widget and returns a new control created
 * under that parent. The button and the slider also read the entry; the combo box and the spin
 * button need only the parent.
 */
#include "filesel/SelectionControls.h"

#include "filesel/FSDButton.h"
#include "filesel/FSDComboBox.h"
#include "filesel/FSDSliderCtrl.h"
#include "filesel/FSDSpinButtonCtrl.h"
#include "platform/ui/DialogBuilder.h"

void RegisterSelectionControlClasses()
{
    CDialogBuilder::RegisterControlClass(
        QStringLiteral("CFSDButton"), [](const ControlTemplate& c, QWidget* parent) -> QWidget* {
            auto* button = new CFSDButton(c.text, parent);
            // The flag is set either way, so a template entry without "default" gives a button
            // that is explicitly not the default.
            button->setDefault(c.style.contains(QLatin1String("default")));
            return button;
        });
    CDialogBuilder::RegisterControlClass(QStringLiteral("CFSDComboBox"),
                                         [](const ControlTemplate&, QWidget* parent) -> QWidget* {
                                             return new CFSDComboBox(parent);
                                         });
    CDialogBuilder::RegisterControlClass(QStringLiteral("CFSDSpinButtonCtrl"),
                                         [](const ControlTemplate&, QWidget* parent) -> QWidget* {
                                             return new CFSDSpinButtonCtrl(parent);
                                         });
    CDialogBuilder::RegisterControlClass(
        QStringLiteral("CFSDSliderCtrl"),
        [](const ControlTemplate& c, QWidget* parent) -> QWidget* {
            // Horizontal is the fallback: an entry with an empty style gives a horizontal slider.
            return new CFSDSliderCtrl(c.style.contains(QLatin1String("vertical")) ? Qt::Vertical
                                                                                  : Qt::Horizontal,
                                      parent);
        });
}
