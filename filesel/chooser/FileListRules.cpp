// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/chooser/FileListRules.h"

#include <QTimeZone>

#include <cstdio>
#include <ctime>

namespace FileListRules {

QString ExtensionOf(const QString& name)
{
    // Only the last dot counts: "a.tar.gz" gives ".gz", and WithoutExtension leaves "a.tar".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString WithoutExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

bool PassesFilter(const QString& name, const QStringList& filter)
{
    if (filter.isEmpty())
        return true;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    // The view keeps the dot, so filter entries must carry theirs; an entry "wav" would not match
    // ".wav".
    const QStringView extension = QStringView(name).mid(dot);
    for (const QString& wanted : filter) {
        if (extension.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString SizeText(const CFileRecord& record)
{
    if (record.IsFolder())
        return QString();
    // The whole size counts: a file above 4 GiB shows its real size, not what is left of it
    // in 32 bits.
    const uint64_t size = record.size;
    char text[32];
    // Both limits are exclusive: exactly 1024 bytes shows as "1024 ", and exactly 1048576 bytes
    // still takes the K branch and shows "1025K".
    if (size > 1048576)
        std::snprintf(text, sizeof text, "%0.2fM", double(size) / 1048576.0);
    else if (size > 1024)
        std::snprintf(text, sizeof text, "%lluK", static_cast<unsigned long long>(size / 1024 + 1));
    else
        std::snprintf(text, sizeof text, "%llu ", static_cast<unsigned long long>(size));
    return QString::fromLatin1(text);
}

QString TimeText(int64_t writeTime, const QDateTime& now)
{
    if (writeTime == 0)
        return QString();
    const time_t t = time_t(writeTime);
    struct tm local = {};
    // The conversion fails when the year does not fit the fields of struct tm; local then holds no
    // usable date.
    if (!localtime_r(&t, &local))
        return QStringLiteral("--:--:--");
    // Converting now to local time puts both dates in the same zone before they are compared;
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    const QDate today = now.toLocalTime().date();
    char text[32];
    if (local.tm_year + 1900 == today.year() && local.tm_mon + 1 == today.month() &&
        local.tm_mday == today.day())
        std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    else
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", (local.tm_year + 1900) % 100,
                      local.tm_mon + 1, local.tm_mday);
    return QString::fromLatin1(text);
}

namespace {

int CompareNames(const CFileRecord& a, const CFileRecord& b)
{
    return a.name.compare(b.name, Qt::CaseInsensitive);
}

int Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Expects two records that agree in IsFolder(), which Compare settles beforehand; the type branch
// therefore tests only a.
int CompareByKey(const CFileRecord& a, const CFileRecord& b, int key)
{
    switch (key) {
    case SORT_SIZE:
        // Sizes are compared, not subtracted, because a 64-bit difference would not fit the int
        // result.
        if (a.size != b.size)
            return a.size < b.size ? -1 : 1;
        return CompareNames(a, b);
    case SORT_TIME:
        if (a.writeTime != b.writeTime)
            return a.writeTime < b.writeTime ? -1 : 1;
        return CompareNames(a, b);
    case SORT_TYPE: {
        if (a.IsFolder())
            return CompareNames(a, b);
        const qsizetype dotA = a.name.lastIndexOf(QLatin1Char('.'));
        const qsizetype dotB = b.name.lastIndexOf(QLatin1Char('.'));
        // A file without a dot comes before one with a dot; two without are equal here, with no
        // fallback to the name.
        if (dotA < 0 || dotB < 0)
            return dotA < 0 ? (dotB < 0 ? 0 : -1) : 1;
        const int byType = QStringView(a.name).mid(dotA).compare(QStringView(b.name).mid(dotB),
                                                                 Qt::CaseInsensitive);
        return byType != 0 ? byType : CompareNames(a, b);
    }
    default:
        return CompareNames(a, b);
    }
}

}  // namespace

int Compare(const CFileRecord& a, const CFileRecord& b, int key, bool ascending)
{
    // This and the next test return before the direction is applied, so a descending sort keeps
    // ".." and the folders on top.
    if (a.IsFolder() != b.IsFolder())
        return a.IsFolder() ? -1 : 1;
    if (a.IsFolder() && (a.kind == CFileRecord::PARENT) != (b.kind == CFileRecord::PARENT))
        return a.kind == CFileRecord::PARENT ? -1 : 1;
    // Reducing the result to -1, 0 or 1 makes the negation below safe for whatever magnitude the
    // string comparison returns. Descending order also reverses the ties by name.
    const int order = Sign(CompareByKey(a, b, key));
    return ascending ? order : -order;
}

uint8_t ImageOfExtension(const QString& extension, const TypeClasses& classes)
{
    // The first matching list wins, so an extension present in both text and web gets the text
    // image. Unlike the filter, these lists hold extensions without the dot.
    auto in = [&extension](const QStringList& list) {
        return list.contains(extension, Qt::CaseInsensitive);
    };
    if (in(classes.text))
        return IMAGE_TEXT;
    if (in(classes.picture))
        return IMAGE_PICTURE;
    if (in(classes.web))
        return IMAGE_WEB;
    if (in(classes.sound))
        return IMAGE_SOUND;
    if (extension.compare(QLatin1String("exe"), Qt::CaseInsensitive) == 0)
        return IMAGE_PROGRAM;
    return IMAGE_OTHER;
}

}  // namespace FileListRules
