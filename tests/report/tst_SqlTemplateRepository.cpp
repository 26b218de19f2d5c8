/*
 * Tests SqlTemplateRepository, which reads the template tree from table 常见病变 and each part's
 * default template from 脏器列表1, and TemplateTree, which wraps it. Most data functions add one row
 * per backend from DatabaseFixture. The cases build rows through the exec helper and then read
 * them back through the repository. They also check that a closed connection gives errors rather
 * than empty results, and that TemplateDemoData::install fills both tables once and adds nothing
 * when run again. The last case goes through Station and the Tdm data module, which open the
 * template connection from the link file model.udl and may record a message.
 */
#include "report/SqlTemplateRepository.h"

#include "app/Messages.h"
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "report/ChoiceMarkup.h"
#include "report/TemplateDemoData.h"
#include "report/TemplateTree.h"
#include "support/DatabaseFixture.h"
#include "support/MessageRecorder.h"

#include <QFile>
#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

using sd::test::MessageRecorder;

namespace {

// Binds each name/value pair to the placeholder of that name, then runs the statement. The
// returned Status is used directly as the QVERIFY condition.
Status exec(DbConnection &connection, const QString &sql, const QList<QPair<QString, QVariant>> &values = {})
{
    SqlStatement statement(connection, QStringLiteral("test"), sql);
    for (const auto &[name, value] : values)
        statement.bind(name, value);
    return statement.exec();
}

// Returns -1 when the statement fails or yields no row, so a failed query shows up as a wrong
// count in QCOMPARE. The table name is joined into the SQL text, so callers pass only fixed table
// names.
int count(DbConnection &connection, const QString &table)
{
    SqlStatement statement(connection, QStringLiteral("count"), QStringLiteral("SELECT count(*) AS n FROM ") + table);
    return statement.exec().ok() && statement.next() ? statement.integer(QStringLiteral("n")) : -1;
}

} // namespace

class tst_SqlTemplateRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void childrenAndTexts_data() { DatabaseFixture::addBackendRows(); }
    void childrenAndTexts();
    void defaultTemplate_data();
    void defaultTemplate();
    void closedConnectionIsAnError();
    void demoTemplates_data() { DatabaseFixture::addBackendRows(); }
    void demoTemplates();
    void throughTheDataModule_data();
    void throughTheDataModule();
};

// zid values are assigned by the database, so the liver's zid is read back through the repository
// before its children can point to it with fid.
void tst_SqlTemplateRepository::childrenAndTexts()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    const QString insert = QStringLiteral("INSERT INTO 常见病变 (fid, 疾病名称, 超声表现, 超声诊断) VALUES (:fid, :name, :f, :i)");
    // fid 0 makes the row a root.
    QVERIFY(exec(db, insert, {{"fid", 0}, {"name", QStringLiteral("肝脏")}, {"f", QVariant()}, {"i", QVariant()}}));
    SqlTemplateRepository repository(db);
    // At this point 肝脏 is the only root, so first() is that row.
    const int liver = repository.children(0).value().first().zid;
    QVERIFY(exec(db, insert, {{"fid", liver}, {"name", QStringLiteral("脂肪肝")}, {"f", QStringLiteral("肝脏[增大|正常]")},
                              {"i", QVariant()}}));
    // A caption that would break a statement built from text comes back intact.
    QVERIFY(exec(db, insert, {{"fid", liver}, {"name", QStringLiteral("肝'); --")}, {"f", QString()}, {"i", QString()}}));
    // The second root is added after the children, so the root order checked below cannot come
    // from insertion order.
    QVERIFY(exec(db, insert, {{"fid", 0}, {"name", QStringLiteral("胆囊")}, {"f", QVariant()}, {"i", QVariant()}}));

    TemplateTree tree(&repository);
    const Result<QList<TemplateNode>> roots = tree.roots();
    QVERIFY(roots.ok());
    QCOMPARE(roots.value().size(), 2);
    QCOMPARE(roots.value().first().caption, QStringLiteral("胆囊")); // dan before gan
    // Both children are expected, including the caption with a quote and a comment marker, which
    // shows the fid filter does not depend on the caption.
    const Result<QList<TemplateNode>> children = tree.children(liver);
    QVERIFY(children.ok());
    QCOMPARE(children.value().size(), 2);
    int fattyLiver = 0;
    for (const TemplateNode &node : children.value()) {
        QCOMPARE(node.fid, liver);
        if (node.caption == QStringLiteral("脂肪肝"))
            fattyLiver = node.zid;
    }
    QVERIFY(fattyLiver > 0);

    const Result<TemplateTexts> texts = repository.texts(fattyLiver);
    QVERIFY(texts.ok());
    QCOMPARE(texts.value().findings, QStringLiteral("肝脏[增大|正常]"));
    QVERIFY(texts.value().impression.isEmpty()); // NULL reads as empty
    // The liver row was inserted with NULL findings and impression, so its texts come back ok but
    // empty.
    QVERIFY(repository.texts(liver).value().isEmpty());
    // A zid with no row is an error with code DbNotFound, not an empty TemplateTexts.
    QCOMPARE(repository.texts(99999).error().code, ErrorCode::DbNotFound);
}

// Crosses every backend with every row. stored is the DefaultMod text saved for 肝脏, asked is the
// part looked up, and zid -1 means "no default". For example, " 12 " and " 肝脏 " both still give
// 12, while "abc", "", "-1" or the unlisted 脾脏 give -1.
void tst_SqlTemplateRepository::defaultTemplate_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("zid");

    struct Row
    {
        const char *tag;
        const char *stored;
        const char *asked;
        int zid;
    };
    const Row rows[] = {
        {"number", "12", "肝脏", 12},          {"blanks around", " 12 ", "肝脏", 12},
        {"asked with blanks", "12", " 肝脏 ", 12}, {"empty", "", "肝脏", -1},
        {"minus one", "-1", "肝脏", -1},       {"not a number", "abc", "肝脏", -1},
        {"part not listed", "12", "脾脏", -1},
    };
    for (const QString &backend : DatabaseFixture::backends()) {
        for (const Row &row : rows) {
            QTest::addRow("%s/%s", qPrintable(backend), row.tag)
                << backend << QString::fromUtf8(row.stored) << QString::fromUtf8(row.asked) << row.zid;
        }
    }
}

void tst_SqlTemplateRepository::defaultTemplate()
{
    QFETCH(QString, stored);
    QFETCH(QString, asked);
    QFETCH(int, zid);

    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    QVERIFY(exec(fixture.connection(), QStringLiteral("INSERT INTO 脏器列表1 (脏器, DefaultMod) VALUES (:part, :mod)"),
                 {{"part", QStringLiteral("肝脏")}, {"mod", stored}}));
    SqlTemplateRepository repository(fixture.connection());
    // Even the -1 cases must report ok, so a missing or unparsable default is a value, not an
    // error.
    const Result<int> found = repository.defaultTemplate(asked);
    QVERIFY(found.ok());
    QCOMPARE(found.value(), zid);
}

void tst_SqlTemplateRepository::closedConnectionIsAnError()
{
    // A default-constructed DbConnection is never opened. Only children() is checked for the exact
    // code DbConnectFailed; the other calls only have to fail.
    DbConnection closed;
    SqlTemplateRepository repository(closed);
    QCOMPARE(repository.children(0).error().code, ErrorCode::DbConnectFailed);
    QVERIFY(!repository.texts(1).ok());
    QVERIFY(!repository.defaultTemplate(QStringLiteral("肝脏")).ok());
    TemplateTree tree(&repository);
    // The tree passes the repository's failure through instead of returning an empty list.
    QVERIFY(!tree.roots().ok());
}

void tst_SqlTemplateRepository::demoTemplates()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    // A part that is already listed keeps its row and gets the link.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO 脏器列表1 (脏器, DefaultMod) VALUES ('肝脏', '-1')")));
    const Result<int> installed = TemplateDemoData::install(db);
    QVERIFY2(installed.ok(), qPrintable(installed.ok() ? QString() : installed.error().logText()));
    // install returns the number of template rows it inserted. Parts are counted as rows of 脏器列表1,
    // so the pre-inserted 肝脏 was not added a second time.
    QCOMPARE(installed.value(), int(TemplateDemoData::rows().size()));
    QCOMPARE(count(db, QStringLiteral("常见病变")), int(TemplateDemoData::rows().size()));
    QCOMPARE(count(db, QStringLiteral("脏器列表1")), int(TemplateDemoData::parts().size()));

    // Running it again changes nothing.
    const Result<int> again = TemplateDemoData::install(db);
    QVERIFY(again.ok());
    QCOMPARE(again.value(), 0);
    QCOMPARE(count(db, QStringLiteral("常见病变")), int(TemplateDemoData::rows().size()));

    SqlTemplateRepository repository(db);
    TemplateTree tree(&repository);
    // The demo data has seven roots.
    QCOMPARE(tree.roots().value().size(), 7);
    int withChoices = 0;
    for (const TemplateDemoPart &part : TemplateDemoData::parts()) {
        // Every demo part must link to a real template (zid > 0) whose texts are not empty.
        const Result<int> zid = repository.defaultTemplate(part.part);
        QVERIFY(zid.ok() && zid.value() > 0);
        const Result<TemplateTexts> texts = repository.texts(zid.value());
        QVERIFY(texts.ok());
        QVERIFY2(!texts.value().isEmpty(), qPrintable(part.part));
        if (!ChoiceMarkup::scan(texts.value().findings).isEmpty())
            ++withChoices;
    }
    // At least five of the default findings must contain choice markup that ChoiceMarkup::scan
    // finds.
    QVERIFY(withChoices >= 5);
}

// Three link states per backend: "good" is a link file written by the fixture, an empty link means
// no model.udl at all, and "bad" is a link to a SQLite file that does not exist. Only the bad link
// is expected to produce a message; a missing link fails without one.
void tst_SqlTemplateRepository::throughTheDataModule_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("message");

    for (const QString &backend : DatabaseFixture::backends()) {
        QTest::addRow("%s/good link", qPrintable(backend)) << backend << QStringLiteral("good") << true << false;
        QTest::addRow("%s/missing link", qPrintable(backend)) << backend << QString() << false << false;
        QTest::addRow("%s/failing link", qPrintable(backend)) << backend << QStringLiteral("bad") << false << true;
    }
}

// The station folder gets the main link sonodesk.udl from the fixture. The template connection
// comes from model.udl beside it.
void tst_SqlTemplateRepository::throughTheDataModule()
{
    QFETCH(QString, link);
    QFETCH(bool, connected);
    QFETCH(bool, message);

    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    QVERIFY(TemplateDemoData::install(fixture.connection()).ok());
    const QString folder = fixture.folder() + QStringLiteral("/station");
    QVERIFY(Station::initFolder(folder).ok());
    QVERIFY(fixture.writeLinkFile(folder + QStringLiteral("/sonodesk.udl")).ok());
    const QString templateLink = folder + QStringLiteral("/model.udl");
    // Removed first, so the missing-link row has no file even if one already exists there.
    QFile::remove(templateLink);
    if (link == QStringLiteral("good")) {
        QVERIFY(fixture.writeLinkFile(templateLink).ok());
    } else if (link == QStringLiteral("bad")) {
        QFile file(templateLink);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[oledb]\r\nProvider=SQLite;Data Source=missing/templates.db\r\n");
    }

    // Recording starts before station.open and dm.create, so messages raised while connecting are
    // captured.
    MessageRecorder messages;
    Station station;
    QVERIFY(station.open(folder).ok());
    Tdm dm(station);
    QVERIFY(dm.create(false).ok());
    // modconnect() is the connection opened from model.udl. When that link fails, the repository
    // sees an unopened connection.
    SqlTemplateRepository repository(dm.modconnect());
    TemplateTree tree(&repository);
    const Result<QList<TemplateNode>> roots = tree.roots();
    QCOMPARE(roots.ok(), connected);
    if (connected)
        QCOMPARE(roots.value().size(), 7);
    // The expected message contains the full path of model.udl.
    const QStringList expected = message ? QStringList{QStringLiteral("模板路径不正确!请检查") + templateLink + QStringLiteral("是否存在!")}
                                         : QStringList{};
    QCOMPARE(messages.texts, expected);

    // "R" closes and reopens the connection the same way.
    messages.texts.clear();
    // reopenTemplate returns whether the reconnection succeeded and must raise exactly the same
    // message again.
    QCOMPARE(dm.reopenTemplate(), connected);
    QCOMPARE(tree.roots().ok(), connected);
    QCOMPARE(messages.texts, expected);
}

QTEST_GUILESS_MAIN(tst_SqlTemplateRepository)
#include "tst_SqlTemplateRepository.moc"
