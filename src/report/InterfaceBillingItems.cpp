/*
 * Reads billing items from tables of the examination database through bound SqlStatement queries.
 * billingItemIds gathers the distinct trimmed item ids. billingItem looks up one id's name and
 * invoice code, then sums its fee rows. Both fail with DbConnectFailed on a closed connection and
 * pass any query error on unchanged.
 */
#include "report/InterfaceBillingItems.h"

#include "app/DbConnection.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"

namespace sd {

InterfaceBillingItems::InterfaceBillingItems(DbConnection &connection)
    : m_connection(connection)
{
}

Result<QStringList> InterfaceBillingItems::billingItemIds()
{
    if (!m_connection.isOpen())
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("examination database is not open"));
    SqlStatement select(m_connection, QStringLiteral("billingItemIds"),
                        QStringLiteral("SELECT DISTINCT itemid FROM Interface_Free WHERE itemid IS NOT NULL"));
    if (Status ran = select.exec(); !ran)
        return ran.error();
    QStringList ids;
    while (select.next()) {
        const QString id = select.text(QStringLiteral("itemid")).trimmed();
        // Ids are trimmed before the duplicate test, so padded and unpadded copies of one id give
        // a single entry; blank ids are dropped.
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    ids.sort();
    return ids;
}

Result<BillingItem> InterfaceBillingItems::billingItem(const QString &itemId)
{
    if (!m_connection.isOpen())
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("examination database is not open"));
    const QString id = itemId.trimmed();
    BillingItem item;
    // The item is returned even when no row matches, with name, invoice code and fee left at their
    // defaults.
    item.itemId = id;
    // The hospital's "top 1" by item id or invoice code; an item id row comes first.
    SqlStatement name(m_connection, QStringLiteral("billingItemName"),
                      QStringLiteral("SELECT itemname, itemid, fph FROM Inteface_item WHERE TRIM(itemid) = :id OR TRIM(fph) = :id "
                                     "ORDER BY CASE WHEN TRIM(itemid) = :id THEN 0 ELSE 1 END, id")
                          + SqlDialect::limit(1));
    name.bindText(QStringLiteral("id"), id);
    if (Status ran = name.exec(); !ran)
        return ran.error();
    // Only the first row of the ordering is read, so an item id match wins over an invoice code
    // match.
    if (name.next()) {
        item.name = name.text(QStringLiteral("itemname")).trimmed();
        item.invoiceCode = name.text(QStringLiteral("fph")).trimmed();
    }
    SqlStatement fee(m_connection, QStringLiteral("billingItemFee"),
                     QStringLiteral("SELECT sum(freemoney) AS smoney FROM v_tb_inteerface_item WHERE TRIM(itemid) = :id"));
    fee.bindText(QStringLiteral("id"), id);
    if (Status ran = fee.exec(); !ran)
        return ran.error();
    // An aggregate with no GROUP BY yields one row even when no fee rows match, so this branch
    // normally runs and the conversion of smoney is left to Money::fromValue.
    if (fee.next())
        item.fee = Money::fromValue(fee.value(QStringLiteral("smoney")));
    return item;
}

} // namespace sd
