/*
 * Runs the part catalogue of the template database through prepared SqlStatements on one borrowed
 * DbConnection, turning rows into ExamPart, PartCombination and name lists. Every public method
 * first calls checkOpen, then binds each value (names trimmed) and maps a failed exec or commit to
 * its error. Name-checked inserts and renames, and the two update-or-insert methods, begin an
 * immediate DbTransaction before their first statement, so the count and the write run in one
 * transaction and nothing is committed on an early return. Combination zids are stored as comma
 * text through parseZids and zidText, and the three category lists share one code path through
 * categoryTable.
 */
#include "report/PartCatalogue.h"

#include "app/DbConnection.h"
#include "app/DbTransaction.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"


namespace sd {

namespace {

// The tables behind the category procedures, and the procedures' names for the log.
struct CategoryTable
{
    const char *table;
    const char *selectAll;
    const char *add;
    const char *edit;
    const char *remove;
};

// Indexes the array by the enum's integer value, so the rows must stay in the enum's declared
// order: Class, Method, Route. A new enum value needs a new row here, or the index runs past the
// array.
const CategoryTable &categoryTable(ExamCategoryList list)
{
    static const CategoryTable tables[] = {
        {"JC_Class", "JC_Class_SelectAll", "Jc_Class_add", "Jc_Class_edit", "Jc_Class_Delete"},
        {"jc_method", "jc_method_selectAll", "jc_method_add", "jc_method_edit", "jc_method_Delete"},
        {"jc_TuJing", "jc_TuJing_selectAll", "jc_TuJing_add", "jc_TuJing_edit", "jc_TuJing_Delete"},
    };
    return tables[int(list)];
}

// Builds an ExamPart from the current row of a select that names all seven columns. Text columns
// are trimmed so that padded values compare equal to typed ones. The fee goes through
// Money::fromValue, whatever the column's storage type.
ExamPart partFrom(const SqlStatement &row)
{
    ExamPart part;
    part.zid = row.integer(QStringLiteral("zid"));
    part.name = row.text(QStringLiteral("脏器")).trimmed();
    part.fee = Money::fromValue(row.value(QStringLiteral("费用")));
    part.icode = row.text(QStringLiteral("iCode")).trimmed();
    part.className = row.text(QStringLiteral("ClassName")).trimmed();
    part.displayIndex = row.integer(QStringLiteral("DisPlayIndex"));
    part.defaultMod = row.text(QStringLiteral("DefaultMod")).trimmed();
    return part;
}

} // namespace

// The name under which saveLastCombination keeps the last confirmed choice in 组合. The same
// constant is used for both its update and its insert.
const QString PartCatalogue::lastCombinationName = QStringLiteral("上次组合");

// Only the reference is kept, so the connection must outlive the catalogue.
PartCatalogue::PartCatalogue(DbConnection &connection)
    : m_connection(connection)
{
}

// Every public method starts with this check, so a closed database yields DbConnectFailed before
// any statement is prepared.
Status PartCatalogue::checkOpen() const
{
    if (!m_connection.isOpen())
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("template database is not open"));
    return {};
}

// Split on commas and keep each piece that toInt accepts after trimming. "1, x,5,,7" gives {1, 5,
// 7}, duplicates and negative numbers are kept, and an empty text gives an empty list because its
// single empty piece fails toInt.
QList<int> PartCatalogue::parseZids(const QString &text)
{
    QList<int> zids;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int zid = piece.trimmed().toInt(&ok);
        if (ok)
            zids.append(zid);
    }
    return zids;
}

// The inverse of parseZids for stored values: {1, 5, 7} gives "1,5,7", and an empty list gives an
// empty text.
QString PartCatalogue::zidText(const QList<int> &zids)
{
    QStringList pieces;
    for (int zid : zids)
        pieces.append(QString::number(zid));
    return pieces.join(QLatin1Char(','));
}

// Runs a count query whose result column is aliased n and returns that number. A query that yields
// no row counts as 0. Callers run it inside their open transaction, so the count and the following
// write see the same state.
Result<int> PartCatalogue::countWhere(const QString &name, const QString &sql, const QString &placeholder,
                                      const QVariant &value)
{
    SqlStatement count(m_connection, name, sql);
    count.bind(placeholder, value);
    if (Status ran = count.exec(); !ran)
        return ran.error();
    return count.next() ? count.integer(QStringLiteral("n")) : 0;
}

Result<QList<ExamPart>> PartCatalogue::parts()
{
    if (Status open = checkOpen(); !open)
        return open.error();
    SqlStatement select(m_connection, QStringLiteral("partList"),
                        QStringLiteral("SELECT zid, 脏器, 费用, iCode, ClassName, DisPlayIndex, DefaultMod FROM 脏器列表1 "
                                       "ORDER BY DisPlayIndex, zid"));
    if (Status ran = select.exec(); !ran)
        return ran.error();
    QList<ExamPart> parts;
    while (select.next()) {
        ExamPart part = partFrom(select);
        // Rows whose trimmed name is empty are dropped, so the list can be shorter than the table.
        if (!part.name.isEmpty())
            parts.append(part);
    }
    return parts;
}

Result<QStringList> PartCatalogue::classes()
{
    if (Status open = checkOpen(); !open)
        return open.error();
    SqlStatement select(m_connection, QStringLiteral("partClasses"),
                        QStringLiteral("SELECT DISTINCT ClassName AS cls FROM 脏器列表1 WHERE ClassName IS NOT NULL"));
    if (Status ran = select.exec(); !ran)
        return ran.error();
    QStringList classes;
    while (select.next()) {
        const QString name = select.text(QStringLiteral("cls")).trimmed();
        // DISTINCT runs on the raw column, so "B超" and "B超 " both arrive. The contains check after
        // trimming merges them, and the empty check drops blank classes.
        if (!name.isEmpty() && !classes.contains(name))
            classes.append(name);
    }
    // The sort is QString's case-sensitive order, not display order.
    classes.sort();
    return classes;
}

Result<QStringList> PartCatalogue::partNamesOfClass(const QString &className)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    SqlStatement select(m_connection, QStringLiteral("partsOfClass"),
                        QStringLiteral("SELECT 脏器 FROM 脏器列表1 WHERE TRIM(ClassName) = :cls ORDER BY DisPlayIndex, zid"));
    select.bindText(QStringLiteral("cls"), className.trimmed());
    if (Status ran = select.exec(); !ran)
        return ran.error();
    QStringList names;
    while (select.next())
        names.append(select.text(QStringLiteral("脏器")).trimmed());
    return names;
}

Result<bool> PartCatalogue::addPartNamed(const QString &name)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    if (name.trimmed().isEmpty())
        return makeError(ErrorCode::CatalogueRefused, QStringLiteral("a part needs a name"));
    // The transaction begins before the name count, so a concurrent add of the same name cannot
    // slip in between the count and the insert.
    DbTransaction transaction(m_connection, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began().error();
    Result<int> taken = countWhere(QStringLiteral("partNameTaken"),
                                   QStringLiteral("SELECT count(*) AS n FROM 脏器列表1 WHERE TRIM(脏器) = :name"),
                                   QStringLiteral("name"), name.trimmed());
    if (!taken)
        return taken.error();
    // A taken name answers false rather than an error. The function returns before commit, so
    // nothing is written.
    if (taken.value() > 0)
        return false;
    SqlStatement insert(m_connection, QStringLiteral("addPartNamed"),
                        QStringLiteral("INSERT INTO 脏器列表1 (脏器, 费用, DisPlayIndex) VALUES (:name, 0, "
                                       "(SELECT COALESCE(max(DisPlayIndex), 0) + 1 FROM 脏器列表1))"));
    insert.bindText(QStringLiteral("name"), name.trimmed());
    if (Status ran = insert.exec(); !ran)
        return ran.error();
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return true;
}

Result<bool> PartCatalogue::renamePart(const QString &oldName, const QString &newName)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    if (newName.trimmed().isEmpty())
        return makeError(ErrorCode::CatalogueRefused, QStringLiteral("a part needs a name"));
    DbTransaction transaction(m_connection, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began().error();
    // A rename that only changes padding, such as "肝 " to "肝", skips the check. Otherwise the row
    // itself would count as taken and the call would answer false.
    if (newName.trimmed() != oldName.trimmed()) {
        Result<int> taken = countWhere(QStringLiteral("partNameTaken"),
                                       QStringLiteral("SELECT count(*) AS n FROM 脏器列表1 WHERE TRIM(脏器) = :name"),
                                       QStringLiteral("name"), newName.trimmed());
        if (!taken)
            return taken.error();
        if (taken.value() > 0)
            return false;
    }
    SqlStatement update(m_connection, QStringLiteral("renamePart"),
                        QStringLiteral("UPDATE 脏器列表1 SET 脏器 = :newName WHERE TRIM(脏器) = :oldName"));
    update.bindText(QStringLiteral("newName"), newName.trimmed()).bindText(QStringLiteral("oldName"), oldName.trimmed());
    if (Status ran = update.exec(); !ran)
        return ran.error();
    // rowsAffected is read before commit. Zero means the old name was already gone, and the empty
    // transaction is still committed.
    const bool changed = update.rowsAffected() > 0;
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return changed;
}

Result<bool> PartCatalogue::removePartNamed(const QString &name)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    // No transaction here: a single delete removes every row with the trimmed name. The result is
    // true when at least one row went.
    SqlStatement remove(m_connection, QStringLiteral("removePartNamed"),
                        QStringLiteral("DELETE FROM 脏器列表1 WHERE TRIM(脏器) = :name"));
    remove.bindText(QStringLiteral("name"), name.trimmed());
    if (Status ran = remove.exec(); !ran)
        return ran.error();
    return remove.rowsAffected() > 0;
}

Result<int> PartCatalogue::addPart(const ExamPart &part)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    if (part.name.trimmed().isEmpty())
        return makeError(ErrorCode::CatalogueRefused, QStringLiteral("a part needs a name"));
    // Unlike addPartNamed, this insert does no duplicate-name check and uses the caller's display
    // index. The clause from SqlDialect::returning is appended so the insert produces the new zid
    // as a row.
    SqlStatement insert(m_connection, QStringLiteral("addPart"),
                        QStringLiteral("INSERT INTO 脏器列表1 (脏器, 费用, iCode, DisPlayIndex, ClassName, DefaultMod) "
                                       "VALUES (:a, :b, :c, :d, :e, :f)")
                            + SqlDialect::returning(QStringLiteral("zid")));
    insert.bindText(QStringLiteral("a"), part.name.trimmed())
        .bindText(QStringLiteral("b"), part.fee.toDecimalText())
        .bindText(QStringLiteral("c"), part.icode.trimmed())
        .bind(QStringLiteral("d"), part.displayIndex)
        .bindText(QStringLiteral("e"), part.className.trimmed())
        .bindText(QStringLiteral("f"), part.defaultMod.trimmed());
    if (Status ran = insert.exec(); !ran)
        return ran.error();
    // The result is the new zid, or 0 when the statement yields no row.
    return insert.next() ? insert.integer(QStringLiteral("zid")) : 0;
}

Result<bool> PartCatalogue::updatePart(const ExamPart &part)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    if (part.name.trimmed().isEmpty())
        return makeError(ErrorCode::CatalogueRefused, QStringLiteral("a part needs a name"));
    // The row is chosen by zid, and all six columns are overwritten. Placeholders are bound by
    // name, so their letters need not follow column order: c is the zid.
    SqlStatement update(m_connection, QStringLiteral("updatePart"),
                        QStringLiteral("UPDATE 脏器列表1 SET 脏器 = :a, 费用 = :b, iCode = :d, DisPlayIndex = :e, "
                                       "ClassName = :f, DefaultMod = :g WHERE zid = :c"));
    update.bindText(QStringLiteral("a"), part.name.trimmed())
        .bindText(QStringLiteral("b"), part.fee.toDecimalText())
        .bindText(QStringLiteral("d"), part.icode.trimmed())
        .bind(QStringLiteral("e"), part.displayIndex)
        .bindText(QStringLiteral("f"), part.className.trimmed())
        .bindText(QStringLiteral("g"), part.defaultMod.trimmed())
        .bind(QStringLiteral("c"), part.zid);
    if (Status ran = update.exec(); !ran)
        return ran.error();
    // False when no row has that zid, for example after another station removed it.
    return update.rowsAffected() > 0;
}

Result<bool> PartCatalogue::removePart(int zid)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    SqlStatement remove(m_connection, QStringLiteral("removePart"), QStringLiteral("DELETE FROM 脏器列表1 WHERE zid = :c"));
    remove.bind(QStringLiteral("c"), zid);
    if (Status ran = remove.exec(); !ran)
        return ran.error();
    return remove.rowsAffected() > 0;
}

Result<QString> PartCatalogue::templateName(const QString &defaultMod)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    // defaultMod holds a zid of 常见病变 as text. " 12 " looks up zid 12, while "", "abc" or "12a"
    // return an empty name without running a query.
    bool ok = false;
    const int zid = defaultMod.trimmed().toInt(&ok);
    if (!ok)
        return QString();
    SqlStatement select(m_connection, QStringLiteral("partTemplateName"),
                        QStringLiteral("SELECT 疾病名称 FROM 常见病变 WHERE zid = :zid"));
    select.bind(QStringLiteral("zid"), zid);
    if (Status ran = select.exec(); !ran)
        return ran.error();
    return select.next() ? select.text(QStringLiteral("疾病名称")).trimmed() : QString();
}

Status PartCatalogue::reorder(const QList<int> &zids)
{
    if (Status open = checkOpen(); !open)
        return open;
    // All position updates commit together. A failed update returns before commit, so the display
    // order is never left half written.
    DbTransaction transaction(m_connection, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began();
    // Position starts at 0, so {7, 3, 9} gives zid 7 index 0, zid 3 index 1 and zid 9 index 2. A
    // zid that no longer exists updates nothing and raises no error.
    for (int position = 0; position < zids.size(); ++position) {
        SqlStatement update(m_connection, QStringLiteral("reorderParts"),
                            QStringLiteral("UPDATE 脏器列表1 SET DisPlayIndex = :position WHERE zid = :zid"));
        update.bind(QStringLiteral("position"), position).bind(QStringLiteral("zid"), zids.at(position));
        if (Status ran = update.exec(); !ran)
            return ran;
    }
    return transaction.commit();
}

Result<QList<PartCombination>> PartCatalogue::combinations()
{
    if (Status open = checkOpen(); !open)
        return open.error();
    // The "上次组合" row is returned with the others, ordered by id.
    SqlStatement select(m_connection, QStringLiteral("combinations"),
                        QStringLiteral("SELECT id, 组合, 部位, 费用 FROM 组合 ORDER BY id"));
    if (Status ran = select.exec(); !ran)
        return ran.error();
    QList<PartCombination> list;
    while (select.next()) {
        PartCombination combination;
        combination.id = select.integer(QStringLiteral("id"));
        combination.name = select.text(QStringLiteral("组合")).trimmed();
        // Unparsable pieces of the stored 部位 text are dropped by parseZids.
        combination.zids = parseZids(select.text(QStringLiteral("部位")));
        combination.fee = Money::fromValue(select.value(QStringLiteral("费用")));
        list.append(combination);
    }
    return list;
}

Result<bool> PartCatalogue::addCombination(const PartCombination &combination)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    if (combination.name.trimmed().isEmpty())
        return makeError(ErrorCode::CatalogueRefused, QStringLiteral("a combination needs a name"));
    DbTransaction transaction(m_connection, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began().error();
    // The trimmed-name count inside the transaction keeps combination names unique among writers
    // that go through this method.
    Result<int> taken = countWhere(QStringLiteral("combinationTaken"),
                                   QStringLiteral("SELECT count(*) AS n FROM 组合 WHERE TRIM(组合) = :name"),
                                   QStringLiteral("name"), combination.name.trimmed());
    if (!taken)
        return taken.error();
    if (taken.value() > 0)
        return false;
    SqlStatement insert(m_connection, QStringLiteral("addCombination"),
                        QStringLiteral("INSERT INTO 组合 (组合, 部位, 费用) VALUES (:name, :parts, :fee)"));
    insert.bindText(QStringLiteral("name"), combination.name.trimmed())
        .bindText(QStringLiteral("parts"), zidText(combination.zids))
        .bindText(QStringLiteral("fee"), combination.fee.toDecimalText());
    if (Status ran = insert.exec(); !ran)
        return ran.error();
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return true;
}

Result<bool> PartCatalogue::updateCombination(const PartCombination &combination)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    // The combination is matched by its trimmed name, so the name itself cannot be changed here
    // and the id field is ignored. False means no row had that name.
    SqlStatement update(m_connection, QStringLiteral("updateCombination"),
                        QStringLiteral("UPDATE 组合 SET 部位 = :parts, 费用 = :fee WHERE TRIM(组合) = :name"));
    update.bindText(QStringLiteral("parts"), zidText(combination.zids))
        .bindText(QStringLiteral("fee"), combination.fee.toDecimalText())
        .bindText(QStringLiteral("name"), combination.name.trimmed());
    if (Status ran = update.exec(); !ran)
        return ran.error();
    return update.rowsAffected() > 0;
}

Result<bool> PartCatalogue::removeCombination(const QString &name)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    SqlStatement remove(m_connection, QStringLiteral("removeCombination"),
                        QStringLiteral("DELETE FROM 组合 WHERE TRIM(组合) = :name"));
    remove.bindText(QStringLiteral("name"), name.trimmed());
    if (Status ran = remove.exec(); !ran)
        return ran.error();
    return remove.rowsAffected() > 0;
}

Status PartCatalogue::saveLastCombination(const QList<int> &zids, Money fee)
{
    if (Status open = checkOpen(); !open)
        return open;
    // The update and the fallback insert share one transaction, so a second row "上次组合" is not
    // created by this method when the update already matched.
    DbTransaction transaction(m_connection, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began();
    SqlStatement update(m_connection, QStringLiteral("saveLastCombination"),
                        QStringLiteral("UPDATE 组合 SET 部位 = :parts, 费用 = :fee WHERE TRIM(组合) = :name"));
    update.bindText(QStringLiteral("parts"), zidText(zids))
        .bindText(QStringLiteral("fee"), fee.toDecimalText())
        .bindText(QStringLiteral("name"), lastCombinationName);
    if (Status ran = update.exec(); !ran)
        return ran;
    // No matching row means the row does not exist yet. It is then inserted with the same zids and
    // fee.
    if (update.rowsAffected() == 0) {
        SqlStatement insert(m_connection, QStringLiteral("addLastCombination"),
                            QStringLiteral("INSERT INTO 组合 (组合, 部位, 费用) VALUES (:name, :parts, :fee)"));
        insert.bindText(QStringLiteral("name"), lastCombinationName)
            .bindText(QStringLiteral("parts"), zidText(zids))
            .bindText(QStringLiteral("fee"), fee.toDecimalText());
        if (Status ran = insert.exec(); !ran)
            return ran;
    }
    return transaction.commit();
}

Result<bool> PartCatalogue::upsertBillingPart(const QString &icode, const QString &name, Money fee)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    DbTransaction transaction(m_connection, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began().error();
    SqlStatement update(m_connection, QStringLiteral("billingPartUpdate"),
                        QStringLiteral("UPDATE 脏器列表1 SET 脏器 = :part, 费用 = :umoney WHERE TRIM(iCode) = :icode"));
    update.bindText(QStringLiteral("part"), name.trimmed())
        .bindText(QStringLiteral("umoney"), fee.toDecimalText())
        .bindText(QStringLiteral("icode"), icode.trimmed());
    if (Status ran = update.exec(); !ran)
        return ran.error();
    bool inserted = false;
    // No part carries the code, so one is inserted with only name, fee and iCode. Its display
    // index is left to the table default, unlike addPartNamed.
    if (update.rowsAffected() == 0) {
        SqlStatement insert(m_connection, QStringLiteral("billingPartInsert"),
                            QStringLiteral("INSERT INTO 脏器列表1 (脏器, 费用, iCode) VALUES (:part, :umoney, :icode)"));
        insert.bindText(QStringLiteral("part"), name.trimmed())
            .bindText(QStringLiteral("umoney"), fee.toDecimalText())
            .bindText(QStringLiteral("icode"), icode.trimmed());
        if (Status ran = insert.exec(); !ran)
            return ran.error();
        inserted = true;
    }
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    // True only when a row was inserted. Updating existing parts answers false.
    return inserted;
}

Result<QStringList> PartCatalogue::categoryNames(ExamCategoryList list)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    const CategoryTable &table = categoryTable(list);
    // Only the fixed table name from categoryTable is pasted into the SQL. The user-supplied name
    // is always bound as a parameter.
    SqlStatement select(m_connection, QString::fromLatin1(table.selectAll),
                        QStringLiteral("SELECT cname FROM %1 ORDER BY id").arg(QLatin1String(table.table)));
    if (Status ran = select.exec(); !ran)
        return ran.error();
    QStringList names;
    while (select.next()) {
        const QString name = select.text(QStringLiteral("cname")).trimmed();
        // Blank names are skipped, and the order is the table's id order.
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

Result<bool> PartCatalogue::addCategory(ExamCategoryList list, const QString &name)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    if (name.trimmed().isEmpty())
        return makeError(ErrorCode::CatalogueRefused, QStringLiteral("a category needs a name"));
    const CategoryTable &table = categoryTable(list);
    DbTransaction transaction(m_connection, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began().error();
    // The count and the insert both use the add statement name; the SQL text differs, and the
    // count runs first inside the transaction.
    Result<int> taken = countWhere(QString::fromLatin1(table.add),
                                   QStringLiteral("SELECT count(*) AS n FROM %1 WHERE TRIM(cname) = :name").arg(QLatin1String(table.table)),
                                   QStringLiteral("name"), name.trimmed());
    if (!taken)
        return taken.error();
    if (taken.value() > 0)
        return false;
    SqlStatement insert(m_connection, QString::fromLatin1(table.add),
                        QStringLiteral("INSERT INTO %1 (cname) VALUES (:name)").arg(QLatin1String(table.table)));
    insert.bindText(QStringLiteral("name"), name.trimmed());
    if (Status ran = insert.exec(); !ran)
        return ran.error();
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return true;
}

Result<bool> PartCatalogue::renameCategory(ExamCategoryList list, const QString &oldName, const QString &newName)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    if (newName.trimmed().isEmpty())
        return makeError(ErrorCode::CatalogueRefused, QStringLiteral("a category needs a name"));
    const CategoryTable &table = categoryTable(list);
    DbTransaction transaction(m_connection, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began().error();
    // As in renamePart, a rename that only trims padding skips the taken check, so the row does
    // not block itself.
    if (newName.trimmed() != oldName.trimmed()) {
        Result<int> taken = countWhere(QString::fromLatin1(table.edit),
                                       QStringLiteral("SELECT count(*) AS n FROM %1 WHERE TRIM(cname) = :name").arg(QLatin1String(table.table)),
                                       QStringLiteral("name"), newName.trimmed());
        if (!taken)
            return taken.error();
        if (taken.value() > 0)
            return false;
    }
    SqlStatement update(m_connection, QString::fromLatin1(table.edit),
                        QStringLiteral("UPDATE %1 SET cname = :newName WHERE TRIM(cname) = :oldName").arg(QLatin1String(table.table)));
    update.bindText(QStringLiteral("newName"), newName.trimmed()).bindText(QStringLiteral("oldName"), oldName.trimmed());
    if (Status ran = update.exec(); !ran)
        return ran.error();
    // False when no row had the old name; the transaction is still committed.
    const bool changed = update.rowsAffected() > 0;
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return changed;
}

Result<bool> PartCatalogue::removeCategory(ExamCategoryList list, const QString &name)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    const CategoryTable &table = categoryTable(list);
    // No transaction: one delete removes every row with the trimmed name. The result is true when
    // any row went.
    SqlStatement remove(m_connection, QString::fromLatin1(table.remove),
                        QStringLiteral("DELETE FROM %1 WHERE TRIM(cname) = :name").arg(QLatin1String(table.table)));
    remove.bindText(QStringLiteral("name"), name.trimmed());
    if (Status ran = remove.exec(); !ran)
        return ran.error();
    return remove.rowsAffected() > 0;
}

} // namespace sd
