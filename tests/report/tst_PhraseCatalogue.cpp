/*
 * Tests PhraseCatalogue, which lists classes and reads, adds, updates and removes rows of the
 * citiao table over a DbConnection, together with PhraseDemoData, which installs demonstration
 * rows and writes demonstration files. Most tests open a fresh database through DatabaseFixture,
 * seed rows, and then check ok() on each Result before reading its value(). Symbol entries store
 * RTF that RtfCodec turns into a QTextDocument, and that document is compared with the entry's
 * name. The file test runs in a temporary directory and checks that a file that already exists
 * keeps its content.
 */
#include "report/PhraseCatalogue.h"

#include "app/SqlStatement.h"
#include "core/LineListFile.h"
#include "report/PhraseDemoData.h"
#include "report/rtf/RtfCodec.h"
#include "support/DatabaseFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// Binds each name/value pair to the prepared statement and returns the execution Status, so
// callers can test it with QVERIFY.
Status exec(DbConnection &connection, const QString &sql, const QList<QPair<QString, QVariant>> &values = {})
{
    SqlStatement statement(connection, QStringLiteral("test"), sql);
    for (const auto &[name, value] : values)
        statement.bind(name, value);
    return statement.exec();
}

// Inserts straight into citiao without going through PhraseCatalogue, so class texts with blanks,
// or a NULL class, are stored exactly as given. A QVERIFY failure here returns only from this
// helper.
void addPhrase(DbConnection &db, const QVariant &className, const QString &value)
{
    QVERIFY(exec(db, QStringLiteral("INSERT INTO citiao (cvalue, c_Class) VALUES (:v, :c)"),
                 {{"v", value}, {"c", className}}));
}

// Keeps the entries' order, so comparisons against these lists also check the order of the rows.
QStringList values(const QList<CatalogueEntry> &entries)
{
    QStringList texts;
    for (const CatalogueEntry &entry : entries)
        texts.append(entry.value);
    return texts;
}

} // namespace

class tst_PhraseCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classesAreTrimmedAndOrdered_data() { DatabaseFixture::addBackendRows(); }
    void classesAreTrimmedAndOrdered();
    void changesByIdAndGoneRows_data();
    void changesByIdAndGoneRows();
    void closedConnectionIsAnError();
    void demoCatalogue_data() { DatabaseFixture::addBackendRows(); }
    void demoCatalogue();
    void demoFiles();
};

// Classes saved with and without trailing blanks are one class; the list does not
// depend on the order the back end returns distinct values in.
void tst_PhraseCatalogue::classesAreTrimmedAndOrdered()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    addPhrase(db, QStringLiteral("胆囊"), QStringLiteral("胆囊大小正常"));
    addPhrase(db, QStringLiteral("肝脏  "), QStringLiteral("肝脏形态正常"));
    addPhrase(db, QStringLiteral("Abd"), QStringLiteral("腹腔未见积液"));
    addPhrase(db, QStringLiteral("肝脏"), QStringLiteral("肝内回声均匀"));
    // Of the six rows, the class that is all blanks and the NULL class are expected to be left
    // out, and "肝脏  " merges with "肝脏", leaving three classes.
    addPhrase(db, QStringLiteral("  "), QStringLiteral("无类"));
    addPhrase(db, QVariant(QMetaType(QMetaType::QString)), QStringLiteral("空类"));

    PhraseCatalogue catalogue(db, PhraseCatalogue::Kind::Phrases);
    const Result<QStringList> classes = catalogue.classes();
    QVERIFY2(classes.ok(), qPrintable(classes ? QString() : classes.error().logText()));
    // 肝 U+809D before 胆 U+80C6 (a pinyin collation would put 胆 first).
    QCOMPARE(classes.value(), (QStringList{QStringLiteral("Abd"), QStringLiteral("肝脏"), QStringLiteral("胆囊")}));

    // The class is asked for here as stored without blanks; the later query adds a trailing blank,
    // which must be trimmed too.
    const Result<QList<CatalogueEntry>> liver = catalogue.entries(QStringLiteral("肝脏"));
    QVERIFY(liver.ok());
    // The row saved under "肝脏  " is included, and the rows come back in the order they were added.
    QCOMPARE(values(liver.value()), (QStringList{QStringLiteral("肝脏形态正常"), QStringLiteral("肝内回声均匀")}));
    // Asking twice gives the same rows.
    QCOMPARE(values(catalogue.entries(QStringLiteral("肝脏 ")).value()), values(liver.value()));
}

void tst_PhraseCatalogue::changesByIdAndGoneRows_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("kind");
    // Each backend gets one row per kind, so phrases and symbols go through the same steps.
    for (const QString &backend : DatabaseFixture::backends()) {
        QTest::addRow("%s/phrases", qPrintable(backend)) << backend << int(PhraseCatalogue::Kind::Phrases);
        QTest::addRow("%s/symbols", qPrintable(backend)) << backend << int(PhraseCatalogue::Kind::Symbols);
    }
}

// Values are bound (a quote is kept), an update or delete touches only its row, and a
// row another station removed is reported as gone instead of failing silently.
void tst_PhraseCatalogue::changesByIdAndGoneRows()
{
    QFETCH(int, kind);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    PhraseCatalogue catalogue(fixture.connection(), PhraseCatalogue::Kind(kind));
    const bool symbols = PhraseCatalogue::Kind(kind) == PhraseCatalogue::Kind::Symbols;

    CatalogueEntry first;
    // The quote and SQL text must come back unchanged at the comparison below, which holds only if
    // the value is bound and not spliced into the statement.
    first.value = QStringLiteral("O'Brien'); DELETE FROM citiao; --");
    // Only symbols carry a name. For phrases the empty name compares equal whether it reads back
    // null or empty.
    first.name = symbols ? QStringLiteral("cm2") : QString();
    first.className = QStringLiteral("单位");
    QVERIFY(catalogue.add(first));
    CatalogueEntry second = first;
    second.value = QStringLiteral("mmHg");
    second.name = symbols ? QStringLiteral("mmHg") : QString();
    QVERIFY(catalogue.add(second));

    // Both rows are under the same class and come back in the order they were added, with distinct
    // ids.
    QList<CatalogueEntry> rows = catalogue.entries(QStringLiteral("单位")).value();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).value, first.value);
    QCOMPARE(rows.at(0).name, first.name);
    QVERIFY(rows.at(0).id != rows.at(1).id);

    // The copy keeps row 0's id, so update targets that row, and the move to "流量" leaves only
    // "mmHg" under "单位".
    CatalogueEntry changed = rows.at(0);
    changed.value = QStringLiteral("ml/min");
    changed.name = symbols ? QStringLiteral("ml/min") : QString();
    changed.className = QStringLiteral("流量");
    // ok() means the statement ran, and value() tells whether a row was changed.
    const Result<bool> updated = catalogue.update(changed);
    QVERIFY(updated.ok());
    QVERIFY(updated.value());
    QCOMPARE(values(catalogue.entries(QStringLiteral("流量")).value()), QStringList{QStringLiteral("ml/min")});
    QCOMPARE(values(catalogue.entries(QStringLiteral("单位")).value()), QStringList{QStringLiteral("mmHg")});

    // Another station deletes the row; this station's change then affects nothing.
    QVERIFY(catalogue.remove(changed.id).value());
    // Both calls still succeed but return false, because no row has that id any more.
    QCOMPARE(catalogue.update(changed).value(), false);
    QCOMPARE(catalogue.remove(changed.id).value(), false);
    // The only row left is "mmHg", so the "流量" class no longer appears and classes are read from
    // existing rows.
    QCOMPARE(catalogue.classes().value(), QStringList{QStringLiteral("单位")});
}

void tst_PhraseCatalogue::closedConnectionIsAnError()
{
    // A DbConnection that was never opened makes each call return an error instead of a value.
    DbConnection closed;
    PhraseCatalogue catalogue(closed, PhraseCatalogue::Kind::Symbols);
    QVERIFY(!catalogue.classes().ok());
    QVERIFY(!catalogue.add(CatalogueEntry{}).ok());
    QVERIFY(!catalogue.remove(1).ok());
}

// The demonstration rows go in once; every stored symbol reads back as the text the
// grid shows, with its raised or lowered part.
void tst_PhraseCatalogue::demoCatalogue()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    // install returns how many rows it added, and a second call adds none, so rows already present
    // are skipped.
    const Result<int> added = PhraseDemoData::install(db);
    QVERIFY2(added.ok(), qPrintable(added ? QString() : added.error().logText()));
    QCOMPARE(added.value(), int(PhraseDemoData::phrases().size() + PhraseDemoData::symbols().size()));
    QCOMPARE(PhraseDemoData::install(db).value(), 0);

    PhraseCatalogue phrases(db, PhraseCatalogue::Kind::Phrases);
    // The demo data yields four phrase classes and two symbol classes.
    QCOMPARE(phrases.classes().value().size(), 4);
    PhraseCatalogue symbols(db, PhraseCatalogue::Kind::Symbols);
    int scripted = 0;
    const QStringList classes = symbols.classes().value();
    QCOMPARE(classes.size(), 2);
    for (const QString &className : classes) {
        const QList<CatalogueEntry> entries = symbols.entries(className).value();
        for (const CatalogueEntry &entry : entries) {
            QTextDocument document;
            // Each entry's value holds RTF text whose first block must read exactly as the entry's
            // name.
            QVERIFY(RtfCodec::toDocument(entry.value.toUtf8(), &document).ok());
            QCOMPARE(document.firstBlock().text(), entry.name);
            // Counts fragments raised or lowered from the baseline; across all demo symbols there
            // must be at least six.
            for (QTextBlock::iterator it = document.firstBlock().begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().verticalAlignment() != QTextCharFormat::AlignNormal)
                    ++scripted;
            }
        }
    }
    QVERIFY(scripted >= 6);
}

// The demo files are written in the stations' form and every line survives it; files
// that exist are kept.
void tst_PhraseCatalogue::demoFiles()
{
    QTemporaryDir station;
    const QString custom = QDir(station.path()).filePath(QStringLiteral("特殊符号/自定义符号.kvr"));
    QVERIFY(QDir(station.path()).mkpath(QStringLiteral("特殊符号")));
    // A file written before writeFiles runs, with the single line "我的", which must survive.
    LineListFile mine(custom);
    mine.setLines({QStringLiteral("我的")});
    QVERIFY(mine.save());

    const Result<QStringList> written = PhraseDemoData::writeFiles(station.path());
    QVERIFY2(written.ok(), qPrintable(written ? QString() : written.error().logText()));
    // Six files are reported as written, and the existing custom file is not among them.
    QCOMPARE(written.value().size(), 6);
    QVERIFY(!written.value().contains(QStringLiteral("特殊符号/自定义符号.kvr")));
    QCOMPARE(LineListFile::load(custom).value().lines(), QStringList{QStringLiteral("我的")});
    // Each other demo symbol file is reloaded and must be GBK-encoded, with the same lines
    // PhraseDemoData holds.
    for (const auto &[name, lines] : PhraseDemoData::symbolFiles()) {
        if (name == QStringLiteral("自定义符号.kvr"))
            continue;
        const Result<LineListFile> file =
            LineListFile::load(QDir(station.path()).filePath(QStringLiteral("特殊符号/") + name));
        QVERIFY(file.ok());
        QCOMPARE(file.value().encoding(), LineListFile::Encoding::Gbk);
        QCOMPARE(file.value().lines(), lines);
    }
}

QTEST_MAIN(tst_PhraseCatalogue)
#include "tst_PhraseCatalogue.moc"
