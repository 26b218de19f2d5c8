#include "report/SqlTemplateRepository.h"

#include "report/ChoiceMarkup.h"
#include "report/TemplateDemoData.h"
#include "report/TemplateTree.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace sd;

namespace {

const QString connectionName = QStringLiteral("tst_SqlTemplateRepository");

} // namespace

class tst_SqlTemplateRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void childrenAndTexts();
    void defaultTemplate_data();
    void defaultTemplate();
    void closedConnectionIsAnError();
    void demoTemplates();

private:
    void exec(const QString &sql, const QVariantList &values = {});
};

void tst_SqlTemplateRepository::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(QSqlDatabase::database(connectionName));
    QVERIFY(query.prepare(sql));
    for (const QVariant &value : values)
        query.addBindValue(value);
    QVERIFY2(query.exec(), qPrintable(sql));
}

void tst_SqlTemplateRepository::init()
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    database.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(database.open());
    exec(QStringLiteral("CREATE TABLE 常见病变 (zid INTEGER PRIMARY KEY AUTOINCREMENT, fid INTEGER, 疾病名称 TEXT, "
                        "超声表现 TEXT, 超声诊断 TEXT, 脏器 TEXT)"));
    exec(QStringLiteral("CREATE TABLE 脏器列表1 (zid INTEGER PRIMARY KEY AUTOINCREMENT, 脏器 TEXT, DefaultMod TEXT, "
                        "DisPlayIndex INTEGER)"));
}

void tst_SqlTemplateRepository::cleanup()
{
    QSqlDatabase::database(connectionName, false).close();
    QSqlDatabase::removeDatabase(connectionName);
}

void tst_SqlTemplateRepository::childrenAndTexts()
{
    exec(QStringLiteral("INSERT INTO 常见病变 (zid, fid, 疾病名称) VALUES (1, 0, '肝脏')"));
    exec(QStringLiteral("INSERT INTO 常见病变 (zid, fid, 疾病名称, 超声表现, 超声诊断) VALUES (2, 1, ?, ?, NULL)"),
         {QStringLiteral("脂肪肝"), QStringLiteral("肝脏[增大|正常]")});
    exec(QStringLiteral("INSERT INTO 常见病变 (zid, fid, 疾病名称) VALUES (3, 0, '胆囊')"));
    // A caption that would break a statement built from text must come back intact.
    exec(QStringLiteral("INSERT INTO 常见病变 (zid, fid, 疾病名称) VALUES (4, 1, ?)"), {QStringLiteral("肝'); --")});

    SqlTemplateRepository repository(connectionName);
    const Result<QList<TemplateNode>> roots = repository.children(0);
    QVERIFY(roots.ok());
    QCOMPARE(roots.value().size(), 2);
    const Result<QList<TemplateNode>> children = repository.children(1);
    QVERIFY(children.ok());
    QList<TemplateNode> sorted = children.value();
    TemplateTree::sortNodes(sorted);
    QCOMPARE(sorted.size(), 2);
    QVERIFY(sorted.contains(TemplateNode{4, 1, QStringLiteral("肝'); --")}));

    const Result<TemplateTexts> texts = repository.texts(2);
    QVERIFY(texts.ok());
    QCOMPARE(texts.value().findings, QStringLiteral("肝脏[增大|正常]"));
    QVERIFY(texts.value().impression.isEmpty()); // NULL reads as empty
    QVERIFY(repository.texts(1).value().isEmpty());
    QCOMPARE(repository.texts(99).error().code, ErrorCode::DbNotFound);
}

void tst_SqlTemplateRepository::defaultTemplate_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("zid");

    QTest::newRow("number") << QStringLiteral("12") << QStringLiteral("肝脏") << 12;
    QTest::newRow("blanks around") << QStringLiteral(" 12 ") << QStringLiteral("肝脏") << 12;
    QTest::newRow("asked with blanks") << QStringLiteral("12") << QStringLiteral(" 肝脏 ") << 12;
    QTest::newRow("empty") << QString() << QStringLiteral("肝脏") << -1;
    QTest::newRow("minus one") << QStringLiteral("-1") << QStringLiteral("肝脏") << -1;
    QTest::newRow("not a number") << QStringLiteral("abc") << QStringLiteral("肝脏") << -1;
    QTest::newRow("part not listed") << QStringLiteral("12") << QStringLiteral("脾脏") << -1;
}

void tst_SqlTemplateRepository::defaultTemplate()
{
    QFETCH(QString, stored);
    QFETCH(QString, asked);
    QFETCH(int, zid);

    exec(QStringLiteral("INSERT INTO 脏器列表1 (脏器, DefaultMod) VALUES ('肝脏', ?)"), {stored});
    SqlTemplateRepository repository(connectionName);
    const Result<int> found = repository.defaultTemplate(asked);
    QVERIFY(found.ok());
    QCOMPARE(found.value(), zid);
}

void tst_SqlTemplateRepository::closedConnectionIsAnError()
{
    QSqlDatabase::database(connectionName).close();
    SqlTemplateRepository repository(connectionName);
    QVERIFY(!repository.children(0).ok());
    QVERIFY(!repository.texts(1).ok());
    QVERIFY(!repository.defaultTemplate(QStringLiteral("肝脏")).ok());
}

void tst_SqlTemplateRepository::demoTemplates()
{
    // A part that is already listed keeps its row and gets the link.
    exec(QStringLiteral("INSERT INTO 脏器列表1 (脏器, DefaultMod) VALUES ('肝脏', '-1')"));
    const Status installed = TemplateDemoData::install(connectionName);
    QVERIFY2(installed.ok(), qPrintable(installed.ok() ? QString() : installed.error().logText()));

    SqlTemplateRepository repository(connectionName);
    TemplateTree tree(&repository);
    const Result<QList<TemplateNode>> roots = tree.roots();
    QVERIFY(roots.ok());
    QCOMPARE(roots.value().size(), 7);

    QSqlQuery count(QSqlDatabase::database(connectionName));
    QVERIFY(count.exec(QStringLiteral("SELECT COUNT(*) FROM 脏器列表1 WHERE 脏器 = '肝脏'")) && count.next());
    QCOMPARE(count.value(0).toInt(), 1);

    int withChoices = 0;
    for (const TemplateDemoPart &part : TemplateDemoData::parts()) {
        const Result<int> zid = repository.defaultTemplate(part.part);
        QVERIFY(zid.ok() && zid.value() > 0);
        const Result<TemplateTexts> texts = repository.texts(zid.value());
        QVERIFY(texts.ok());
        QVERIFY2(!texts.value().isEmpty(), qPrintable(part.part));
        if (!ChoiceMarkup::scan(texts.value().findings).isEmpty())
            ++withChoices;
    }
    QVERIFY(withChoices >= 5);
}

QTEST_GUILESS_MAIN(tst_SqlTemplateRepository)
#include "tst_SqlTemplateRepository.moc"
