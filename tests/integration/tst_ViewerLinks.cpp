/*
 * Checks the viewer links on their own. A repository reads named entries from ExFieldItemLst and
 * runs an entry's statement with a caller's value bound as a parameter. Statements other than one
 * plain select are refused. address() appends a percent-encoded value to a URL prefix and refuses
 * prefixes that are not web addresses with a host. The look-up test runs once for each database
 * backend row that the fixture adds.
 */
#include "app/SqlStatement.h"
#include "integration/ViewerLinks.h"
#include "support/DatabaseFixture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// Inserts one row with name in ExFieldName, statement in ExFieldItemName and target in
// ExFieldItemValues; the repository's entry() hands these back as its statement and target.
Status addEntry(DbConnection &connection, const QString &name, const QString &statement, const QString &target)
{
    SqlStatement insert(connection, QStringLiteral("entry"),
                        QStringLiteral("INSERT INTO ExFieldItemLst (ExFieldName, ExFieldItemName, ExFieldItemValues) "
                                       "VALUES (:name, :statement, :target)"));
    insert.bindText(QStringLiteral("name"), name);
    insert.bindText(QStringLiteral("statement"), statement);
    insert.bindText(QStringLiteral("target"), target);
    return insert.exec();
}

} // namespace

class tst_ViewerLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookUpBindsTheValue_data() { DatabaseFixture::addBackendRows(); }
    void lookUpBindsTheValue();
    void statementsRefused_data();
    void statementsRefused();
    void address_data();
    void address();
};

void tst_ViewerLinks::lookUpBindsTheValue()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    // The statement ends at "=" so that the value can be supplied after it; it selects
    // ExFieldItemValues from the row whose ExFieldName equals that value.
    QVERIFY(addEntry(db, QStringLiteral("EMR"), QStringLiteral("select ExFieldItemValues from ExFieldItemLst where ExFieldName ="),
                     QStringLiteral("http://emr.example/view?id="))
                .ok());
    // The row the look-up finds: named after the HIS patient id, with a quote in it.
    QVERIFY(addEntry(db, QStringLiteral("H7' OR '1'='1"), QString(), QStringLiteral("case-7")).ok());
    ViewerRepository repository(db);
    const Result<std::optional<ViewerEntry>> entry = repository.entry(QStringLiteral("EMR"));
    QVERIFY(entry.ok() && entry.value());
    QCOMPARE(entry.value()->target, QStringLiteral("http://emr.example/view?id="));

    QTemporaryDir inspection;
    // Trace: "H7' OR '1'='1" is compared whole against ExFieldName and matches the second row, so
    // the result is that row's ExFieldItemValues, "case-7"; the statement is also written under
    // the given file name in the inspection folder.
    const Result<std::optional<QString>> found =
        repository.lookUp(entry.value()->statement, QStringLiteral("H7' OR '1'='1"), inspection.path(), QStringLiteral("查寻电子病例字段.sql"));
    QVERIFY2(found.ok(), found.ok() ? "" : qPrintable(found.error().logText()));
    QCOMPARE(found.value().value_or(QStringLiteral("<none>")), QStringLiteral("case-7"));
    QVERIFY(QFileInfo::exists(inspection.filePath(QStringLiteral("查寻电子病例字段.sql"))));

    // A value that matches nothing finds nothing (it is a value, never SQL).
    const Result<std::optional<QString>> none = repository.lookUp(entry.value()->statement, QStringLiteral("x' OR 1=1 --"));
    QVERIFY(none.ok());
    QVERIFY(!none.value().has_value());
    // An unknown entry name is not an error: it is ok with an empty optional.
    QVERIFY(!repository.entry(QStringLiteral("LIS")).value().has_value());
}

void tst_ViewerLinks::statementsRefused_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("not a select") << QStringLiteral("delete from patient where id =");
    QTest::newRow("second statement") << QStringLiteral("select 1; drop table patient; select 1 where 1 =");
    // The "--" would turn everything after it, including the value added later, into a comment.
    QTest::newRow("comment swallowing the value") << QStringLiteral("select a from b -- where c =");
    // A statement that brings its own named placeholder is refused as well.
    QTest::newRow("own placeholder") << QStringLiteral("select a from b where c = :value and d =");
    // An empty statement is refused with the same code.
    QTest::newRow("empty") << QString();
}

void tst_ViewerLinks::statementsRefused()
{
    QFETCH(QString, statement);
    // boundStatement is static, so these checks need no database.
    const Result<QString> bound = ViewerRepository::boundStatement(statement);
    QVERIFY(!bound.ok());
    QCOMPARE(bound.error().code, ErrorCode::DictionaryStatementRefused);
}

void tst_ViewerLinks::address_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("url");
    QTest::newRow("value appended") << QStringLiteral("http://pacs.example/view?acc=") << QStringLiteral("CS0001")
                                    << QStringLiteral("http://pacs.example/view?acc=CS0001");
    // Worked: & becomes %26, = becomes %3D and # becomes %23, so "P1&admin=1#x" stays the single
    // value of pid.
    QTest::newRow("value cannot add parameters") << QStringLiteral("https://pacs.example/v?pid=")
                                                 << QStringLiteral("P1&admin=1#x")
                                                 << QStringLiteral("https://pacs.example/v?pid=P1%26admin%3D1%23x");
    // Each / becomes %2F, so the dots stay part of the last path segment.
    QTest::newRow("value cannot change the path") << QStringLiteral("http://pacs.example/p/") << QStringLiteral("../../etc")
                                                  << QStringLiteral("http://pacs.example/p/..%2F..%2Fetc");
    // The value is UTF-8 encoded and then escaped byte by byte: 张 is E5 BC A0 and 三 is E4 B8 89.
    QTest::newRow("Chinese value") << QStringLiteral("http://pacs.example/?n=") << QStringLiteral("张三")
                                   << QStringLiteral("http://pacs.example/?n=%E5%BC%A0%E4%B8%89");
    // An empty expected url marks a row that must be refused; the value column is then irrelevant.
    QTest::newRow("a program is refused") << QStringLiteral("file:///usr/bin/xterm") << QString() << QString();
    QTest::newRow("a Windows program is refused") << QStringLiteral("c:\\pacs\\viewer.exe ") << QStringLiteral("1") << QString();
    QTest::newRow("no host") << QStringLiteral("http:///x") << QString() << QString();
}

void tst_ViewerLinks::address()
{
    QFETCH(QString, prefix);
    QFETCH(QString, value);
    QFETCH(QString, url);
    const Result<QUrl> address = ViewerLinks::address(prefix, value);
    // ok must be true exactly when a url is expected, and a refusal must carry
    // ViewerAddressRefused.
    QCOMPARE(address.ok(), !url.isEmpty());
    if (address.ok())
        QCOMPARE(address.value().toString(QUrl::FullyEncoded), url);
    else
        QCOMPARE(address.error().code, ErrorCode::ViewerAddressRefused);
}

QTEST_GUILESS_MAIN(tst_ViewerLinks)
#include "tst_ViewerLinks.moc"
