/*
 * Reads and writes the examination's interface items and its result row through parameterised SQL
 * on a shared connection. Every method first checks that the connection is open, and every text
 * value is trimmed before binding. Reads go through SqlStatement and map each row into plain
 * structs. Writes that touch several rows (sp_CreateSelfSqd, saveJcResult) run in an immediate
 * transaction and take a lock keyed by the request or examination id before reading. Only the
 * final commit publishes their changes. rebind changes a binding only when the stored value still
 * equals the one the caller saw, and reports through the row count whether it did.
 */
#include "report/ExamItemsRepository.h"

#include "app/DbConnection.h"
#include "app/DbTransaction.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"

#include <QHash>

namespace sd {

namespace {

// Both sides are trimmed, and a NULL hbSQDid counts as "". An empty hbsqdid argument therefore
// matches rows whose hbSQDid is NULL, empty or blank, and " 12 " in the column matches "12".
const QString itemCondition = QStringLiteral(
    "TRIM(Studyid) = :study AND TRIM(itemid) = :item AND TRIM(COALESCE(hbSQDid, '')) = :hb");

// The match ignores case and surrounding spaces: " TRUE " and "True" count as confirmed, while
// "1", "yes" or an empty tag do not.
bool confirmedTag(const QString &tag)
{
    return tag.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

ExamItemsRepository::ExamItemsRepository(DbConnection &connection)
    : m_connection(connection)
{
}

// Every public method calls this first, so a closed connection yields DbConnectFailed before any
// statement is prepared.
Status ExamItemsRepository::checkOpen() const
{
    if (!m_connection.isOpen())
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("examination database is not open"));
    return {};
}

Result<QList<ExamItem>> ExamItemsRepository::items(const QString &hbsqdid, const QString &sqlFolder)
{
    // The argument is trimmed, but the view's hbsqdid column is compared as stored, unlike the
    // TRIM conditions used for Inteface_item below.
    if (Status open = checkOpen(); !open)
        return open.error();
    SqlStatement select(m_connection, QStringLiteral("取得关联组合申请单项目列表"),
                        QStringLiteral("SELECT studyid, itemid, itemname, feetag, accnu, displayindex, smoney "
                                       "FROM v_SQD_Items WHERE hbsqdid = :hbsqdid ORDER BY displayindex"));
    select.bindText(QStringLiteral("hbsqdid"), hbsqdid.trimmed());
    // The result of the write is discarded, so a failure to write the .sql file does not stop the
    // query.
    if (!sqlFolder.isEmpty())
        (void)select.writeInspection(sqlFolder, QStringLiteral("取得关联组合申请单项目列表.sql"));
    if (Status ran = select.exec(); !ran)
        return ran.error();
    QList<ExamItem> items;
    // Rows arrive in displayindex order; every text column is trimmed on the way into ExamItem.
    while (select.next()) {
        ExamItem item;
        item.studyId = select.text(QStringLiteral("studyid")).trimmed();
        item.itemId = select.text(QStringLiteral("itemid")).trimmed();
        item.itemName = select.text(QStringLiteral("itemname")).trimmed();
        item.feeConfirmed = confirmedTag(select.text(QStringLiteral("feetag")));
        item.accnu = select.text(QStringLiteral("accnu")).trimmed();
        item.displayIndex = select.integer(QStringLiteral("displayindex"));
        // The raw column value goes to Money::fromValue, not through text.
        item.fee = Money::fromValue(select.value(QStringLiteral("smoney")));
        items.append(item);
    }
    return items;
}

Result<std::optional<QString>> ExamItemsRepository::binding(const QString &studyId, const QString &itemId,
                                                             const QString &hbsqdid)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    SqlStatement select(m_connection, QStringLiteral("itemBinding"),
                        QStringLiteral("SELECT accnu FROM Inteface_item WHERE ") + itemCondition + SqlDialect::limit(1));
    select.bindText(QStringLiteral("study"), studyId.trimmed())
        .bindText(QStringLiteral("item"), itemId.trimmed())
        .bindText(QStringLiteral("hb"), hbsqdid.trimmed());
    if (Status ran = select.exec(); !ran)
        return ran.error();
    // No matching row gives an empty optional. A row whose accnu is empty gives a present optional
    // holding "", which is how an unbound item differs from a missing one.
    if (!select.next())
        return std::optional<QString>();
    return std::optional<QString>(select.text(QStringLiteral("accnu")).trimmed());
}

Result<ExamItemsRepository::BoundExamination> ExamItemsRepository::boundExamination(const QString &csid)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    SqlStatement select(m_connection, QStringLiteral("boundExamination"),
                        QStringLiteral("SELECT name, WorkRoomName FROM patient WHERE csid = :csid") + SqlDialect::limit(1));
    select.bindText(QStringLiteral("csid"), csid.trimmed());
    if (Status ran = select.exec(); !ran)
        return ran.error();
    // When csid matches no patient, found keeps both fields empty and the call still succeeds.
    BoundExamination found;
    if (select.next()) {
        found.name = select.text(QStringLiteral("name")).trimmed();
        found.room = select.text(QStringLiteral("WorkRoomName")).trimmed();
    }
    return found;
}

Result<bool> ExamItemsRepository::rebind(const QString &studyId, const QString &itemId, const QString &hbsqdid,
                                         const QString &fromAccnu, const QString &toAccnu)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    SqlStatement update(m_connection, QStringLiteral("rebindItem"),
                        QStringLiteral("UPDATE Inteface_item SET accnu = :to WHERE ") + itemCondition
                            + QStringLiteral(" AND TRIM(COALESCE(accnu, '')) = :from"));
    update.bindText(QStringLiteral("to"), toAccnu.trimmed())
        .bindText(QStringLiteral("study"), studyId.trimmed())
        .bindText(QStringLiteral("item"), itemId.trimmed())
        .bindText(QStringLiteral("hb"), hbsqdid.trimmed())
        .bindText(QStringLiteral("from"), fromAccnu.trimmed());
    if (Status ran = update.exec(); !ran)
        return ran.error();
    // True when at least one row changed. False covers both an item bound elsewhere meanwhile and
    // an item that no longer exists.
    return update.rowsAffected() > 0;
}

Status ExamItemsRepository::sp_CreateSelfSqd(const QList<SelfRequestItem> &items, const QString &studyId,
                                             const QString &hbguid, const QString &accnu)
{
    if (Status open = checkOpen(); !open)
        return open;
    // Blank ids are rejected before any transaction is begun, so nothing is locked or written.
    if (studyId.trimmed().isEmpty() || hbguid.trimmed().isEmpty())
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("sp_CreateSelfSqd: no request or combined id"));
    DbTransaction transaction(m_connection, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began();
    // The lock is taken inside the transaction before the present items are read, so that read and
    // the writes below happen under the lock for this study id.
    if (Status locked = transaction.lockKey(QStringLiteral("sp_CreateSelfSqd ") + studyId.trimmed()); !locked)
        return locked;
    SqlStatement present(m_connection, QStringLiteral("sp_CreateSelfSqd items"),
                         QStringLiteral("SELECT itemid, feetag FROM Inteface_item WHERE TRIM(Studyid) = :study "
                                        "AND TRIM(COALESCE(hbSQDid, '')) = :hb"));
    present.bindText(QStringLiteral("study"), studyId.trimmed()).bindText(QStringLiteral("hb"), hbguid.trimmed());
    if (Status ran = present.exec(); !ran)
        return ran;
    // If the table holds the same item id twice, the row read last decides its fee flag.
    QHash<QString, bool> have; // item id -> fee confirmed
    while (present.next())
        have.insert(present.text(QStringLiteral("itemid")).trimmed(), confirmedTag(present.text(QStringLiteral("feetag"))));

    QStringList given;
    // position counts every input entry, skipped ones included, so displayindex can have gaps. For
    // [A, "", A, B], A is written with 0 and B with 3.
    for (int position = 0; position < items.size(); ++position) {
        const SelfRequestItem &item = items.at(position);
        const QString id = item.itemId.trimmed();
        // The first occurrence of an id wins; blank ids and repeats add nothing.
        if (id.isEmpty() || given.contains(id))
            continue;
        given.append(id);
        // An existing row is updated in place and keeps its feetag. A new row is inserted with
        // feetag 'false' and with fph set to the item id.
        const bool exists = have.contains(id);
        SqlStatement write(m_connection, exists ? QStringLiteral("sp_CreateSelfSqd update") : QStringLiteral("sp_CreateSelfSqd insert"),
                           exists ? QStringLiteral("UPDATE Inteface_item SET itemname = :name, smoney = :fee, accnu = :accnu, "
                                                   "displayindex = :position WHERE TRIM(Studyid) = :study AND TRIM(itemid) = :item "
                                                   "AND TRIM(COALESCE(hbSQDid, '')) = :hb")
                                  : QStringLiteral("INSERT INTO Inteface_item (Studyid, itemid, itemname, fph, accnu, feetag, "
                                                   "hbSQDid, displayindex, smoney) VALUES (:study, :item, :name, :fph, :accnu, "
                                                   "'false', :hb, :position, :fee)"));
        write.bindText(QStringLiteral("study"), studyId.trimmed())
            .bindText(QStringLiteral("item"), id)
            .bindText(QStringLiteral("name"), item.itemName.trimmed())
            .bindText(QStringLiteral("accnu"), accnu.trimmed())
            .bindText(QStringLiteral("hb"), hbguid.trimmed())
            .bind(QStringLiteral("position"), position)
            .bindText(QStringLiteral("fee"), item.fee.toDecimalText());
        // Only the insert statement has an :fph placeholder, so this bind is done for new rows
        // only.
        if (!exists)
            write.bindText(QStringLiteral("fph"), id);
        if (Status ran = write.exec(); !ran)
            return ran;
    }
    // Rows of this study and combined request that were not given are deleted, unless their fee is
    // confirmed. Such a row stays even though the caller left it out.
    for (auto entry = have.cbegin(); entry != have.cend(); ++entry) {
        if (given.contains(entry.key()) || entry.value())
            continue;
        SqlStatement remove(m_connection, QStringLiteral("sp_CreateSelfSqd remove"),
                            QStringLiteral("DELETE FROM Inteface_item WHERE TRIM(Studyid) = :study AND TRIM(itemid) = :item "
                                           "AND TRIM(COALESCE(hbSQDid, '')) = :hb"));
        remove.bindText(QStringLiteral("study"), studyId.trimmed())
            .bindText(QStringLiteral("item"), entry.key())
            .bindText(QStringLiteral("hb"), hbguid.trimmed());
        if (Status ran = remove.exec(); !ran)
            return ran;
    }
    // The commit's status is the method's result; before it, the early returns above leave without
    // committing.
    return transaction.commit();
}

Result<int> ExamItemsRepository::saveJcResult(const JcResultValues &values)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    // A blank examination number is rejected before the transaction, so no row can be written
    // without one.
    if (values.csid.trimmed().isEmpty())
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("sp_Add_JcResult: no examination number"));
    DbTransaction transaction(m_connection, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began().error();
    // The lock is keyed by the trimmed csid, so the find-then-write below runs under that lock.
    if (Status locked = transaction.lockKey(QStringLiteral("JcResult ") + values.csid.trimmed()); !locked)
        return locked.error();
    // The row with the lowest Rid is the one reused. Any further rows for the same csid are
    // neither read nor changed.
    SqlStatement find(m_connection, QStringLiteral("JcResult of record"),
                      QStringLiteral("SELECT Rid FROM JcResult WHERE csid = :csid ORDER BY Rid") + SqlDialect::limit(1));
    find.bindText(QStringLiteral("csid"), values.csid.trimmed());
    if (Status ran = find.exec(); !ran)
        return ran.error();
    int rid = 0;
    if (find.next()) {
        rid = find.integer(QStringLiteral("Rid"));
        SqlStatement update(m_connection, QStringLiteral("update JCResult"),
                            QStringLiteral("UPDATE JcResult SET jcMethod = :jcMethod, jcBuWei = :jcBuWei, JCDaLei = :JCDaLei, "
                                           "jcTuJing = :jcTuJing, ItemName = :ItemName WHERE Rid = :rid"));
        // The values are bound as given, not trimmed; only csid is trimmed. jcResult trims them
        // when reading back.
        update.bindText(QStringLiteral("jcMethod"), values.method)
            .bindText(QStringLiteral("jcBuWei"), values.parts)
            .bindText(QStringLiteral("JCDaLei"), values.category)
            .bindText(QStringLiteral("jcTuJing"), values.route)
            .bindText(QStringLiteral("ItemName"), values.itemName)
            .bind(QStringLiteral("rid"), rid);
        if (Status ran = update.exec(); !ran)
            return ran.error();
    } else {
        SqlStatement insert(m_connection, QStringLiteral("sp_Add_JcResult"),
                            QStringLiteral("INSERT INTO JcResult (csid, jcMethod, ItemName, jcTuJing, JCDaLei, jcBuWei) "
                                           "VALUES (:csid, :jcMethod, :ItemName, :jcTuJing, :JCDaLei, :jcBuWei)")
                                + SqlDialect::returning(QStringLiteral("Rid")));
        insert.bindText(QStringLiteral("csid"), values.csid.trimmed())
            .bindText(QStringLiteral("jcMethod"), values.method)
            .bindText(QStringLiteral("ItemName"), values.itemName)
            .bindText(QStringLiteral("jcTuJing"), values.route)
            .bindText(QStringLiteral("JCDaLei"), values.category)
            .bindText(QStringLiteral("jcBuWei"), values.parts);
        if (Status ran = insert.exec(); !ran)
            return ran.error();
        // Rid comes from the RETURNING clause; if no row comes back, the method still commits and
        // returns 0.
        rid = insert.next() ? insert.integer(QStringLiteral("Rid")) : 0;
    }
    // A failed commit returns an error even though a rid was already obtained.
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return rid;
}

Result<std::optional<JcResultValues>> ExamItemsRepository::jcResult(const QString &csid)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    // Reads the same lowest-Rid row that saveJcResult updates.
    SqlStatement select(m_connection, QStringLiteral("JcResult of record"),
                        QStringLiteral("SELECT jcMethod, ItemName, jcTuJing, JCDaLei, jcBuWei FROM JcResult WHERE csid = :csid "
                                       "ORDER BY Rid")
                            + SqlDialect::limit(1));
    select.bindText(QStringLiteral("csid"), csid.trimmed());
    if (Status ran = select.exec(); !ran)
        return ran.error();
    if (!select.next())
        return std::optional<JcResultValues>();
    JcResultValues values;
    // The csid in the result is the trimmed argument, not read from the row.
    values.csid = csid.trimmed();
    values.method = select.text(QStringLiteral("jcMethod")).trimmed();
    values.itemName = select.text(QStringLiteral("ItemName")).trimmed();
    values.route = select.text(QStringLiteral("jcTuJing")).trimmed();
    values.category = select.text(QStringLiteral("JCDaLei")).trimmed();
    values.parts = select.text(QStringLiteral("jcBuWei")).trimmed();
    return std::optional<JcResultValues>(values);
}

} // namespace sd
