/*
 * Builds and runs the record search's SQL against the patient table on the main connection.
 * searchColumns() fixes the grid's fields and order. orderBy() and gridFields() turn that list
 * into ORDER BY clauses and select lists, shared by page(), listRows() and pageStatement() so
 * their row orders agree. Every query binds the condition's named values through bindAll() and
 * reuses its WHERE text. deleteRecord() checks the lock and marks, then removes the queue entry
 * and the row in one immediate transaction. claimForOpening() and releaseClaim() set and reset the
 * writing mark with single UPDATE statements.
 */
#include "search/RecordSearchRepository.h"

#include "app/DbConnection.h"
#include "app/DbTransaction.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"

#include <QLocale>
#include <QStringList>

namespace sd {

const QList<SearchColumn> &searchColumns()
{
    // The list is a function-local static, built once on first use. Its field texts serve both as
    // SQL names and as lookup keys.
    static const QList<SearchColumn> columns = {
        {"id", "ID"},
        {"tiJianNum", "体检号"},
        {"csid", "超声号"},
        {"name", "姓名"},
        {"sex", "性别"},
        {"age", "年龄"},
        {"ageunit", "单位"},
        {"baogaoriqi", "报告日期"},
        {"songjianpart", "送检科室"},
        {"jianchapart", "检查部位"},
        {"baogaodoc", "报告医生"},
        {"jianchadoc", "检查医生"},
        {"money", "费用"},
        {"yinyangxing", "阴/阳性"},
        {"WorkRoomName", "站点"},
    };
    return columns;
}

int searchColumnIndex(const QString &field)
{
    const QList<SearchColumn> &columns = searchColumns();
    // The search is linear and ignores case. For example, "CSID" gives 2 and "foo" gives -1.
    for (int index = 0; index < columns.size(); ++index) {
        if (field.compare(QLatin1String(columns.at(index).field), Qt::CaseInsensitive) == 0)
            return index;
    }
    return -1;
}

QString SearchPreview::pageText() const
{
    QStringList lines;
    // The summary lines put fixed labels before each field. The findings and the conclusion go in
    // below the rule as they are stored.
    lines << QStringLiteral("【检查号】:") + csid + QStringLiteral("    ") + QStringLiteral("【姓名】:") + name
                 + QStringLiteral("   【性别】:") + sex + QStringLiteral("   【年龄】:") + age;
    lines << QStringLiteral("【病人来源】:") + patientSource + QStringLiteral("    ") + QStringLiteral("【门诊号】:")
                 + outpatientNumber + QStringLiteral("   【住院号】:") + inpatientNumber + QStringLiteral("   【床号】:") + bed;
    lines << QStringLiteral("【申请科室】:") + department + QStringLiteral("    ") + QStringLiteral("【申请医师】:")
                 + requestingDoctor;
    lines << QStringLiteral("【检查部位】:") + examinedParts;
    // A rule of 42 copies of one character, led by a space, separates the summary from the report
    // texts.
    lines << QStringLiteral(" ") + QString(42, QChar(0x2501));
    lines << QString();
    lines << QStringLiteral("【检查所见】:");
    lines << findings;
    lines << QStringLiteral("【检查结论】:");
    lines << QString();
    lines << conclusion;
    return lines.join(QLatin1Char('\n'));
}

namespace {

QString orderBy(const QString &orderField, bool ascending)
{
    // An unknown or empty order field falls back to id. Taking the name from searchColumns() puts
    // only the list's own spellings into the SQL.
    const int orderIndex = searchColumnIndex(orderField);
    const QString order = orderIndex < 0 ? QStringLiteral("id") : QString::fromLatin1(searchColumns().at(orderIndex).field);
    const QString direction = ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
    QString text = order + QLatin1Char(' ') + direction;
    // id breaks ties in the same direction, so equal values keep a fixed order and OFFSET windows
    // neither repeat nor skip rows. For example, "name" descending gives "name DESC, id DESC".
    if (order != QLatin1String("id"))
        text += QStringLiteral(", id ") + direction;
    return text;
}

QString gridFields()
{
    QStringList fields;
    // The select list follows searchColumns() order: "id, tiJianNum, csid, …".
    for (const SearchColumn &column : searchColumns())
        fields.append(QString::fromLatin1(column.field));
    return fields.join(QStringLiteral(", "));
}

} // namespace

RecordSearchRepository::RecordSearchRepository(DbConnection &main, QString inspectionFolder)
    : m_main(main)
    , m_inspectionFolder(std::move(inspectionFolder))
{
}

namespace {

void bindAll(SqlStatement &statement, const RecordSearchCondition &condition)
{
    // Every value is bound by its name, so the condition's WHERE text must use exactly these
    // placeholders.
    for (const auto &[name, value] : condition.values)
        statement.bind(name, value);
}

} // namespace

void RecordSearchRepository::inspect(const SqlStatement &statement, const QString &file) const
{
    // A statement is written only when a folder is set. The write's status is dropped, so a failed
    // write never stops the query.
    if (!m_inspectionFolder.isEmpty())
        (void)statement.writeInspection(m_inspectionFolder, file);
}

Result<qlonglong> RecordSearchRepository::count(const RecordSearchCondition &condition)
{
    SqlStatement statement(m_main, QStringLiteral("recordSearchCount"),
                           QStringLiteral("SELECT count(*) AS n FROM patient WHERE ") + condition.where);
    bindAll(statement, condition);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    // A result with no row counts as 0.
    return statement.next() ? statement.integer64(QStringLiteral("n")) : 0;
}

Result<QList<QVariantMap>> RecordSearchRepository::listRows(const RecordSearchCondition &condition, const QString &orderField,
                                                          bool ascending)
{
    // Every column, in the grid's order.
    const QString sql = QStringLiteral("SELECT * FROM patient WHERE ") + condition.where + QStringLiteral(" ORDER BY ")
                        + orderBy(orderField, ascending);
    // listRows() uses the same WHERE and ORDER BY as page(), but has no window, so every found row
    // is read.
    SqlStatement statement(m_main, QStringLiteral("recordSearchList"), sql);
    bindAll(statement, condition);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    QList<QVariantMap> rows;
    // The column names are read once from the result, so each map is keyed by the database's own
    // spelling.
    const QStringList columns = statement.columns();
    while (statement.next()) {
        QVariantMap row;
        for (const QString &column : columns)
            row.insert(column, statement.value(column));
        rows.append(row);
    }
    return rows;
}


QString RecordSearchRepository::pageStatement(const RecordSearchCondition &condition, const QString &orderField,
                                              bool ascending) const
{
    // This is the same select list, WHERE and ORDER BY as windowStatement(), but without the
    // LIMIT/OFFSET window.
    return QStringLiteral("SELECT ") + gridFields() + QStringLiteral(" FROM patient WHERE ") + condition.where
           + QStringLiteral(" ORDER BY ") + orderBy(orderField, ascending);
}

QString RecordSearchRepository::windowStatement(const RecordSearchCondition &condition, const QString &orderField,
                                                bool ascending) const
{
    const QString order = orderBy(orderField, ascending);
    // The inner select picks the window's ids and the outer select reads their rows. The outer
    // ORDER BY is repeated because an IN list gives the rows back in no set order.
    return QStringLiteral("SELECT ") + gridFields() + QStringLiteral(" FROM patient WHERE id IN (SELECT id FROM patient WHERE ")
           + condition.where + QStringLiteral(" ORDER BY ") + order
           + QStringLiteral(" LIMIT :pageRows OFFSET :pageOffset) ORDER BY ") + order;
}

Result<QList<QVector<QVariant>>> RecordSearchRepository::page(const RecordSearchCondition &condition,
                                                              const QString &orderField, bool ascending, int offset,
                                                              int limit)
{
    SqlStatement statement(m_main, QStringLiteral("recordSearch"),
                           windowStatement(condition, orderField, ascending));
    bindAll(statement, condition);
    // A negative limit or offset is bound as 0. A limit of 0 returns no rows.
    statement.bind(QStringLiteral("pageRows"), qMax(0, limit)).bind(QStringLiteral("pageOffset"), qMax(0, offset));
    // Only the first window is written out, so scrolling does not rewrite the file.
    if (offset == 0)
        inspect(statement, QStringLiteral("sql-s.txt"));
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    QList<QVector<QVariant>> rows;
    const QList<SearchColumn> &columns = searchColumns();
    while (statement.next()) {
        // Each row vector is as long as searchColumns(), so the model addresses cells by position.
        QVector<QVariant> row(columns.size());
        for (int index = 0; index < columns.size(); ++index) {
            const QString field = QString::fromLatin1(columns.at(index).field);
            if (field == QLatin1String("baogaoriqi")) {
                const QDateTime when = statement.dateTime(field);
                // A missing or invalid report date becomes a null value, which the grid shows as
                // an empty cell.
                row[index] = when.isValid() ? QVariant(SqlDialect::dateText(when)) : QVariant();
            } else if (field == QLatin1String("money")) {
                const QVariant money = statement.value(field);
                // A null fee stays null instead of becoming feeText()'s "0", so its cell stays
                // empty.
                row[index] = money.isNull() ? QVariant() : QVariant(feeText(money));
            } else if (field == QLatin1String("id")) {
                // The id is read as a 64-bit integer, which RecordSearchModel::id() then reads
                // back.
                row[index] = statement.integer64(field);
            } else {
                row[index] = statement.value(field);
            }
        }
        rows.append(row);
    }
    return rows;
}

QString RecordSearchRepository::feeText(const QVariant &sum)
{
    if (sum.isNull())
        return QStringLiteral("0");
    // PostgreSQL's numeric arrives as text with its scale ("150.0000"); SQLite's as a
    // double or an integer. Both are shown without trailing zeros.
    QString text;
    const int type = sum.metaType().id();
    // Doubles are written in the C locale with four decimals. For example, 12.5 becomes "12.5000",
    // and the trimming below turns it into "12.5".
    if (type == QMetaType::Double || type == QMetaType::Float)
        text = QLocale::c().toString(sum.toDouble(), 'f', 4);
    else
        text = sum.toString().trimmed();
    if (text.isEmpty())
        return QStringLiteral("0");
    // Zeros are trimmed only after a decimal point, so "150" keeps its zeros while "150.0000"
    // becomes "150." and then "150".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // "-0.0000" trims to "-0", which is shown as "0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

Result<QString> RecordSearchRepository::feeTotal(const RecordSearchCondition &condition)
{
    SqlStatement statement(m_main, QStringLiteral("recordSearchFees"),
                           QStringLiteral("SELECT sum(money) AS Money_all FROM patient WHERE ") + condition.where);
    bindAll(statement, condition);
    inspect(statement, QStringLiteral("sql-M.txt"));
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    // An empty result or a null sum gives "0".
    return feeText(statement.next() ? statement.value(QStringLiteral("Money_all")) : QVariant());
}

Result<SearchPreview> RecordSearchRepository::preview(qlonglong id)
{
    SqlStatement statement(m_main, QStringLiteral("recordSearchPreview"),
                           QStringLiteral("SELECT id, csid, name, sex, age, ageunit, patientsource, menzhennum, zhuyuannum, "
                                          "bednum, songjianpart, shenqingdoc, jianchapart, shebeixinghao, imagepath, "
                                          "RecordPath, jinchasuojian, jianchajielun, Ris_PatientId, PatientHISnum "
                                          "FROM patient WHERE id = :id"));
    statement.bind(QStringLiteral("id"), id);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    SearchPreview preview;
    // If no row has this id, the preview comes back with exists still false.
    if (!statement.next())
        return preview;
    preview.exists = true;
    preview.id = statement.integer64(QStringLiteral("id"));
    preview.csid = statement.text(QStringLiteral("csid")).trimmed();
    preview.name = statement.text(QStringLiteral("name")).trimmed();
    preview.sex = statement.text(QStringLiteral("sex")).trimmed();
    preview.age = statement.text(QStringLiteral("age")).trimmed();
    preview.ageUnit = statement.text(QStringLiteral("ageunit")).trimmed();
    preview.patientSource = statement.text(QStringLiteral("patientsource")).trimmed();
    preview.outpatientNumber = statement.text(QStringLiteral("menzhennum")).trimmed();
    preview.inpatientNumber = statement.text(QStringLiteral("zhuyuannum")).trimmed();
    preview.bed = statement.text(QStringLiteral("bednum")).trimmed();
    preview.department = statement.text(QStringLiteral("songjianpart")).trimmed();
    preview.requestingDoctor = statement.text(QStringLiteral("shenqingdoc")).trimmed();
    preview.examinedParts = statement.text(QStringLiteral("jianchapart")).trimmed();
    preview.deviceModel = statement.text(QStringLiteral("shebeixinghao")).trimmed();
    preview.imagePath = statement.text(QStringLiteral("imagepath")).trimmed();
    preview.recordPath = statement.text(QStringLiteral("RecordPath")).trimmed();
    preview.findings = statement.text(QStringLiteral("jinchasuojian"));
    preview.conclusion = statement.text(QStringLiteral("jianchajielun"));
    preview.risPatientId = statement.text(QStringLiteral("Ris_PatientId")).trimmed();
    preview.hisNumber = statement.text(QStringLiteral("PatientHISnum")).trimmed();
    return preview;
}

Result<SearchDeleteOutcome> RecordSearchRepository::deleteRecord(qlonglong id, qlonglong shownId, const LockOwner &owner)
{
    // The shown record is refused before any transaction begins.
    if (id == shownId)
        return SearchDeleteOutcome::Shown;
    // Each return before commit() leaves both DELETE statements uncommitted.
    DbTransaction transaction(m_main, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began().error();
    // On PostgreSQL, FOR UPDATE holds the row until the transaction ends, so its lock and marks
    // cannot change between this read and the delete.
    SqlStatement state(m_main, QStringLiteral("recordSearchDeleteState"),
                       QStringLiteral("SELECT lock, DOCuser, DOCuserGH, capReportstatus, WeriteReportStatus FROM patient "
                                      "WHERE id = :id") + (m_main.provider() == DbProvider::PostgreSQL ? QStringLiteral(" FOR UPDATE") : QString()));
    state.bind(QStringLiteral("id"), id);
    if (Status ran = state.exec(); !ran)
        return ran.error();
    if (!state.next())
        return SearchDeleteOutcome::Missing;
    LockState lock;
    lock.exists = true;
    lock.locked = state.bit(QStringLiteral("lock"));
    lock.holderName = state.text(QStringLiteral("DOCuser")).trimmed();
    lock.holderNumber = state.text(QStringLiteral("DOCuserGH")).trimmed();
    // The record counts as marked when either status column is above 0.
    const bool marked = state.integer(QStringLiteral("capReportstatus")) > 0 || state.integer(QStringLiteral("WeriteReportStatus")) > 0;
    // The state query's read is ended before the DELETE statements run on the same connection.
    state.query().finish();
    if (RecordRepository::heldByOther(lock, owner))
        return SearchDeleteOutcome::Locked;
    if (marked)
        return SearchDeleteOutcome::Marked;
    // The queue entry that names the record goes first, inside the same transaction.
    SqlStatement queue(m_main, QStringLiteral("recordSearchDeleteQueue"), QStringLiteral("DELETE FROM 当日队列表 WHERE id = :id"));
    queue.bind(QStringLiteral("id"), id);
    if (Status ran = queue.exec(); !ran)
        return ran.error();
    // The mark test is repeated inside the DELETE, so a mark set after the read still keeps the
    // row.
    SqlStatement remove(m_main, QStringLiteral("recordSearchDelete"),
                        QStringLiteral("DELETE FROM patient WHERE id = :id AND COALESCE(capReportstatus, 0) = 0 "
                                       "AND COALESCE(WeriteReportStatus, 0) = 0"));
    remove.bind(QStringLiteral("id"), id);
    if (Status ran = remove.exec(); !ran)
        return ran.error();
    // If no row was deleted, the row was marked in the meantime, and the outcome is reported as
    // Marked without committing.
    if (remove.rowsAffected() != 1)
        return SearchDeleteOutcome::Marked;
    // Only this commit makes both deletes last.
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return SearchDeleteOutcome::Deleted;
}

Result<bool> RecordSearchRepository::claimForOpening(qlonglong id, const QString &room, const QDateTime &now)
{
    // The test and the setting of the mark happen in one statement, so two rooms cannot both claim
    // the same record.
    SqlStatement claim(m_main, QStringLiteral("recordSearchClaim"),
                       QStringLiteral("UPDATE patient SET LastEditRoom = :room, LastEditDate = :now, WeriteReportStatus = 1 "
                                      "WHERE id = :id AND COALESCE(capReportstatus, 0) = 0 "
                                      "AND COALESCE(WeriteReportStatus, 0) = 0"));
    claim.bindText(QStringLiteral("room"), room).bindDate(QStringLiteral("now"), now).bind(QStringLiteral("id"), id);
    if (Status ran = claim.exec(); !ran)
        return ran.error();
    // The claim succeeds only when exactly one row changed: none means a mark was already set or
    // the row is gone.
    return claim.rowsAffected() == 1;
}

Status RecordSearchRepository::releaseClaim(qlonglong id)
{
    SqlStatement release(m_main, QStringLiteral("recordSearchReleaseClaim"),
                         QStringLiteral("UPDATE patient SET WeriteReportStatus = 0 WHERE id = :id"));
    // The writing mark is reset with no condition, whichever room set it.
    release.bind(QStringLiteral("id"), id);
    return release.exec();
}

} // namespace sd
