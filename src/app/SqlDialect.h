#pragma once

#include "app/DbLink.h"

#include <QDate>
#include <QDateTime>
#include <QPair>
#include <QString>
#include <QVariant>

namespace sd {

// The differences between the two back ends, in one place. Statements are written once
// with named placeholders; where the SQL itself differs they take a fragment from here.
// Dates are stored as "yyyy-MM-dd HH:mm:ss" text in SQLite and timestamp(0) in
// PostgreSQL, and always bound as that text (never as QDateTime, which QSQLITE writes
// with a "T"). Bit columns are integers 0/1.
class SqlDialect
{
public:
    explicit SqlDialect(DbProvider provider = DbProvider::SQLite) : m_provider(provider) {}

    DbProvider provider() const { return m_provider; }

    // The server's current local date-time as an SQL expression.
    QString now() const;
    // " LIMIT n" for the end of a statement.
    static QString limit(int rows);
    // "column >= :<p>From AND column < :<p>To"; bind the two values of dayRange().
    static QString dayRangeCondition(const QString &column, const QString &placeholder);
    // Start of day and start of the following day, as bound texts.
    static QPair<QString, QString> dayRange(const QDate &day);
    static QPair<QString, QString> dayRange(const QDate &first, const QDate &last);
    // A LIKE condition without case whose pattern is bound at placeholder; build the
    // pattern with likeContains/likePrefix so that %, _ and \ in user text stay literal.
    QString likeCondition(const QString &column, const QString &placeholder) const;
    static QString likeEscape(const QString &text);
    static QString likeContains(const QString &text) { return QLatin1Char('%') + likeEscape(text) + QLatin1Char('%'); }
    static QString likePrefix(const QString &text) { return likeEscape(text) + QLatin1Char('%'); }
    // A text column as a whole number where it holds only digits (blanks around them
    // allowed), else NULL: '15' is 15, '3月', '' and NULL are NULL. Comparisons with it
    // are numeric on both back ends and never fail on a value that is no number.
    QString wholeNumber(const QString &column) const;
    // Equality ignoring trailing blanks on both sides (the legacy server's comparison).
    static QString trimmedEquals(const QString &column, const QString &placeholder);
    // Appended to an INSERT to read the new identity back (both back ends).
    static QString returning(const QString &column) { return QStringLiteral(" RETURNING ") + column; }

    // Values as bound.
    static QString dateText(const QDateTime &when);
    static QVariant dateValue(const QDateTime &when); // a null date binds NULL
    static int bit(bool value) { return value ? 1 : 0; }
    static QVariant nullText();

    // Reads a stored date (QDateTime from PostgreSQL, text from SQLite).
    static QDateTime toDateTime(const QVariant &value);

private:
    DbProvider m_provider;
};

} // namespace sd
