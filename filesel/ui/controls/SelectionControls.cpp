// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/ui/controls/SelectionControls.h"

#include "filesel/ui/controls/FSDButton.h"
#include "filesel/ui/controls/FSDComboBox.h"
#include "filesel/ui/controls/FSDSliderCtrl.h"
#include "filesel/ui/controls/FSDSpinButtonCtrl.h"
#include "platform/ui/DialogBuilder.h"

// Registers one factory per class name with CDialogBuilder, each making a new widget from a
// ControlTemplate and a parent. The factories capture nothing, so they do not depend on when or
// how often they run. Variants such as the default button, the bare arrows or the vertical slider
// are chosen by words in the template's style.
void RegisterSelectionControlClasses()
{
    CDialogBuilder::RegisterControlClass(
        QStringLiteral("CFSDButton"), [](const ControlTemplate& c, QWidget* parent) -> QWidget* {
            auto* button = new CFSDButton(c.text, parent);
            // The button's constructor turns auto-default off, so this style word is what makes it
            // answer Enter from elsewhere in the dialog.
            button->setDefault(c.style.contains(QLatin1String("default")));
            return button;
        });
    CDialogBuilder::RegisterControlClass(QStringLiteral("CFSDComboBox"),
                                         [](const ControlTemplate&, QWidget* parent) -> QWidget* {
                                             // Neither the text nor the style of the template is
                                             // used for a combo box.
                                             return new CFSDComboBox(parent);
                                         });
    CDialogBuilder::RegisterControlClass(QStringLiteral("CFSDSpinButtonCtrl"),
                                         [](const ControlTemplate& c, QWidget* parent) -> QWidget* {
                                             // Beside a number box of its own it is only the pair
                                             // of arrows.
                                             return new CFSDSpinButtonCtrl(
                                                 c.style.contains(QLatin1String("autobuddy"))
                                                     ? CSpinArrows::Look::ArrowsOnly
                                                     : CSpinArrows::Look::SpinBox,
                                                 parent);
                                         });
    CDialogBuilder::RegisterControlClass(
        QStringLiteral("CFSDSliderCtrl"),
        [](const ControlTemplate& c, QWidget* parent) -> QWidget* {
            // Horizontal unless the style says "vertical". No companion is set here, so the slider
            // mirrors nothing until SetCompanion is called.
            return new CFSDSliderCtrl(c.style.contains(QLatin1String("vertical")) ? Qt::Vertical
                                                                                  : Qt::Horizontal,
                                      parent);
        });
}
