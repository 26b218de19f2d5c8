#include "app/DbTransaction.h"

#include "app/DbConnection.h"

#include <QSqlError>

namespace sd {

DbTransaction::DbTransaction(DbConnection &connection)
    : m_connection(connection)
{
    QSqlDatabase db = m_connection.database();
    if (db.transaction())
        m_open = true;
    else
        m_began = makeError(ErrorCode::DbQueryFailed, QStringLiteral("begin transaction: %1").arg(db.lastError().text()));
}

DbTransaction::~DbTransaction()
{
    rollback();
}

Status DbTransaction::commit()
{
    if (!m_open)
        return m_began.ok() ? makeError(ErrorCode::DbQueryFailed, QStringLiteral("commit: no open transaction")) : m_began;
    QSqlDatabase db = m_connection.database();
    if (!db.commit()) {
        const QString text = db.lastError().text();
        rollback();
        return makeError(ErrorCode::DbQueryFailed, QStringLiteral("commit: %1").arg(text));
    }
    m_open = false;
    return {};
}

void DbTransaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    m_connection.database().rollback();
}

} // namespace sd
