#pragma once

#include <QString>

namespace sd {

// Storage roots and the current record's folders. The four roots are filled by
// Tdm::LoadServerPaths from `ServerImagePath`; the record's sub-paths and folders by
// the record lifecycle.
struct TSavePath
{
    QString localImagePath;
    QString serverImagePath;
    QString localVideoPath;
    QString serverVideoPath;
    QString videoSubPath;
    QString imageSubPath;
    QString imageFolder;
    QString videoFolder;
};

} // namespace sd
