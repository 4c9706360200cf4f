// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct CAppEnvironment;
class CTimerApp;

// Pictures of the panels for the documentation, made by the real program on the offscreen
// platform (scripts/screenshots.sh):
//
//   TAVREL_SCREENSHOT=out.png          the picture to write (the main window, or the modal
//                                      dialog open at the end), then quit
//   TAVREL_SCREENSHOT_SIZE=480x800     the window size the program starts with
//   TAVREL_SCREENSHOT_SCHEME=dark      the dark (or light) colours, whatever the desktop's
//   TAVREL_SCREENSHOT_DEVICES=folder   the LEDs and vibrators of a device tree staged in
//                                      folder (sys/class/leds/..., dev/input/...) instead of
//                                      this machine's
//   TAVREL_SCREENSHOT_STEPS=...        what to do first, comma-separated:
//       1006            click control 1006 of the dialog open, else of the panel shown
//       cmd:32871       send command 32871 (a menu command) to the dialog open, else to the
//                       panel shown; a command that opens a dialog leaves it open, and the
//                       picture is then of that dialog
//       dialog:32839    open the option dialog of command 32839 as the command does, also
//                       while the menu greys the command
//       panel:simple    show the Simple panel (panel:tenkey the 10 Key panel, panel:custom
//                       the Custom Alarm panel, panel:alarm the Alarm Clock panel)
//       size:800x480    resize the window (turn the device)
//       wait:1500       let 1500 ms pass
//
// Nothing happens unless TAVREL_SCREENSHOT is set.
namespace PanelScreenshot {

// Before the application object is made: the window size of TAVREL_SCREENSHOT_SIZE.
void ApplyEnvironment(CAppEnvironment& environment);
// After InitInstance: runs the steps once the event loop runs, writes the picture and quits
// the event loop. False when no picture was asked for.
bool Arm(CTimerApp& app);

}  // namespace PanelScreenshot
