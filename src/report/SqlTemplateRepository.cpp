/*
 * Reads general templates from the template database through a DbConnection that this class
 * references but does not own. Each query first checks that the connection is open, then runs a
 * named, bound SqlStatement. Failures come back as errors inside Result rather than as empty
 * values, except that defaultTemplate() reports a missing default as -1.
 */
#include "report/SqlTemplateRepository.h"

#include "app/DbConnection.h"
#include "app/SqlStatement.h"

namespace sd {

namespace {

const QString selectChildren = QStringLiteral("SELECT zid, fid, 疾病名称 FROM 常见病变 WHERE fid = :fid");
const QString selectTexts = QStringLiteral("SELECT 超声表现, 超声诊断 FROM 常见病变 WHERE zid = :zid");
const QString selectDefaultMod = QStringLiteral("SELECT DefaultMod FROM 脏器列表1 WHERE 脏器 = :part");

} // namespace

SqlTemplateRepository::SqlTemplateRepository(DbConnection &connection)
    : m_connection(connection)
{
}

// Checked on every call, because the connection can be closed between calls.
Status SqlTemplateRepository::checkOpen() const
{
    if (!m_connection.isOpen())
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("template database is not open"));
    return {};
}

Result<QList<TemplateNode>> SqlTemplateRepository::children(int parentZid)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    SqlStatement statement(m_connection, QStringLiteral("templateChildren"), selectChildren);
    statement.bind(QStringLiteral("fid"), parentZid);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    QList<TemplateNode> nodes;
    // All matching rows are returned, and no rows gives an empty list with no error.
    while (statement.next()) {
        TemplateNode node;
        node.zid = statement.integer(QStringLiteral("zid"));
        node.fid = statement.integer(QStringLiteral("fid"));
        node.caption = statement.text(QStringLiteral("疾病名称"));
        nodes.append(node);
    }
    return nodes;
}

Result<TemplateTexts> SqlTemplateRepository::texts(int zid)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    SqlStatement statement(m_connection, QStringLiteral("templateTexts"), selectTexts);
    statement.bind(QStringLiteral("zid"), zid);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    // Only the first row is read. A zid with no row is an error, unlike children().
    if (!statement.next())
        return makeError(ErrorCode::DbNotFound, QStringLiteral("templateTexts: zid=%1").arg(zid));
    TemplateTexts texts;
    texts.findings = statement.text(QStringLiteral("超声表现"));
    texts.impression = statement.text(QStringLiteral("超声诊断"));
    return texts;
}

Result<int> SqlTemplateRepository::defaultTemplate(const QString &part)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    SqlStatement statement(m_connection, QStringLiteral("partDefaultTemplate"), selectDefaultMod);
    // The part name is trimmed before binding, so surrounding spaces do not prevent a match.
    statement.bindText(QStringLiteral("part"), part.trimmed());
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    // A missing row and a DefaultMod that is not an integer both give -1, which is not an error.
    if (!statement.next())
        return -1;
    bool ok = false;
    const int zid = statement.text(QStringLiteral("DefaultMod")).trimmed().toInt(&ok);
    return ok ? zid : -1;
}

} // namespace sd
