#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QString>

namespace sd {

// The back end a link file names.
enum class DbProvider { SQLite, PostgreSQL };

// What a link file (OLE DB style init string) says about one database. Never carries a
// password of its own accord: PostgreSQL takes it from libpq's password file or
// PGPASSWORD. A legacy "Password=" entry is kept only so that the connection can still
// use it; whoever opens the connection logs a warning (never the value).
struct DbLink
{
    DbProvider provider = DbProvider::SQLite;
    // SQLite: the database file (absolute, resolved against the link file's folder) or
    // ":memory:". PostgreSQL: the host.
    QString dataSource;
    int port = 5432;
    QString database; // PostgreSQL "Initial Catalog"
    QString user;     // PostgreSQL "User ID"
    QString legacyPassword;
    bool hasLegacyPassword = false;
    QString fileName; // the link file it came from (empty when built in code)

    // Text for logs and messages: provider, host/file and database, never a password.
    QString describe() const;
};

namespace DbLinkFile {

// Parses the bytes of a link file: an "[oledb]" header line, ";" comment lines and
// one init-string line "Key=Value;Key=Value" (keys without case, values optionally in
// double or single quotes). UTF-16LE with a byte-order mark, or UTF-8 (with or without
// one). Relative SQLite file names resolve against linkFolder. A pure function: any
// bytes give a link or an error naming fileName, never a crash.
Result<DbLink> parse(const QByteArray &bytes, const QString &linkFolder, const QString &fileName);

// Reads and parses a link file from disk.
Result<DbLink> read(const QString &path);

// The text of a link file for link (UTF-8, CR LF line ends, no password), as
// sonodesk-admin and the tests write them.
QByteArray format(const DbLink &link);

} // namespace DbLinkFile

} // namespace sd
