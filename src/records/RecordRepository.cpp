/*
 * Runs the SQL behind the examination record lifecycle and its pick lists over a main connection
 * and an optional template connection, with every value bound through SqlStatement. Inserts and
 * the column update run inside a DbTransaction and commit only after their statement succeeded.
 * Every lock, release, hand-over and delete appends the same notLockedByOther condition and binds
 * its owner through bindOwner, so a write reaches a row only when the row is unlocked or held by
 * that owner. The result is judged by the affected-row count. Missing rows surface either as
 * DbNotFound or as a state whose exists flag is false, depending on the method.
 */
#include "records/RecordRepository.h"

#include "app/DbConnection.h"
#include "app/DbProcedures.h"
#include "app/DbSchema.h"
#include "app/DbTransaction.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"
#include "records/PatientColumns.h"

#include <QSet>

namespace sd {

namespace {

// The row is free for owner: unlocked, or locked under owner's name by owner's number
// (a lock taken by a station that did not store the number counts by name alone).
// Placeholders :lockName and :lockNumber.
const QString notLockedByOther = QStringLiteral(
    "(lock IS NULL OR lock = 0 OR (rtrim(DOCuser) = rtrim(:lockName) AND "
    "(DOCuserGH IS NULL OR rtrim(DOCuserGH) = '' OR rtrim(DOCuserGH) = rtrim(:lockNumber))))");

// Binds the two placeholders that notLockedByOther uses. Every statement that appends that
// condition must call this, or :lockName and :lockNumber stay unbound when it runs.
void bindOwner(SqlStatement &statement, const LockOwner &owner)
{
    statement.bindText(QStringLiteral("lockName"), owner.name).bindText(QStringLiteral("lockNumber"), owner.number);
}

} // namespace

RecordRepository::RecordRepository(DbConnection &main, DbConnection *templates)
    : m_main(main)
    , m_templates(templates)
{
}

// The lowered column names of the schema's patient table are collected once, on the first call,
// into a function-local static. Every later call is a set lookup. Example: "lastEditRoom" and
// "LastEditRoom" both lower to "lasteditroom" and match.
bool RecordRepository::isPatientColumn(const QString &column)
{
    static const QSet<QString> columns = [] {
        QSet<QString> set;
        for (const QString &name : DbSchema::columnNames(QStringLiteral("patient")))
            set.insert(name.toLower());
        return set;
    }();
    return columns.contains(column.toLower());
}

Result<qlonglong> RecordRepository::insertRecord(const NewRecordRow &row, const QDateTime &now)
{
    // The id is read back inside the same transaction that inserted it, and the row is committed
    // only after that read succeeded.
    DbTransaction transaction(m_main);
    if (!transaction.began())
        return transaction.began().error();
    SqlStatement insert(
        m_main, QStringLiteral("insertRecord"),
        QStringLiteral("INSERT INTO patient (csid, name, WorkRoomName, imagepath, RecordPath, baogaoriqi, jianchadoc, "
                       "baogaodoc, shebeixinghao, money, DoubleCheck, lock, DOCuser, DOCuserGH, LastEditRoom, "
                       "LastEditDate, capReportstatus, WeriteReportStatus) VALUES (:csid, :name, :room, :imagepath, "
                       ":recordPath, :baogaoriqi, :jianchadoc, :baogaodoc, :shebeixinghao, 0, :doubleCheck, :lock, "
                       ":docUser, :docUserNumber, :lastRoom, :lastDate, 0, 0)")
            + SqlDialect::returning(QStringLiteral("id")));
    // When lockedBy is empty, lock is bit 0, DOCuser is a single space (as releaseLock writes) and
    // DOCuserGH is a typed null. Under notLockedByOther, a null number makes the lock count by
    // name alone.
    insert.bindText(QStringLiteral("csid"), row.csid)
        .bindText(QStringLiteral("name"), row.name)
        .bindText(QStringLiteral("room"), row.roomName)
        .bindText(QStringLiteral("imagepath"), row.imagepath)
        .bindText(QStringLiteral("recordPath"), row.recordPath)
        .bindDate(QStringLiteral("baogaoriqi"), row.baogaoriqi)
        .bindText(QStringLiteral("jianchadoc"), row.jianchadoc)
        .bindText(QStringLiteral("baogaodoc"), row.baogaodoc)
        .bindText(QStringLiteral("shebeixinghao"), row.shebeixinghao)
        .bindBit(QStringLiteral("doubleCheck"), row.doubleCheck)
        .bindBit(QStringLiteral("lock"), row.lockedBy.has_value())
        .bindText(QStringLiteral("docUser"), row.lockedBy ? row.lockedBy->name : QStringLiteral(" "))
        .bind(QStringLiteral("docUserNumber"), row.lockedBy ? QVariant(row.lockedBy->number) : SqlDialect::nullText())
        .bindText(QStringLiteral("lastRoom"), row.roomName)
        .bindDate(QStringLiteral("lastDate"), now);
    if (Status ran = insert.exec(); !ran)
        return ran.error();
    // The id comes from the clause SqlDialect::returning appended, so a successful insert that
    // yields no row is reported as DbNotFound rather than returning 0.
    if (!insert.next())
        return makeError(ErrorCode::DbNotFound, QStringLiteral("insertRecord: no id returned"));
    const qlonglong id = insert.integer64(QStringLiteral("id"));
    // The returned row has been read, so the statement's result is closed before the transaction
    // commits.
    insert.query().finish();
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return id;
}

Result<StoredRecord> RecordRepository::load(qlonglong id)
{
    SqlStatement select(m_main, QStringLiteral("loadRecord"), QStringLiteral("SELECT * FROM patient WHERE id = :id"));
    select.bind(QStringLiteral("id"), id);
    if (Status ran = select.exec(); !ran)
        return ran.error();
    if (!select.next())
        return makeError(ErrorCode::DbNotFound, QStringLiteral("loadRecord: id %1").arg(id));
    // readRow already read id from the row; it is set again from the requested id.
    StoredRecord record = readRow(select);
    record.id = id;
    return record;
}

StoredRecord RecordRepository::readRow(const SqlStatement &select)
{
    StoredRecord record;
    record.id = select.integer64(QStringLiteral("id"));
    PatientRecord &form = record.form;
    // Table-driven text columns are copied first through member pointers. The fields below are
    // read one by one because they need trimming, a number, a date or a bit.
    for (const PatientTextColumn &entry : patientTextColumns)
        form.*entry.member = select.text(QString::fromLatin1(entry.column));
    form.csid = select.text(QStringLiteral("csid")).trimmed();
    form.patientsource = select.text(QStringLiteral("patientsource"));
    form.HuiZhenDoc = select.text(QStringLiteral("HuiZhenDoc"));
    form.telnum = select.text(QStringLiteral("telnum"));
    form.dizhi = select.text(QStringLiteral("dizhi"));
    form.partnum = select.integer(QStringLiteral("partnum"));
    form.money = select.number(QStringLiteral("money"));
    form.baogaoriqi = select.dateTime(QStringLiteral("baogaoriqi"));
    // Only the date part of this stored date-time is kept in the form.
    form.yuejingmoqi = select.dateTime(QStringLiteral("yuejingmoqi")).date();
    form.Ris_PatientId = select.text(QStringLiteral("Ris_PatientId"));
    form.hbsqdguid = select.text(QStringLiteral("hbsqdguid"));
    form.ZhunShengZhengNo = select.text(QStringLiteral("ZhunShengZhengNo"));
    form.BSuiFang = select.bit(QStringLiteral("BSuiFang"));
    form.ExFiedNvarchar0 = select.text(QStringLiteral("ExFiedNvarchar0"));
    form.jianyi = select.text(QStringLiteral("jianyi"));
    record.texts.findingsRtf = select.text(QStringLiteral("rtf_suoJian"));
    record.texts.findingsPlain = select.text(QStringLiteral("jinchasuojian"));
    record.texts.conclusionRtf = select.text(QStringLiteral("rtf_jieLun"));
    record.texts.conclusionPlain = select.text(QStringLiteral("jianchajielun"));
    record.imagepath = select.text(QStringLiteral("imagepath"));
    record.recordPath = select.text(QStringLiteral("RecordPath"));
    record.reportFormat = select.text(QStringLiteral("rep_format")).trimmed();
    record.workRoomName = select.text(QStringLiteral("WorkRoomName")).trimmed();
    record.reportState = select.bit(QStringLiteral("ReportState"));
    record.sqdScanned = select.bit(QStringLiteral("SQDScaned"));
    record.lock = select.bit(QStringLiteral("lock"));
    record.docUser = select.text(QStringLiteral("DOCuser")).trimmed();
    record.docUserNumber = select.text(QStringLiteral("DOCuserGH")).trimmed();
    record.measurementTemplate = select.text(QStringLiteral("CEGridFileName_mod"));
    record.measurementRtf = select.text(QStringLiteral("CeLiang_Rtf"));
    record.measurementText = select.text(QStringLiteral("CeLiang_txt"));
    record.measurementGrid = select.text(QStringLiteral("CeLiangGrid"));
    record.menzhennum = select.text(QStringLiteral("menzhennum"));
    record.zhuyuannum = select.text(QStringLiteral("zhuyuannum"));
    record.tiJianNum = select.text(QStringLiteral("tiJianNum"));
    // Only whether these two columns are NULL is kept, not their values.
    record.patientHisNumberNull = select.isNull(QStringLiteral("PatientHISnum"));
    record.hisItemIdNull = select.isNull(QStringLiteral("HisItemId"));
    return record;
}

Result<qlonglong> RecordRepository::idForCsid(const QString &csid)
{
    SqlStatement select(m_main, QStringLiteral("idForCsid"), QStringLiteral("SELECT id FROM patient WHERE csid = :csid"));
    select.bindText(QStringLiteral("csid"), csid);
    if (Status ran = select.exec(); !ran)
        return ran.error();
    if (!select.next())
        return makeError(ErrorCode::DbNotFound, QStringLiteral("idForCsid: ") + csid);
    return select.integer64(QStringLiteral("id"));
}

Result<QString> RecordRepository::imagePathOf(const QString &csid)
{
    SqlStatement select(m_main, QStringLiteral("imagePathOf"),
                        QStringLiteral("SELECT imagepath FROM patient WHERE csid = :csid"));
    select.bindText(QStringLiteral("csid"), csid);
    if (Status ran = select.exec(); !ran)
        return ran.error();
    if (!select.next())
        return makeError(ErrorCode::DbNotFound, QStringLiteral("imagePathOf: ") + csid);
    return select.text(QStringLiteral("imagepath")).trimmed();
}

// A missing row is not an error here: the state comes back with exists false, so callers can tell
// a deleted record from a failed query.
Result<LockState> RecordRepository::lockState(qlonglong id)
{
    SqlStatement select(m_main, QStringLiteral("lockState"),
                        QStringLiteral("SELECT lock, DOCuser, DOCuserGH FROM patient WHERE id = :id"));
    select.bind(QStringLiteral("id"), id);
    if (Status ran = select.exec(); !ran)
        return ran.error();
    LockState state;
    if (!select.next())
        return state;
    state.exists = true;
    state.locked = select.bit(QStringLiteral("lock"));
    state.holderName = select.text(QStringLiteral("DOCuser")).trimmed();
    state.holderNumber = select.text(QStringLiteral("DOCuserGH")).trimmed();
    return state;
}

// Applies in C++ the rule notLockedByOther applies in SQL, for rows that have already been read.
// Example: holder "A"/"12" against owner "A"/"7" gives true. Holder "A" with an empty number
// against owner "A"/"7" gives false, since an empty number counts by name alone.
bool RecordRepository::heldByOther(const LockState &state, const LockOwner &owner)
{
    if (!state.exists || !state.locked)
        return false;
    if (state.holderName != owner.name.trimmed())
        return true;
    return !state.holderNumber.isEmpty() && state.holderNumber != owner.number.trimmed();
}

// One conditional UPDATE both tests and takes the lock, so no other station can slip in between a
// check and a write.
Result<bool> RecordRepository::takeLock(qlonglong id, const LockOwner &owner)
{
    SqlStatement update(m_main, QStringLiteral("takeLock"),
                        QStringLiteral("UPDATE patient SET lock = 1, DOCuser = :name, DOCuserGH = :number WHERE id = :id AND ")
                            + notLockedByOther);
    // SET uses :name and :number, while the condition uses :lockName and :lockNumber from
    // bindOwner. Both get the same owner here.
    update.bindText(QStringLiteral("name"), owner.name).bindText(QStringLiteral("number"), owner.number).bind(QStringLiteral("id"), id);
    bindOwner(update, owner);
    if (Status ran = update.exec(); !ran)
        return ran.error();
    // Exactly one affected row means owner holds the lock. Re-taking owner's own lock rewrites the
    // same values and also counts.
    return update.rowsAffected() == 1;
}

// A lock held by another user matches no row. The statement still succeeds and the returned Status
// does not say whether anything was released.
Status RecordRepository::releaseLock(qlonglong id, const LockOwner &owner)
{
    SqlStatement update(m_main, QStringLiteral("releaseLock"),
                        QStringLiteral("UPDATE patient SET lock = 0, DOCuser = ' ', DOCuserGH = NULL WHERE id = :id AND ")
                            + notLockedByOther);
    update.bind(QStringLiteral("id"), id);
    bindOwner(update, owner);
    return update.exec();
}

// The condition is judged against previous while SET writes newUser, so the record moves only when
// it was free or previous's.
Result<bool> RecordRepository::handOver(qlonglong id, const LockOwner &previous, const LockOwner &newUser)
{
    // The lock columns move together: a cleared lock keeps the name and the number of
    // the user the record now belongs to.
    SqlStatement update(m_main, QStringLiteral("handOver"),
                        QStringLiteral("UPDATE patient SET lock = 0, DOCuser = :name, DOCuserGH = :number WHERE id = :id AND ")
                            + notLockedByOther);
    update.bindText(QStringLiteral("name"), newUser.name)
        .bindText(QStringLiteral("number"), newUser.number)
        .bind(QStringLiteral("id"), id);
    bindOwner(update, previous);
    if (Status ran = update.exec(); !ran)
        return ran.error();
    return update.rowsAffected() == 1;
}

// As with lockState, a missing row yields exists false instead of an error.
Result<ReportMark> RecordRepository::reportMark(qlonglong id)
{
    SqlStatement select(m_main, QStringLiteral("reportMark"),
                        QStringLiteral("SELECT ReportState, DocGH FROM patient WHERE id = :id"));
    select.bind(QStringLiteral("id"), id);
    if (Status ran = select.exec(); !ran)
        return ran.error();
    ReportMark mark;
    if (!select.next())
        return mark;
    mark.exists = true;
    mark.reported = select.bit(QStringLiteral("ReportState"));
    mark.savedByNumber = select.text(QStringLiteral("DocGH")).trimmed();
    return mark;
}

// The count always returns one row, so a false next() only guards against an empty result and also
// gives false.
Result<bool> RecordRepository::csidUsedElsewhere(const QString &csid, qlonglong id)
{
    SqlStatement select(m_main, QStringLiteral("csidUsedElsewhere"),
                        QStringLiteral("SELECT count(*) AS n FROM patient WHERE csid = :csid AND id <> :id"));
    select.bindText(QStringLiteral("csid"), csid).bind(QStringLiteral("id"), id);
    if (Status ran = select.exec(); !ran)
        return ran.error();
    return select.next() && select.integer(QStringLiteral("n")) > 0;
}

// Each column gets a positional placeholder v0, v1 and so on, in list order. Example: [("name",
// x), ("LastEditRoom", r)] gives "name = :v0, LastEditRoom = :v1" plus two CASE assignments whose
// room condition is built from :v1.
Result<bool> RecordRepository::updateColumns(qlonglong id, const LockOwner &owner, const ColumnValues &columns)
{
    // An empty list would yield "SET" with nothing after it, so it is refused before any SQL is
    // built.
    if (columns.isEmpty())
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("updateColumns: nothing to write"));
    QStringList assignments;
    int index = 0;
    for (const auto &[column, value] : columns) {
        // Column names never come from outside: they are this module's constants, and a
        // name the schema does not know is refused rather than sent.
        if (!isPatientColumn(column))
            return makeError(ErrorCode::DbStatementRefused, QStringLiteral("updateColumns: unknown column ") + column);
        // Interpolating the column name into the SQL is only reached after isPatientColumn
        // accepted it.
        assignments.append(QStringLiteral("%1 = :v%2").arg(column).arg(index));
        if (column.compare(QLatin1String("LastEditRoom"), Qt::CaseInsensitive) == 0) {
            // A mark belongs to the room it was set in: a record that moves to another
            // room leaves its marks behind in the same statement, so neither room ends
            // with a holder that is not its own (SET reads the row as it was).
            const QString sameRoom = DbProcedures::markRoomCondition(QStringLiteral("v%1").arg(index));
            for (const char *mark : {"capReportstatus", "WeriteReportStatus"})
                assignments.append(QStringLiteral("%1 = CASE WHEN %2 THEN %1 ELSE 0 END").arg(QLatin1String(mark), sameRoom));
        }
        ++index;
    }
    // The transaction is opened only after all names were checked, so a refused column never
    // starts one.
    DbTransaction transaction(m_main);
    if (!transaction.began())
        return transaction.began().error();
    SqlStatement update(m_main, QStringLiteral("saveRecord"),
                        QStringLiteral("UPDATE patient SET ") + assignments.join(QStringLiteral(", "))
                            + QStringLiteral(" WHERE id = :id AND ") + notLockedByOther);
    // Binding must restart at 0 and walk the list in the same order as the assignment loop, or
    // values would land on the wrong columns.
    index = 0;
    for (const auto &entry : columns)
        update.bind(QStringLiteral("v%1").arg(index++), entry.second);
    update.bind(QStringLiteral("id"), id);
    bindOwner(update, owner);
    if (Status ran = update.exec(); !ran)
        return ran.error();
    // The count is taken before the commit. A match of zero rows (missing, or locked by another)
    // still commits and then returns false.
    const bool written = update.rowsAffected() == 1;
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return written;
}

// The lock check is part of the DELETE itself, so a row held by another user is left and false
// comes back.
Result<bool> RecordRepository::deleteRecord(qlonglong id, const LockOwner &owner)
{
    SqlStatement remove(m_main, QStringLiteral("deleteRecord"),
                        QStringLiteral("DELETE FROM patient WHERE id = :id AND ") + notLockedByOther);
    remove.bind(QStringLiteral("id"), id);
    bindOwner(remove, owner);
    if (Status ran = remove.exec(); !ran)
        return ran.error();
    return remove.rowsAffected() == 1;
}

// The room is compared trimmed through SqlDialect. Rows with a blank name, a name containing the
// placeholder text or no examination date are returned in id order. Rows that have report text or
// another user's lock are still listed, with flags, and the caller decides what to do with them.
Result<QList<EmptyRecordCandidate>> RecordRepository::emptyRecordCandidates(const QString &room, const LockOwner &owner)
{
    SqlStatement select(
        m_main, QStringLiteral("emptyRecordCandidates"),
        QStringLiteral("SELECT id, csid, imagepath, jinchasuojian, jianchajielun, lock, DOCuser, DOCuserGH FROM patient "
                       "WHERE ")
            + SqlDialect::trimmedEquals(QStringLiteral("WorkRoomName"), QStringLiteral("room"))
            + QStringLiteral(" AND (name IS NULL OR rtrim(name) = '' OR name LIKE :unnamed OR baogaoriqi IS NULL) "
                             "ORDER BY id"));
    select.bindText(QStringLiteral("room"), room)
        .bindText(QStringLiteral("unnamed"), SqlDialect::likeContains(QStringLiteral("未命名")));
    if (Status ran = select.exec(); !ran)
        return ran.error();
    QList<EmptyRecordCandidate> candidates;
    while (select.next()) {
        EmptyRecordCandidate candidate;
        candidate.id = select.integer64(QStringLiteral("id"));
        candidate.csid = select.text(QStringLiteral("csid")).trimmed();
        candidate.imagepath = select.text(QStringLiteral("imagepath"));
        // A text of only spaces counts as no text, matching the rtrim test that deleteIfStillEmpty
        // repeats.
        candidate.hasReportText = !select.text(QStringLiteral("jinchasuojian")).trimmed().isEmpty()
                                  || !select.text(QStringLiteral("jianchajielun")).trimmed().isEmpty();
        // The lock columns come from the same row, so heldByOther can judge them without a second
        // query per candidate.
        LockState state;
        state.exists = true;
        state.locked = select.bit(QStringLiteral("lock"));
        state.holderName = select.text(QStringLiteral("DOCuser")).trimmed();
        state.holderNumber = select.text(QStringLiteral("DOCuserGH")).trimmed();
        candidate.lockedByOther = heldByOther(state, owner);
        candidates.append(candidate);
    }
    return candidates;
}

// The emptiness and lock tests are repeated inside the DELETE. A candidate that gained findings or
// conclusion text, or was locked by another user after the list was read, survives, and false is
// returned.
Result<bool> RecordRepository::deleteIfStillEmpty(qlonglong id, const LockOwner &owner)
{
    SqlStatement remove(m_main, QStringLiteral("deleteEmptyRecord"),
                        QStringLiteral("DELETE FROM patient WHERE id = :id AND (jinchasuojian IS NULL OR "
                                       "rtrim(jinchasuojian) = '') AND (jianchajielun IS NULL OR rtrim(jianchajielun) = '') "
                                       "AND ")
                            + notLockedByOther);
    remove.bind(QStringLiteral("id"), id);
    bindOwner(remove, owner);
    if (Status ran = remove.exec(); !ran)
        return ran.error();
    return remove.rowsAffected() == 1;
}

// Looks first and inserts only when no row holds both the department and the doctor. A failed
// lookup is returned as is and nothing is inserted.
Status RecordRepository::rememberRequestingDoctor(const QString &department, const QString &doctor)
{
    SqlStatement select(m_main, QStringLiteral("findRequestingDoctor"),
                        QStringLiteral("SELECT count(*) AS n FROM shenqingdoc WHERE 科室名称 = :department AND 姓名 = :doctor"));
    select.bindText(QStringLiteral("department"), department).bindText(QStringLiteral("doctor"), doctor);
    if (Status ran = select.exec(); !ran)
        return ran;
    if (select.next() && select.integer(QStringLiteral("n")) > 0)
        return {};
    SqlStatement insert(m_main, QStringLiteral("addRequestingDoctor"),
                        QStringLiteral("INSERT INTO shenqingdoc (科室名称, 姓名) VALUES (:department, :doctor)"));
    insert.bindText(QStringLiteral("department"), department).bindText(QStringLiteral("doctor"), doctor);
    return insert.exec();
}

// A missing or closed template connection is an error here, while clinicalDiagnoses treats the
// same case as an empty list.
Status RecordRepository::rememberClinicalDiagnosis(const QString &text)
{
    if (!m_templates || !m_templates->isOpen())
        return makeError(ErrorCode::DbTemplateFailed, QStringLiteral("rememberClinicalDiagnosis: no template database"));
    SqlStatement select(*m_templates, QStringLiteral("findClinicalDiagnosis"),
                        QStringLiteral("SELECT count(*) AS n FROM 临床诊断 WHERE 临床诊断 = :text"));
    select.bindText(QStringLiteral("text"), text);
    if (Status ran = select.exec(); !ran)
        return ran;
    // An existing entry is success, and no second row is added.
    if (select.next() && select.integer(QStringLiteral("n")) > 0)
        return {};
    SqlStatement insert(*m_templates, QStringLiteral("addClinicalDiagnosis"),
                        QStringLiteral("INSERT INTO 临床诊断 (临床诊断) VALUES (:text)"));
    insert.bindText(QStringLiteral("text"), text);
    return insert.exec();
}

// Binds each (placeholder, value) pair by name, then keeps trimmed values that are non-empty and
// not yet seen, in row order. Example: rows " X", "X", "" and "Y" give ["X", "Y"].
Result<QStringList> RecordRepository::list(DbConnection &connection, const QString &name, const QString &sql,
                                           const QString &column, const ColumnValues &values)
{
    SqlStatement select(connection, name, sql);
    for (const auto &[placeholder, value] : values)
        select.bind(placeholder, value);
    if (Status ran = select.exec(); !ran)
        return ran.error();
    QStringList items;
    while (select.next()) {
        const QString item = select.text(column).trimmed();
        if (!item.isEmpty() && !items.contains(item))
            items.append(item);
    }
    return items;
}

// Without an open template connection the pick list is simply empty rather than failing.
Result<QStringList> RecordRepository::clinicalDiagnoses()
{
    if (!m_templates || !m_templates->isOpen())
        return QStringList();
    return list(*m_templates, QStringLiteral("clinicalDiagnoses"), QStringLiteral("SELECT 临床诊断 FROM 临床诊断 ORDER BY id"),
                QStringLiteral("临床诊断"));
}

Result<QStringList> RecordRepository::auxiliaryDiagnoses()
{
    return list(m_main, QStringLiteral("auxiliaryDiagnoses"), QStringLiteral("SELECT 辅助诊断 FROM 辅助诊断 ORDER BY id"),
                QStringLiteral("辅助诊断"));
}

Result<QStringList> RecordRepository::deviceModels()
{
    return list(m_main, QStringLiteral("deviceModels"), QStringLiteral("SELECT 设备型号 FROM 设备型号 ORDER BY id"),
                QStringLiteral("设备型号"));
}

Result<QStringList> RecordRepository::userNames()
{
    // Rows are ordered by displayIndex first, with id breaking ties.
    return list(m_main, QStringLiteral("userNames"),
                QStringLiteral("SELECT 姓名 FROM csdoctor ORDER BY displayIndex, id"), QStringLiteral("姓名"));
}

Result<QStringList> RecordRepository::departments()
{
    return list(m_main, QStringLiteral("departments"), QStringLiteral("SELECT 科室名称 FROM shenqingdoc ORDER BY id"),
                QStringLiteral("科室名称"));
}

// The department is bound as a placeholder through list's value pairs.
Result<QStringList> RecordRepository::requestingDoctors(const QString &department)
{
    return list(m_main, QStringLiteral("requestingDoctors"),
                QStringLiteral("SELECT 姓名 FROM shenqingdoc WHERE 科室名称 = :department ORDER BY id"), QStringLiteral("姓名"),
                {{QStringLiteral("department"), department}});
}

// Unlike insertRecord, this writes sex, age and age unit, takes no lock and sets no DOCuser,
// DOCuserGH, RecordPath, LastEditRoom or LastEditDate. The capture and writing marks are not
// written either.
Result<qlonglong> RecordRepository::InsertPatient(const QString &csid, const QString &name, const QString &sex, const QString &age,
                                     const QString &ageUnit, const QString &imagePath, const QString &roomName,
                                     const QDateTime &reportDate, const QString &examiningDoctor,
                                     const QString &reportingDoctor, const QString &deviceModel)
{
    // As in insertRecord, the id is read within the transaction before the commit.
    DbTransaction transaction(m_main);
    if (!transaction.began())
        return transaction.began().error();
    // DoubleCheck 1: the record is not printed yet, so today's list shows it under
    // "未打印" like every other new record.
    SqlStatement insert(m_main, QStringLiteral("InsertPatient"),
                        QStringLiteral("INSERT INTO patient (csid, name, sex, age, ageunit, imagepath, WorkRoomName, baogaoriqi, "
                                       "jianchadoc, baogaodoc, shebeixinghao, money, lock, DoubleCheck) VALUES (:csid, :name, "
                                       ":sex, :age, :ageunit, :imagepath, :WorkRoomName, :baogaoriqi, :jianchadoc, :baogaodoc, "
                                       ":shebeixinghao, :money, :lock, 1)")
                            + SqlDialect::returning(QStringLiteral("id")));
    insert.bindText(QStringLiteral("csid"), csid)
        .bindText(QStringLiteral("name"), name)
        .bindText(QStringLiteral("sex"), sex)
        .bindText(QStringLiteral("age"), age)
        .bindText(QStringLiteral("ageunit"), ageUnit)
        .bindText(QStringLiteral("imagepath"), imagePath)
        .bindText(QStringLiteral("WorkRoomName"), roomName)
        .bindDate(QStringLiteral("baogaoriqi"), reportDate)
        .bindText(QStringLiteral("jianchadoc"), examiningDoctor)
        .bindText(QStringLiteral("baogaodoc"), reportingDoctor)
        .bindText(QStringLiteral("shebeixinghao"), deviceModel)
        .bind(QStringLiteral("money"), 0)
        .bindBit(QStringLiteral("lock"), false);
    if (Status ran = insert.exec(); !ran)
        return ran.error();
    if (!insert.next())
        return makeError(ErrorCode::DbNotFound, QStringLiteral("InsertPatient: no id returned"));
    const qlonglong id = insert.integer64(QStringLiteral("id"));
    insert.query().finish();
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return id;
}

// Reads the two room marks and the last room and date of csid. A missing row gives an empty
// string, not an error.
Result<QString> RecordRepository::GetLockInfo(const QString &csid)
{
    SqlStatement statement(m_main, QStringLiteral("GetLockInfo"),
                           QStringLiteral("SELECT capReportstatus, WeriteReportStatus, LastEditRoom, LastEditDate FROM patient "
                                          "WHERE csid = :csid"));
    statement.bindText(QStringLiteral("csid"), csid);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    if (!statement.next())
        return QString();
    // The marks are added as integers, and only a positive sum produces the message. Example:
    // capReportstatus 1 and WeriteReportStatus 0 give 1, so the message is built; 0 and 0 give an
    // empty string.
    if (statement.integer(QStringLiteral("capReportstatus")) + statement.integer(QStringLiteral("WeriteReportStatus")) <= 0)
        return QString();
    return QStringLiteral("要打开的病人被锁定，锁信信息-诊室：") + statement.text(QStringLiteral("LastEditRoom"))
           + QStringLiteral(" ,最后修改时间:") + SqlDialect::dateText(statement.dateTime(QStringLiteral("LastEditDate")));
}

} // namespace sd
