#pragma once

#include <QString>

namespace sd {

// The room's capture target in split capture mode (`TcurrentCapPatientInfo`): the
// examination whose folder receives captures while another one's report is written.
// Filled by the room marks (today's list); empty csid: no target is marked.
struct CaptureTarget
{
    QString csid;        // examination number
    QString name;        // patient name
    QString subPath;     // stored image sub-path (`patient.imagepath`)
    QString imageFolder; // full image folder: local image root + sub-path
    int imageCount = 0;  // "c*.jpg" files in the folder after the last capture

    // A target a capture may write into: marked, with its own sub-path (never the bare
    // image root).
    bool isUsable() const;
};

} // namespace sd
