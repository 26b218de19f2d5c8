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

} // namespace DbProcedures

} // namespace sd
