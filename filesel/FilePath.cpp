/*
 * Builds and splits slash-separated paths purely as text; the disk is not consulted, so ".." drops
 * the component before it even where that is a symbolic link. Typed text goes through MakeFullPath
 * first, while the joining and splitting functions rest on the two separator helpers and so take a
 * folder with or without its final slash. The last two functions convert between this text and the
 * byte strings that system calls need.
 */
#include "filesel/FilePath.h"

#include <QFile>
#include <QStringList>

namespace {

// The blanks trimmed from typed paths and their components: spaces and tabs.
QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

}  // namespace

void MakeFullPath(const QString& baseFolder, QString& path)
{
    QString text = TrimBlanks(path);
    if (text.isEmpty()) {
        path = baseFolder;
        return;
    }
    // With base "/home/me/" and input "../music" the text becomes "/home/me/../music"; ".." then
    // removes "me" and the result is "/home/music".
    if (!text.startsWith(u'/'))
        text = WithoutTrailingSeparator(baseFolder) + u'/' + text;
    QStringList components;
    for (const QString& part : text.split(u'/')) {
        const QString component = TrimBlanks(part);
        if (component.isEmpty() || component == u".")
            continue;
        if (component == u"..") {
            // A ".." at the root has nothing to remove and is dropped, so "/../a" gives "/a".
            if (!components.isEmpty())
                components.removeLast();
            continue;
        }
        components.append(component);
    }
    QString result;
    for (const QString& component : components)
        result += u'/' + component;
    path = result.isEmpty() ? QStringLiteral("/") : result;
}

QString WithTrailingSeparator(const QString& folder)
{
    QString result = folder;
    while (result.endsWith(u'/'))
        result.chop(1);
    return result + u'/';
}

QString WithoutTrailingSeparator(const QString& path)
{
    QString result = path;
    // The size check preserves the root: "///" shrinks to "/", not to an empty text.
    while (result.size() > 1 && result.endsWith(u'/'))
        result.chop(1);
    return result;
}

QString JoinPath(const QString& folder, const QString& name)
{
    return WithTrailingSeparator(folder) + name;
}

QString LastComponent(const QString& path)
{
    const QString trimmed = WithoutTrailingSeparator(path);
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

QString ParentFolder(const QString& path)
{
    const QString trimmed = WithoutTrailingSeparator(path);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    // Both "/a" (slash at 0) and "a" (no slash, -1) have the root as parent.
    return slash <= 0 ? QStringLiteral("/") : trimmed.left(slash);
}

std::string NativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString DisplayPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}
