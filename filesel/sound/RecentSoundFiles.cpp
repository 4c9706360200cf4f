// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/sound/RecentSoundFiles.h"

namespace {

// Trims white space other than the tab, which separates the custom name from the path: a line
// that is a name and a tab keeps its tab and so reads as an entry without a path.
QStringView TrimLine(QStringView line)
{
    const auto blank = [](QChar c) { return c != u'\t' && c.isSpace(); };
    while (!line.isEmpty() && blank(line.front()))
        line = line.mid(1);
    while (!line.isEmpty() && blank(line.back()))
        line.chop(1);
    return line;
}

}  // namespace

CRecentSoundFiles CRecentSoundFiles::Parse(const QString& stored)
{
    CRecentSoundFiles list;
    // Line by line, so that a long damaged value is read no further than its seventh entry.
    qsizetype begin = 0;
    while (begin <= stored.size() && list.Count() < MAX_LOADED) {
        qsizetype end = stored.indexOf(u'\n', begin);
        if (end < 0)
            end = stored.size();
        const QStringView line = TrimLine(QStringView(stored).mid(begin, end - begin));
        begin = end + 1;
        if (line.isEmpty())
            continue;
        QString name;
        QString path;
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0) {
            path = line.trimmed().toString();
        } else {
            name = line.left(tab).trimmed().toString();
            path = line.mid(tab + 1).trimmed().toString();
        }
        if (path.isEmpty() || list.Find(path) >= 0)
            continue;
        list.m_paths << path;
        list.m_names << name;
    }
    return list;
}

QString CRecentSoundFiles::Text() const
{
    QString text;
    for (int i = 0; i < Count(); ++i) {
        if (i > 0)
            text += u'\n';
        text += m_names.at(i) + u'\t' + m_paths.at(i);
    }
    return text;
}

void CRecentSoundFiles::Remove(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_paths.removeAt(index);
    m_names.removeAt(index);
}

int CRecentSoundFiles::Find(const QString& path) const
{
    for (int i = Count() - 1; i >= 0; --i) {
        if (m_paths.at(i).compare(path, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void CRecentSoundFiles::MoveToTop(const QString& path)
{
    QString name;
    const int known = Find(path);
    if (known >= 0) {
        name = m_names.at(known);
        Remove(known);
    } else {
        name = CustomNameFor(path);
    }
    m_paths.prepend(path);
    m_names.prepend(name);
}

QString CRecentSoundFiles::FileNameOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QString CRecentSoundFiles::CustomNameFor(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return path;
    QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return name.trimmed();
}
