// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class CProfile;
class QWidget;

// "UI Language...": lets the user choose among the installed languages and stores the
// choice for the next start; the running program keeps its texts.
void RunLanguageDialog(QWidget* parent, CProfile& profile);
