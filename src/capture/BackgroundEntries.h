#pragma once

#include "core/Result.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace sd {

class DbConnection;

// A background entry (`tmpCap`): a named holding folder under the local image root
// that receives captures before the patient's examination exists. Its key (`tmpAccnu`)
// is also the folder's last component.
struct BackgroundEntry
{
    QString key;     // tmpAccnu: number prefix + "MMddhhmmss" (+ "_2", "_3" ... on a clash)
    QString name;    // tname
    QString subPath; // tmppath: "\yyyy\MM\dd\" + key, stored form under the image root
    int imageCount = 0; // imgCont
    QString room;    // WorkRoom
    bool used = true;   // 启用 / 停用
    QDateTime created;  // tdate (local time)
};

// Which entries the "后台图像" list shows.
struct BackgroundEntryFilter
{
    enum class Use { Enabled, Stopped, All };
    QDate from; // inclusive, whole days
    QDate to;   // inclusive, whole days
    Use use = Use::Enabled;
    // The room's entries; empty: every room ("所有诊室").
    QString room;
};

namespace BackgroundEntryNaming {

// prefix + when as "MMddhhmmss": "cs" at 2024-03-05 09:07:02 gives "cs0305090702".
QString key(const QString &prefix, const QDateTime &when);
// The stored sub-path of key created on day: "\2024\03\05\cs0305090702".
QString subPath(const QString &key, const QDate &day);

} // namespace BackgroundEntryNaming

// The statements over `tmpCap`, every value bound. Use on the connection's thread.
class BackgroundEntryRepository
{
public:
    static constexpr int maxKeyAttempts = 50;

    explicit BackgroundEntryRepository(DbConnection &connection);

    // A new entry named name for room at now: key and sub-path from prefix and now,
    // used, no pictures, created now. The key is taken by a plain INSERT; when a row
    // already holds it (another station in the same second, an older entry) the key is
    // drawn again as key + "_2", "_3" ..., so an existing entry is never re-pointed.
    Result<BackgroundEntry> create(const QString &prefix, const QString &name, const QString &room, const QDateTime &now);

    // The entry with key; nullopt when there is none.
    Result<std::optional<BackgroundEntry>> find(const QString &key);
    // The entries filter selects, newest key first.
    Result<QList<BackgroundEntry>> list(const BackgroundEntryFilter &filter);

    // Each returns the rows changed (0: no such entry).
    Result<int> setName(const QString &key, const QString &name);
    Result<int> setUsed(const QString &key, bool used);
    Result<int> setImageCount(const QString &key, int count);
    // Removes the row; its folder and files stay.
    Result<int> remove(const QString &key);

private:
    DbConnection &m_connection;
};

} // namespace sd
