// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/ui/FSDStatic.h"

#include <QFont>
#include <QString>

#include <memory>

class CProfile;
class QWidget;

// The longest face name a font description holds, without its terminating zero.
constexpr int PANEL_FACE_NAME_LENGTH = 31;

// Creates the count display font: the description starts from the label's font (height -12,
// weight 400 without a label), then takes the face name (cut to PANEL_FACE_NAME_LENGTH),
// weight 700 when bold else 400, italic, and a character height of points x the label's
// vertical pixels per inch / 72, cut toward zero. A height of 0 (no points) keeps the
// starting height; the height is kept within what a font can have, so a wild stored size
// still gives a usable font.
std::unique_ptr<QFont> CreatePanelFont(const QWidget* label, const QString& faceName, int points,
                                       bool bold, bool italic);

// Applies the stored appearance of the count display to label: the alignment into its style
// (PANEL_TEXT_ALIGN, other style bits unchanged) and a new panel font into fontSlot, set on
// the label with a redraw. The text colour, the background colour and the fit mode come back
// through the outputs; the caller stores them in the control. False, with nothing changed,
// when there is no label.
bool LoadPanelAppearance(const CProfile& profile, CFSDStatic* label,
                         std::unique_ptr<QFont>& fontSlot, COLORREF& fontColor,
                         COLORREF& background, int& fit);
