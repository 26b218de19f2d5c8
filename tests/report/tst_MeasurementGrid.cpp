/*
 * Tests for the measurement grid, its table model and view, and the template helpers. The helper
 * `sample()` builds one 3×3 grid that most tests share: a merged, locked title row, a locked label
 * cell, and two value cells whose texts hold a comma, quotes and a line break. The tests check the
 * XML file round trip and the inputs it refuses, CSV text, the rendered picture and cropping,
 * merge rules, and edit rules in the model and view. The last tests check template file names, how
 * a template is chosen for the exam parts, and the station's bundled templates.
 */
#include "report/MeasurementGrid.h"
#include "report/MeasurementGridView.h"
#include "report/MeasurementTemplates.h"

#include <QFile>
#include <QTemporaryDir>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace sd;

namespace {

// A small cardiac-style grid: a merged, locked title row, locked labels, value cells.
MeasurementGrid sample()
{
    // Column 0 and row 0 get explicit sizes; every other column and row keeps the default, which
    // the picture test uses when it works out the image size.
    MeasurementGrid grid(3, 3);
    grid.setColumnWidth(0, 120);
    grid.setRowHeight(0, 30);
    // QRect here is (column, row, columns, rows), so this merges all three columns of row 0. Cells
    // (0,1) and (0,2) become covered and render and export as empty.
    grid.merge(QRect(0, 0, 3, 1));
    // The reference stays valid only while the grid is not resized; all the title's styling is set
    // through it in place.
    GridCell &title = *grid.cellAt(0, 0);
    title.text = QStringLiteral("心脏测量");
    title.bold = true;
    title.fontSize = 14;
    title.alignment = Qt::AlignCenter;
    title.borders = BorderAll;
    title.fill = QColor(0x20, 0x40, 0x80);
    title.color = Qt::white;
    title.locked = true;
    GridCell &label = *grid.cellAt(1, 0);
    label.text = QStringLiteral("左室内径, mm");
    label.locked = true;
    label.borders = BorderLeft | BorderBottom;
    grid.setText(1, 1, QStringLiteral("45"));
    // The embedded quotes and newline check CSV quoting and the XML text round trip.
    grid.setText(2, 1, QStringLiteral("he said \"ok\"\nthen left"));
    return grid;
}

} // namespace

class tst_MeasurementGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileKeepsEverything();
    void refusedFiles_data();
    void refusedFiles();
    void csv();
    void picture();
    void crop_data();
    void crop();
    void clearKeepsSize();
    void mergesDoNotOverlap();
    void templateNames_data();
    void templateNames();
    void editing();
    void readOnly();
    void templateChoice_data();
    void templateChoice();
    void templateList();
    void stationTemplates_data();
    void stationTemplates();
};

void tst_MeasurementGrid::fileKeepsEverything()
{
    const MeasurementGrid grid = sample();
    QTemporaryDir dir;
    // The non-Latin file name checks that saving and loading work for such paths.
    const QString path = dir.filePath(QStringLiteral("心脏.tab"));
    QVERIFY(grid.save(path).ok());
    const Result<MeasurementGrid> loaded = MeasurementGrid::load(path);
    // The failure message is built only when loading failed, because calling error() on a success
    // would not make sense.
    QVERIFY2(loaded.ok(), qPrintable(loaded ? QString() : loaded.error().logText()));
    QVERIFY(loaded.value() == grid);
    // Equality alone could hide a text that changed in a way equality ignores, so the multi-line
    // text is also compared directly.
    QCOMPARE(loaded.value().cell(2, 1).text, grid.cell(2, 1).text);
    QCOMPARE(loaded.value().cell(0, 0).fill, QColor(0x20, 0x40, 0x80));
    QCOMPARE(loaded.value().merges(), QList<QRect>{QRect(0, 0, 3, 1)});
    QCOMPARE(loaded.value().columnWidth(0), 120);
    QCOMPARE(loaded.value().rowHeight(0), 30);
    // Row 1 was never sized, so it must come back at the default and not as 0 or a stored copy of
    // another row's height.
    QCOMPARE(loaded.value().rowHeight(1), MeasurementGrid::defaultRowHeight);
}

void tst_MeasurementGrid::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("code");
    // Every refused input maps to this one code except a newer version, which has its own code so
    // the caller can tell the user to upgrade.
    const int malformed = int(ErrorCode::GridFileMalformed);
    // Bytes that are not XML at all.
    QTest::newRow("not xml") << QByteArray("ChinaExcel\x01\x02") << malformed;
    // Well-formed XML is still refused when the root element is not measurementGrid.
    QTest::newRow("other root") << QByteArray("<grid version='1' rows='1' columns='1'/>") << malformed;
    QTest::newRow("newer version") << QByteArray("<measurementGrid version='2' rows='1' columns='1'/>") << int(ErrorCode::GridFileTooNew);
    // A row count this large is refused while parsing, before any storage for the cells is set up.
    QTest::newRow("huge row count") << QByteArray("<measurementGrid version='1' rows='100000000' columns='1'/>") << malformed;
    // Row index 2 is one past the last row of a 2-row grid.
    QTest::newRow("cell outside the grid")
        << QByteArray("<measurementGrid version='1' rows='2' columns='2'><cell row='2' column='0'>x</cell></measurementGrid>") << malformed;
    // The second merge starts inside the first, at (1,1). The loader applies the same no-overlap
    // rule as merge().
    QTest::newRow("overlapping merges")
        << QByteArray("<measurementGrid version='1' rows='3' columns='3'><merge row='0' column='0' rows='2' columns='2'/>"
                      "<merge row='1' column='1' rows='2' columns='2'/></measurementGrid>")
        << malformed;
    // The document stops in the middle of a cell, so the XML reader sees it end too early.
    QTest::newRow("truncated") << QByteArray("<measurementGrid version='1' rows='2' columns='2'><cell row='0' column='0'>x") << malformed;
}

void tst_MeasurementGrid::refusedFiles()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, code);
    // Parses from memory, so these cases need no file on disk.
    const Result<MeasurementGrid> grid = MeasurementGrid::fromXml(xml);
    QVERIFY(!grid.ok());
    QCOMPARE(int(grid.error().code), code);
}

// One line per row; a merged range's covered cells are empty; texts with commas,
// quotes or line breaks stay one field.
void tst_MeasurementGrid::csv()
{
    // Each row ends with CRLF, including the last row. Fields are quoted only when they hold a
    // comma, a quote or a line break, and quotes inside are doubled. The newline stays raw inside
    // its quoted field.
    QCOMPARE(sample().toCsv(), QStringLiteral("心脏测量,,\r\n\"左室内径, mm\",45,\r\n,\"he said \"\"ok\"\"\nthen left\",\r\n"));
}

// The picture has the heading band on top; the cells start below it at their pixel
// sizes with their fill.
void tst_MeasurementGrid::picture()
{
    const MeasurementGrid grid = sample();
    const QImage image = grid.render();
    // Width: column 0 is 120 and the two default columns are 80 each, giving 280. Height: the
    // band, then row 0 at 30, then two default rows of 24.
    QCOMPARE(image.size(), QSize(120 + 80 + 80, MeasurementGrid::headerBand + 30 + 24 + 24));
    // A point in the heading band, left of its vertical middle, is expected in the band's light
    // grey.
    QCOMPARE(image.pixelColor(200, MeasurementGrid::headerBand / 2 - 8), QColor(0xe8, 0xe8, 0xe8));
    // The merged title's fill spans all three columns.
    QCOMPARE(image.pixelColor(250, MeasurementGrid::headerBand + 3), QColor(0x20, 0x40, 0x80));
    // Row 1's third column holds no text and no fill, so it shows white.
    QCOMPARE(image.pixelColor(250, MeasurementGrid::headerBand + 30 + 3), QColor(Qt::white));
    // The label's left border.
    QCOMPARE(image.pixelColor(0, MeasurementGrid::headerBand + 30 + 10), QColor(Qt::black));
}

void tst_MeasurementGrid::crop_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QSize>("size");
    // The picture is 280 wide, so the 700-wide rect is clipped to the picture. The expected height
    // 78 equals 30 + 24 + 24, so the cut holds exactly the cell rows and none of the band.
    QTest::newRow("record default below the band") << QRect(0, 20, 700, 300) << QSize(280, 78);
    QTest::newRow("inside") << QRect(10, 25, 50, 40) << QSize(50, 40);
    // A rect that misses the picture entirely gives a null image, not an empty-sized one.
    QTest::newRow("outside the picture") << QRect(1000, 1000, 20, 20) << QSize();
}

void tst_MeasurementGrid::crop()
{
    QFETCH(QRect, rect);
    QFETCH(QSize, size);
    const QImage cut = MeasurementGrid::crop(sample().render(), rect);
    // An invalid expected size stands for "expect a null image".
    QCOMPARE(cut.isNull(), !size.isValid());
    if (size.isValid())
        QCOMPARE(cut.size(), size);
}

void tst_MeasurementGrid::clearKeepsSize()
{
    MeasurementGrid grid = sample();
    // Clearing empties texts, merges and custom sizes but keeps the row and column counts.
    grid.clear();
    QCOMPARE(grid.rowCount(), 3);
    QCOMPARE(grid.columnCount(), 3);
    QVERIFY(!grid.hasText());
    QVERIFY(grid.merges().isEmpty());
    QCOMPARE(grid.columnWidth(0), MeasurementGrid::defaultColumnWidth);
    // After clear() the grid must equal a freshly built 3×3 grid, so no style or lock may survive.
    QVERIFY(grid == MeasurementGrid(3, 3));
}

void tst_MeasurementGrid::mergesDoNotOverlap()
{
    MeasurementGrid grid(4, 4);
    QVERIFY(grid.merge(QRect(0, 0, 2, 2)));
    // Refused because it overlaps the 2×2 merge at cell (1,1).
    QVERIFY(!grid.merge(QRect(1, 1, 2, 2)));
    // A 1×1 range is not a merge and is refused.
    QVERIFY(!grid.merge(QRect(3, 3, 1, 1)));
    // Starting at column 3 and spanning 2 columns would reach column 4 of a 4-column grid, so it
    // is refused.
    QVERIFY(!grid.merge(QRect(3, 3, 2, 1)));
    // spanAt on a covered cell returns the whole merged range it belongs to.
    QCOMPARE(grid.spanAt(1, 1), QRect(0, 0, 2, 2));
    QVERIFY(grid.isCovered(1, 1));
    // The top-left anchor of a merge is not counted as covered; only the other cells are.
    QVERIFY(!grid.isCovered(0, 0));
    // Shrinking to one row leaves the 2×2 merge sticking out of the grid, so it is dropped.
    grid.resize(1, 4);
    QVERIFY(grid.merges().isEmpty());
}

void tst_MeasurementGrid::templateNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    // A template name must end in .tab, have a non-empty stem, hold no path separators, and have a
    // stem that can serve as an XML element name. Non-Latin letters are allowed.
    QTest::newRow("chinese name") << QStringLiteral("心脏.tab") << true;
    QTest::newRow("blank and brackets would break config.xml") << QStringLiteral("心脏 (成人).tab") << false;
    QTest::newRow("leading digit is no element name") << QStringLiteral("1心脏.tab") << false;
    QTest::newRow("folder") << QStringLiteral("../心脏.tab") << false;
    QTest::newRow("backslash") << QStringLiteral("a\\b.tab") << false;
    QTest::newRow("other kind") << QStringLiteral("心脏.rtf") << false;
    QTest::newRow("suffix only") << QStringLiteral(".tab") << false;
}

void tst_MeasurementGrid::templateNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(isGridTemplateName(name), valid);
}

// Label cells are the template's: only the design mode edits them. Each edit counts.
void tst_MeasurementGrid::editing()
{
    MeasurementGridModel model;
    QSignalSpy edited(&model, &MeasurementGridModel::cellEdited);
    model.setGrid(sample());
    QCOMPARE(model.changeCount(), 0);
    // Row 1, column 0 is the locked label, refused outside design mode.
    QVERIFY(!model.setData(model.index(1, 0), QStringLiteral("改")));
    // Row 0, column 1 is covered by the title merge and never takes data.
    QVERIFY(!model.setData(model.index(0, 1), QStringLiteral("covered")));
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("46")));
    // Writing the value the cell already holds returns false and is neither counted nor signalled.
    QVERIFY(!model.setData(model.index(1, 1), QStringLiteral("46")));
    QCOMPARE(model.changeCount(), 1);
    QCOMPARE(edited.count(), 1);
    QCOMPARE(model.grid().cell(1, 1).text, QStringLiteral("46"));
    // Design mode lifts the lock on label cells.
    model.setDesignMode(true);
    QVERIFY(model.setData(model.index(1, 0), QStringLiteral("右室内径")));
    QCOMPARE(model.changeCount(), 2);
    // Loading a new grid resets the change count to zero.
    model.setGrid(MeasurementGrid(2, 2));
    QCOMPARE(model.changeCount(), 0);
}

// The print lock: no editor opens, not even a forced one; unlocked, an edit commits.
void tst_MeasurementGrid::readOnly()
{
    MeasurementGridView view;
    view.gridModel()->setGrid(sample());
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The view takes its column widths, row heights and spans from the model's grid.
    QCOMPARE(view.columnWidth(0), 120);
    QCOMPARE(view.rowHeight(0), 30);
    QCOMPARE(view.columnSpan(0, 0), 3);
    const QModelIndex value = view.gridModel()->index(1, 1);
    view.setReadOnly(true);
    // Design mode is turned on too, to show that read-only wins even over design mode.
    view.gridModel()->setDesignMode(true);
    // edit() is called directly, which would open an editor even without an edit trigger.
    view.edit(value);
    QVERIFY(!view.findChild<QLineEdit *>());
    // Read-only also reaches the model, so data written straight to the model is refused as well.
    QVERIFY(!view.gridModel()->setData(value, QStringLiteral("9")));

    view.setReadOnly(false);
    view.edit(value);
    auto *editor = view.findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("9"));
    // Return commits the editor's text to the model.
    QTest::keyClick(editor, Qt::Key_Return);
    // QTRY_COMPARE polls until the value arrives, so the test does not rely on the commit
    // happening at once.
    QTRY_COMPARE(view.gridModel()->grid().cell(1, 1).text, QStringLiteral("9"));
}

void tst_MeasurementGrid::templateChoice_data()
{
    QTest::addColumn<QString>("parts");
    QTest::addColumn<QString>("expected");
    // The parts are tried in order. The first one with a matching entry wins, so a leading part
    // without a template does not stop the search.
    QTest::newRow("first part without a template is passed over") << QStringLiteral("肝脏,心脏") << QStringLiteral(" 心脏.tab");
    QTest::newRow("parts dialog separator") << QStringLiteral("肝脏|产科") << QStringLiteral(" 产科.tab");
    // A full-width comma separates parts just as an ASCII comma and the bar do.
    QTest::newRow("full-width comma") << QStringLiteral("产科，心脏") << QStringLiteral(" 产科.tab");
    QTest::newRow("none") << QStringLiteral("肝脏") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void tst_MeasurementGrid::templateChoice()
{
    QFETCH(QString, parts);
    QFETCH(QString, expected);
    // Entries carry a leading space before the file name; the chosen entry is returned in that
    // same form.
    const QStringList entries{QStringLiteral(" 产科.tab"), QStringLiteral(" 心脏.tab")};
    QCOMPARE(MeasurementTemplates::chooseForParts(parts, entries, MeasurementTemplates::gridSuffix), expected);
}

void tst_MeasurementGrid::templateList()
{
    QTemporaryDir dir;
    for (const QString &name : {QStringLiteral("心脏.tab"), QStringLiteral("产科.TAB"), QStringLiteral("心脏.jpg"),
                                QStringLiteral("表.rtf")}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Only .tab files are listed, whatever the case of the suffix, and each entry has a leading
    // space. The .jpg and .rtf files are left out.
    QCOMPARE(MeasurementTemplates::entries(dir.path(), MeasurementTemplates::gridSuffix),
             (QStringList{QStringLiteral(" 产科.TAB"), QStringLiteral(" 心脏.tab")}));
    // The normal-values picture is the .jpg with the template's stem in the same folder; the
    // obstetric template has none, so its result is empty.
    QCOMPARE(MeasurementTemplates::normalValuesPicture(dir.path(), QStringLiteral(" 心脏.tab")), dir.filePath(QStringLiteral("心脏.jpg")));
    QVERIFY(MeasurementTemplates::normalValuesPicture(dir.path(), QStringLiteral(" 产科.TAB")).isEmpty());
    QVERIFY(MeasurementTemplates::path(dir.path(), QStringLiteral(" 心脏.tab")).ok());
    // A relative path in the entry is refused as unsafe before any look at the disk.
    QCOMPARE(MeasurementTemplates::path(dir.path(), QStringLiteral(" ../心脏.tab")).error().code, ErrorCode::UnsafePath);
    // A well-formed name with no file behind it gives FileNotFound.
    QCOMPARE(MeasurementTemplates::path(dir.path(), QStringLiteral(" 肝脏.tab")).error().code, ErrorCode::FileNotFound);
}

void tst_MeasurementGrid::stationTemplates_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("cardiac") << QStringLiteral("心脏.tab");
    QTest::newRow("obstetric") << QStringLiteral("产科.tab");
}

// The templates a new station gets load, can be chosen, keep their labels and leave
// value cells to fill, and their picture fits the record's default crop below the band.
void tst_MeasurementGrid::stationTemplates()
{
    QFETCH(QString, name);
    // The bundled templates are read from the source tree named by SONODESK_SOURCE_DIR.
    const QString folder = qEnvironmentVariable("SONODESK_SOURCE_DIR") + QStringLiteral("/station/测量");
    const Result<MeasurementGrid> grid = MeasurementGrid::load(folder + QLatin1Char('/') + name);
    QVERIFY2(grid.ok(), qPrintable(grid ? QString() : grid.error().logText()));
    QVERIFY(isGridTemplateName(name));
    MeasurementGridModel model;
    model.setGrid(grid.value());
    // Row 2, column 0 is expected to be a label and not editable, while column 1 beside it is
    // editable.
    QVERIFY(!(model.flags(model.index(2, 0)) & Qt::ItemIsEditable));
    QVERIFY(model.flags(model.index(2, 1)) & Qt::ItemIsEditable);
    const QSize size = grid.value().pixelSize();
    // The limits of 700 by 300 below the band match the record's default crop used in crop_data.
    QVERIFY(size.width() <= 700);
    QVERIFY(size.height() - MeasurementGrid::headerBand <= 300);
}

QTEST_MAIN(tst_MeasurementGrid)
#include "tst_MeasurementGrid.moc"
