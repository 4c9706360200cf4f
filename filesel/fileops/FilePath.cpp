// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/fileops/FilePath.h"

#include "filesel/chooser/PathRules.h"

#include <QFile>
#include <QStringList>

QString WithTrailingSeparator(const QString& folder)
{
    return PathRules::WithSlash(folder);
}

QString WithoutTrailingSeparator(const QString& path)
{
    QString result = path;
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
