// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's choices as the settings portal and the environment give them, and the
// program's style following them: a high-contrast desktop keeps its own palette, and the
// portal's colour scheme decides light or dark.
#include "platform/appearance/DesktopAppearance.h"
#include "platform/ui/TavrelStyle.h"

#include "tests/support/BusRoundTrip.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FakeNotificationServer.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPalette>

#include <gtest/gtest.h>

#include <map>

namespace {

const QString PORTAL_PATH = QStringLiteral("/org/freedesktop/portal/desktop");
const QString SETTINGS = QStringLiteral("org.freedesktop.portal.Settings");
const QString APPEARANCE = QStringLiteral("org.freedesktop.appearance");

// The settings portal: ReadOne and Read over a table of values, and SettingChanged. With
// oldPortal it answers only Read, which wraps each value in a second variant, as portals
// before ReadOne do.
class CFakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    CFakePortal(QDBusConnection bus, bool oldPortal) : m_bus(bus), m_old(oldPortal) {}

    std::map<std::pair<QString, QString>, QVariant> values;
    int reads = 0;

    void Change(const QString& nameSpace, const QString& key, const QVariant& value)
    {
        values[{nameSpace, key}] = value;
        QDBusMessage signal =
            QDBusMessage::createSignal(PORTAL_PATH, SETTINGS, QStringLiteral("SettingChanged"));
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        m_bus.send(signal);
    }

public slots:
    QDBusVariant ReadOne(const QString& nameSpace, const QString& key, const QDBusMessage& call)
    {
        ++reads;
        if (m_old) {
            call.setDelayedReply(true);
            m_bus.send(call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                             QStringLiteral("no ReadOne")));
            return {};
        }
        return Lookup(nameSpace, key, call);
    }
    QDBusVariant Read(const QString& nameSpace, const QString& key, const QDBusMessage& call)
    {
        ++reads;
        const QDBusVariant value = Lookup(nameSpace, key, call);
        return m_old ? QDBusVariant(QVariant::fromValue(value)) : value;
    }

private:
    QDBusVariant Lookup(const QString& nameSpace, const QString& key, const QDBusMessage& call)
    {
        const auto found = values.find({nameSpace, key});
        if (found == values.end()) {
            call.setDelayedReply(true);
            m_bus.send(call.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                             QStringLiteral("no such setting")));
            return {};
        }
        return QDBusVariant(found->second);
    }

    QDBusConnection m_bus;
    bool m_old;
};

class DesktopAppearanceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_bus = new CFakeNotificationServer;
        ASSERT_TRUE(s_bus->Start(false)) << qPrintable(s_bus->Error());
    }

    // A portal of the test's own on the private bus, under the portal's name.
    CFakePortal& StartPortal(bool oldPortal)
    {
        m_connection = QDBusConnection::connectToBus(s_bus->Address(), QStringLiteral("portal"));
        m_portal = std::make_unique<CFakePortal>(m_connection, oldPortal);
        EXPECT_TRUE(m_connection.registerObject(PORTAL_PATH, m_portal.get(),
                                                QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(m_connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        return *m_portal;
    }

    void TearDown() override
    {
        if (m_portal) {
            m_connection.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
            m_connection.unregisterObject(PORTAL_PATH);
        }
        m_portal.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    }

    QDBusConnection Client()
    {
        return QDBusConnection::connectToBus(s_bus->Address(), QStringLiteral("client"));
    }

    static inline CFakeNotificationServer* s_bus = nullptr;
    QDBusConnection m_connection{QString()};
    std::unique_ptr<CFakePortal> m_portal;
};

// The scheme and the contrast are read with ReadOne, or with Read from a portal that has no
// ReadOne, and a change the portal signals is followed.
TEST_F(DesktopAppearanceTest, ReadsTheSchemeAndTheContrastAndFollowsChanges)
{
    for (const bool oldPortal : {false, true}) {
        SCOPED_TRACE(oldPortal ? "Read" : "ReadOne");
        CFakePortal& portal = StartPortal(oldPortal);
        portal.values[{APPEARANCE, QStringLiteral("color-scheme")}] = QVariant(uint(1));
        portal.values[{APPEARANCE, QStringLiteral("contrast")}] = QVariant(uint(1));
        CDesktopAppearance appearance(Client());
        int changes = 0;
        QObject::connect(&appearance, &CDesktopAppearance::Changed, [&] { ++changes; });
        appearance.BeginReading();
        ASSERT_TRUE(ProcessUntil([&] {
            return appearance.GetColorScheme() == CDesktopAppearance::ColorScheme::PreferDark &&
                   appearance.IsHighContrast();
        }));
        EXPECT_GE(changes, 1);

        portal.Change(APPEARANCE, QStringLiteral("contrast"), QVariant(uint(0)));
        portal.Change(APPEARANCE, QStringLiteral("color-scheme"), QVariant(uint(2)));
        EXPECT_TRUE(ProcessUntil([&] {
            return appearance.GetColorScheme() == CDesktopAppearance::ColorScheme::PreferLight &&
                   !appearance.IsHighContrast();
        }));
        TearDown();
    }
}

// The desktops' own high-contrast switch and theme names count as high contrast too; an
// unknown scheme number is no preference.
TEST_F(DesktopAppearanceTest, HighContrastThemesAndSwitchesAreHighContrast)
{
    for (const char* name : {"HighContrast", "HighContrastInverse", "Adwaita-high-contrast",
                             "ContrastHigh", "high_contrast", "High Contrast"})
        EXPECT_TRUE(CDesktopAppearance::IsHighContrastThemeName(QString::fromLatin1(name))) << name;
    for (const char* name : {"", "Adwaita", "Breeze-Dark", "Contrast", "high--contrast", "High"})
        EXPECT_FALSE(CDesktopAppearance::IsHighContrastThemeName(QString::fromLatin1(name))) << name;

    CDesktopAppearance appearance{QDBusConnection(QString())};
    appearance.TakeSetting(QStringLiteral("org.gnome.desktop.a11y.interface"),
                           QStringLiteral("high-contrast"), QVariant(true));
    EXPECT_TRUE(appearance.IsHighContrast());
    appearance.TakeSetting(QStringLiteral("org.gnome.desktop.a11y.interface"),
                           QStringLiteral("high-contrast"), QVariant(false));
    appearance.TakeSetting(QStringLiteral("org.gnome.desktop.interface"),
                           QStringLiteral("gtk-theme"), QVariant(QStringLiteral("HighContrast")));
    EXPECT_TRUE(appearance.IsHighContrast());
    appearance.TakeSetting(APPEARANCE, QStringLiteral("color-scheme"), QVariant(uint(7)));
    EXPECT_EQ(appearance.GetColorScheme(), CDesktopAppearance::ColorScheme::NoPreference);

    qputenv("GTK_THEME", "HighContrast:dark");
    CDesktopAppearance fromEnvironment{QDBusConnection(QString())};
    EXPECT_TRUE(fromEnvironment.IsHighContrast());
    qunsetenv("GTK_THEME");
}

// Without a portal on the bus nothing is decided and nothing fails.
TEST_F(DesktopAppearanceTest, WithoutAPortalNothingChanges)
{
    CDesktopAppearance appearance(Client());
    appearance.BeginReading();
    // The bus itself answers the reads of a name nobody has, in order.
    ASSERT_TRUE(RoundTrip(Client()));
    EXPECT_EQ(appearance.GetColorScheme(), CDesktopAppearance::ColorScheme::NoPreference);
    EXPECT_FALSE(appearance.IsHighContrast());
}

// The installed style takes the portal's choices: high contrast keeps the desktop's palette
// (on the offscreen platform Qt's own) with the accent in its highlight, and a dark scheme
// gives the program's dark palette whatever the desktop palette is.
TEST_F(DesktopAppearanceTest, TheStyleKeepsAHighContrastPaletteAndTakesThePortalsScheme)
{
    const QPalette desktop = QGuiApplication::palette();
    CFakePortal& portal = StartPortal(false);
    portal.values[{APPEARANCE, QStringLiteral("contrast")}] = QVariant(uint(1));
    CTavrelStyle::Install();
    ASSERT_TRUE(ProcessUntil([] { return CTavrelStyle::IsHighContrast(); }));
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Button,
                                     QPalette::Highlight, QPalette::Base}) {
        SCOPED_TRACE(int(role));
        EXPECT_EQ(QApplication::palette().color(role), desktop.color(role));
    }
    EXPECT_EQ(CTavrelStyle::AccentColor(QApplication::palette()),
              desktop.color(QPalette::Highlight));
    EXPECT_EQ(CTavrelStyle::SoftKeyBarColor(QApplication::palette()),
              desktop.color(QPalette::Window));

    portal.Change(APPEARANCE, QStringLiteral("contrast"), QVariant(uint(0)));
    portal.Change(APPEARANCE, QStringLiteral("color-scheme"), QVariant(uint(1)));
    const QColor darkWindow =
        CTavrelStyle::PaletteFor(CTavrelStyle::Scheme::Dark).color(QPalette::Window);
    EXPECT_TRUE(ProcessUntil(
        [&] { return QApplication::palette().color(QPalette::Window) == darkWindow; }));
    EXPECT_FALSE(CTavrelStyle::IsHighContrast());
}

}  // namespace

#include "DesktopAppearanceTest.moc"
