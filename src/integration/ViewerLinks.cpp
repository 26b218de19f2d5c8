/*
 * Reads viewer rows from the dictionary table ExFieldItemLst, runs a row's look-up text with the
 * looked-for value bound after it, and builds a viewer's web address from a prefix and a value.
 * entry and lookUp both run through SqlStatement on the shared connection. lookUp first passes the
 * text through boundStatement, which refuses anything but one bare select without placeholders or
 * comments, and then binds the value to the appended :value. address percent-encodes the value
 * before appending it and accepts only http or https addresses that have a host.
 */
#include "integration/ViewerLinks.h"

#include "app/DbConnection.h"
#include "app/SqlStatement.h"

#include <QSqlQuery>

namespace sd {

Result<std::optional<ViewerEntry>> ViewerRepository::entry(const QString &name)
{
    SqlStatement statement(m_connection, QStringLiteral("ViewerEntry"),
                           QStringLiteral("SELECT ExFieldItemName, ExFieldItemValues FROM ExFieldItemLst WHERE ExFieldName = :name"));
    statement.bindText(QStringLiteral("name"), name);
    // A failed exec hands its error back unchanged; a name with no row is not an error but a
    // nullopt.
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    // Only the first row is read, so further rows with the same name are ignored.
    if (!statement.next())
        return std::optional<ViewerEntry>();
    return std::optional<ViewerEntry>(
        ViewerEntry{statement.text(QStringLiteral("ExFieldItemName")), statement.text(QStringLiteral("ExFieldItemValues"))});
}

Result<QString> ViewerRepository::boundStatement(const QString &statement)
{
    // Trimming lets leading whitespace pass the startsWith test, and the refusal message shows the
    // trimmed text.
    const QString text = statement.trimmed();
    // One select whose last condition waits for the value; a text with its own
    // placeholders, a second statement or a comment that would swallow the value is
    // not run.
    if (!text.startsWith(QStringLiteral("select"), Qt::CaseInsensitive) || text.contains(QLatin1Char(';'))
        || text.contains(QStringLiteral("--")) || text.contains(QStringLiteral("/*"))
        || !SqlStatement::placeholders(text).isEmpty())
        return makeError(ErrorCode::DictionaryStatementRefused, text.left(200));
    // For example, "select Url from T where Id =" becomes "select Url from T where Id = :value";
    // the space keeps the placeholder apart from the text's last word.
    return text + QStringLiteral(" :value");
}

Result<std::optional<QString>> ViewerRepository::lookUp(const QString &statementText, const QString &value,
                                                        const QString &inspectionFolder, const QString &inspectionFile)
{
    const Result<QString> sql = boundStatement(statementText);
    if (!sql)
        return sql.error();
    SqlStatement statement(m_connection, QStringLiteral("ViewerLookUp"), sql.value());
    statement.bindText(QStringLiteral("value"), value);
    if (!inspectionFolder.isEmpty())
        (void)statement.writeInspection(inspectionFolder, inspectionFile);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    if (!statement.next())
        return std::optional<QString>();
    // The column is read by position because the dictionary text chooses the column names.
    return std::optional<QString>(statement.query().value(0).toString());
}

Result<QUrl> ViewerLinks::address(const QString &prefix, const QString &value)
{
    const QString text = prefix.trimmed() + QString::fromLatin1(QUrl::toPercentEncoding(value));
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // The scheme is compared in lower case, so "HTTPS" passes; an address without a host is
    // refused even when its scheme is http.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return makeError(ErrorCode::ViewerAddressRefused, text.left(200));
    return url;
}

} // namespace sd
