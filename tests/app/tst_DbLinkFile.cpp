/*
 * Tests DbLinkFile, which reads link files with an [oledb] header into a DbLink and writes a
 * DbLink back as text. parse and refused call DbLinkFile::parse with rows from a table. They
 * always pass "/links" as the folder and "main.udl" as the file name, so rows can expect relative
 * data sources to land under /links and every error to name main.udl. readsFromDisk checks that
 * read resolves paths against the file's own folder and reports a missing file. formatRoundTrip
 * passes the output of format back through parse.
 */
#include "app/DbLink.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

namespace {

// Builds UTF-16LE bytes that start with the byte order mark, the form these link files take here.
// The encoder is made without the WriteBom flag, so the mark is added by hand in front of its
// output.
QByteArray utf16le(const QString &text)
{
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
}

} // namespace

class tst_DbLinkFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void refused_data();
    void refused();
    void readsFromDisk();
    void formatRoundTrip_data();
    void formatRoundTrip();
};

void tst_DbLinkFile::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("provider");
    QTest::addColumn<QString>("dataSource");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("legacyPassword");

    // This row has CRLF line ends, a comment line, a non-ASCII catalog name and an explicit port,
    // so each of these has to survive decoding from UTF-16.
    const QString pg = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                                      "Provider=PostgreSQL;Data Source=db.example;Port=5433;Initial Catalog=超声;User ID=us\r\n");
    QTest::newRow("utf16 bom postgres") << utf16le(pg) << int(DbProvider::PostgreSQL) << "db.example" << 5433
                                        << QStringLiteral("超声") << "us" << false;
    // The provider name is in lower case and there is no Port key, so the expected 5432 is the
    // default port.
    QTest::newRow("utf8 postgres default port")
        << QByteArray("[oledb]\nProvider=postgresql;Data Source=h;Initial Catalog=d;User ID=u\n")
        << int(DbProvider::PostgreSQL) << "h" << 5432 << "d" << "u" << false;
    // A relative Data Source is expected to be joined to the folder argument: "sub/a.db" with
    // "/links" gives "/links/sub/a.db". SQLite rows still expect port 5432 and an empty database
    // and user.
    QTest::newRow("utf8 bom sqlite relative") << QByteArray("\xEF\xBB\xBF[oledb]\r\nProvider=SQLite;Data Source=sub/a.db\r\n")
                                              << int(DbProvider::SQLite) << "/links/sub/a.db" << 5432 << "" << "" << false;
    // The case of the header and keys, and the spaces around keys and values, are expected not to
    // matter. An unused key such as Persist Security Info must not cause a refusal.
    QTest::newRow("sqlite absolute, keys spaced and cased")
        << QByteArray("[OLEDB]\n  provider = SQLite ; DATA SOURCE = /var/x.db ;Persist Security Info=False\n")
        << int(DbProvider::SQLite) << "/var/x.db" << 5432 << "" << "" << false;
    // The double quotes keep the semicolon inside the value, so it does not split the pair.
    QTest::newRow("quoted value with semicolon")
        << QByteArray("[oledb]\nProvider=SQLite;Data Source=\"/tmp/a;b.db\"\n") << int(DbProvider::SQLite)
        << "/tmp/a;b.db" << 5432 << "" << "" << false;
    // A Password key is accepted but only sets hasLegacyPassword. parse later checks that its
    // value "secret" never shows up in describe().
    QTest::newRow("legacy password kept, flagged")
        << QByteArray("[oledb]\nProvider=PostgreSQL;Password=secret;Data Source=h;Initial Catalog=d;User ID=u\n")
        << int(DbProvider::PostgreSQL) << "h" << 5432 << "d" << "u" << true;
    // ":memory:" is expected back unchanged and not joined to /links, although it has no leading
    // slash.
    QTest::newRow("memory database") << QByteArray("[oledb]\nProvider=SQLite;Data Source=:memory:\n")
                                     << int(DbProvider::SQLite) << ":memory:" << 5432 << "" << "" << false;
}

void tst_DbLinkFile::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, provider);
    QFETCH(QString, dataSource);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(bool, legacyPassword);
    const Result<DbLink> link = DbLinkFile::parse(bytes, QStringLiteral("/links"), QStringLiteral("main.udl"));
    // The ternary reads error() only when the parse failed, so a passing row never builds a
    // message.
    QVERIFY2(link.ok(), link.ok() ? "" : qPrintable(link.error().logText()));
    QCOMPARE(int(link.value().provider), provider);
    QCOMPARE(link.value().dataSource, dataSource);
    QCOMPARE(link.value().port, port);
    QCOMPARE(link.value().database, database);
    QCOMPARE(link.value().user, user);
    QCOMPARE(link.value().hasLegacyPassword, legacyPassword);
    // The description used in logs never shows a password.
    QVERIFY(!link.value().describe().contains(QLatin1String("secret")));
}

// Each row gives the expected error code and a fragment the detail text must contain. The fragment
// is usually the offending value or the missing key.
void tst_DbLinkFile::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("sql server provider") << QByteArray("[oledb]\nProvider=SQLOLEDB.1;Data Source=srv\n")
                                         << int(ErrorCode::DbUnknownProvider) << "SQLOLEDB.1";
    // With no header, or with no bytes at all, the message is expected to point at the missing
    // "[oledb]" header.
    QTest::newRow("no header") << QByteArray("Provider=SQLite;Data Source=a.db\n") << int(ErrorCode::DbLinkFileBad) << "[oledb]";
    QTest::newRow("empty file") << QByteArray() << int(ErrorCode::DbLinkFileBad) << "[oledb]";
    // A header followed only by a comment has no keys at all. The message is expected to say
    // "connection".
    QTest::newRow("header only") << QByteArray("[oledb]\n; comment\n") << int(ErrorCode::DbLinkFileBad) << "connection";
    QTest::newRow("sqlite without file") << QByteArray("[oledb]\nProvider=SQLite\n") << int(ErrorCode::DbLinkFileBad) << "Data Source";
    QTest::newRow("postgres without catalog") << QByteArray("[oledb]\nProvider=PostgreSQL;Data Source=h\n")
                                              << int(ErrorCode::DbLinkFileBad) << "Initial Catalog";
    // "5x" is not a number, and 70000 in the next row is above 65535, the largest TCP port. Both
    // must be refused with the value quoted.
    QTest::newRow("port not a number") << QByteArray("[oledb]\nProvider=PostgreSQL;Data Source=h;Initial Catalog=d;Port=5x\n")
                                       << int(ErrorCode::DbLinkFileBad) << "5x";
    QTest::newRow("port out of range") << QByteArray("[oledb]\nProvider=PostgreSQL;Data Source=h;Initial Catalog=d;Port=70000\n")
                                       << int(ErrorCode::DbLinkFileBad) << "70000";
    // The explicit length of 16 keeps the embedded zero bytes, where a plain C-string constructor
    // would stop at the first one. Only the file name is required in the message.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\x01[oledb\x00=;;==\"", 16) << int(ErrorCode::DbLinkFileBad) << "main.udl";
}

void tst_DbLinkFile::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    QFETCH(QString, mentions);
    const Result<DbLink> link = DbLinkFile::parse(bytes, QStringLiteral("/links"), QStringLiteral("main.udl"));
    QVERIFY(!link.ok());
    QCOMPARE(int(link.error().code), code);
    // Every message names the file, so the user knows which one to fix.
    QVERIFY2(link.error().detail.contains(QLatin1String("main.udl")), qPrintable(link.error().detail));
    // Beyond the file name, the detail must hold the fragment specific to the row.
    QVERIFY2(link.error().detail.contains(mentions), qPrintable(link.error().detail));
}

void tst_DbLinkFile::readsFromDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file is written as UTF-16LE with a byte order mark and a relative Data Source. read must
    // decode it and join sonodesk.db to the temporary folder, and fileName must be the full path
    // that was passed in.
    const QString path = dir.filePath(QStringLiteral("sonodesk.udl"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(utf16le(QStringLiteral("[oledb]\r\nProvider=SQLite;Data Source=sonodesk.db\r\n")));
    file.close();
    const Result<DbLink> link = DbLinkFile::read(path);
    QVERIFY(link.ok());
    QCOMPARE(link.value().dataSource, QDir(dir.path()).filePath(QStringLiteral("sonodesk.db")));
    QCOMPARE(link.value().fileName, path);

    // A path that does not exist gives FileNotFound, not DbLinkFileBad.
    const Result<DbLink> missing = DbLinkFile::read(dir.filePath(QStringLiteral("none.udl")));
    QVERIFY(!missing.ok());
    QCOMPARE(missing.error().code, ErrorCode::FileNotFound);
}

void tst_DbLinkFile::formatRoundTrip_data()
{
    QTest::addColumn<int>("provider");
    QTest::newRow("sqlite") << int(DbProvider::SQLite);
    QTest::newRow("postgres") << int(DbProvider::PostgreSQL);
}

void tst_DbLinkFile::formatRoundTrip()
{
    QFETCH(int, provider);
    // Every field is set, including a legacy password. format must leave the password out, and
    // parsing the text back must clear hasLegacyPassword.
    DbLink link;
    link.provider = DbProvider(provider);
    // The SQLite source is absolute, so parsing with "/" as the folder must not change it. Port
    // 6543 differs from the default 5432, so a lost port would show.
    link.dataSource = provider == int(DbProvider::SQLite) ? QStringLiteral("/data/站点.db") : QStringLiteral("10.0.0.5");
    link.port = 6543;
    link.database = QStringLiteral("sono");
    link.user = QStringLiteral("station");
    link.legacyPassword = QStringLiteral("never-written");
    link.hasLegacyPassword = true;
    const QByteArray text = DbLinkFile::format(link);
    QVERIFY(!text.contains("never-written"));
    const Result<DbLink> back = DbLinkFile::parse(text, QStringLiteral("/"), QStringLiteral("x.udl"));
    QVERIFY(back.ok());
    QCOMPARE(back.value().dataSource, link.dataSource);
    QVERIFY(!back.value().hasLegacyPassword);
    // Port, database and user are compared only for PostgreSQL, since the SQLite rows of
    // parse_data come back with the defaults.
    if (link.provider == DbProvider::PostgreSQL) {
        QCOMPARE(back.value().port, 6543);
        QCOMPARE(back.value().database, link.database);
        QCOMPARE(back.value().user, link.user);
    }
}

QTEST_GUILESS_MAIN(tst_DbLinkFile)
#include "tst_DbLinkFile.moc"
