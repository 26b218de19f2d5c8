/*
 * Reads the HIS interface tables (patients, request forms, their items and fee lines) into plain
 * structs and writes the examination number that binds a form or item. Each public method first
 * calls checkOpen, then builds one SqlStatement with bound values, runs it and maps the rows,
 * trimming every text. Dates go through dateColumn and fees through moneyColumn, so a null column
 * becomes empty text rather than a formatted zero. A binding runs a conditional UPDATE, re-reads
 * the current holder with formBinding or itemBinding, and hands both to judge, which decides the
 * outcome.
 */
#include "flow/RequestFormRepository.h"

#include "app/DbConnection.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"

namespace sd {

namespace {

// Dates of the interface tables as one text on both back ends.
QString dateColumn(const SqlStatement &row, const QString &column)
{
    // A null column gives empty text, so it never reaches the date parsing below.
    if (row.isNull(column))
        return {};
    const QDateTime when = row.dateTime(column);
    if (when.isValid())
        return SqlDialect::dateText(when);
    // Values that do not read as a date are passed on as their own trimmed text.
    return row.text(column).trimmed();
}

QString moneyColumn(const SqlStatement &row, const QString &column)
{
    // A null fee stays empty, so a missing fee is not shown the same as a fee of zero.
    if (row.isNull(column))
        return {};
    return Money::fromValue(row.value(column)).toText();
}

// Reads the columns named in formColumns, so a column added there must be read here too; forms and
// form both use this mapping.
RequestForm readForm(const SqlStatement &row)
{
    RequestForm form;
    form.studyId = row.text(QStringLiteral("Studyid")).trimmed();
    form.patientId = row.text(QStringLiteral("patientid")).trimmed();
    form.gid = row.text(QStringLiteral("gid")).trimmed();
    form.examName = row.text(QStringLiteral("stuname")).trimmed();
    form.accnu = row.text(QStringLiteral("accnu")).trimmed();
    form.date = dateColumn(row, QStringLiteral("sdate"));
    form.status = row.text(QStringLiteral("status")).trimmed();
    form.department = row.text(QStringLiteral("clideptname")).trimmed();
    form.doctor = row.text(QStringLiteral("CliSQdoctor")).trimmed();
    form.diagnosis = row.text(QStringLiteral("Clilinchuanzhenduan")).trimmed();
    form.symptoms = row.text(QStringLiteral("linchuanzhengzhuang")).trimmed();
    form.fee = moneyColumn(row, QStringLiteral("FeeMoney"));
    return form;
}

// The shared select list; callers append their own WHERE and ORDER BY.
const QString formColumns = QStringLiteral(
    "SELECT Studyid, patientid, gid, stuname, accnu, sdate, status, clideptname, CliSQdoctor, Clilinchuanzhenduan, "
    "linchuanzhengzhuang, FeeMoney FROM Interface_study");

} // namespace

QStringList InterfacePatient::keys()
{
    // The order here must match the values list in keyValues: the two are paired by index.
    return {QStringLiteral("PatientID"), QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("生日"),
            QStringLiteral("门住号"), QStringLiteral("病人来源"), QStringLiteral("就诊卡号"), QStringLiteral("身份证号"),
            QStringLiteral("医保卡号"), QStringLiteral("其它号码"), QStringLiteral("地址"), QStringLiteral("电话"),
            QStringLiteral("gid")};
}

QList<QPair<QString, QString>> InterfacePatient::keyValues() const
{
    // Thirteen values in the same order as keys(); the loop runs over names, so a key added
    // without a value here makes values.at(i) go out of range.
    const QStringList values = {patientId, name, sex, birthday, number, source, visitCard, idCard, insurance, otherId,
                                address, phone, gid};
    const QStringList names = keys();
    QList<QPair<QString, QString>> rows;
    for (int i = 0; i < names.size(); ++i)
        rows.append({names.at(i), values.at(i)});
    return rows;
}

RequestFormRepository::RequestFormRepository(DbConnection &connection, QString sqlFolder)
    : m_connection(connection)
    , m_sqlFolder(std::move(sqlFolder))
{
}

// Every public query starts here, so a closed connection returns DbConnectFailed before any
// statement is built.
Status RequestFormRepository::checkOpen() const
{
    if (!m_connection.isOpen())
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("examination database is not open"));
    return {};
}

Result<std::optional<InterfacePatient>> RequestFormRepository::patient(const QString &id)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    const QString key = id.trimmed();
    // A blank id returns nullopt without a query, because TRIM(gid) = '' would otherwise match
    // every patient whose gid is blank.
    if (key.isEmpty())
        return std::optional<InterfacePatient>();
    // The one :id value is tested against both gid and Patientid; ordering by id makes the single
    // row read the one with the lowest id when several match.
    SqlStatement select(m_connection, QStringLiteral("interfacePatient"),
                        QStringLiteral("SELECT Patientid, pname, psex, Pbirthday, mzh, psouce, jzkh, idcard, ybkh, otherid, "
                                       "address, phone, gid FROM interface_patient WHERE TRIM(gid) = :id OR TRIM(Patientid) = :id "
                                       "ORDER BY id")
                            + SqlDialect::limit(1));
    select.bindText(QStringLiteral("id"), key);
    if (Status ran = select.exec(); !ran)
        return ran.error();
    // No matching patient is not an error: the result is a successful nullopt.
    if (!select.next())
        return std::optional<InterfacePatient>();
    InterfacePatient patient;
    patient.patientId = select.text(QStringLiteral("Patientid")).trimmed();
    patient.name = select.text(QStringLiteral("pname")).trimmed();
    patient.sex = select.text(QStringLiteral("psex")).trimmed();
    patient.birthday = dateColumn(select, QStringLiteral("Pbirthday"));
    patient.number = select.text(QStringLiteral("mzh")).trimmed();
    patient.source = select.text(QStringLiteral("psouce")).trimmed();
    patient.visitCard = select.text(QStringLiteral("jzkh")).trimmed();
    patient.idCard = select.text(QStringLiteral("idcard")).trimmed();
    patient.insurance = select.text(QStringLiteral("ybkh")).trimmed();
    patient.otherId = select.text(QStringLiteral("otherid")).trimmed();
    patient.address = select.text(QStringLiteral("address")).trimmed();
    patient.phone = select.text(QStringLiteral("phone")).trimmed();
    patient.gid = select.text(QStringLiteral("gid")).trimmed();
    return std::optional<InterfacePatient>(patient);
}

Result<QList<RequestForm>> RequestFormRepository::forms(const QString &patientId, const QString &formGid)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    const QString patient = patientId.trimmed();
    const QString gid = formGid.trimmed();
    // Both blank gives an empty list without touching the database.
    if (patient.isEmpty() && gid.isEmpty())
        return QList<RequestForm>();
    // A blank id matches nothing (a blank patientid column must not list every form
    // without an owner).
    SqlStatement select(m_connection, QStringLiteral("interface_查询申请单"),
                        formColumns
                            + QStringLiteral(" WHERE (COALESCE(:patient, '') <> '' AND TRIM(patientid) = :patient) "
                                             "OR (COALESCE(:gid, '') <> '' AND TRIM(gid) = :gid) ORDER BY id"));
    // A bound '' makes its branch false through the COALESCE guard: with patient "P1" and gid "",
    // only rows whose trimmed patientid is "P1" match.
    select.bindText(QStringLiteral("patient"), patient).bindText(QStringLiteral("gid"), gid);
    if (!m_sqlFolder.isEmpty())
        (void)select.writeInspection(m_sqlFolder, QStringLiteral("interface_查询申请单.sql"));
    if (Status ran = select.exec(); !ran)
        return ran.error();
    QList<RequestForm> forms;
    while (select.next())
        forms.append(readForm(select));
    return forms;
}

Result<std::optional<RequestForm>> RequestFormRepository::form(const QString &studyId, const QString &patientId)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    const QString patient = patientId.trimmed();
    SqlStatement select(m_connection, QStringLiteral("requestForm"),
                        formColumns
                            + QStringLiteral(" WHERE TRIM(Studyid) = :study AND (COALESCE(:patient, '') = '' OR TRIM(patientid) = :patient)"
                                             " ORDER BY id")
                            + SqlDialect::limit(1));
    // With a blank patient the second condition is true for every row, so only the form id
    // narrows.
    select.bindText(QStringLiteral("study"), studyId.trimmed()).bindText(QStringLiteral("patient"), patient);
    if (Status ran = select.exec(); !ran)
        return ran.error();
    if (!select.next())
        return std::optional<RequestForm>();
    return std::optional<RequestForm>(readForm(select));
}

Result<QList<RequestItem>> RequestFormRepository::items(const QString &studyId, const QString &itemId)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    // A blank item id makes the item condition true for every row; the rows come in displayindex
    // order, ties broken by id.
    SqlStatement select(m_connection, QStringLiteral("requestItems"),
                        QStringLiteral("SELECT itemid, itemname, itemfree, accnu, sqdate, sqdept, sqdoctor, Studyid, fph "
                                       "FROM Inteface_item WHERE TRIM(Studyid) = :study AND (COALESCE(:item, '') = '' OR TRIM(itemid) = :item) "
                                       "ORDER BY displayindex, id"));
    select.bindText(QStringLiteral("study"), studyId.trimmed()).bindText(QStringLiteral("item"), itemId.trimmed());
    if (Status ran = select.exec(); !ran)
        return ran.error();
    QList<RequestItem> items;
    while (select.next()) {
        RequestItem item;
        item.itemId = select.text(QStringLiteral("itemid")).trimmed();
        item.itemName = select.text(QStringLiteral("itemname")).trimmed();
        // The fee passes through moneyColumn, so a null itemfree stays empty rather than becoming
        // zero.
        item.fee = moneyColumn(select, QStringLiteral("itemfree"));
        item.accnu = select.text(QStringLiteral("accnu")).trimmed();
        item.date = dateColumn(select, QStringLiteral("sqdate"));
        item.department = select.text(QStringLiteral("sqdept")).trimmed();
        item.doctor = select.text(QStringLiteral("sqdoctor")).trimmed();
        item.studyId = select.text(QStringLiteral("Studyid")).trimmed();
        item.invoice = select.text(QStringLiteral("fph")).trimmed();
        items.append(item);
    }
    return items;
}

Result<FeeDetail> RequestFormRepository::feeDetail(const QString &studyId, const QString &itemId, const QString &invoice)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    // The item's lines are those of its id or of its invoice number, always within the
    // form: the "or" binds inside the parentheses, never past the form's condition.
    const QString item = itemId.trimmed();
    const QString fph = invoice.trimmed();
    // With both item and invoice blank, the first branch is true and every line of the form
    // matches; with item "I2" and invoice "F9", lines whose itemid is "I2" or "F9" match.
    SqlStatement select(m_connection, QStringLiteral("申请单费用明细"),
                        QStringLiteral("SELECT freeitemid, freeitemname, freemoney FROM Interface_Free "
                                       "WHERE TRIM(studyid) = :study AND ((COALESCE(:item, '') = '' AND COALESCE(:fph, '') = '') "
                                       "OR TRIM(itemid) = :item OR TRIM(itemid) = :fph) "
                                       "ORDER BY id"));
    select.bindText(QStringLiteral("study"), studyId.trimmed())
        .bindText(QStringLiteral("item"), item)
        .bindText(QStringLiteral("fph"), fph);
    if (!m_sqlFolder.isEmpty())
        (void)select.writeInspection(m_sqlFolder, QStringLiteral("申请单费用明细.sql"));
    if (Status ran = select.exec(); !ran)
        return ran.error();
    FeeDetail detail;
    while (select.next()) {
        FeeLine line;
        line.id = select.text(QStringLiteral("freeitemid")).trimmed();
        line.name = select.text(QStringLiteral("freeitemname")).trimmed();
        // The total is summed from the Money values themselves, not from their text; with no lines
        // it stays the default Money.
        line.money = Money::fromValue(select.value(QStringLiteral("freemoney")));
        detail.total += line.money;
        detail.lines.append(line);
    }
    return detail;
}

Result<std::optional<QString>> RequestFormRepository::formBinding(const QString &studyId)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    // The first row by id decides the binding when several rows share the form id.
    SqlStatement select(m_connection, QStringLiteral("formBinding"),
                        QStringLiteral("SELECT accnu FROM Interface_study WHERE TRIM(Studyid) = :study ORDER BY id")
                            + SqlDialect::limit(1));
    select.bindText(QStringLiteral("study"), studyId.trimmed());
    if (Status ran = select.exec(); !ran)
        return ran.error();
    if (!select.next())
        return std::optional<QString>();
    // A row that exists but is unbound gives "" (not nullopt), which judge compares with the
    // target number.
    return std::optional<QString>(select.text(QStringLiteral("accnu")).trimmed());
}

Result<std::optional<QString>> RequestFormRepository::itemBinding(const QString &studyId, const QString &itemId)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    SqlStatement select(m_connection, QStringLiteral("requestItemBinding"),
                        QStringLiteral("SELECT accnu FROM Inteface_item WHERE TRIM(Studyid) = :study AND TRIM(itemid) = :item "
                                       "ORDER BY id")
                            + SqlDialect::limit(1));
    select.bindText(QStringLiteral("study"), studyId.trimmed()).bindText(QStringLiteral("item"), itemId.trimmed());
    if (Status ran = select.exec(); !ran)
        return ran.error();
    if (!select.next())
        return std::optional<QString>();
    return std::optional<QString>(select.text(QStringLiteral("accnu")).trimmed());
}

Result<BindOutcome> RequestFormRepository::judge(int changed, const Result<std::optional<QString>> &now,
                                                 const QString &toAccnu) const
{
    // A failed re-read is reported as the error, even though the UPDATE before it may already have
    // changed the row.
    if (!now)
        return now.error();
    BindOutcome outcome;
    // The row is gone, whatever the UPDATE did: Missing.
    if (!now.value().has_value()) {
        outcome.kind = BindOutcome::Missing;
        return outcome;
    }
    const QString holder = now.value().value();
    // A second station that bound the same number meanwhile changed nothing here, and
    // the form is this number's all the same.
    if (changed > 0 || holder == toAccnu.trimmed())
        return outcome;
    outcome.kind = BindOutcome::HeldByOther;
    outcome.holder = holder;
    return outcome;
}

Result<BindOutcome> RequestFormRepository::bindForm(const QString &studyId, const QString &fromAccnu, const QString &toAccnu)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    // The row changes only while its trimmed accnu (null read as '') still equals from: from ""
    // matches a null or blank accnu. COALESCE writes '' even if :to is bound as null.
    SqlStatement update(m_connection, QStringLiteral("bindRequestForm"),
                        QStringLiteral("UPDATE Interface_study SET accnu = COALESCE(:to, '') WHERE TRIM(Studyid) = :study "
                                       "AND TRIM(COALESCE(accnu, '')) = COALESCE(:from, '')"));
    update.bindText(QStringLiteral("to"), toAccnu.trimmed())
        .bindText(QStringLiteral("study"), studyId.trimmed())
        .bindText(QStringLiteral("from"), fromAccnu.trimmed());
    if (Status ran = update.exec(); !ran)
        return ran.error();
    // The row count is taken before formBinding re-reads the holder, so judge sees both what this
    // UPDATE did and the state afterwards.
    return judge(update.rowsAffected(), formBinding(studyId), toAccnu);
}

Result<BindOutcome> RequestFormRepository::bindItem(const QString &studyId, const QString &itemId, const QString &fromAccnu,
                                                    const QString &toAccnu)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    // The same conditional take as bindForm, narrowed to one item of the form by its trimmed
    // itemid.
    SqlStatement update(m_connection, QStringLiteral("bindRequestItem"),
                        QStringLiteral("UPDATE Inteface_item SET accnu = COALESCE(:to, '') WHERE TRIM(Studyid) = :study AND TRIM(itemid) = :item "
                                       "AND TRIM(COALESCE(accnu, '')) = COALESCE(:from, '')"));
    update.bindText(QStringLiteral("to"), toAccnu.trimmed())
        .bindText(QStringLiteral("study"), studyId.trimmed())
        .bindText(QStringLiteral("item"), itemId.trimmed())
        .bindText(QStringLiteral("from"), fromAccnu.trimmed());
    if (Status ran = update.exec(); !ran)
        return ran.error();
    // itemBinding re-reads the holder of this one item, so a vanished item gives Missing even if
    // the form remains.
    return judge(update.rowsAffected(), itemBinding(studyId, itemId), toAccnu);
}

} // namespace sd
