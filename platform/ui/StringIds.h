#pragma once

// The ids of the strings the dialog layer loads from the resource table (res/strings).

// The program's name: the caption of every message box and the main window's title.
inline constexpr unsigned IDS_APP_NAME = 57344;
