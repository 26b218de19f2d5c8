#pragma once

#include "app/WorklistEntry.h"
#include "core/Result.h"

#include <QDate>
#include <QList>
#include <QString>

namespace sd {

class DbConnection;

// The DICOM worklist table `ExamsScheduled` on the main connection: the registration
// window lists, changes and deletes its entries (new ones go through
// DbProcedures::sp_RetToWorkList), the worklist service reads them for the machines.
// Every value is bound.
class WorklistRepository
{
public:
    explicit WorklistRepository(DbConnection &connection) : m_connection(connection) {}

    // Writes the listing statement into this folder as "worklist.sql" (empty: none).
    void setInspectionFolder(const QString &folder) { m_inspectionFolder = folder; }

    // The entries of room whose examination time lies on day, by eid.
    Result<QList<WorklistEntry>> listDay(const QDate &day, const QString &room);
    // One entry; DbNotFound when there is no such eid.
    Result<WorklistEntry> entry(qlonglong eid);
    // Overwrites the entry entry.eid with every value of entry. Returns the rows changed:
    // 0 when another station has deleted it meanwhile. A value longer than its column is
    // refused (InvalidArgument).
    Result<int> update(const WorklistEntry &entry);
    // Deletes the entry eid; returns the rows deleted (0: already gone).
    Result<int> remove(qlonglong eid);

    // For the worklist service: the entries whose examination time lies from first to
    // last (days, inclusive; an invalid date leaves that end open), by eid.
    Result<QList<WorklistEntry>> scheduled(const QDate &first, const QDate &last);
    // Gives the entry eid the study UID candidate when it has none yet, in one
    // conditional statement, and returns the UID the entry has afterwards: candidate, or
    // the one another process stored first. DbNotFound when the entry is gone.
    Result<QString> ensureStudyUid(qlonglong eid, const QString &candidate);

private:
    DbConnection &m_connection;
    QString m_inspectionFolder;
};

} // namespace sd
