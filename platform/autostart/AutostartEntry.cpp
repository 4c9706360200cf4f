// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/autostart/AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// One argument of an Exec line: quoted when it holds a reserved character, with the
// characters that keep their meaning inside quotes escaped.
QString QuoteArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=%");
    // An empty argument must be written as a pair of quotes, or it would vanish between the spaces
    // of the line.
    bool quote = argument.isEmpty();
    for (const QChar c : argument)
        quote = quote || reserved.contains(c);
    QString text = argument;
    // A field code is written as %%, quoted or not.
    text.replace(QLatin1Char('%'), QLatin1String("%%"));
    // The test was made on the original argument, where a percent sign is itself reserved: 50%
    // comes out as "50%%" with its quotes.
    if (!quote)
        return text;
    QString quoted;
    for (const QChar c : text) {
        // Only these four get a backslash; the other reserved characters are covered by the quotes
        // alone.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A value of the key file: its backslashes escaped once more, and no line break.
QString KeyFileValue(const QString& value)
{
    QString text = value;
    // Backslashes go first. Done after the line breaks, this would double the backslash of a fresh
    // \n, which would then read as a backslash and a letter n.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return text;
}

}  // namespace

CAutostartEntry::CAutostartEntry(QString fileName, QString configHome)
    : m_fileName(std::move(fileName)), m_configHome(std::move(configHome))
{
    // The folder is settled once, here: the caller's value, then the environment, then the home
    // directory. A variable that is set but empty counts as unset.
    if (m_configHome.isEmpty())
        m_configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (m_configHome.isEmpty())
        m_configHome = QDir::homePath() + QStringLiteral("/.config");
}

QString CAutostartEntry::Path() const
{
    return m_configHome + QStringLiteral("/autostart/") + m_fileName;
}

bool CAutostartEntry::Exists() const
{
    // Links are followed, so a link whose target is gone counts as absent here, though Remove
    // still deletes it.
    return QFileInfo::exists(Path());
}

QString CAutostartEntry::ExecLine(const QString& program, const QStringList& arguments)
{
    QStringList words{QuoteArgument(program)};
    for (const QString& argument : arguments)
        words << QuoteArgument(argument);
    return words.join(QLatin1Char(' '));
}

QString CAutostartEntry::Text(const QString& name, const QString& program,
                              const QStringList& arguments)
{
    // Exec is escaped twice, first as an argument and then as a key file value: the argument a$b
    // is written as "a\\$b" with its quotes. Both values go into one arg call, so a %2 inside the
    // name is not taken for a placeholder.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "NoDisplay=true\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-Phase=Applications\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(KeyFileValue(name), KeyFileValue(ExecLine(program, arguments)));
}

bool CAutostartEntry::Keep(const QString& name, const QString& program,
                           const QStringList& arguments, QString* why)
{
    const QByteArray text = Text(name, program, arguments).toUtf8();
    QFile existing(Path());
    // Compared byte for byte, so a repeated call with the same command writes nothing. An entry
    // that is missing, unreadable or different is written anew below.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text)
        return true;
    const QString folder = QFileInfo(Path()).path();
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder)) {
        if (why)
            *why = QStringLiteral("cannot make the autostart folder %1").arg(folder);
        return false;
    }
    QSaveFile file(Path());
    // QSaveFile writes to a temporary file and puts it in place only at commit, so a failed or
    // short write leaves an earlier entry as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (why)
            *why = QStringLiteral("cannot write %1: %2").arg(Path(), file.errorString());
        return false;
    }
    return true;
}

bool CAutostartEntry::Remove(QString* why)
{
    const QFileInfo info(Path());
    // An entry that is not there is a success, so Remove can be called at any time. The link test
    // is needed because exists() is false for a link whose target is gone.
    if (!info.exists() && !info.isSymLink())
        return true;
    QFile file(Path());
    if (!file.remove()) {
        // The caller may pass null for why when only the result matters.
        if (why)
            *why = QStringLiteral("cannot remove %1: %2").arg(Path(), file.errorString());
        return false;
    }
    return true;
}
