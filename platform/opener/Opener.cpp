#include "platform/opener/Opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

bool OpenWithDesktop(const QString& pathOrUrl)
{
    // A local path with a fragment ("help.htm#Main_Contents") keeps the fragment.
    const int hash = pathOrUrl.indexOf(QLatin1Char('#'));
    const QString path = hash < 0 ? pathOrUrl : pathOrUrl.left(hash);
    QUrl url = QFileInfo(path).isAbsolute() ? QUrl::fromLocalFile(path) : QUrl(path);
    if (hash >= 0)
        url.setFragment(pathOrUrl.mid(hash + 1));
    return QDesktopServices::openUrl(url);
}
