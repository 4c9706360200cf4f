#pragma once

struct CAppEnvironment;
class CTimerApp;

// Pictures of the panels for the documentation, made by the real program on the offscreen
// platform (scripts/screenshots.sh):
//
//   TAVREL_SCREENSHOT=out.png          the picture of the main window to write, then quit
//   TAVREL_SCREENSHOT_SIZE=480x800     the window size the program starts with
//   TAVREL_SCREENSHOT_STEPS=...        what to do first, comma-separated:
//       1006            click control 1006 of the panel shown
//       cmd:32871       send command 32871 to the panel shown (a menu command)
//       open:32820      the same for a command that opens a dialog; the picture is then of
//                       the dialog, and a number clicks a control of the dialog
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
