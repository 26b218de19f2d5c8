/*
 * Tests how MeasurementRecord ties a MeasurementPage to a RecordLifecycle, so the grid, memo and
 * Word table are saved with a patient record and restored from it. Fixture::open builds, in order,
 * the station files, the Station, the connection, the number rule, a RecordContext, the lifecycle
 * with a RecordHookPart, two grid templates, the page and the joined record. Each step needs the
 * ones before it, and the first failing Status is returned. Each test then drives CreateRecord,
 * SaveRecord and OpenRecord. It checks the patient table's columns and the CeLiang files in the
 * current examination's image folder.
 */
#include "app/DbConnection.h"
#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "records/CurrentExamination.h"
#include "records/ExaminationNumbers.h"
#include "records/RecordLifecycle.h"
#include "report/MeasurementGridView.h"
#include "report/MeasurementKeys.h"
#include "report/MeasurementPage.h"
#include "report/rtf/RtfCodec.h"
#include "support/DatabaseFixture.h"
#include "support/RecordHookPart.h"
#include "support/RecordStationFiles.h"
#include "window/features/measurements/MeasurementRecord.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>

#include <memory>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// Reads any column of the patient row by name. A failed query or a missing row gives "<no row>",
// so it never looks like an emptied column.
QString column(DbConnection &db, qlonglong id, const QString &name)
{
    SqlStatement select(db, QStringLiteral("column"), QStringLiteral("SELECT * FROM patient WHERE id = :id"));
    select.bind(QStringLiteral("id"), id);
    if (!select.exec() || !select.next())
        return QStringLiteral("<no row>");
    return select.text(name);
}

// An unreadable file gives "<missing>", so a removed file never compares equal to empty contents.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A template of two labelled values, 200 x 20+48 pixels as a picture.
MeasurementGrid heartTemplate(const QString &title)
{
    // A 2 x 2 grid with column 0 120 wide. Both labels in column 0 are locked, so only column 1
    // takes values; cell (1, 1) is where the tests type. The two templates differ only in their
    // title.
    MeasurementGrid grid(2, 2);
    grid.setColumnWidth(0, 120);
    grid.cellAt(0, 0)->text = title;
    grid.cellAt(0, 0)->locked = true;
    grid.cellAt(1, 0)->text = QStringLiteral("左室内径");
    grid.cellAt(1, 0)->locked = true;
    return grid;
}

// One station with its record lifecycle and the measurement page joined to it; the
// form is a plain value the test sets.
struct Fixture
{
    // Holds the station files, images, videos and the 测量 templates. It is removed when the fixture
    // goes.
    QTemporaryDir folder;
    Station station;
    DbConnection connection;
    std::unique_ptr<ExaminationNumbers> numbers;
    TLoginQX user;
    CurrentExamination examination;
    std::unique_ptr<RecordLifecycle> lifecycle;
    test::RecordHookPart part;
    PatientRecord form;
    std::unique_ptr<MeasurementPage> page;
    // Members are destroyed in reverse order, so record and page go before lifecycle, and
    // lifecycle goes before the part and examination it refers to.
    std::unique_ptr<MeasurementRecord> record;

    Status open(const DbLink &link)
    {
        if (Status written = test::writeRecordStationFiles(folder.path(), station.settings()); !written)
            return written;
        if (Status opened = station.open(folder.path()); !opened)
            return opened;
        // Declares the measurement keys that tests later write through station.settings().
        station.declarations().add(measurementKeys());
        if (Status opened = connection.open(link); !opened)
            return opened;
        numbers = std::make_unique<ExaminationNumbers>(station.settings(), connection);
        // The number rule must load before the lifecycle, because context.numbers points at it.
        if (Status rule = numbers->LoadNumberRule(); !rule)
            return rule;
        user.name = QStringLiteral("张医生");
        user.number = QStringLiteral("7");
        user.B_DengJi = true;
        user.B_EditReport = true;
        RecordContext context;
        context.main = &connection;
        context.log = &station.log();
        context.user = &user;
        context.numbers = numbers.get();
        context.roomName = QStringLiteral("超声一室");
        context.stationFolder = folder.path();
        context.roots.localImagePath = folder.filePath(QStringLiteral("images"));
        context.roots.localVideoPath = folder.filePath(QStringLiteral("videos"));
        lifecycle = std::make_unique<RecordLifecycle>(std::move(context), examination);
        lifecycle->addPart(&part);
        // The record's form is the plain member form. readForm returns it and showForm overwrites
        // it, so tests can set f.form.jianchapart directly before a save.
        part.readForm = [this] { return form; };
        part.showForm = [this](const PatientRecord &shown) { form = shown; };
        part.reportFormat = [] { return QStringLiteral("a4.fr3"); };

        const QString templates = folder.filePath(QStringLiteral("测量"));
        QDir().mkpath(templates);
        // Writes 心脏.tab and 产科.tab before the page is built, so the page finds both templates in
        // its folder.
        if (Status saved = heartTemplate(QStringLiteral("心脏")).save(templates + QStringLiteral("/心脏.tab")); !saved)
            return saved;
        if (Status saved = heartTemplate(QStringLiteral("产科")).save(templates + QStringLiteral("/产科.tab")); !saved)
            return saved;
        page = std::make_unique<MeasurementPage>(templates);
        record = std::make_unique<MeasurementRecord>(*page, station);
        // Joins only after the lifecycle and examination exist, so the page saves and loads with
        // the record.
        record->join(*lifecycle, examination);
        return {};
    }

    // Resolves against the current examination's image folder, which follows whichever record is
    // open.
    QString file(const QString &name) const { return QDir(examination.imageFolder()).filePath(name); }
    MeasurementGridModel &grid() const { return *page->grid()->gridModel(); }
};

} // namespace

class tst_MeasurementRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Confirmations offered during create, open and save are answered Yes, and all others Ok,
        // so no dialog waits for input.
        Messages::setResponder([](const Messages::Request &request) {
            return request.buttons & Messages::Yes ? Messages::Yes : Messages::Ok;
        });
    }
    void cleanup() { Messages::setResponder(nullptr); }

    void gridSavedAndRestored_data() { DatabaseFixture::addBackendRows(); }
    void gridSavedAndRestored();
    void unreadableGridKeepsFiles_data() { DatabaseFixture::addBackendRows(); }
    void unreadableGridKeepsFiles();
    void automaticChoiceOnlyIntoEmpty_data();
    void automaticChoiceOnlyIntoEmpty();
    void confirmedPartsFillOnlyEmpty_data();
    void confirmedPartsFillOnlyEmpty();
    void wordTableSavedAndRestored_data() { DatabaseFixture::addBackendRows(); }
    void wordTableSavedAndRestored();
};

void tst_MeasurementRecord::gridSavedAndRestored()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    Fixture f;
    QVERIFY(f.open(db.link()).ok());
    const Result<qlonglong> id = f.lifecycle->CreateRecord();
    QVERIFY2(id.ok(), id.ok() ? "" : qPrintable(id.error().logText()));
    // The template is chosen by its list text, with a leading space. The stored name has no space.
    QVERIFY(f.page->useGridTemplate(QStringLiteral(" 心脏.tab")).ok());
    // Choosing a template is an edit. This SaveRecord's result is not checked; only that it clears
    // unsaved.
    QVERIFY(f.examination.unsaved());
    f.lifecycle->SaveRecord();
    QVERIFY(!f.examination.unsaved());
    QVERIFY(f.grid().setData(f.grid().index(1, 1), QStringLiteral("45")));
    QVERIFY(f.examination.unsaved()); // a cell edit is an edit of the record
    f.page->memo()->setPlainText(QStringLiteral("左室内径:45mm"));
    QVERIFY(f.lifecycle->SaveRecord().ok());

    DbConnection &main = db.connection();
    QCOMPARE(column(main, id.value(), QStringLiteral("CEGridFileName_mod")), QStringLiteral("心脏.tab"));
    QCOMPARE(column(main, id.value(), QStringLiteral("CeLiang_txt")), QStringLiteral("左室内径:45mm"));
    // Each row is its cells joined by commas with CRLF endings. The empty cell (0, 1) leaves
    // "心脏,", and row 1 gives "左室内径,45". The column and CeLiang.txt hold the same text.
    const QString csv = QStringLiteral("心脏,\r\n左室内径,45\r\n");
    QCOMPARE(column(main, id.value(), QStringLiteral("CeLiangGrid")), csv);
    QCOMPARE(QString::fromUtf8(contents(f.file(QStringLiteral("CeLiang.txt")))), csv);
    QVERIFY(MeasurementGrid::load(f.file(QStringLiteral("CeLiang.xml"))).value() == f.grid().grid());
    // The default crop 0, 20, 700, 300 starts below the heading band, so the picture is
    // the grid's cells: 200 x 48.
    const QImage picture(f.file(QStringLiteral("CeLiang.jpg")));
    QCOMPARE(picture.size(), QSize(200, 48));

    // Another record starts empty; reopening restores the grid without an edit.
    QVERIFY(f.lifecycle->CreateRecord().ok());
    QVERIFY(f.page->templateName().isEmpty());
    QVERIFY(!f.page->gridHeld());
    QVERIFY(f.page->memo()->toPlainText().isEmpty());
    // Restoring the grid, memo and template is not an edit, so unsaved stays false.
    QVERIFY(f.lifecycle->OpenRecord(id.value()).ok());
    QCOMPARE(f.page->templateName(), QStringLiteral("心脏.tab"));
    QCOMPARE(f.grid().grid().cell(1, 1).text, QStringLiteral("45"));
    QCOMPARE(f.page->memo()->toPlainText(), QStringLiteral("左室内径:45mm"));
    QVERIFY(!f.examination.unsaved());

    // "清空" and a save without a template: the picture goes.
    f.page->clearGrid();
    QVERIFY(f.lifecycle->SaveRecord().ok());
    QVERIFY(!QFile::exists(f.file(QStringLiteral("CeLiang.jpg"))));
    QCOMPARE(column(main, id.value(), QStringLiteral("CEGridFileName_mod")), QString());
    QVERIFY(f.lifecycle->OpenRecord(id.value()).ok());
    QVERIFY(f.page->templateName().isEmpty());
}

// A record whose grid file cannot be read (an older station's grid control) keeps its
// picture, text and grid column: nothing is written from the empty grid shown instead.
void tst_MeasurementRecord::unreadableGridKeepsFiles()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    Fixture f;
    QVERIFY(f.open(db.link()).ok());
    const Result<qlonglong> id = f.lifecycle->CreateRecord();
    QVERIFY(id.ok());
    QVERIFY(f.lifecycle->SaveRecord().ok());
    const QByteArray oldPicture("\xff\xd8 old picture");
    const QByteArray oldText("old,grid\r\n");
    const QByteArray oldGrid("ChinaExcel\x01\x02\x03");
    // Writes files the grid loader cannot read, and sets the grid columns directly, as an older
    // station would have left them.
    for (const auto &[name, bytes] : {std::pair{QStringLiteral("CeLiang.jpg"), oldPicture},
                                      std::pair{QStringLiteral("CeLiang.txt"), oldText},
                                      std::pair{QStringLiteral("CeLiang.xml"), oldGrid}}) {
        QFile file(f.file(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    SqlStatement legacy(db.connection(), QStringLiteral("legacy"),
                        QStringLiteral("UPDATE patient SET CEGridFileName_mod = :t, CeLiangGrid = :g WHERE id = :id"));
    legacy.bindText(QStringLiteral("t"), QStringLiteral("心脏.tab")).bindText(QStringLiteral("g"), QString::fromUtf8(oldText));
    legacy.bind(QStringLiteral("id"), id.value());
    QVERIFY(legacy.exec().ok());

    QVERIFY(f.lifecycle->OpenRecord(id.value()).ok());
    // The grid file could not be read, so the empty grid shown is not held. The save then writes
    // only the memo's CeLiang_txt and leaves all three files and both grid columns as they were.
    QVERIFY(!f.page->gridHeld());
    f.page->memo()->setPlainText(QStringLiteral("新文本"));
    QVERIFY(f.lifecycle->SaveRecord().ok());
    QCOMPARE(contents(f.file(QStringLiteral("CeLiang.jpg"))), oldPicture);
    QCOMPARE(contents(f.file(QStringLiteral("CeLiang.txt"))), oldText);
    QCOMPARE(contents(f.file(QStringLiteral("CeLiang.xml"))), oldGrid);
    QCOMPARE(column(db.connection(), id.value(), QStringLiteral("CeLiangGrid")), QString::fromUtf8(oldText));
    QCOMPARE(column(db.connection(), id.value(), QStringLiteral("CEGridFileName_mod")), QStringLiteral("心脏.tab"));
    QCOMPARE(column(db.connection(), id.value(), QStringLiteral("CeLiang_txt")), QStringLiteral("新文本"));
}

void tst_MeasurementRecord::automaticChoiceOnlyIntoEmpty_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("stored");   // what the record holds: "", "grid", "word"
    QTest::addColumn<QString>("expected"); // the template shown after opening
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        // Rows are tagged backend/case. stored is what the record holds before reopening, and
        // expected is the template shown after OpenRecord.
        QTest::addRow("%s/empty record takes the first part with a template", b.constData()) << backend << QString() << QStringLiteral("心脏.tab");
        QTest::addRow("%s/stored grid of another template kept", b.constData()) << backend << QStringLiteral("grid") << QStringLiteral("产科.tab");
        QTest::addRow("%s/stored word table kept", b.constData()) << backend << QStringLiteral("word") << QString();
    }
}

void tst_MeasurementRecord::automaticChoiceOnlyIntoEmpty()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    Fixture f;
    QVERIFY(f.open(db.link()).ok());
    // Turns on choosing a grid template by examination part.
    QVERIFY(f.station.settings().write(measurementKeys().examPartsUseGrid, true).ok());
    const Result<qlonglong> id = f.lifecycle->CreateRecord();
    QVERIFY(id.ok());
    // 肝脏 has no template and 心脏 has one, so an empty record gets 心脏.tab.
    f.form.jianchapart = QStringLiteral("肝脏,心脏");
    if (stored == QLatin1String("grid")) {
        QVERIFY(f.page->useGridTemplate(QStringLiteral(" 产科.tab")).ok());
        QVERIFY(f.grid().setData(f.grid().index(1, 1), QStringLiteral("32")));
    } else if (stored == QLatin1String("word")) {
        QTextCursor cursor(f.page->wordTable()->document());
        cursor.insertTable(2, 2);
        cursor.insertText(QStringLiteral("股骨长"));
    }
    QVERIFY(f.lifecycle->SaveRecord().ok());
    // Creates another record first, so OpenRecord loads the first one from storage, not from the
    // page.
    QVERIFY(f.lifecycle->CreateRecord().ok());
    QVERIFY(f.lifecycle->OpenRecord(id.value()).ok());
    QCOMPARE(f.page->templateName(), expected);
    if (stored == QLatin1String("grid"))
        QCOMPARE(f.grid().grid().cell(1, 1).text, QStringLiteral("32"));
    if (stored == QLatin1String("word"))
        QVERIFY(f.page->wordTable()->toPlainText().contains(QStringLiteral("股骨长")));

    // The parts confirmed again over an edited grid replace nothing.
    QVERIFY(f.lifecycle->CreateRecord().ok());
    QVERIFY(f.grid().setData(f.grid().index(0, 0), QStringLiteral("手写")));
    f.record->partsChanged(QStringLiteral("心脏"));
    QVERIFY(f.page->templateName().isEmpty());
    QCOMPARE(f.grid().grid().cell(0, 0).text, QStringLiteral("手写"));
}

// The parts dialog's confirmation (the examination's confirmParts) chooses a grid or a
// Word table by the first part that has one, whichever separator the part text uses, but
// only into an empty measurement: an edited or chosen grid, or a Word table, stays.
void tst_MeasurementRecord::confirmedPartsFillOnlyEmpty_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("useWord");
    QTest::addColumn<QString>("parts");
    QTest::addColumn<QString>("before"); // "", "edited grid", "chosen grid", "word table"
    QTest::addColumn<QString>("expected"); // "心脏.tab", "心脏.rtf" or "" (nothing replaced)
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        for (const bool word : {false, true}) {
            const char *kind = word ? "word" : "grid";
            const QString chosen = word ? QStringLiteral("心脏.rtf") : QStringLiteral("心脏.tab");
            // Adds the backend and word columns under the tag backend/kind/tag. Each caller
            // appends parts, before and expected.
            const auto row = [&](const char *tag) -> QTestData & {
                return QTest::addRow("%s/%s/%s", b.constData(), kind, tag) << backend << word;
            };
            // The comma, the full-width comma and the bar all separate 心脏 as the second part. In
            // the next row, neither 肝脏 nor 脾脏 has a template.
            row("comma") << QStringLiteral("肝脏,心脏") << QString() << chosen;
            row("full-width comma") << QStringLiteral("肝脏，心脏") << QString() << chosen;
            row("bar") << QStringLiteral("肝脏|心脏") << QString() << chosen;
            row("no part has one") << QStringLiteral("肝脏|脾脏") << QString() << QString();
            row("edited grid kept") << QStringLiteral("心脏") << QStringLiteral("edited grid") << QString();
            row("chosen grid kept") << QStringLiteral("心脏") << QStringLiteral("chosen grid") << QString();
            row("word table kept") << QStringLiteral("心脏") << QStringLiteral("word table") << QString();
        }
    }
}

void tst_MeasurementRecord::confirmedPartsFillOnlyEmpty()
{
    QFETCH(bool, useWord);
    QFETCH(QString, parts);
    QFETCH(QString, before);
    QFETCH(QString, expected);
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    Fixture f;
    QVERIFY(f.open(db.link()).ok());
    QVERIFY(f.station.settings().write(measurementKeys().examPartsUseGrid, true).ok());
    QVERIFY(f.station.settings().write(measurementKeys().useWordMeasurement, useWord).ok());
    {
        QTextDocument table;
        QTextCursor(&table).insertTable(1, 2)->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("左室内径"));
        QFile file(f.page->folder() + QStringLiteral("/心脏.rtf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(RtfCodec::fromDocument(table).rtf);
    }
    QVERIFY(f.lifecycle->CreateRecord().ok());
    if (before == QLatin1String("edited grid")) {
        QVERIFY(f.grid().setData(f.grid().index(0, 0), QStringLiteral("手写")));
    } else if (before == QLatin1String("chosen grid")) {
        QVERIFY(f.page->useGridTemplate(QStringLiteral(" 产科.tab")).ok());
    } else if (before == QLatin1String("word table")) {
        QTextCursor(f.page->wordTable()->document()).insertText(QStringLiteral("自己写的表"));
    }
    // Snapshots taken before confirming, for the branch where nothing may change.
    const QString wordBefore = f.page->wordTable()->toPlainText();
    const QString templateBefore = f.page->templateName();
    const MeasurementGrid gridBefore = f.grid().grid();

    f.examination.confirmParts(parts);

    if (expected.endsWith(QLatin1String(".tab"))) {
        QCOMPARE(f.page->templateName(), expected);
        QCOMPARE(f.grid().grid().cell(1, 0).text, QStringLiteral("左室内径"));
        QVERIFY(f.examination.unsaved());
    } else if (expected.endsWith(QLatin1String(".rtf"))) {
        QVERIFY(f.page->templateName().isEmpty());
        QVERIFY(f.page->wordTable()->toPlainText().contains(QStringLiteral("左室内径")));
        // Loading a Word table also brings the Word page forward.
        QCOMPARE(f.page->pages()->currentWidget(), f.page->wordPage());
    } else {
        QCOMPARE(f.page->templateName(), templateBefore);
        QCOMPARE(f.page->wordTable()->toPlainText(), wordBefore);
        QVERIFY(f.grid().grid() == gridBefore);
    }
}

// The Word table is stored as RTF in CeLiang_Rtf and "CeLiangWord.rtf" and comes back
// with its cells; an emptied table removes the file and empties the column.
void tst_MeasurementRecord::wordTableSavedAndRestored()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    Fixture f;
    QVERIFY(f.open(db.link()).ok());
    const Result<qlonglong> id = f.lifecycle->CreateRecord();
    QVERIFY(id.ok());
    QTextCursor cursor(f.page->wordTable()->document());
    QTextTable *table = cursor.insertTable(2, 2);
    const QStringList cells{QStringLiteral("股骨长"), QStringLiteral("65mm"), QStringLiteral("双顶径"), QStringLiteral("88mm")};
    // i / 2 and i % 2 lay the cells out row by row: i = 3 gives (1, 1), "88mm".
    for (int i = 0; i < cells.size(); ++i)
        table->cellAt(i / 2, i % 2).firstCursorPosition().insertText(cells.at(i));
    QVERIFY(f.examination.unsaved());
    QVERIFY(f.lifecycle->SaveRecord().ok());
    const QByteArray file = contents(f.file(QStringLiteral("CeLiangWord.rtf")));
    QVERIFY(file.startsWith("{\\rtf"));
    // The column holds the very bytes written to CeLiangWord.rtf.
    QCOMPARE(column(db.connection(), id.value(), QStringLiteral("CeLiang_Rtf")).toUtf8(), file);

    QVERIFY(f.lifecycle->CreateRecord().ok());
    QVERIFY(f.page->wordTableEmpty());
    QVERIFY(f.lifecycle->OpenRecord(id.value()).ok());
    QTextCursor reopened(f.page->wordTable()->document());
    // The restored table is not at the document's first block, so the cursor moves one block on to
    // land inside it.
    reopened.movePosition(QTextCursor::NextBlock);
    QTextTable *restored = reopened.currentTable();
    QVERIFY(restored);
    for (int i = 0; i < cells.size(); ++i) {
        QTextCursor cell = restored->cellAt(i / 2, i % 2).firstCursorPosition();
        // Selects from the cell's first to its last position, so the whole cell text is compared.
        cell.setPosition(restored->cellAt(i / 2, i % 2).lastPosition(), QTextCursor::KeepAnchor);
        QCOMPARE(cell.selectedText(), cells.at(i));
    }
    QVERIFY(!f.examination.unsaved());

    // Saving an emptied table removes the file and empties CeLiang_Rtf.
    f.page->clearWordTable();
    QVERIFY(f.lifecycle->SaveRecord().ok());
    QVERIFY(!QFile::exists(f.file(QStringLiteral("CeLiangWord.rtf"))));
    QCOMPARE(column(db.connection(), id.value(), QStringLiteral("CeLiang_Rtf")), QString());
}

QTEST_MAIN(tst_MeasurementRecord)
#include "tst_MeasurementRecord.moc"
