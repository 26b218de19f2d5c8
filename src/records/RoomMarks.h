#pragma once

#include "core/Result.h"

#include <QString>

namespace sd {

class DbConnection;

// The examination a room mark points at. With no marked record every text is empty
// and folder is the local image root alone (what the capture panel shows); such a
// target never receives captures (RoomMarks::captureFolder refuses it).
struct RoomMarkTarget
{
    QString csid;
    QString name;
    QString imagePath;  // stored sub-path (`imagepath`)
    QString folder;     // local image root + imagePath
    int imageCount = 0; // captured images "c*.jpg" in folder

    bool hasRecord() const { return !csid.isEmpty(); }
    bool operator==(const RoomMarkTarget &) const = default;
};

// The record that the room's capture hardware feeds, and the record whose report is
// being written.
using TcurrentCapPatientInfo = RoomMarkTarget;
using TcurrentWritePatientINfo = RoomMarkTarget;

// The room's capture mark (`capReportstatus`) and writing mark (`WeriteReportStatus`):
// the one service through which every feature reads and moves them. A room has at most
// one record with each mark.
//
// Each move is one transaction that first takes the room's lock (PostgreSQL
// pg_advisory_xact_lock on the room name, SQLite BEGIN IMMEDIATE) and then changes the
// mark with one UPDATE over all of the room's records, whatever dates a list shows:
// two stations of one room that move a mark at the same moment are serialised and
// leave exactly one holder. A record of another room is never changed.
//
// Use on the connection's thread. The connection must outlive the object.
class RoomMarks
{
public:
    enum class Mark { Capture, Writing };

    RoomMarks(DbConnection &connection, QString roomName, QString localImageRoot);

    const QString &roomName() const { return m_roomName; }
    void setRoomName(const QString &roomName) { m_roomName = roomName; }
    void setLocalImageRoot(const QString &root) { m_imageRoot = root; }
    // The server image root: a record that stored the full server path is found by its
    // part after it (StoredPath::recordSubPath).
    void setServerImageRoot(const QString &root) { m_serverRoot = root; }

    // take: the mark moves to csid and leaves every other record of the room.
    // Not take: the room's holder keeps the mark (nothing changes).
    // RecordNotInRoom when csid is no record of this room (nothing changes then).
    Status SetCaptureMark(const QString &csid, bool take);
    Status SetWritingMark(const QString &csid, bool take);
    Status setMark(Mark mark, const QString &csid, bool take);

    // Clears both marks of csid when it is a record of this room; a record of another
    // room keeps its marks (returns 0).
    Result<int> ClearMarks(const QString &csid);
    // sp_cleareCapAndWriteStatus for the room.
    Result<int> clearRoom();

    Result<TcurrentCapPatientInfo> ReadCaptureTarget();
    Result<TcurrentWritePatientINfo> ReadWritingTarget();
    Result<RoomMarkTarget> readTarget(Mark mark);

    // Where a capture for the capture target goes (split capture). NoCaptureTarget
    // when no record is marked: the image root alone must never receive a patient's
    // images. UnsafePath for a record without image path or with one that leaves the
    // root.
    Result<QString> captureFolder(const TcurrentCapPatientInfo &target) const;

    static QString column(Mark mark);

private:
    DbConnection &m_connection;
    QString m_roomName;
    QString m_imageRoot;
    QString m_serverRoot;
};

} // namespace sd
