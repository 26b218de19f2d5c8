/*
 * Reads and writes the ReceivedImg table through bound SqlStatements. add updates the row with the
 * same picture path, or inserts one, inside an Immediate transaction holding a per-path lock.
 * today and between share listBetween, a day-range query for one room, and remove deletes by ID.
 * imageOf maps a result row to a ReceivedImage, and bindValues gives the same named values to both
 * of add's statements.
 */
#include "app/ReceivedImageRepository.h"

#include "app/DbConnection.h"
#include "app/DbTransaction.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"

namespace sd {

namespace {

// The SELECT list for listBetween; each name must be one that imageOf reads.
const QString columns = QStringLiteral("ID, PatientID, name, sex, ExamDateTime, ImgPath, Readed, StudyUID, WorkRoomName");

ReceivedImage imageOf(const SqlStatement &row)
{
    ReceivedImage image;
    image.id = row.integer64(QStringLiteral("ID"));
    image.patientId = row.text(QStringLiteral("PatientID"));
    image.name = row.text(QStringLiteral("name"));
    image.sex = row.text(QStringLiteral("sex"));
    image.examDateTime = row.dateTime(QStringLiteral("ExamDateTime"));
    image.imgPath = row.text(QStringLiteral("ImgPath"));
    image.readed = row.bit(QStringLiteral("Readed"));
    image.studyUid = row.text(QStringLiteral("StudyUID"));
    image.workRoomName = row.text(QStringLiteral("WorkRoomName"));
    return image;
}

// Binds every column except ID; ImgPath serves as the UPDATE's WHERE key and as an INSERT value.
void bindValues(SqlStatement &statement, const ReceivedImage &image)
{
    statement.bindText(QStringLiteral("PatientID"), image.patientId)
        .bindText(QStringLiteral("name"), image.name)
        .bindText(QStringLiteral("sex"), image.sex)
        .bindDate(QStringLiteral("ExamDateTime"), image.examDateTime)
        .bindText(QStringLiteral("ImgPath"), image.imgPath)
        .bindBit(QStringLiteral("Readed"), image.readed)
        .bindText(QStringLiteral("StudyUID"), image.studyUid)
        .bindText(QStringLiteral("WorkRoomName"), image.workRoomName);
}

} // namespace

ReceivedImageRepository::ReceivedImageRepository(DbConnection &connection)
    : m_connection(connection)
{
}

Result<qlonglong> ReceivedImageRepository::add(const ReceivedImage &image)
{
    // On SQLite, Immediate stops two receivers from both finding no row and both inserting; on
    // PostgreSQL the lockKey below does that.
    DbTransaction transaction(m_connection, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began().error();
    // Two associations may bring the same object at once: serialise by its picture.
    if (Status locked = transaction.lockKey(QStringLiteral("ReceivedImg:") + image.imgPath); !locked)
        return locked.error();
    SqlStatement update(m_connection, QStringLiteral("ReceivedImgUpdate"),
                        QStringLiteral("UPDATE ReceivedImg SET PatientID = :PatientID, name = :name, sex = :sex, "
                                       "ExamDateTime = :ExamDateTime, Readed = :Readed, StudyUID = :StudyUID, "
                                       "WorkRoomName = :WorkRoomName WHERE ImgPath = :ImgPath"));
    bindValues(update, image);
    if (Status ran = update.exec(); !ran)
        return ran.error();
    qlonglong id = 0;
    // A changed row means the picture path already exists, so the existing ID is looked up instead
    // of inserting.
    if (update.rowsAffected() > 0) {
        SqlStatement find(m_connection, QStringLiteral("ReceivedImgFind"),
                          QStringLiteral("SELECT ID FROM ReceivedImg WHERE ImgPath = :ImgPath ORDER BY ID"));
        find.bindText(QStringLiteral("ImgPath"), image.imgPath);
        if (Status ran = find.exec(); !ran)
            return ran.error();
        if (find.next())
            id = find.integer64(QStringLiteral("ID"));
    } else {
        SqlStatement insert(m_connection, QStringLiteral("ReceivedImgInsert"),
                            QStringLiteral("INSERT INTO ReceivedImg (PatientID, name, sex, ExamDateTime, ImgPath, Readed, "
                                           "StudyUID, WorkRoomName) VALUES (:PatientID, :name, :sex, :ExamDateTime, "
                                           ":ImgPath, :Readed, :StudyUID, :WorkRoomName)")
                                + SqlDialect::returning(QStringLiteral("ID")));
        bindValues(insert, image);
        if (Status ran = insert.exec(); !ran)
            return ran.error();
        // Without a returned row, id stays 0 and 0 is returned after commit.
        if (insert.next())
            id = insert.integer64(QStringLiteral("ID"));
    }
    // A failed commit rolls back, and no ID is returned.
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return id;
}

Result<QList<ReceivedImage>> ReceivedImageRepository::today(const QString &room, const QDate &day)
{
    // A one-day range (first and last both day) with no inspection file.
    return listBetween(QStringLiteral("ReceivedImgToday"), room, day, day, {});
}

Result<QList<ReceivedImage>> ReceivedImageRepository::between(const QString &room, const QDate &first, const QDate &last,
                                                              const QString &inspectionFolder)
{
    return listBetween(QStringLiteral("ReceivedImgSearch"), room, first, last, inspectionFolder);
}

Result<QList<ReceivedImage>> ReceivedImageRepository::listBetween(const QString &name, const QString &room,
                                                                  const QDate &first, const QDate &last,
                                                                  const QString &inspectionFolder)
{
    // The day range ends before the start of the day after last, so a picture received
    // at 23:59:59 (or a fraction after it) of the last day is listed.
    SqlStatement statement(m_connection, name,
                           QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ReceivedImg WHERE ")
                               + SqlDialect::dayRangeCondition(QStringLiteral("ExamDateTime"), QStringLiteral("day"))
                               + QStringLiteral(" AND WorkRoomName = :WorkRoomName ORDER BY ExamDateTime DESC, ID DESC"));
    // Text bounds for the range, bound under the names the condition built from the "day" prefix.
    const auto [from, to] = SqlDialect::dayRange(first, last);
    statement.bindText(QStringLiteral("dayFrom"), from).bindText(QStringLiteral("dayTo"), to);
    statement.bindText(QStringLiteral("WorkRoomName"), room);
    // The inspection write's result is ignored, so a failed write never stops the search.
    if (!inspectionFolder.isEmpty())
        (void)statement.writeInspection(inspectionFolder, inspectionFileName()); // only for inspection
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    QList<ReceivedImage> images;
    // Rows come newest first; ID DESC orders pictures received at the same moment.
    while (statement.next())
        images.append(imageOf(statement));
    return images;
}

Status ReceivedImageRepository::remove(qlonglong id)
{
    SqlStatement statement(m_connection, QStringLiteral("ReceivedImgDelete"),
                           QStringLiteral("DELETE FROM ReceivedImg WHERE ID = :ID"));
    statement.bind(QStringLiteral("ID"), id);
    if (Status ran = statement.exec(); !ran)
        return ran;
    // Zero deleted rows becomes DbNotFound so the caller can tell that the row is already gone;
    // the delete runs without a transaction of its own.
    if (statement.rowsAffected() == 0)
        return makeError(ErrorCode::DbNotFound, QStringLiteral("ReceivedImg ID %1").arg(id));
    return {};
}

} // namespace sd
