// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/appearance/DesktopAppearance.h"

#include "platform/power/SessionBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

// Reads the desktop's colour scheme and contrast settings from the settings portal over D-Bus and
// signals when the outcome changes. BeginReading subscribes to changes and asks for the current
// values without waiting; replies and change signals both end in TakeSetting, which unwraps the
// value and stores it. IsHighContrast combines the stored flags with two environment variables, so
// it can answer before any reply has come.
const QString PORTAL_SERVICE = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PORTAL_PATH = QStringLiteral("/org/freedesktop/portal/desktop");
const QString SETTINGS_INTERFACE = QStringLiteral("org.freedesktop.portal.Settings");

const QString APPEARANCE = QStringLiteral("org.freedesktop.appearance");
const QString GNOME_INTERFACE = QStringLiteral("org.gnome.desktop.interface");
const QString GNOME_A11Y = QStringLiteral("org.gnome.desktop.a11y.interface");

// A portal reply's value, with the variant that the older Read wraps around it taken off.
QVariant Unwrap(QVariant value)
{
    // At most three layers are taken off. A value inside two variants, as Read returns it, needs
    // no more.
    for (int depth = 0; depth < 3; ++depth) {
        if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        else if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            const auto argument = value.value<QDBusArgument>();
            // An argument holding anything but a variant is left as it is, for the caller's
            // conversion to deal with.
            if (argument.currentType() != QDBusArgument::VariantType)
                break;
            value = qdbus_cast<QDBusVariant>(argument).variant();
        } else
            break;
    }
    return value;
}

// Whether first and then second stand in name, joined directly or by one '-', '_' or ' ',
// whatever the letter case: "HighContrast", "high-contrast", "Contrast_High".
bool HasWordPair(QStringView name, QStringView first, QStringView second)
{
    // Every occurrence of first is tried, not just the leading one: in "HighRes-High-Contrast" the
    // first "High" is followed by "Res", and the second one matches.
    for (qsizetype at = name.indexOf(first, 0, Qt::CaseInsensitive); at >= 0;
         at = name.indexOf(first, at + 1, Qt::CaseInsensitive)) {
        QStringView rest = name.sliced(at + first.size());
        if (rest.startsWith(second, Qt::CaseInsensitive))
            return true;
        // Just one separator is skipped, so "high--contrast" does not match.
        if (!rest.isEmpty() && (rest[0] == u'-' || rest[0] == u'_' || rest[0] == u' ') &&
            rest.sliced(1).startsWith(second, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

}  // namespace

CDesktopAppearance::CDesktopAppearance() = default;

CDesktopAppearance::CDesktopAppearance(const QDBusConnection& bus) : m_bus(bus) {}

bool CDesktopAppearance::IsHighContrastThemeName(const QString& name)
{
    return HasWordPair(name, u"high", u"contrast") || HasWordPair(name, u"contrast", u"high");
}

bool CDesktopAppearance::IsHighContrast() const
{
    if (m_portalContrast || m_desktopHighContrast || m_themeHighContrast)
        return true;
    // The variables are read on each call; an unset one gives an empty name, which does not match.
    for (const char* variable : {"GTK_THEME", "QT_STYLE_OVERRIDE"}) {
        if (IsHighContrastThemeName(qEnvironmentVariable(variable)))
            return true;
    }
    return false;
}

void CDesktopAppearance::BeginReading()
{
    // A connection handed to the constructor is kept; the session bus is used only when there is
    // none.
    if (!m_bus && SessionBus::IsAvailable())
        m_bus = QDBusConnection::sessionBus();
    if (!m_bus || !m_bus->isConnected())
        return;
    // A failed subscription leaves the flag false, so the next BeginReading tries again.
    // Subscribing comes before asking, so that a change made in between is not missed.
    if (!m_subscribed) {
        m_subscribed = m_bus->connect(PORTAL_SERVICE, PORTAL_PATH, SETTINGS_INTERFACE,
                                      QStringLiteral("SettingChanged"), this,
                                      SLOT(OnSettingChanged(QDBusMessage)));
    }
    Ask(APPEARANCE, QStringLiteral("color-scheme"));
    Ask(APPEARANCE, QStringLiteral("contrast"));
    Ask(GNOME_A11Y, QStringLiteral("high-contrast"));
    Ask(GNOME_INTERFACE, QStringLiteral("gtk-theme"));
}

void CDesktopAppearance::Ask(const QString& nameSpace, const QString& key)
{
    // ReadOne gives the value itself; a portal older than it knows only Read, which wraps the
    // value in one more variant. A portal that knows neither, or no portal, leaves the value
    // as it was.
    const auto send = [this, nameSpace, key](const QString& method, auto onError) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(PORTAL_SERVICE, PORTAL_PATH, SETTINGS_INTERFACE, method);
        call << nameSpace << key;
        // The call is asynchronous with a limit of 2000 ms, so a slow portal does not hold up the
        // caller. The watcher belongs to this object and goes with it if no reply has come.
        auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call, 2000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, nameSpace, key, onError](QDBusPendingCallWatcher* finished) {
                    // The watcher is still emitting its signal here, so its deletion waits for the
                    // event loop.
                    finished->deleteLater();
                    const QDBusMessage reply = finished->reply();
                    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                        TakeSetting(nameSpace, key, reply.arguments().constFirst());
                    else
                        onError(reply.errorName());
                });
    };
    // The inner handler holds its own copy of send, because Ask has returned by the time the reply
    // arrives.
    send(QStringLiteral("ReadOne"), [send](const QString& error) {
        // Only an unknown method leads to Read; a timeout or another error ends the attempt.
        // Read's own error handler does nothing, so there is no third call.
        if (error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
            send(QStringLiteral("Read"), [](const QString&) {});
    });
}

void CDesktopAppearance::OnSettingChanged(const QDBusMessage& signal)
{
    // Taken as a message, so the subscription needs no type of ours registered first.
    const QVariantList arguments = signal.arguments();
    // The signal carries namespace, key and value; a message of any other length is ignored.
    if (arguments.size() == 3)
        TakeSetting(arguments[0].toString(), arguments[1].toString(), arguments[2]);
}

void CDesktopAppearance::TakeSetting(const QString& nameSpace, const QString& key,
                                     const QVariant& wrapped)
{
    const QVariant value = Unwrap(wrapped);
    // The combined results are compared, not the single flags. If the theme name already means
    // high contrast, the portal's contrast turning on changes nothing and Changed is not emitted.
    const bool before = IsHighContrast();
    const ColorScheme schemeBefore = m_colorScheme;
    if (nameSpace == APPEARANCE && key == QLatin1String("color-scheme")) {
        bool ok = false;
        const uint scheme = value.toUInt(&ok);
        // Only 1 and 2 state a preference; any other number, or a value that is no number, resets
        // the scheme to none.
        m_colorScheme = !ok         ? ColorScheme::NoPreference
                        : scheme == 1 ? ColorScheme::PreferDark
                        : scheme == 2 ? ColorScheme::PreferLight
                                      : ColorScheme::NoPreference;
    } else if (nameSpace == APPEARANCE && key == QLatin1String("contrast")) {
        m_portalContrast = value.toUInt() == 1;
    } else if (nameSpace == GNOME_A11Y && key == QLatin1String("high-contrast")) {
        m_desktopHighContrast = value.toBool();
    } else if (nameSpace == GNOME_INTERFACE && key == QLatin1String("gtk-theme")) {
        m_themeHighContrast = IsHighContrastThemeName(value.toString());
    } else {
        // The subscription also delivers settings that are not used here; they end without a
        // signal.
        return;
    }
    if (before != IsHighContrast() || schemeBefore != m_colorScheme)
        emit Changed();
}
