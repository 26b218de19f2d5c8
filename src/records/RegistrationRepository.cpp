/*
 * Runs the registration windows' queries on one DbConnection. Each method builds a SqlStatement,
 * binds its values, runs it and maps the rows; a failed exec comes back as the Result's error.
 * search and earlierRecords add a condition, and later the matching bind, only for filter fields
 * that are set, so the text and the binds must stay paired. When m_sqlFolder is set, both write
 * the statement there before running it. search and byId share rows() to turn vDengJi rows into
 * RegistrationRow values.
 */
#include "records/RegistrationRepository.h"

#include "app/DbConnection.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"

namespace sd {

namespace {

const QString searchFile = QStringLiteral("登记组合查询.sql");
const QString quickFile = QStringLiteral("快速列表查询.sql");

// A field counts as given when its trimmed text is neither empty nor RegistrationFilter::any(), so
// "  " and " 不限 " both add no condition.
bool given(const QString &value)
{
    return !value.trimmed().isEmpty() && value.trimmed() != RegistrationFilter::any();
}

// From/to dates widen to whole days: a filter from the 3rd to the 5th covers 00:00:00 on the 3rd
// up to 23:59:59 on the 5th.
QDateTime dayStart(const QDate &day)
{
    return QDateTime(day, QTime(0, 0, 0));
}

QDateTime dayEnd(const QDate &day)
{
    return QDateTime(day, QTime(23, 59, 59));
}

} // namespace

RegistrationRepository::RegistrationRepository(DbConnection &connection, QString sqlFolder)
    : m_connection(connection)
    , m_sqlFolder(std::move(sqlFolder))
{
}

// The day's bounds come from SqlDialect::dayRange and are bound as dayFrom and dayTo, the names
// that go with the "day" prefix given to dayRangeCondition.
Result<QStringList> RegistrationRepository::departmentsOf(const QDate &day)
{
    SqlStatement select(m_connection, QStringLiteral("registrationDepartments"),
                        QStringLiteral("SELECT ksmc FROM vDengJi WHERE modality = 'US' AND ")
                            + SqlDialect::dayRangeCondition(QStringLiteral("DJ_date"), QStringLiteral("day"))
                            + QStringLiteral(" GROUP BY ksmc ORDER BY ksmc"));
    const auto [from, to] = SqlDialect::dayRange(day);
    select.bindText(QStringLiteral("dayFrom"), from).bindText(QStringLiteral("dayTo"), to);
    if (Status ran = select.exec(); !ran)
        return ran.error();
    QStringList departments;
    while (select.next()) {
        const QString department = select.text(QStringLiteral("ksmc")).trimmed();
        // GROUP BY keeps raw values apart, but after trimming "Ward" and "Ward " are equal, so the
        // contains check keeps one of them and drops blank names.
        if (!department.isEmpty() && !departments.contains(department))
            departments.append(department);
    }
    return departments;
}

Result<QList<RegistrationRow>> RegistrationRepository::search(const RegistrationFilter &filter)
{
    QString sql = QStringLiteral("SELECT * FROM vDengJi WHERE modality = 'US' AND DJ_date >= :from AND DJ_date <= :to");
    const SqlDialect dialect(m_connection.provider());
    // Every condition added here has a bind below under the same test. Changing one test without
    // the other leaves a parameter unbound or unused.
    if (given(filter.department))
        sql += QStringLiteral(" AND ksmc = :department");
    if (given(filter.name))
        sql += QStringLiteral(" AND ") + dialect.likeCondition(QStringLiteral("brxm"), QStringLiteral("name"));
    if (given(filter.sex))
        sql += QStringLiteral(" AND sex = :sex");
    // The unit condition is added only with an age condition. For example, age "" with unit "Y"
    // adds neither.
    const bool age = given(filter.age);
    if (age)
        sql += QStringLiteral(" AND Age = :age");
    if (age && given(filter.ageUnit))
        sql += QStringLiteral(" AND AgeUnit = :ageUnit");
    if (given(filter.outPatientNumber))
        sql += QStringLiteral(" AND MenZhenHao = :outPatient");
    if (given(filter.inPatientNumber))
        sql += QStringLiteral(" AND ZhuYuanHao = :inPatient");
    // Any negative state, such as the default -1, filters nothing; 0, 1 or 2 narrows by jcState.
    if (filter.state >= 0)
        sql += QStringLiteral(" AND jcState = :state");
    sql += QStringLiteral(" ORDER BY DJ_date, Accnu");

    SqlStatement select(m_connection, QStringLiteral("registrationSearch"), sql);
    select.bindDate(QStringLiteral("from"), dayStart(filter.from)).bindDate(QStringLiteral("to"), dayEnd(filter.to));
    if (given(filter.department))
        select.bindText(QStringLiteral("department"), filter.department.trimmed());
    // The name is bound as the pattern that likeContains builds from the trimmed text, which
    // matches the condition made by dialect.likeCondition.
    if (given(filter.name))
        select.bindText(QStringLiteral("name"), SqlDialect::likeContains(filter.name.trimmed()));
    if (given(filter.sex))
        select.bindText(QStringLiteral("sex"), filter.sex.trimmed());
    if (age)
        select.bindText(QStringLiteral("age"), filter.age.trimmed());
    if (age && given(filter.ageUnit))
        select.bindText(QStringLiteral("ageUnit"), filter.ageUnit.trimmed());
    if (given(filter.outPatientNumber))
        select.bindText(QStringLiteral("outPatient"), filter.outPatientNumber.trimmed());
    if (given(filter.inPatientNumber))
        select.bindText(QStringLiteral("inPatient"), filter.inPatientNumber.trimmed());
    if (filter.state >= 0)
        select.bind(QStringLiteral("state"), filter.state);
    // The inspection file is written before exec, and its Status is dropped, so a folder that
    // cannot be written does not stop the search.
    if (!m_sqlFolder.isEmpty())
        (void)select.writeInspection(m_sqlFolder, searchFile);
    return rows(select);
}

// A missing id gives an empty list, not an error.
Result<QList<RegistrationRow>> RegistrationRepository::byId(qlonglong id)
{
    SqlStatement select(m_connection, QStringLiteral("registrationById"),
                        QStringLiteral("SELECT * FROM vDengJi WHERE id = :id ORDER BY id DESC"));
    select.bind(QStringLiteral("id"), id);
    return rows(select);
}

// Runs a statement the caller has already bound. Every text column is trimmed, so spaces stored
// around a value never reach the window.
Result<QList<RegistrationRow>> RegistrationRepository::rows(SqlStatement &select)
{
    if (Status ran = select.exec(); !ran)
        return ran.error();
    QList<RegistrationRow> found;
    while (select.next()) {
        RegistrationRow row;
        row.id = select.integer64(QStringLiteral("id"));
        row.accnu = select.text(QStringLiteral("Accnu")).trimmed();
        row.brxm = select.text(QStringLiteral("brxm")).trimmed();
        row.sex = select.text(QStringLiteral("sex")).trimmed();
        row.age = select.text(QStringLiteral("Age")).trimmed();
        row.ageUnit = select.text(QStringLiteral("AgeUnit")).trimmed();
        row.sqItem = select.text(QStringLiteral("SQ_item")).trimmed();
        row.sqItemCode = select.text(QStringLiteral("SQ_itemDM")).trimmed();
        row.patientId = select.text(QStringLiteral("PatientID")).trimmed();
        row.bingQu = select.text(QStringLiteral("BingQu")).trimmed();
        row.bedHao = select.text(QStringLiteral("Bed_Hao")).trimmed();
        row.idCardNo = select.text(QStringLiteral("idcardno")).trimmed();
        row.sqKeshi = select.text(QStringLiteral("sq_keshi")).trimmed();
        row.sqDoctor = select.text(QStringLiteral("sq_doctor")).trimmed();
        row.lczd = select.text(QStringLiteral("Lczd")).trimmed();
        row.phone = select.text(QStringLiteral("Phone")).trimmed();
        row.address = select.text(QStringLiteral("address")).trimmed();
        row.ybkh = select.text(QStringLiteral("ybkh")).trimmed();
        row.patientFrom = select.text(QStringLiteral("PatientFrom")).trimmed();
        row.fullHisNo = select.text(QStringLiteral("FullHisNo")).trimmed();
        row.menZhenHao = select.text(QStringLiteral("menzhenhao")).trimmed();
        row.zhuYuanHao = select.text(QStringLiteral("ZhuYuanHao")).trimmed();
        row.ksmc = select.text(QStringLiteral("ksmc")).trimmed();
        row.sqdImg = select.text(QStringLiteral("SqdImg")).trimmed();
        row.djDate = select.dateTime(QStringLiteral("DJ_date"));
        row.jcState = select.integer(QStringLiteral("jcState"));
        row.sqdScanned = select.bit(QStringLiteral("SqdScaned"));
        found.append(row);
    }
    return found;
}

// Only the first row of vSqdPath is read; an empty view gives an empty string rather than an
// error.
Result<QString> RegistrationRepository::requestFormRoot()
{
    SqlStatement select(m_connection, QStringLiteral("requestFormRoot"), QStringLiteral("SELECT tValue FROM vSqdPath"));
    if (Status ran = select.exec(); !ran)
        return ran.error();
    return select.next() ? select.text(QStringLiteral("tValue")).trimmed() : QString();
}

// Unlike requestFormRoot, a missing row is an error (DbNotFound). If several rows share accnu, the
// first row's form is used.
Result<QString> RegistrationRepository::scannedFormOf(const QString &accnu)
{
    SqlStatement select(m_connection, QStringLiteral("scannedFormOf"),
                        QStringLiteral("SELECT SqdImg FROM vDengJi WHERE Accnu = :accnu"));
    select.bindText(QStringLiteral("accnu"), accnu);
    if (Status ran = select.exec(); !ran)
        return ran.error();
    if (!select.next())
        return makeError(ErrorCode::DbNotFound, QStringLiteral("scannedFormOf: ") + accnu);
    return select.text(QStringLiteral("SqdImg")).trimmed();
}

// Queries the patient table by baogaoriqi. Name, age and sex must match exactly, unlike search's
// contains-match on the name. Only the room also skips a sentinel value (allRooms), and rows are
// read through RecordRepository::readRow.
Result<QList<StoredRecord>> RegistrationRepository::earlierRecords(const QuickListFilter &filter)
{
    QString sql = QStringLiteral("SELECT * FROM patient WHERE baogaoriqi >= :from AND baogaoriqi <= :to");
    if (!filter.name.trimmed().isEmpty())
        sql += QStringLiteral(" AND name = :name");
    if (!filter.age.trimmed().isEmpty())
        sql += QStringLiteral(" AND age = :age");
    if (!filter.sex.trimmed().isEmpty())
        sql += QStringLiteral(" AND sex = :sex");
    const bool room = !filter.room.trimmed().isEmpty() && filter.room.trimmed() != QuickListFilter::allRooms();
    // The room is compared through SqlDialect::trimmedEquals, so stored room names with
    // surrounding spaces still match the trimmed filter.
    if (room)
        sql += QStringLiteral(" AND ") + SqlDialect::trimmedEquals(QStringLiteral("WorkRoomName"), QStringLiteral("room"));
    sql += QStringLiteral(" ORDER BY csid DESC");
    SqlStatement select(m_connection, QStringLiteral("quickList"), sql);
    select.bindDate(QStringLiteral("from"), dayStart(filter.from)).bindDate(QStringLiteral("to"), dayEnd(filter.to));
    if (!filter.name.trimmed().isEmpty())
        select.bindText(QStringLiteral("name"), filter.name.trimmed());
    if (!filter.age.trimmed().isEmpty())
        select.bindText(QStringLiteral("age"), filter.age.trimmed());
    if (!filter.sex.trimmed().isEmpty())
        select.bindText(QStringLiteral("sex"), filter.sex.trimmed());
    if (room)
        select.bindText(QStringLiteral("room"), filter.room.trimmed());
    if (!m_sqlFolder.isEmpty())
        (void)select.writeInspection(m_sqlFolder, quickFile);
    if (Status ran = select.exec(); !ran)
        return ran.error();
    QList<StoredRecord> found;
    while (select.next())
        found.append(RecordRepository::readRow(select));
    return found;
}

} // namespace sd
