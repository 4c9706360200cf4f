// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The recently used sound files of the Sound Select dialog: paths with a custom name each
// (which may be empty), kept in RECENT_USED_FILE_LIST as one line per entry, the custom name,
// a tab and the path, lines separated by a line feed.
class CRecentSoundFiles
{
public:
    // How many entries a stored list gives at most.
    static constexpr int MAX_LOADED = 7;

    // Reads a stored list: lines trimmed, empty lines skipped, a line without a tab is a path
    // with no custom name, lines with an empty path or a path read before (ignoring case)
    // skipped, and no more than seven entries.
    static CRecentSoundFiles Parse(const QString& stored);
    QString Text() const;

    int Count() const { return int(m_paths.size()); }
    bool IsEmpty() const { return m_paths.isEmpty(); }
    const QString& Path(int index) const { return m_paths.at(index); }
    const QString& CustomName(int index) const { return m_names.at(index); }
    void SetCustomName(int index, const QString& name) { m_names[index] = name; }
    void Remove(int index);
    // The index of the path, ignoring case, searched from the last entry; -1 when absent.
    int Find(const QString& path) const;
    // Puts path first: an entry already holding it (ignoring case) is removed and keeps its
    // custom name; a new one is named after its file (CustomNameFor).
    void MoveToTop(const QString& path);

    // The text after the last "/", or the whole path without one.
    static QString FileNameOf(const QString& path);
    // The custom name a new entry gets: the file name up to its last dot, trimmed; the whole
    // path when it has no "/".
    static QString CustomNameFor(const QString& path);

private:
    QStringList m_paths;
    QStringList m_names;
};
