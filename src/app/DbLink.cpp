/*
 * Reads and writes the small OLE DB–style link files that name the station's database. read loads
 * up to 64 KiB and hands the bytes to parse. parse detects the encoding, finds the "[oledb]"
 * header and the first init-string line, splits that line into key/value pairs and turns the
 * recognised keys into a DbLink checked per provider. format goes the other way, always as UTF-8
 * with CR LF and without a password.
 */
#include "app/DbLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace sd {

QString DbLink::describe() const
{
    if (provider == DbProvider::SQLite)
        return QStringLiteral("SQLite %1").arg(dataSource);
    return QStringLiteral("PostgreSQL %1:%2/%3 user %4").arg(dataSource).arg(port).arg(database, user);
}

namespace DbLinkFile {

namespace {

QString decode(const QByteArray &bytes)
{
    // A UTF-16LE byte-order mark: the two mark bytes are dropped before decoding.
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return decoder.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // UTF-16LE without a mark: every second byte of ASCII text is zero.
    if (bytes.size() >= 4 && bytes.at(0) != 0 && bytes.at(1) == 0 && bytes.at(3) == 0) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

Error bad(const QString &fileName, const QString &what)
{
    return makeError(ErrorCode::DbLinkFileBad, QStringLiteral("%1: %2").arg(fileName, what));
}

// Splits "a=1;b=\"x;y\"" into key/value pairs; quotes protect ';'.
QList<QPair<QString, QString>> splitInitString(const QString &text)
{
    QList<QPair<QString, QString>> pairs;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype equals = text.indexOf(QLatin1Char('='), i);
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i);
        // In "junk;Provider=SQLite" the first ';' comes before the first '=', so "junk" is skipped
        // and the scan resumes after it.
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            // A part without "=": skipped.
            if (semicolon < 0)
                break;
            i = semicolon + 1;
            continue;
        }
        const QString key = text.mid(i, equals - i).trimmed();
        qsizetype j = equals + 1;
        while (j < n && text.at(j) == QLatin1Char(' '))
            ++j;
        QString value;
        // Data Source="a;b.db" gives the value a;b.db, and 'it''s' gives it's; an unclosed quote
        // runs the value to the end of the line.
        if (j < n && (text.at(j) == QLatin1Char('"') || text.at(j) == QLatin1Char('\''))) {
            const QChar quote = text.at(j);
            qsizetype k = j + 1;
            while (k < n) {
                if (text.at(k) == quote) {
                    // A doubled quote stands for one.
                    if (k + 1 < n && text.at(k + 1) == quote) {
                        value += quote;
                        k += 2;
                        continue;
                    }
                    break;
                }
                value += text.at(k);
                ++k;
            }
            // Anything between the closing quote and the next ';' is dropped, so "x"y gives x.
            const qsizetype next = text.indexOf(QLatin1Char(';'), k);
            i = next < 0 ? n : next + 1;
        } else {
            const qsizetype next = text.indexOf(QLatin1Char(';'), j);
            value = text.mid(j, (next < 0 ? n : next) - j).trimmed();
            i = next < 0 ? n : next + 1;
        }
        // A part such as "=value" has an empty key and is left out.
        if (!key.isEmpty())
            pairs.append({key, value});
    }
    return pairs;
}

} // namespace

Result<DbLink> parse(const QByteArray &bytes, const QString &linkFolder, const QString &fileName)
{
    const QString text = decode(bytes);
    // Runs of CR and LF split the text, so CR LF, LF and blank lines all act as one line break.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    bool header = false;
    QString initString;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.compare(QLatin1String("[oledb]"), Qt::CaseInsensitive) == 0) {
            header = true;
            continue;
        }
        // Any non-comment line before the header makes the whole file invalid, even when a header
        // follows.
        if (!header)
            return bad(fileName, QStringLiteral("no [oledb] header"));
        // Only the first line after the header is the init string; later lines are ignored.
        if (initString.isEmpty())
            initString = line;
    }
    if (!header)
        return bad(fileName, QStringLiteral("no [oledb] header"));
    if (initString.isEmpty())
        return bad(fileName, QStringLiteral("no connection line"));

    DbLink link;
    link.fileName = fileName;
    QString provider;
    QString port;
    for (const auto &[key, value] : splitInitString(initString)) {
        // Lowering and simplifying makes "DATA   Source" match "data source"; a key given twice
        // keeps its last value.
        const QString name = key.toLower().simplified();
        if (name == QLatin1String("provider"))
            provider = value;
        else if (name == QLatin1String("data source"))
            link.dataSource = value;
        else if (name == QLatin1String("port"))
            port = value;
        else if (name == QLatin1String("initial catalog"))
            link.database = value;
        else if (name == QLatin1String("user id"))
            link.user = value;
        else if (name == QLatin1String("password")) {
            link.legacyPassword = value;
            link.hasLegacyPassword = true;
        }
    }
    if (provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        link.provider = DbProvider::SQLite;
        if (link.dataSource.isEmpty())
            return bad(fileName, QStringLiteral("Provider=SQLite without Data Source"));
        if (link.dataSource != QLatin1String(":memory:"))
            link.dataSource = QDir::cleanPath(QDir(linkFolder).absoluteFilePath(link.dataSource));
        return link;
    }
    if (provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        link.provider = DbProvider::PostgreSQL;
        if (link.dataSource.isEmpty())
            return bad(fileName, QStringLiteral("Provider=PostgreSQL without Data Source (host)"));
        if (link.database.isEmpty())
            return bad(fileName, QStringLiteral("Provider=PostgreSQL without Initial Catalog"));
        // An absent Port keeps the 5432 default; "0", "70000" and "5432x" are rejected.
        if (!port.isEmpty()) {
            bool ok = false;
            const int number = port.toInt(&ok);
            if (!ok || number < 1 || number > 65535)
                return bad(fileName, QStringLiteral("Port \"%1\" is not a port number").arg(port));
            link.port = number;
        }
        return link;
    }
    return makeError(ErrorCode::DbUnknownProvider,
                     QStringLiteral("%1: unknown provider \"%2\" (use SQLite or PostgreSQL)").arg(fileName, provider));
}

Result<DbLink> read(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return makeError(ErrorCode::FileNotFound, path);
    if (!file.open(QIODevice::ReadOnly))
        return makeError(ErrorCode::FileReadFailed, path);
    // A link file is a few lines; anything huge is not one.
    const QByteArray bytes = file.read(64 * 1024);
    return parse(bytes, QFileInfo(path).absolutePath(), path);
}

QByteArray format(const DbLink &link)
{
    QString line;
    if (link.provider == DbProvider::SQLite) {
        line = QStringLiteral("Provider=SQLite;Data Source=%1").arg(link.dataSource);
    } else {
        line = QStringLiteral("Provider=PostgreSQL;Data Source=%1;Port=%2;Initial Catalog=%3;User ID=%4")
                   .arg(link.dataSource)
                   .arg(link.port)
                   .arg(link.database, link.user);
    }
    // No byte-order mark is written, so decode reads the result through its UTF-8 fallback; parse
    // skips the ';' line as a comment.
    return QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n%1\r\n").arg(line).toUtf8();
}

} // namespace DbLinkFile

} // namespace sd
