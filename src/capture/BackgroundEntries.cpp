/*
 * Keeps background capture entries in `tmpCap` through bound statements, and derives their keys
 * and stored sub-paths from a prefix and a time. create builds the base key, refuses one that is
 * not a plain file name, then tries suffixed keys, probing each with find before inserting. find
 * and list share one column list and map rows through entryOf. The three setters share one update
 * helper that reports rows affected.
 */
#include "capture/BackgroundEntries.h"

#include "app/DbConnection.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"
#include "core/StoredPath.h"

namespace sd {

namespace BackgroundEntryNaming {

QString key(const QString &prefix, const QDateTime &when)
{
    // HH is the 24-hour clock: "cs" at 21:07:02 on 5 March gives "cs0305210702". The year is not
    // in the key, so the same second a year apart gives the same key, which create settles with a
    // suffix.
    return prefix + when.toString(QStringLiteral("MMddHHmmss"));
}

QString subPath(const QString &key, const QDate &day)
{
    // The backslashes in the format are literal, giving a date path separated by "\" that
    // joinStored combines with the key.
    return StoredPath::joinStored({day.toString(QStringLiteral("yyyy\\MM\\dd")), key});
}

} // namespace BackgroundEntryNaming

namespace {

// Shared by find and list so that entryOf can read every column by name; a column added here must
// also be read there.
const QString columns = QStringLiteral("tmpAccnu, tname, tmppath, imgCont, WorkRoom, used, tdate");

BackgroundEntry entryOf(const SqlStatement &row)
{
    BackgroundEntry entry;
    entry.key = row.text(QStringLiteral("tmpAccnu"));
    entry.name = row.text(QStringLiteral("tname"));
    entry.subPath = row.text(QStringLiteral("tmppath"));
    entry.imageCount = row.integer(QStringLiteral("imgCont"));
    entry.room = row.text(QStringLiteral("WorkRoom"));
    entry.used = row.bit(QStringLiteral("used"));
    entry.created = row.dateTime(QStringLiteral("tdate"));
    return entry;
}

} // namespace

BackgroundEntryRepository::BackgroundEntryRepository(DbConnection &connection)
    : m_connection(connection)
{
}

Result<BackgroundEntry> BackgroundEntryRepository::create(const QString &prefix, const QString &name, const QString &room,
                                                          const QDateTime &now)
{
    const QString base = BackgroundEntryNaming::key(prefix, now);
    // The key is the entry's folder name: a prefix with a separator or dots would place
    // the folder elsewhere.
    if (!StoredPath::isPlainFileName(base))
        return makeError(ErrorCode::UnsafePath, QStringLiteral("background entry key \"%1\"").arg(base));
    for (int attempt = 1; attempt <= maxKeyAttempts; ++attempt) {
        BackgroundEntry entry;
        // Attempt 1 uses the base, later ones append the attempt number: "cs0305090702_2" up to
        // "_50".
        entry.key = attempt == 1 ? base : base + QStringLiteral("_%1").arg(attempt);
        entry.name = name;
        entry.subPath = BackgroundEntryNaming::subPath(entry.key, now.date());
        entry.room = room;
        entry.used = true;
        // Drops milliseconds, so the returned entry holds the same whole-second time that is
        // stored.
        entry.created = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
        // An older database may keep only a plain index on the key: look first, and let
        // the unique index settle two stations that look at the same moment.
        Result<std::optional<BackgroundEntry>> existing = find(entry.key);
        if (!existing)
            return existing.error();
        // A key already held moves on to the next suffix without touching that row.
        if (existing.value())
            continue;
        // imgCont and used are literals 0 and 1 here, matching the entry's imageCount of 0 and
        // used of true.
        SqlStatement insert(m_connection, QStringLiteral("tmpCapInsert"),
                            QStringLiteral("INSERT INTO tmpCap (tmpAccnu, tname, tmppath, imgCont, WorkRoom, used, tdate) "
                                           "VALUES (:tmpAccnu, :tname, :tmppath, 0, :WorkRoom, 1, :tdate)"));
        insert.bindText(QStringLiteral("tmpAccnu"), entry.key)
            .bindText(QStringLiteral("tname"), name)
            .bindText(QStringLiteral("tmppath"), entry.subPath)
            .bindText(QStringLiteral("WorkRoom"), room)
            .bindDate(QStringLiteral("tdate"), entry.created);
        const Status ran = insert.exec();
        if (ran)
            return entry;
        // Only a duplicate key, such as another station inserting between find and INSERT, moves
        // on to the next suffix; any other error returns at once.
        if (ran.error().code != ErrorCode::DbDuplicateKey)
            return ran.error();
    }
    // Reached only when every one of the maxKeyAttempts keys was taken.
    return makeError(ErrorCode::DbDuplicateKey,
                     QStringLiteral("tmpCap: no free key after %1 attempts from %2").arg(maxKeyAttempts).arg(base));
}

Result<std::optional<BackgroundEntry>> BackgroundEntryRepository::find(const QString &key)
{
    SqlStatement select(m_connection, QStringLiteral("tmpCapFind"),
                        QStringLiteral("SELECT %1 FROM tmpCap WHERE tmpAccnu = :tmpAccnu").arg(columns));
    select.bindText(QStringLiteral("tmpAccnu"), key);
    if (Status ran = select.exec(); !ran)
        return ran.error();
    // If several rows share the key, only the first one read is returned.
    if (!select.next())
        return std::optional<BackgroundEntry>();
    return std::optional<BackgroundEntry>(entryOf(select));
}

Result<QList<BackgroundEntry>> BackgroundEntryRepository::list(const BackgroundEntryFilter &filter)
{
    // The dayFrom and dayTo binds below must match the placeholders this condition produces for
    // the prefix "day".
    QString sql = QStringLiteral("SELECT %1 FROM tmpCap WHERE ").arg(columns)
                  + SqlDialect::dayRangeCondition(QStringLiteral("tdate"), QStringLiteral("day"));
    // Use::All adds no condition; Stopped also counts a NULL used as stopped.
    if (filter.use == BackgroundEntryFilter::Use::Enabled)
        sql += QStringLiteral(" AND used = 1");
    else if (filter.use == BackgroundEntryFilter::Use::Stopped)
        sql += QStringLiteral(" AND (used = 0 OR used IS NULL)");
    if (!filter.room.isEmpty())
        sql += QStringLiteral(" AND WorkRoom = :WorkRoom");
    // The sort is by key text: with one prefix, later times within a year come first.
    sql += QStringLiteral(" ORDER BY tmpAccnu DESC");
    SqlStatement select(m_connection, QStringLiteral("tmpCapList"), sql);
    const QPair<QString, QString> range = SqlDialect::dayRange(filter.from, filter.to);
    select.bindText(QStringLiteral("dayFrom"), range.first).bindText(QStringLiteral("dayTo"), range.second);
    if (!filter.room.isEmpty())
        select.bindText(QStringLiteral("WorkRoom"), filter.room);
    if (Status ran = select.exec(); !ran)
        return ran.error();
    QList<BackgroundEntry> entries;
    while (select.next())
        entries.append(entryOf(select));
    return entries;
}

namespace {

// Only the column name enters the SQL text, and callers here pass fixed names; the value and key
// are bound.
Result<int> updateOne(DbConnection &connection, const QString &name, const QString &column, const QVariant &value,
                      const QString &key)
{
    SqlStatement update(connection, name,
                        QStringLiteral("UPDATE tmpCap SET %1 = :value WHERE tmpAccnu = :tmpAccnu").arg(column));
    update.bind(QStringLiteral("value"), value).bindText(QStringLiteral("tmpAccnu"), key);
    if (Status ran = update.exec(); !ran)
        return ran.error();
    // 0 when no row holds the key.
    return update.rowsAffected();
}

} // namespace

Result<int> BackgroundEntryRepository::setName(const QString &key, const QString &name)
{
    return updateOne(m_connection, QStringLiteral("tmpCapName"), QStringLiteral("tname"), name, key);
}

Result<int> BackgroundEntryRepository::setUsed(const QString &key, bool used)
{
    return updateOne(m_connection, QStringLiteral("tmpCapUsed"), QStringLiteral("used"), SqlDialect::bit(used), key);
}

Result<int> BackgroundEntryRepository::setImageCount(const QString &key, int count)
{
    return updateOne(m_connection, QStringLiteral("tmpCapCount"), QStringLiteral("imgCont"), count, key);
}

Result<int> BackgroundEntryRepository::remove(const QString &key)
{
    SqlStatement drop(m_connection, QStringLiteral("tmpCapDelete"), QStringLiteral("DELETE FROM tmpCap WHERE tmpAccnu = :tmpAccnu"));
    drop.bindText(QStringLiteral("tmpAccnu"), key);
    if (Status ran = drop.exec(); !ran)
        return ran.error();
    // The count of rows removed; 0 for an unknown key.
    return drop.rowsAffected();
}

} // namespace sd
