#pragma once

#include "core/Result.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace sd {

class DbConnection;

// One row of `ReceivedImg`: an image a modality sent to the station's DICOM receiver.
// `ImgPath` is the full local path of the picture rendered from the object (a JPEG
// beside the stored object), `ExamDateTime` the time it was received and
// `WorkRoomName` the room whose receiver took it.
struct ReceivedImage
{
    qlonglong id = 0;
    QString patientId;
    QString name;
    QString sex;
    QDateTime examDateTime;
    QString imgPath;
    bool readed = false;
    QString studyUid;
    QString workRoomName;
};

// The statements on `ReceivedImg`: the receiver adds rows, the tab "接收影像列表" lists
// and deletes them. Every value is bound; dates are bound as text.
class ReceivedImageRepository
{
public:
    explicit ReceivedImageRepository(DbConnection &connection);

    // Adds image and returns its ID. An object sent again renders to the same picture:
    // the row that already points at that picture takes the new values instead of a
    // second row appearing in the list.
    Result<qlonglong> add(const ReceivedImage &image);
    // "当天": the room's rows received on day, newest first.
    Result<QList<ReceivedImage>> today(const QString &room, const QDate &day);
    // "检索": the room's rows from the start of first to the end of last (its 23:59:59
    // included), newest first. With inspectionFolder set, the statement and its values
    // are written to inspectionFolder/"RecbImgsql.txt" first.
    Result<QList<ReceivedImage>> between(const QString &room, const QDate &first, const QDate &last,
                                         const QString &inspectionFolder = {});
    // "删除": DbNotFound when no row has id (another station deleted it).
    Status remove(qlonglong id);

    static QString inspectionFileName() { return QStringLiteral("RecbImgsql.txt"); }

private:
    Result<QList<ReceivedImage>> listBetween(const QString &name, const QString &room, const QDate &first,
                                             const QDate &last, const QString &inspectionFolder);

    DbConnection &m_connection;
};

} // namespace sd
