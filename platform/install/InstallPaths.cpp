// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/install/InstallPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Each folder relative to the launcher's, as the build's install layout places them
// (platform/CMakeLists.txt).
#ifndef TAVREL_BIN_TO_HELPER
#error "the build names the install layout"
#endif

namespace InstallPaths {

namespace {

QString Below(const char* relative)
{
    return QDir::cleanPath(ProgramFolder() + QLatin1Char('/') + QLatin1String(relative));
}

}  // namespace

QString ProgramFolder()
{
    // The application's path is /proc/self/exe resolved; without an application (tools,
    // some tests) the link is read here.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

QString HelperFolder()
{
    return Below(TAVREL_BIN_TO_HELPER);
}

QString LanguageFolder()
{
    return Below(TAVREL_BIN_TO_LANGUAGES);
}

QString DataFolder()
{
    return Below(TAVREL_BIN_TO_DATA);
}

}  // namespace InstallPaths
