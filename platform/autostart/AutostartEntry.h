// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// An XDG autostart entry of this program ($XDG_CONFIG_HOME/autostart/NAME.desktop), which the
// desktop's session starts at login with the command it names. It starts nothing itself: the
// program keeps one only while there is something to go on with at the next login.
class CAutostartEntry
{
public:
    // fileName is the entry's file name in the autostart folder; configHome empty is
    // $XDG_CONFIG_HOME (or ~/.config).
    explicit CAutostartEntry(QString fileName, QString configHome = QString());

    // Writes the entry that starts program with arguments, hidden from menus (NoDisplay) and
    // in the desktop's application phase, unless the same entry is there already. False
    // with why when the folder or the file cannot be written (nothing else is touched).
    bool Keep(const QString& name, const QString& program, const QStringList& arguments,
              QString* why);
    // Removes the entry; false with why when one is there and cannot be removed.
    bool Remove(QString* why);
    bool Exists() const;
    QString Path() const;

    // The Exec line of program with arguments, quoted as desktop entries want it.
    static QString ExecLine(const QString& program, const QStringList& arguments);
    // The text of the entry file.
    static QString Text(const QString& name, const QString& program, const QStringList& arguments);

private:
    QString m_fileName;
    QString m_configHome;
};
