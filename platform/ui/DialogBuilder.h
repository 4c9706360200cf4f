// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/resource/ResourceModule.h"

#include <QHash>
#include <QWidget>

#include <functional>

// Turns a dialog template into Qt widgets. Every control carries its id in the dynamic
// property "controlId", so it is found by id as the platform's controls are.
//
// Classes: button, checkbox, radio, groupbox, label, icon, edit, combobox, listbox, listview,
// treeview, trackbar, spin, and classes of ours registered with RegisterControlClass.
// Style words the builder applies: hidden, disabled, left, center, right, vcenter, default,
// multiline, readonly, password, number, autocheck, vertical, horizontal, border, wordwrap.
// Other words stay in the widget's "controlStyle" property for the class that knows them.
// The controls of one built template: all of them in template order, and those with an id
// by their id (the first control of an id wins, as the platform's lookup does).
struct BuiltControls
{
    QVector<QWidget*> all;
    QHash<int, QWidget*> byId;
};

class CDialogBuilder
{
public:
    using Factory = std::function<QWidget*(const ControlTemplate&, QWidget* parent)>;

    // Classes of our own (CFSDStatic, ...) make their widget through a factory registered
    // once at start.
    static void RegisterControlClass(const QString& cls, Factory factory);

    // Creates the controls of the template as children of parent.
    static BuiltControls Build(const DialogTemplate& dialog, QWidget* parent);

    // Places the controls: template units are scaled to the area, horizontally and
    // vertically on their own, so a template fills the window it is shown in (or by one
    // factor for a template with the style word "uniform").
    static void Layout(const DialogTemplate& dialog, const BuiltControls& controls,
                       const QRect& area);
    // Fits the texts of the controls to their places as Layout does: a label of one line, a
    // drop-down or a list wider than its place takes a smaller font (down to three quarters
    // of the dialog's). For texts a dialog sets once its controls are placed.
    static void FitTexts(const BuiltControls& controls);
    // Places the controls of built by the rectangles of another template of the same
    // controls (the portrait and landscape forms of one dialog), matched by id.
    static void Relayout(const DialogTemplate& dialog, const BuiltControls& controls,
                         const QRect& area);

    // uniform: one scale for both directions (the smaller), so the template keeps its
    // proportions and its own width; the dialog style word "uniform" asks for it.
    static QRect ScaleRect(const QRect& rect, const QSize& templateSize, const QRect& area,
                           bool uniform = false);
};

// The id a control was built with, or -1.
int ControlIdOf(const QWidget* widget);
