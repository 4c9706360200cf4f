/*
 * Both functions ignore their arguments; browsing reports that no file was chosen.
 */
#include "filesel/SoundBrowseSeam.h"

namespace SoundBrowseSeam {

std::optional<QString> BrowseSoundFile(QWidget*, const QString&, const QString&, const QString&)
{
    return std::nullopt;
}

void ShowFileProperty(QWidget*, const QString&) {}

}  // namespace SoundBrowseSeam
