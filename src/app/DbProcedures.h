#pragma once

#include "core/Result.h"

#include <QDateTime>
#include <QString>

namespace sd {

class DbConnection;
struct WorklistEntry;

// The stored procedures the station calls, as C++ functions on the main connection,
// each one transaction, named after the procedure.
namespace DbProcedures {

// The records whose capture and writing marks belong to the room bound at
// :<placeholder>: the room that created or last saved the record (LastEditRoom); a
// record never stamped (LastEditRoom NULL) belongs to its WorkRoomName. Every statement
// that reads, moves or clears room marks selects with this one condition, so that a
// room's marks are the same set of rows for all of them.
// With alias, the columns are qualified by it ("p" gives p.LastEditRoom).
QString markRoomCondition(const QString &placeholder, const QString &alias = {});

// Clears the capture and writing marks (capReportstatus, WeriteReportStatus) of every
// record of room (markRoomCondition); returns how many records had a mark. Serialised
// with the room's mark moves (RoomMarks) by the same per-room lock.
Result<int> sp_cleareCapAndWriteStatus(DbConnection &connection, const QString &roomName);

// Raises the print count (PrintedCount; NULL counts as 0) of the record numbered csid by
// one, in one statement, so that two stations printing at once both count. Returns the
// rows changed (0: no such record).
Result<int> sp_PrintCountAutoInc(DbConnection &connection, const QString &csid);

// The background entry tmpAccnu (`tmpCap`) takes the values given, when it exists;
// otherwise it is inserted with them and tdate = now (local time). An insert that
// meets the key's unique index (another station inserted it meanwhile) fails with
// DbDuplicateKey and changes nothing: this never re-points another station's entry to
// a new folder. Returns tmpAccnu (`@out_tgid`).
Result<QString> sp_tmpCap_Add_update(DbConnection &connection, const QString &tmpAccnu, const QString &tname,
                                     const QString &tmppath, int imgCont, const QString &workRoom, bool used,
                                     const QDateTime &now);

// Sets the examination state (`jcState`: 0 registered, 1 booked, 2 examined) of the
// registrations numbered accnu (`vDengJi`) whose state differs from state, in one
// conditional UPDATE; returns how many changed. Taking a registration for an examination
// (state 2) is decided by this count: of two stations that take the same one at the
// same moment, only one changes it (a NULL state counts as not examined).
Result<int> sp_ChangeDengJiState(DbConnection &connection, const QString &accnu, int state);

// Adds entry to the DICOM worklist (`ExamsScheduled`) as a new row from its values
// (its eid is ignored) and returns the new row's eid. A name or number longer than its
// column is refused (InvalidArgument naming the column) rather than cut or left to the
// back end, so that both back ends store the same entry or none.
Result<qlonglong> sp_RetToWorkList(DbConnection &connection, const WorklistEntry &entry);

// The queue procedures. Queue entries are rows of Queue_ZiDuiLie (ZDLID); a room holds
// an entry through lastRoomId (-1: none).

// Stores state (the queue state text, "排队中", "受理", "暂停", "删除") for entry zdlid;
// returns the rows changed (0: no such entry).
Result<int> sp_Queue_Change_PaiDuiStatus(DbConnection &connection, const QString &st, int zdlid);

// Gives entry tdlid the priority named yxstr; the name looked up is the part after the
// first "-" (the whole name when there is none). Returns the rows changed: 0 when the
// entry or the priority does not exist.
Result<int> sp_queue_ChangYouXianJI(DbConnection &connection, const QString &yxstr, int tdlid);

// Puts an accepted entry back into the waiting lists: "排队中", call state 0, no room
// (-1); its queue number stays. Returns the rows changed.
Result<int> sp_RePaiDui(DbConnection &connection, int zdlid);

struct HjToPatientRequest
{
    int uZdlid = -1;
    QString uaccnu; // the new examination number
    QString doctor; // examining doctor (the user)
    QString baogaodoc;
    int capReportstatus = 0;
    int WeriteReportStatus = 0;
    QString WorkRoomName;
    QString rep_format;
    QString imagepath; // the new record's image sub-path, stored form
    // The queue room of the station (its hold on the entry).
    int roomId = -1;
    // "呼叫到达": the entry must be waiting ("排队中") and free or held by this room,
    // and becomes "受理", call state 2, held by this room. Otherwise (a new record from
    // the accepted list) it must be accepted by this room and keeps its state.
    bool arrival = true;
    QDateTime now;
};

struct HjToPatientOutcome
{
    qlonglong patientId = -1; // the new record (patient.id); -1 when refused
    // Refused: the entry is held by another room (its name; empty when no room holds
    // it, e.g. the desk deleted it or another station received it meanwhile).
    bool refused = false;
    QString holderRoom;
};

// Creates the examination record numbered uaccnu from entry uZdlid: the entry's patient
// values (name, sex, age, unit, requesting department and doctor, bed, exam part,
// clinical diagnosis, phone, address, identity card, insurance number, HIS items, and
// the number kind of QueueNumberKind), the given doctors, room, report format and image
// path, dated now and stamped with the room. The entry is taken in the same
// transaction by one conditional UPDATE (see arrival), so that one patient never
// becomes two examinations when two stations receive it at once. A number another
// record has fails with DbDuplicateKey and changes nothing.
Result<HjToPatientOutcome> sp_HjTo_Patient(DbConnection &connection, const HjToPatientRequest &request);

} // namespace DbProcedures

} // namespace sd
