#pragma once

#include "core/Result.h"

#include <QString>

namespace sd {

// The worklist service's own settings file "DcmTool/MWL_US.ini" in the station folder,
// section "MWL_US": the AE title the machines call ("LocalAE", default "AE"), the port
// it listens on ("Port", default 1000 when the key is missing; `init-station` writes
// defaultPort) and the database link file ("UDL_Path", default "DcmTool/Connect_Local.udl";
// `init-station` writes "sonodesk.udl", the station's own link, so that the service
// reads the station's database). A relative or Windows-style link path lies in the
// station folder. The settings window and the service read and write it through this.
struct WorklistServiceSettings
{
    static constexpr int defaultPort = 11112; // what init-station writes
    static constexpr int missingPort = 1000;  // a file without "Port"
    // Ports below this need privileges the service does not have: it refuses them.
    static constexpr int firstUnprivilegedPort = 1024;

    QString localAe = QStringLiteral("AE");
    int port = missingPort;
    QString udlPath; // as stored (empty: the default)

    // The file in stationFolder.
    static QString filePath(const QString &stationFolder);
    // A missing file gives the defaults; an unreadable one FileReadFailed; a port that is
    // not a number counts as missing.
    static Result<WorklistServiceSettings> load(const QString &stationFolder);
    // Writes the three keys (other lines of the file stay); InvalidArgument for a port
    // outside 1..65535 or an AE title that is not one (1 to 16 printable ASCII characters,
    // no "\").
    Status save(const QString &stationFolder) const;

    // The link file the service opens: udlPath resolved against the station folder
    // ("\" read as "/"), or the default.
    QString linkFile(const QString &stationFolder) const;

    // Empty when aeTitle is a valid AE title, else why not.
    static QString aeTitleProblem(const QString &aeTitle);
};

} // namespace sd
