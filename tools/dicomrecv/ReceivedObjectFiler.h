#pragma once

#include "app/ReceivedImageRepository.h"
#include "core/Result.h"

#include <QString>

class DcmFileFormat;

namespace sd {

// Files one received object: the object as "<SOP instance UID>.dcm" and its first frame
// rendered as "<SOP instance UID>.jpg" in folder/"DICOM"/<study instance UID>/, then a
// `ReceivedImg` row whose `ImgPath` is the picture. Names come only from UIDs that pass
// DicomUid::isValid, never from patient fields. Files are written under a temporary
// name and renamed, so a list never shows a half-written picture. Not thread-safe: one
// association at a time (the receiver's own thread).
class ReceivedObjectFiler
{
public:
    enum class Outcome {
        Stored,
        Refused,     // the object's UIDs cannot name a file, or do not match the request
        CannotRender, // no picture could be made of the object (kept, no row)
        Failed,      // a file or the database could not be written
    };
    struct Filed
    {
        Outcome outcome = Outcome::Failed;
        QString detail;  // for the log
        QString picture; // the JPEG, when Stored
    };

    // folder: the native local image root; room: `WorkRoomName` of the rows.
    ReceivedObjectFiler(QString folder, QString room, ReceivedImageRepository &repository);

    // requestInstanceUid: the affected SOP instance UID of the C-STORE request.
    Filed file(DcmFileFormat &object, const QString &requestInstanceUid);

private:
    QString m_folder;
    QString m_room;
    ReceivedImageRepository &m_repository;
};

} // namespace sd
