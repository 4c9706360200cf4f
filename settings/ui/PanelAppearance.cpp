// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/PanelAppearance.h"

#include "platform/store/Profile.h"
#include "settings/SettingNames.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {

using namespace SettingNames;

// Reads from the settings section and passes the setting's own default along, so callers name only
// the setting.
int ReadInt(const CProfile& profile, const IntSetting& setting)
{
    return profile.GetProfileInt(QString::fromLatin1(SETTINGS_SECTION),
                                 QString::fromLatin1(setting.name), setting.defaultValue);
}

// The largest character height a panel font is made with, in pixels; larger stored sizes
// would only make the toolkit refuse the font.
constexpr int64_t MAX_FONT_PIXELS = 4000;
constexpr int DEFAULT_FONT_PIXELS = 12;

// Takes the resolution from the label, then from the primary screen, then falls back to 96, so a
// font can be made before there is a window.
int VerticalDpiOf(const QWidget* label)
{
    if (label)
        return label->logicalDpiY();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return int(screen->logicalDotsPerInchY());
    return 96;
}

}  // namespace

std::unique_ptr<QFont> CreatePanelFont(const QWidget* label, const QString& faceName, int points,
                                       bool bold, bool italic)
{
    auto font = std::make_unique<QFont>();
    // Starting from the label's font carries over every attribute that is not set below.
    if (label)
        *font = label->font();
    else
        font->setPixelSize(DEFAULT_FONT_PIXELS);
    font->setFamily(faceName.left(PANEL_FACE_NAME_LENGTH));
    font->setWeight(bold ? QFont::Bold : QFont::Normal);
    font->setItalic(italic);
    // A character height is always taken by its size, whatever the sign of the stored points.
    const int64_t pixels = std::llabs(int64_t(points) * VerticalDpiOf(label) / 72);
    // 12 points at 96 dots per inch give 12 * 96 / 72 = 16 pixels, and -12 gives 16 too. With 0
    // points the starting size stays, unless that font has no size at all.
    if (pixels > 0)
        font->setPixelSize(int(std::min(pixels, MAX_FONT_PIXELS)));
    else if (font->pixelSize() <= 0 && font->pointSizeF() <= 0)
        font->setPixelSize(DEFAULT_FONT_PIXELS);
    return font;
}

bool LoadPanelAppearance(const CProfile& profile, CFSDStatic* label,
                         std::unique_ptr<QFont>& fontSlot, COLORREF& fontColor,
                         COLORREF& background, int& fit)
{
    if (!label)
        return false;
    fontColor = COLORREF(ReadInt(profile, PANEL_COLOR_FONT));
    background = COLORREF(ReadInt(profile, PANEL_COLOR_BACKGROUND));
    label->SetAlignment(ReadInt(profile, PANEL_TEXT_ALIGN));
    fit = ReadInt(profile, PANEL_FIT_FONT);
    std::unique_ptr<QFont> font =
        CreatePanelFont(label,
                        profile.GetProfileString(QString::fromLatin1(SETTINGS_SECTION),
                                                 QString::fromLatin1(PANEL_FONT_NAME.name),
                                                 QString::fromLatin1(PANEL_FONT_NAME.defaultValue)),
                        ReadInt(profile, PANEL_FONT_SIZE), ReadInt(profile, PANEL_FONT_BOLD) != 0,
                        ReadInt(profile, PANEL_FONT_ITALIC) != 0);
    if (!font)
        return false;
    // The label keeps its own copy of the font, so the slot can be replaced later without touching
    // what is painted.
    fontSlot = std::move(font);
    label->setFont(*fontSlot);
    // This only schedules the paint, so colours and a fit mode that the caller sets directly after
    // the return are already in it.
    label->update();
    return true;
}
