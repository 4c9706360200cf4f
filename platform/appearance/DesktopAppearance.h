// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

// What the desktop says about how windows should look: whether it prefers a dark or a light
// scheme and whether it asks for high contrast. It reads the settings portal
// (org.freedesktop.portal.Settings: org.freedesktop.appearance color-scheme and contrast, and
// the desktops' own high-contrast switch and theme names through the same portal) and the
// theme names in the environment, and follows the portal's changes.
//
// Every call returns at once: the portal answers asynchronously, and without a bus or a portal
// the environment alone decides. Used on the user-interface thread only.
class CDesktopAppearance : public QObject
{
    Q_OBJECT

public:
    enum class ColorScheme
    {
        NoPreference,
        PreferDark,
        PreferLight,
    };

    // Reads from the session bus where there is one; BeginReading starts it.
    CDesktopAppearance();
    // Reads from the given connection (tests hand in a private bus).
    explicit CDesktopAppearance(const QDBusConnection& bus);

    // Asks the portal for each value and subscribes to its changes. Without a bus nothing is
    // asked and nothing fails.
    void BeginReading();

    ColorScheme GetColorScheme() const { return m_colorScheme; }
    // True when the desktop asks for high contrast: the portal's contrast is 1, its
    // high-contrast switch is on, or a theme name in the portal or the environment
    // (GTK_THEME, QT_STYLE_OVERRIDE) is a high-contrast one.
    bool IsHighContrast() const;

    // A theme name that names a high-contrast theme ("HighContrast", "high-contrast",
    // "HighContrastInverse", "ContrastHigh", ...).
    static bool IsHighContrastThemeName(const QString& name);

    // Takes one of the portal's values, as it comes in a reply or a SettingChanged signal.
    // Public so that a test can check the rules without a portal.
    void TakeSetting(const QString& nameSpace, const QString& key, const QVariant& value);

signals:
    // A value changed: the scheme or the contrast should be applied again.
    void Changed();

private slots:
    void OnSettingChanged(const QDBusMessage& signal);

private:
    void Ask(const QString& nameSpace, const QString& key);

    std::optional<QDBusConnection> m_bus;
    ColorScheme m_colorScheme = ColorScheme::NoPreference;
    bool m_portalContrast = false;      // org.freedesktop.appearance contrast = 1
    bool m_desktopHighContrast = false;  // the desktop's own switch (GNOME)
    bool m_themeHighContrast = false;   // the portal's theme names
    bool m_subscribed = false;
};
