#include "report/SqlTemplateRepository.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace sd {

namespace {

const QString selectChildren = QStringLiteral("SELECT zid, fid, 疾病名称 FROM 常见病变 WHERE fid = :fid");
const QString selectTexts = QStringLiteral("SELECT 超声表现, 超声诊断 FROM 常见病变 WHERE zid = :zid");
const QString selectDefaultMod = QStringLiteral("SELECT DefaultMod FROM 脏器列表1 WHERE 脏器 = :part");

Error queryError(const QSqlQuery &query, const QString &statement)
{
    return makeError(ErrorCode::DbQueryFailed, statement + QStringLiteral(": ") + query.lastError().text());
}

} // namespace

SqlTemplateRepository::SqlTemplateRepository(QString connectionName)
    : m_connectionName(std::move(connectionName))
{
}

Result<QList<TemplateNode>> SqlTemplateRepository::children(int parentZid)
{
    QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    if (!database.isOpen())
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("template database is not open"));
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(selectChildren))
        return queryError(query, QStringLiteral("template children"));
    query.bindValue(QStringLiteral(":fid"), parentZid);
    if (!query.exec())
        return queryError(query, QStringLiteral("template children"));
    QList<TemplateNode> nodes;
    while (query.next()) {
        TemplateNode node;
        node.zid = query.value(0).toInt();
        node.fid = query.value(1).toInt();
        node.caption = query.value(2).toString();
        nodes.append(node);
    }
    return nodes;
}

Result<TemplateTexts> SqlTemplateRepository::texts(int zid)
{
    QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    if (!database.isOpen())
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("template database is not open"));
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(selectTexts))
        return queryError(query, QStringLiteral("template texts"));
    query.bindValue(QStringLiteral(":zid"), zid);
    if (!query.exec())
        return queryError(query, QStringLiteral("template texts"));
    if (!query.next())
        return makeError(ErrorCode::DbNotFound, QStringLiteral("template zid=%1").arg(zid));
    TemplateTexts texts;
    texts.findings = query.value(0).toString();
    texts.impression = query.value(1).toString();
    return texts;
}

Result<int> SqlTemplateRepository::defaultTemplate(const QString &part)
{
    QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    if (!database.isOpen())
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("template database is not open"));
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(selectDefaultMod))
        return queryError(query, QStringLiteral("part default template"));
    query.bindValue(QStringLiteral(":part"), part.trimmed());
    if (!query.exec())
        return queryError(query, QStringLiteral("part default template"));
    if (!query.next())
        return -1;
    bool ok = false;
    const int zid = query.value(0).toString().trimmed().toInt(&ok);
    return ok ? zid : -1;
}

} // namespace sd
