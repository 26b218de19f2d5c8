/*
 * Keeps the shared measurement-item table 测量 and builds the text line that measured values add to
 * a report memo. Every catalogue method first checks that the connection is open, then runs bound
 * SqlStatement queries. add, swapOrder and renumber do their reads and writes inside one immediate
 * DbTransaction after taking a lock key, so the numbers they read and the numbers they write
 * belong to the same transaction. Groups are matched by trimming both the column and the argument.
 * appendMeasurementLine and MeasurementItem::choices work on strings alone.
 */
#include "report/MeasurementCatalogue.h"

#include "app/DbConnection.h"
#include "app/DbTransaction.h"
#include "app/SqlStatement.h"

#include <algorithm>

namespace sd {

namespace {

const QString spacing = QStringLiteral("     ");

// Compares whole Unicode code points via UCS-4, so characters outside the Basic Multilingual Plane
// sort after all others, which a UTF-16 comparison of surrogates would not give.
bool codePointLess(const QString &a, const QString &b)
{
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

// Puts the value between the name and its braced unit. Example: ("左室内径{mm}", "45") gives
// "左室内径:45mm". A name without "{", or without a "}" after it, gets ":" and the value at its end:
// ("EF", "60") gives "EF:60".
QString piece(const QString &name, const QString &value)
{
    const qsizetype open = name.indexOf(QLatin1Char('{'));
    const qsizetype close = name.indexOf(QLatin1Char('}'), open + 1);
    if (open < 0 || close < 0)
        return name + QLatin1Char(':') + value;
    return name.left(open) + QLatin1Char(':') + value + name.mid(open + 1, close - open - 1) + name.mid(close + 1);
}

} // namespace

QStringList MeasurementItem::choices() const
{
    QStringList list;
    // Example: "45; 50;;" gives "45" and "50".
    for (const QString &value : values.split(QLatin1Char(';'))) {
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty())
            list.append(trimmed);
    }
    return list;
}

QString appendMeasurementLine(const QString &memo, const QList<QPair<QString, QString>> &values)
{
    QString old = memo;
    // Line breaks are dropped rather than turned into spaces, so the text on either side of a
    // break is joined directly.
    old.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    old = old.trimmed();
    QString batch;
    for (const auto &[name, value] : values) {
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty())
            batch += piece(name, trimmed) + spacing;
    }
    // Removes the separator left after the last piece.
    batch = batch.trimmed();
    if (batch.isEmpty())
        return old;
    // Example: memo "左室内径:45mm\r\n" with ("右室内径{mm}", " 20 ") and ("射血分数{%}", "") gives "左室内径:45mm
    // 右室内径:20mm".
    return old.isEmpty() ? batch : old + spacing + batch;
}

MeasurementCatalogue::MeasurementCatalogue(DbConnection &connection)
    : m_connection(connection)
{
}

Status MeasurementCatalogue::checkOpen() const
{
    if (!m_connection.isOpen())
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("examination database is not open"));
    return {};
}

Result<QStringList> MeasurementCatalogue::groups()
{
    if (Status open = checkOpen(); !open)
        return open.error();
    SqlStatement statement(m_connection, QStringLiteral("measurementGroups"),
                           QStringLiteral("SELECT DISTINCT clClass AS cls FROM 测量"));
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    QStringList groups;
    while (statement.next()) {
        // DISTINCT works on the raw column, so padded variants of one group come back separately;
        // trimming and the contains test merge them into one entry.
        const QString name = statement.text(QStringLiteral("cls")).trimmed();
        if (!name.isEmpty() && !groups.contains(name))
            groups.append(name);
    }
    std::sort(groups.begin(), groups.end(), codePointLess);
    return groups;
}

Result<QList<MeasurementItem>> MeasurementCatalogue::items(const QString &group)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    SqlStatement statement(m_connection, QStringLiteral("measurementItems"),
                           QStringLiteral("SELECT id, clClass, item, clValue, xh FROM 测量 WHERE TRIM(clClass) = :cls "
                                          "ORDER BY xh, id"));
    statement.bindText(QStringLiteral("cls"), group.trimmed());
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    QList<MeasurementItem> items;
    while (statement.next()) {
        MeasurementItem item;
        item.id = statement.integer(QStringLiteral("id"));
        item.group = statement.text(QStringLiteral("clClass")).trimmed();
        // Name and values are kept as stored; only the group is trimmed.
        item.name = statement.text(QStringLiteral("item"));
        item.values = statement.text(QStringLiteral("clValue"));
        item.order = statement.integer(QStringLiteral("xh"));
        items.append(item);
    }
    return items;
}

Result<int> MeasurementCatalogue::add(const QString &group, const QString &name, const QString &values)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    // Checked before any transaction opens, so a refused item touches nothing.
    if (group.trimmed().isEmpty() || name.trimmed().isEmpty())
        return makeError(ErrorCode::CatalogueRefused, QStringLiteral("a measurement item needs a group and a name"));
    DbTransaction transaction(m_connection, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began().error();
    // The key is per group ("测量/" plus the trimmed group) and is taken before counting, so the
    // count and the insert run under it.
    if (Status locked = transaction.lockKey(QStringLiteral("测量/") + group.trimmed()); !locked)
        return locked.error();
    SqlStatement count(m_connection, QStringLiteral("measurementCount"),
                       QStringLiteral("SELECT count(*) AS n FROM 测量 WHERE TRIM(clClass) = :cls"));
    count.bindText(QStringLiteral("cls"), group.trimmed());
    if (Status ran = count.exec(); !ran)
        return ran.error();
    // xh comes from the row count, not from the largest xh: a group of 3 rows numbered 1, 2 and 7
    // gives the new row 4.
    const int rows = count.next() ? count.integer(QStringLiteral("n")) : 0;
    SqlStatement insert(m_connection, QStringLiteral("measurementAdd"),
                        QStringLiteral("INSERT INTO 测量 (clClass, item, clValue, xh) VALUES (:cls, :item, :value, :xh)"));
    // Group and name are stored trimmed; values are bound unchanged.
    insert.bindText(QStringLiteral("cls"), group.trimmed())
        .bindText(QStringLiteral("item"), name.trimmed())
        .bindText(QStringLiteral("value"), values)
        .bind(QStringLiteral("xh"), rows + 1);
    if (Status ran = insert.exec(); !ran)
        return ran.error();
    // The new id is read back as the highest id with this group and name, still inside the
    // transaction; 0 when no row is found.
    SqlStatement readBack(m_connection, QStringLiteral("measurementAddedId"),
                          QStringLiteral("SELECT max(id) AS id FROM 测量 WHERE TRIM(clClass) = :cls AND item = :item"));
    readBack.bindText(QStringLiteral("cls"), group.trimmed()).bindText(QStringLiteral("item"), name.trimmed());
    if (Status ran = readBack.exec(); !ran)
        return ran.error();
    const int id = readBack.next() ? readBack.integer(QStringLiteral("id")) : 0;
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return id;
}

Result<bool> MeasurementCatalogue::update(int id, const QString &name, const QString &values)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    // Unlike add, there is no group check: the row keeps its group, and only name and values
    // change.
    if (name.trimmed().isEmpty())
        return makeError(ErrorCode::CatalogueRefused, QStringLiteral("a measurement item needs a name"));
    SqlStatement statement(m_connection, QStringLiteral("measurementUpdate"),
                           QStringLiteral("UPDATE 测量 SET item = :item, clValue = :value WHERE id = :id"));
    statement.bindText(QStringLiteral("item"), name.trimmed()).bindText(QStringLiteral("value"), values).bind(QStringLiteral("id"), id);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    // No affected row means the id is gone, which is reported as false rather than as an error.
    return statement.rowsAffected() > 0;
}

Result<bool> MeasurementCatalogue::remove(int id)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    SqlStatement statement(m_connection, QStringLiteral("measurementRemove"), QStringLiteral("DELETE FROM 测量 WHERE id = :id"));
    statement.bind(QStringLiteral("id"), id);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    return statement.rowsAffected() > 0;
}

Result<bool> MeasurementCatalogue::swapOrder(int firstId, int secondId)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    DbTransaction transaction(m_connection, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began().error();
    if (Status locked = transaction.lockKey(QStringLiteral("测量")); !locked)
        return locked.error();
    // Both numbers are read inside the transaction: a number read before it may already
    // have been moved by another station.
    SqlStatement read(m_connection, QStringLiteral("measurementOrders"),
                      QStringLiteral("SELECT id, xh FROM 测量 WHERE id = :first OR id = :second"));
    read.bind(QStringLiteral("first"), firstId).bind(QStringLiteral("second"), secondId);
    if (Status ran = read.exec(); !ran)
        return ran.error();
    QVariant first;
    QVariant second;
    // Each returned row lands in first or second by its id; a row that did not come back leaves
    // its QVariant invalid.
    while (read.next()) {
        const int id = read.integer(QStringLiteral("id"));
        (id == firstId ? first : second) = read.value(QStringLiteral("xh"));
    }
    // Equal ids are refused too: only one row comes back for both, and swapping a row with itself
    // would change nothing.
    if (!first.isValid() || !second.isValid() || firstId == secondId)
        return false;
    // Each row receives the other's old number: xh 2 and 5 become 5 and 2.
    const struct
    {
        int id;
        QVariant order;
    } writes[] = {{firstId, second}, {secondId, first}};
    for (const auto &write : writes) {
        SqlStatement set(m_connection, QStringLiteral("measurementSetOrder"), QStringLiteral("UPDATE 测量 SET xh = :xh WHERE id = :id"));
        // A NULL xh is written as 0.
        set.bind(QStringLiteral("xh"), write.order.isNull() ? QVariant(0) : write.order).bind(QStringLiteral("id"), write.id);
        if (Status ran = set.exec(); !ran)
            return ran.error();
    }
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return true;
}

// Reads the group through items(), ordered by xh then id, and writes 1, 2, 3 ... in that order.
// Example: xh 1, 3, 3, 7 become 1, 2, 3, 4, and the two rows that shared 3 keep their id order.
Status MeasurementCatalogue::renumber(const QString &group)
{
    if (Status open = checkOpen(); !open)
        return open;
    DbTransaction transaction(m_connection, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began();
    // Uses the same table-wide key as swapOrder, so renumbering and swapping are taken under one
    // lock.
    if (Status locked = transaction.lockKey(QStringLiteral("测量")); !locked)
        return locked;
    // items() runs on the same connection after the transaction began, so its read is part of this
    // transaction.
    Result<QList<MeasurementItem>> present = items(group);
    if (!present)
        return present.error();
    int order = 0;
    for (const MeasurementItem &item : present.value()) {
        SqlStatement set(m_connection, QStringLiteral("measurementRenumber"), QStringLiteral("UPDATE 测量 SET xh = :xh WHERE id = :id"));
        set.bind(QStringLiteral("xh"), ++order).bind(QStringLiteral("id"), item.id);
        if (Status ran = set.exec(); !ran)
            return ran;
    }
    return transaction.commit();
}

} // namespace sd
