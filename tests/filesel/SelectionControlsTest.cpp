// SPDX-License-Identifier: GPL-3.0-or-later
// The small controls of the selection dialogs: the slider that mirrors its position into a
// companion, and the drop-down list that opens on a pen-down without tap-and-hold.
#include "filesel/ui/controls/SelectionControls.h"
#include "filesel/ui/controls/FSDComboBox.h"
#include "filesel/ui/controls/FSDSliderCtrl.h"
#include "platform/ui/DialogBuilder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

namespace {

// The event goes out through sendEvent, so the widget's handlers have run by the time this returns
// and a test can check the result on its next line.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at)
{
    // Qt reports the buttons held after the event: a release of the left button leaves none, while
    // a press or a move has it down.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Asks the style where the handle lies, with the option filled by hand because QSlider's own
// initStyleOption is protected. The point is in slider coordinates and follows from size, range
// and value, so set those first.
QPoint HandleCentre(CFSDSliderCtrl& slider)
{
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.subControls = QStyle::SC_All;
    return slider.style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider)
        .center();
}

// One press and release on the handle: companionText is what the companion shows before it,
// expected what it shows afterwards.
struct SliderCase
{
    const char* name;
    QString companionText;
    int position;
    QString expected;
};

// The handle is pressed and released without being moved, so the value stays and a changed text
// can come from the mirroring alone. "05" reads as 5 and stays at position 5, while "loud" counts
// as 0 and so gives way to 4.
TEST(FSDSliderCtrlTest, MirrorsOnlyAPositionTheCompanionDoesNotShow)
{
    const SliderCase cases[] = {
        {"the same number in another spelling stays", "05", 5, "05"},
        {"another number is replaced", "3", 5, "5"},
        {"text that is no number counts as 0", "loud", 0, "loud"},
        {"text that is no number is replaced by a position", "loud", 4, "4"},
    };
    for (const SliderCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(300, 100);
        auto* slider = new CFSDSliderCtrl(Qt::Horizontal, &window);
        slider->setGeometry(10, 10, 200, 30);
        slider->setRange(0, 10);
        // The value is set before the companion is attached, so this call cannot touch the
        // companion's text.
        slider->setValue(c.position);
        auto* companion = new QLineEdit(c.companionText, &window);
        slider->SetCompanion(companion);
        window.show();
        QApplication::processEvents();

        const QPoint handle = HandleCentre(*slider);
        SendMouse(slider, QEvent::MouseButtonPress, handle);
        EXPECT_TRUE(slider->IsDragging());
        SendMouse(slider, QEvent::MouseMove, handle);
        SendMouse(slider, QEvent::MouseButtonRelease, handle);
        EXPECT_FALSE(slider->IsDragging());
        EXPECT_EQ(slider->value(), c.position);
        EXPECT_EQ(companion->text(), c.expected);
    }
}

// A move of 100 pixels on a slider 200 wide lands near the middle, but the exact value depends on
// the style's handle. The test therefore compares the label with the slider's value, not with a
// fixed number.
TEST(FSDSliderCtrlTest, FollowsADragIntoALabel)
{
    QWidget window;
    window.resize(300, 100);
    auto* slider = new CFSDSliderCtrl(Qt::Horizontal, &window);
    slider->setGeometry(10, 10, 200, 30);
    slider->setRange(0, 100);
    slider->setValue(0);
    auto* companion = new QLabel(QStringLiteral("0"), &window);
    slider->SetCompanion(companion);
    window.show();
    QApplication::processEvents();
    const QPoint handle = HandleCentre(*slider);
    SendMouse(slider, QEvent::MouseButtonPress, handle);
    SendMouse(slider, QEvent::MouseMove, handle + QPoint(100, 0));
    // Without this check a slider that never moved would pass, as the label starts at "0" too.
    EXPECT_GT(slider->value(), 0);
    EXPECT_EQ(companion->text(), QString::number(slider->value())) << "mirrored while dragging";
    SendMouse(slider, QEvent::MouseButtonRelease, handle + QPoint(100, 0));
    EXPECT_EQ(companion->text(), QString::number(slider->value()));
}

// Covers both ways to have no companion: none was ever set, or the one set has been destroyed.
TEST(FSDSliderCtrlTest, WithoutCompanionItIsAPlainTrackbar)
{
    CFSDSliderCtrl slider;
    slider.resize(200, 30);
    slider.setRange(0, 10);
    slider.setValue(3);
    slider.show();
    QApplication::processEvents();
    const QPoint handle = HandleCentre(slider);
    SendMouse(&slider, QEvent::MouseButtonPress, handle);
    SendMouse(&slider, QEvent::MouseButtonRelease, handle);
    EXPECT_EQ(slider.value(), 3);
    // A companion that goes away is forgotten.
    {
        // The line edit dies at the end of this block while the slider lives on, so Companion()
        // must give null and not a dangling pointer.
        QLineEdit gone;
        slider.SetCompanion(&gone);
    }
    EXPECT_EQ(slider.Companion(), nullptr);
}

// A press is sent with no release after it, so the list has to open on the press itself.
TEST(FSDComboBoxTest, APenDownOpensTheListAtOnce)
{
    CFSDComboBox box;
    box.addItems({QStringLiteral("Non"), QStringLiteral("Continue")});
    box.resize(150, 30);
    box.show();
    QApplication::processEvents();
    EXPECT_EQ(box.contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_FALSE(box.IsDroppedDown());
    SendMouse(&box, QEvent::MouseButtonPress, QPoint(75, 15));
    EXPECT_TRUE(box.IsDroppedDown());
    box.hidePopup();
    EXPECT_FALSE(box.IsDroppedDown());
}

// Registration comes before Build, which makes the controls from the class names in the template.
// The ids run from 100 to 103 in the order of the array.
TEST(SelectionControlsTest, TemplatesNameTheClasses)
{
    RegisterSelectionControlClasses();
    DialogTemplate dialog;
    dialog.size = QSize(240, 320);
    const char* classes[] = {"CFSDButton", "CFSDComboBox", "CFSDSpinButtonCtrl", "CFSDSliderCtrl"};
    int id = 100;
    for (const char* cls : classes) {
        ControlTemplate control;
        control.id = id++;
        control.cls = QString::fromLatin1(cls);
        control.rect = QRect(0, 0, 50, 20);
        dialog.controls.append(control);
    }
    QWidget parent;
    const BuiltControls built = CDialogBuilder::Build(dialog, &parent);
    EXPECT_TRUE(built.byId.value(100)->inherits("CFSDButton"));
    EXPECT_NE(qobject_cast<CFSDComboBox*>(built.byId.value(101)), nullptr);
    EXPECT_TRUE(built.byId.value(102)->inherits("CFSDSpinButtonCtrl"));
    EXPECT_NE(qobject_cast<CFSDSliderCtrl*>(built.byId.value(103)), nullptr);
}

}  // namespace
