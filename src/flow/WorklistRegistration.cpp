/*
 * Holds the state of the worklist registration window: the rows listed for one day and room, and
 * the eid of the row the user chose. Writes go through the repository, or through a stored
 * procedure for new entries. After a successful write the list is queried again, which also clears
 * the choice.
 */
#include "flow/WorklistRegistration.h"

#include "app/DbProcedures.h"
#include "flow/WorklistProposal.h"

namespace sd {

WorklistRegistration::WorklistRegistration(DbConnection &connection)
    : m_connection(connection)
    , m_repository(connection)
{
}

Status WorklistRegistration::query(const QDate &day, const QString &room)
{
    const Result<QList<WorklistEntry>> listed = m_repository.listDay(day, room);
    if (!listed)
        return listed.error();
    m_rows = listed.value();
    // Zero means nothing is chosen, because rows are tracked by eid rather than by position.
    m_chosen = 0;
    return {};
}

bool WorklistRegistration::choose(int row)
{
    if (row < 0 || row >= m_rows.size()) {
        m_chosen = 0;
        return false;
    }
    // The eid is remembered rather than the row index, so the choice still names the same record
    // if the order of rows changes.
    m_chosen = m_rows.at(row).eid;
    return true;
}

WorklistEntry WorklistRegistration::chosen() const
{
    for (const WorklistEntry &row : m_rows) {
        if (row.eid == m_chosen)
            return row;
    }
    // An empty entry is returned when nothing is chosen or the chosen eid is no longer listed.
    return {};
}

Status WorklistRegistration::registerEntry(WorklistEntry entry, const QDate &day, const QString &room)
{
    // The Latin name is filled in before the entry is stored, so a blank box is never saved.
    entry.Forename = registeredForename(entry.Forename, entry.Surname);
    const Result<qlonglong> added = DbProcedures::sp_RetToWorkList(m_connection, entry);
    if (!added)
        return added.error();
    return query(day, room);
}

Result<bool> WorklistRegistration::modifyChosen(WorklistEntry entry, const QDate &day, const QString &room)
{
    // Returns false without touching the database when nothing is chosen.
    if (m_chosen <= 0)
        return false;
    entry.Forename = registeredForename(entry.Forename, entry.Surname);
    entry.eid = m_chosen;
    const Result<int> changed = m_repository.update(entry);
    if (!changed)
        return changed.error();
    if (Status listed = query(day, room); !listed)
        return listed.error();
    // Zero affected rows means the eid no longer exists; this is reported as false after the list
    // is refreshed.
    return changed.value() > 0;
}

Result<bool> WorklistRegistration::removeChosen(const QDate &day, const QString &room)
{
    if (m_chosen <= 0)
        return false;
    const Result<int> removed = m_repository.remove(m_chosen);
    if (!removed)
        return removed.error();
    if (Status listed = query(day, room); !listed)
        return listed.error();
    // Zero affected rows means another station had already deleted the row.
    return removed.value() > 0;
}

} // namespace sd
