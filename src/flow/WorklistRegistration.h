#pragma once

#include "app/WorklistEntry.h"
#include "core/Result.h"
#include "flow/WorklistRepository.h"

#include <QDate>
#include <QList>
#include <QString>

namespace sd {

class DbConnection;

// What the worklist registration window does, without widgets: the listed entries of a
// room's day, the row the user chose, and registering, changing and deleting entries.
// A Latin name left empty is registered as the name in upper-case Hanyu Pinyin. After
// every write the list is read again and nothing is chosen. Failures are returned; the
// window reports them.
class WorklistRegistration
{
public:
    explicit WorklistRegistration(DbConnection &connection);

    // Where "worklist.sql" (the listing statement) is written; empty: nowhere.
    void setInspectionFolder(const QString &folder) { m_repository.setInspectionFolder(folder); }

    // Lists the entries of room whose examination time lies on day.
    Status query(const QDate &day, const QString &room);
    const QList<WorklistEntry> &rows() const { return m_rows; }

    // Chooses the listed row (false, nothing chosen, for a row that is not listed).
    bool choose(int row);
    // The eid of the chosen row; 0 when none.
    qlonglong chosenEid() const { return m_chosen; }
    // The chosen row's values (an empty entry when none).
    WorklistEntry chosen() const;

    // Adds entry through sp_RetToWorkList, then lists day and room again.
    Status registerEntry(WorklistEntry entry, const QDate &day, const QString &room);
    // The chosen row takes entry's values. Returns false (nothing written) when no row
    // is chosen or another station deleted it meanwhile; the list is read again.
    Result<bool> modifyChosen(WorklistEntry entry, const QDate &day, const QString &room);
    // Deletes the chosen row; false when none is chosen or it was already gone.
    Result<bool> removeChosen(const QDate &day, const QString &room);

private:
    DbConnection &m_connection;
    WorklistRepository m_repository;
    QList<WorklistEntry> m_rows;
    qlonglong m_chosen = 0;
};

} // namespace sd
