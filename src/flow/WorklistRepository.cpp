/*
 * Reads and writes rows of the ExamsScheduled table through SqlStatement with named bound
 * parameters. All reads share one column list and one row reader, so every query returns complete
 * WorklistEntry values. listDay filters by day and room, scheduled by an optional date span, and
 * entry by eid. update and remove report the affected row count, so a caller sees 0 when the eid
 * is gone. ensureStudyUid writes a UID only into an empty slot and then reads back whatever is
 * stored.
 */
#include "flow/WorklistRepository.h"

#include "app/DbConnection.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"

namespace sd {

namespace {

// Shared by every read so that readEntry always finds the columns it asks for by name.
const QString selectColumns = QStringLiteral(
    "SELECT eid, AccessionNumber, PatientID, Surname, Forename, Sex, DateOfBirth, ReferringPhysician, "
    "PerformingPhysician, Modality, ExamDateAndTime, ExamRoom, StudyUID, AE_Title FROM ExamsScheduled");

WorklistEntry readEntry(const SqlStatement &row)
{
    WorklistEntry entry;
    entry.eid = row.integer64(QStringLiteral("eid"));
    entry.AccessionNumber = row.text(QStringLiteral("AccessionNumber"));
    entry.PatientID = row.text(QStringLiteral("PatientID"));
    entry.Surname = row.text(QStringLiteral("Surname"));
    entry.Forename = row.text(QStringLiteral("Forename"));
    entry.Sex = row.text(QStringLiteral("Sex"));
    entry.DateOfBirth = row.text(QStringLiteral("DateOfBirth"));
    entry.ReferringPhysician = row.text(QStringLiteral("ReferringPhysician"));
    entry.PerformingPhysician = row.text(QStringLiteral("PerformingPhysician"));
    entry.Modality = row.text(QStringLiteral("Modality"));
    entry.ExamDateAndTime = row.dateTime(QStringLiteral("ExamDateAndTime"));
    entry.ExamRoom = row.text(QStringLiteral("ExamRoom"));
    entry.StudyUID = row.text(QStringLiteral("StudyUID"));
    entry.AE_Title = row.text(QStringLiteral("AE_Title"));
    return entry;
}

Result<QList<WorklistEntry>> readAll(SqlStatement &statement)
{
    // An execution failure is returned as the error; a query that matches nothing gives an empty
    // list.
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    QList<WorklistEntry> entries;
    while (statement.next())
        entries.append(readEntry(statement));
    return entries;
}

} // namespace

Result<QList<WorklistEntry>> WorklistRepository::listDay(const QDate &day, const QString &room)
{
    SqlStatement list(m_connection, QStringLiteral("worklist"),
                      selectColumns + QStringLiteral(" WHERE ") + SqlDialect::dayRangeCondition(QStringLiteral("ExamDateAndTime"), QStringLiteral("day"))
                          + QStringLiteral(" AND ExamRoom = :room ORDER BY eid"));
    // The day's bounds come from the dialect and are bound as text under the names dayFrom and
    // dayTo, next to room.
    const auto [from, to] = SqlDialect::dayRange(day);
    list.bindText(QStringLiteral("dayFrom"), from).bindText(QStringLiteral("dayTo"), to).bindText(QStringLiteral("room"), room);
    // Writing the inspection file is best effort; its result is ignored and does not stop the
    // query.
    if (!m_inspectionFolder.isEmpty())
        (void)list.writeInspection(m_inspectionFolder, QStringLiteral("worklist.sql"));
    return readAll(list);
}

Result<WorklistEntry> WorklistRepository::entry(qlonglong eid)
{
    SqlStatement one(m_connection, QStringLiteral("worklistEntry"), selectColumns + QStringLiteral(" WHERE eid = :eid"));
    one.bind(QStringLiteral("eid"), eid);
    if (Status ran = one.exec(); !ran)
        return ran.error();
    // A missing row is a DbNotFound error rather than an empty entry.
    if (!one.next())
        return makeError(ErrorCode::DbNotFound, QStringLiteral("ExamsScheduled eid=%1").arg(eid));
    return readEntry(one);
}

Result<int> WorklistRepository::update(const WorklistEntry &entry)
{
    // The width check runs before any SQL is built, so an entry that does not fit is refused
    // without touching the table.
    if (Status fits = checkWorklistWidths(entry, QStringLiteral("worklistUpdate")); !fits)
        return fits.error();
    const QList<QPair<QString, QString>> texts = worklistTexts(entry);
    QStringList assignments;
    for (const auto &text : texts)
        assignments.append(text.first + QStringLiteral(" = :") + text.first);
    SqlStatement update(m_connection, QStringLiteral("worklistUpdate"),
                        QStringLiteral("UPDATE ExamsScheduled SET ") + assignments.join(QStringLiteral(", "))
                            + QStringLiteral(", ExamDateAndTime = :ExamDateAndTime WHERE eid = :eid"));
    for (const auto &[column, value] : texts)
        update.bindText(column, value);
    update.bindDate(QStringLiteral("ExamDateAndTime"), entry.ExamDateAndTime).bind(QStringLiteral("eid"), entry.eid);
    if (Status ran = update.exec(); !ran)
        return ran.error();
    // Zero when no row has this eid.
    return update.rowsAffected();
}

Result<int> WorklistRepository::remove(qlonglong eid)
{
    SqlStatement remove(m_connection, QStringLiteral("worklistDelete"), QStringLiteral("DELETE FROM ExamsScheduled WHERE eid = :eid"));
    remove.bind(QStringLiteral("eid"), eid);
    if (Status ran = remove.exec(); !ran)
        return ran.error();
    return remove.rowsAffected();
}

Result<QList<WorklistEntry>> WorklistRepository::scheduled(const QDate &first, const QDate &last)
{
    QStringList conditions;
    // An invalid date drops its bound, so two invalid dates list the whole table.
    if (first.isValid())
        conditions.append(QStringLiteral("ExamDateAndTime >= :first"));
    if (last.isValid())
        conditions.append(QStringLiteral("ExamDateAndTime < :after"));
    QString sql = selectColumns;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    SqlStatement list(m_connection, QStringLiteral("worklistScheduled"), sql + QStringLiteral(" ORDER BY eid"));
    if (first.isValid())
        list.bindText(QStringLiteral("first"), SqlDialect::dayRange(first).first);
    if (last.isValid())
        list.bindText(QStringLiteral("after"), SqlDialect::dayRange(last).second);
    return readAll(list);
}

Result<QString> WorklistRepository::ensureStudyUid(qlonglong eid, const QString &candidate)
{
    // The extra condition leaves a stored UID untouched, so for a row that already has one the
    // update changes nothing.
    SqlStatement give(m_connection, QStringLiteral("worklistStudyUid"),
                      QStringLiteral("UPDATE ExamsScheduled SET StudyUID = :uid WHERE eid = :eid "
                                     "AND (StudyUID IS NULL OR StudyUID = '')"));
    give.bindText(QStringLiteral("uid"), candidate).bind(QStringLiteral("eid"), eid);
    if (Status ran = give.exec(); !ran)
        return ran.error();
    // Reading the row back returns the UID actually stored: candidate when the slot was empty,
    // otherwise the existing one.
    const Result<WorklistEntry> stored = entry(eid);
    if (!stored)
        return stored.error();
    return stored.value().StudyUID;
}

} // namespace sd
