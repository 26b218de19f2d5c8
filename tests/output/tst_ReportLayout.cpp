/*
 * Checks ReportLayout::build against small page templates written inline and against the station's
 * .fr3 files. The cases cover picture areas arranged by the title band's tag, growing memos that
 * push objects below them, rich text split over pages, page-number footers, repeated master-data
 * rows and oversized objects. pageXml wraps band XML in an A4 page with 10 mm margins. parse and
 * layOut turn that into a ReportTemplate and then a ReportLayout, and findItem and itemsNamed look
 * up the placed items by object name. Expected positions are computed from the page origin
 * mmToPixels(10) plus the designed offsets.
 */
#include "output/Fr3Reader.h"
#include "output/PictureArrangement.h"
#include "output/ReportLayout.h"
#include "output/ReportPageTemplate.h"
#include "output/ReportRecords.h"
#include "output/ReportTemplate.h"

#include "support/ReportSamples.h"
#include "support/TestData.h"

#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

using namespace sd;

namespace {

// A4 with 10 mm margins: the bands are 190 mm (718.1 px) wide.
const double bandWidth = mmToPixels(190.0);

// Wraps band XML in a 210 x 297 mm page with 10 mm on each side, so the printable area starts
// mmToPixels(10) ≈ 37.8 px from both edges and is 277 mm (1047 px) tall.
QByteArray pageXml(const QByteArray &bands)
{
    return "<TfrxReport><TfrxReportPage PaperWidth=\"210\" PaperHeight=\"297\" LeftMargin=\"10\" TopMargin=\"10\" "
           "RightMargin=\"10\" BottomMargin=\"10\">"
        + bands + "</TfrxReportPage></TfrxReport>";
}

// Parses in memory under the name "test". A template that fails to read ends the whole test binary
// through qFatal, because a helper that returns a value cannot use QVERIFY.
ReportTemplate parse(const QByteArray &xml)
{
    Result<ReportTemplate> result = Fr3Reader::readData(xml, QStringLiteral("test"));
    if (!result.ok())
        qFatal("template: %s", qPrintable(result.error().logText()));
    return std::move(result).value();
}

ReportLayout layOut(const ReportTemplate &report, const ReportData &data)
{
    // Builds with a fixed timestamp, so any date or time the template prints is the same on every
    // run; a failed build also ends the binary through qFatal.
    Result<ReportLayout> result = ReportLayout::build(report, data, QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    if (!result.ok())
        qFatal("layout: %s", qPrintable(result.error().logText()));
    return std::move(result).value();
}

// Returns the first item on the page whose object has that name, or nullptr; callers that
// dereference the result directly rely on the object being there.
const ReportItem *findItem(const ReportPage &page, const QString &name)
{
    for (const ReportItem &item : page.items) {
        if (item.object.name == name)
            return &item;
    }
    return nullptr;
}

// Collects every item of that name across all pages in page order, so repeated bands and sliced
// objects appear once per placement.
std::vector<const ReportItem *> itemsNamed(const ReportLayout &layout, const QString &name)
{
    std::vector<const ReportItem *> found;
    for (const ReportPage &page : layout.pages()) {
        for (const ReportItem &item : page.items) {
            if (item.object.name == name)
                found.push_back(&item);
        }
    }
    return found;
}

// Title band: a header memo, six pictures in two rows designed 200 x 150, and a memo
// below the picture area.
QByteArray pictureBand(int tag)
{
    QByteArray band = "<TfrxReportTitle Name=\"ReportTitle1\" Height=\"500\" Tag=\"" + QByteArray::number(tag)
        + "\"><TfrxMemoView Name=\"Header\" Left=\"0\" Top=\"0\" Width=\"700\" Height=\"40\" Text=\"header\"/>";
    // Slots 1 to 3 form the first row at Top 50 and slots 4 to 6 the second at Top 210. Columns
    // start at Left 20, 240 and 460, so the designed area ends at 210 + 150 = 360.
    for (int i = 0; i < 6; ++i) {
        band += "<TfrxPictureView Name=\"Picture" + QByteArray::number(i + 1) + "\" Left=\""
            + QByteArray::number(20 + (i % 3) * 220) + "\" Top=\"" + QByteArray::number(50 + (i / 3) * 160)
            + "\" Width=\"200\" Height=\"150\"/>";
    }
    // Below sits 10 px under the designed picture area, the distance the layout is expected to
    // keep once the area is rearranged.
    band += "<TfrxMemoView Name=\"Below\" Left=\"0\" Top=\"370\" Width=\"700\" Height=\"30\" Text=\"below\"/>"
            "</TfrxReportTitle>";
    return band;
}

} // namespace

// Each private slot is one test; a slot with a _data twin runs once per row added there and reads
// that row's columns with QFETCH.
class tst_ReportLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arrangesPicturesByTag_data();
    void arrangesPicturesByTag();
    void placesFilledPicturesFirst();
    void decodesPrintPicturesAtPrintSize_data();
    void decodesPrintPicturesAtPrintSize();
    void growsToFitAndShiftsObjectsBelow_data();
    void growsToFitAndShiftsObjectsBelow();
    void breaksLongRichTextOverPages();
    void numbersPagesInFooters();
    void repeatsMasterDataPerRow();
    void cutsObjectsTallerThanAPage();
    void fillsNamedObjects();
    void layoutOfStationTemplate();
};

void tst_ReportLayout::arrangesPicturesByTag_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("width");

    // Three columns share the band width less 80 px: (718.1 - 80) / 3 ≈ 212.7 px each. With the
    // two 20 px gaps checked below, 40 px of the band stays outside the pictures.
    const double third = (bandWidth - 80.0) / 3.0;
    // Tag 0 shows no picture at all; the width is never compared because no rectangle is found.
    QTest::newRow("0 collapses") << 0 << 0 << 0 << 0.0;
    QTest::newRow("1 centred 9 cm") << 1 << 1 << 1 << mmToPixels(90);
    QTest::newRow("2 side by side 8 cm") << 2 << 2 << 1 << mmToPixels(80);
    QTest::newRow("3 one row") << 3 << 3 << 1 << third;
    QTest::newRow("4 two rows of two 7 cm") << 4 << 2 << 2 << mmToPixels(70);
    QTest::newRow("5 two rows of three") << 5 << 3 << 2 << third;
    QTest::newRow("6 two rows of three") << 6 << 3 << 2 << third;
    // A tag of 9 is laid out like 6, since only six slots exist.
    QTest::newRow("tag above 6 shows 6") << 9 << 3 << 2 << third;
}

void tst_ReportLayout::arrangesPicturesByTag()
{
    QFETCH(int, tag);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(double, width);

    ReportTemplate report = parse(pageXml(pictureBand(tag)));
    // All six slots get a 64 x 48 picture, so which ones are shown depends only on the tag.
    for (int i = 1; i <= 6; ++i)
        report.setPicture(QStringLiteral("Picture%1").arg(i), test::samplePicture(i, QSize(64, 48)));
    const ReportRecords data;
    const ReportLayout layout = layOut(report, data);
    const ReportPage &page = layout.page(0);
    const double left = mmToPixels(10.0);
    const double top = mmToPixels(10.0);

    std::vector<QRectF> shown;
    for (int i = 1; i <= 6; ++i) {
        if (const ReportItem *item = findItem(page, QStringLiteral("Picture%1").arg(i)))
            shown.push_back(item->rect);
    }
    // Five pictures fill three columns and two rows with one cell left empty, hence the one
    // subtracted for tag 5.
    QCOMPARE(int(shown.size()), columns * rows - (tag == 5 ? 1 : 0));
    // Pictures keep the 4:3 ratio of the 200 x 150 design; for example, 212.7 px wide gives 159.5
    // px high.
    const double height = width * 3.0 / 4.0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const QRectF &rect = shown[i];
        QCOMPARE(rect.width(), width);
        QCOMPARE(rect.height(), height);
        // Rows start where the template put the pictures, one row below the other.
        const int row = int(i) / columns;
        QCOMPARE(rect.top(), top + 50.0 + row * (height + PictureArrangement::rowGap));
        // Each row is centred in the band.
        const int inRow = qMin(columns, int(shown.size()) - row * columns);
        const QRectF &first = shown[row * columns];
        const QRectF &last = shown[row * columns + inRow - 1];
        // Only full rows are checked for centring, so the short second row of tag 5 is skipped.
        if (inRow == columns)
            QVERIFY(qAbs((first.left() - left) - (left + bandWidth - last.right())) < 0.01);
    }
    // Two pictures side by side are expected 5 px apart.
    if (tag == 2)
        QCOMPARE(shown[1].left() - shown[0].right(), 5.0);
    // Pictures in three columns are expected 20 px apart.
    if (columns == 3 && rows >= 1)
        QCOMPARE(shown[1].left() - shown[0].right(), 20.0);

    // The memo below the pictures follows the area: designed 10 below its bottom (360).
    const double areaBottom = shown.empty() ? top + 50.0 : shown.back().bottom();
    const ReportItem *below = findItem(page, QStringLiteral("Below"));
    QVERIFY(below);
    // With no pictures the area collapses to its top at 50, so Below lands at top + 60.
    QCOMPARE(below->rect.top(), areaBottom + 10.0);
    // The header above does not move.
    QCOMPARE(findItem(page, QStringLiteral("Header"))->rect.top(), top);
}

void tst_ReportLayout::placesFilledPicturesFirst()
{
    // Slots 2 and 5 hold pictures; the tag says 2: both are shown, in slot order.
    ReportTemplate report = parse(pageXml(pictureBand(2)));
    // Only slots 2 and 5 get pictures; the other four stay empty.
    report.setPicture(QStringLiteral("Picture2"), test::samplePicture(2, QSize(64, 48)));
    report.setPicture(QStringLiteral("Picture5"), test::samplePicture(5, QSize(64, 48)));
    const ReportRecords data;
    const ReportPage &page = layOut(report, data).page(0);
    const ReportItem *second = findItem(page, QStringLiteral("Picture2"));
    const ReportItem *fifth = findItem(page, QStringLiteral("Picture5"));
    QVERIFY(second && fifth);
    // Slot 5 belongs to the design's second row, but as one of two side-by-side pictures it must
    // land to the right of slot 2.
    QVERIFY(second->rect.left() < fifth->rect.left());
    // Empty slots are left off the page entirely.
    QVERIFY(!findItem(page, QStringLiteral("Picture1")));
}

void tst_ReportLayout::decodesPrintPicturesAtPrintSize_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QSize>("decoded");
    // Every print picture was decoded at full size whatever it printed at.
    QTest::newRow("full decode: six pictures, half size") << 6 << QSize(960, 540);
    // With four or six pictures the box is at most 7 cm (264.6 px) wide. The 16:9 image fits it at
    // 264.6 x 148.8 px, which needs about 827 x 465 pixels at 300 dpi, so half size is enough.
    QTest::newRow("full decode: four pictures, half size") << 4 << QSize(960, 540);
    // The 9 cm box is 340.2 px wide, so the image fits at 340.2 x 191.4 px and needs about 1063 x
    // 598 pixels. Half size (960 x 540) falls short, so the full 1920 x 1080 is expected.
    QTest::newRow("one picture 9 cm, full size") << 1 << QSize(1920, 1080);
}

void tst_ReportLayout::decodesPrintPicturesAtPrintSize()
{
    QFETCH(int, tag);
    QFETCH(QSize, decoded);
    // The folder and its JPEG files are removed when the test function returns.
    QTemporaryDir folder;
    ReportTemplate report = parse(pageXml(pictureBand(tag)));
    for (int i = 1; i <= 6; ++i) {
        const QString file = folder.filePath(QStringLiteral("rpt%1.jpg").arg(i));
        QVERIFY(test::samplePicture(i, QSize(1920, 1080)).save(file, "JPEG", 90));
        // setPictureFile must accept each file; pictures are given as files here rather than as
        // images.
        QVERIFY(report.setPictureFile(QStringLiteral("Picture%1").arg(i), file));
    }
    const ReportRecords data;
    const ReportLayout layout = layOut(report, data);
    const ReportPage &page = layout.page(0);
    int shown = 0;
    for (int i = 1; i <= 6; ++i) {
        const ReportItem *item = findItem(page, QStringLiteral("Picture%1").arg(i));
        if (!item)
            continue;
        ++shown;
        // The image stored on the placed item is compared exactly against the row's expected
        // decode size.
        QCOMPARE(item->object.image.size(), decoded);
        // Still enough pixels for 300 dots per inch on paper, as the picture fits its box.
        const QSizeF printed = QSizeF(1920, 1080).scaled(item->rect.size(), Qt::KeepAspectRatio) * (300.0 / 96.0);
        // One pixel of slack absorbs rounding in the scaled size.
        QVERIFY(item->object.image.width() >= printed.width() - 1);
        QVERIFY(item->object.image.height() >= printed.height() - 1);
    }
    QCOMPARE(shown, qMin(tag, 6));
}

void tst_ReportLayout::growsToFitAndShiftsObjectsBelow_data()
{
    QTest::addColumn<QString>("shiftMode");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("belowMoves");

    // One short line fits the designed 30 px, so nothing moves; twelve lines must add more than
    // 100 px.
    QTest::newRow("one line keeps design") << "smAlways" << 1 << false;
    QTest::newRow("long text shifts below") << "smAlways" << 12 << true;
    // smDontShift keeps Below at its designed top even though the grown memo now reaches past it.
    QTest::newRow("dont shift stays") << "smDontShift" << 12 << false;
    // smWhenOverlapped only promises that Below ends at or under Grows, not that it moves by
    // exactly the growth.
    QTest::newRow("overlapped shifts") << "smWhenOverlapped" << 12 << true;
}

void tst_ReportLayout::growsToFitAndShiftsObjectsBelow()
{
    QFETCH(QString, shiftMode);
    QFETCH(int, lines);
    QFETCH(bool, belowMoves);

    // Grows spans x 0 to 300 and Below shares those columns, Beside at x 400 does not, and Further
    // spans the full width under all three. &#34; is the XML escape for the quotes around the
    // field name in the bracket expression.
    const QByteArray band =
        "<TfrxReportTitle Name=\"ReportTitle1\" Height=\"200\">"
        "<TfrxMemoView Name=\"Grows\" Left=\"0\" Top=\"10\" Width=\"300\" Height=\"30\" StretchMode=\"smActualHeight\" "
        "Font.Size=\"12\" Text=\"[db.&#34;jinchasuojian&#34;]\"/>"
        "<TfrxMemoView Name=\"Beside\" Left=\"400\" Top=\"60\" Width=\"200\" Height=\"20\" Text=\"beside\"/>"
        "<TfrxMemoView Name=\"Below\" Left=\"0\" Top=\"60\" Width=\"300\" Height=\"20\" ShiftMode=\""
        + shiftMode.toLatin1()
        + "\" Text=\"below\"/>"
          "<TfrxMemoView Name=\"Further\" Left=\"0\" Top=\"100\" Width=\"700\" Height=\"20\" Text=\"further\"/>"
          "</TfrxReportTitle>";
    ReportRecords data;
    // A single short line for the one-line row, otherwise a longer sample text built from the line
    // count.
    const QString text = lines == 1 ? QStringLiteral("未见异常") : test::sampleFindings(lines);
    // This record field feeds the bracket expression in Grows.
    data.setRecord(QStringLiteral("db"), {{QStringLiteral("jinchasuojian"), text}});
    const ReportLayout layout = layOut(parse(pageXml(band)), data);
    const ReportPage &page = layout.page(0);
    const double top = mmToPixels(10.0);
    const ReportItem *grows = findItem(page, QStringLiteral("Grows"));
    const ReportItem *below = findItem(page, QStringLiteral("Below"));
    const ReportItem *beside = findItem(page, QStringLiteral("Beside"));
    const ReportItem *further = findItem(page, QStringLiteral("Further"));
    QVERIFY(grows && below && beside && further);

    // Growth is measured against the designed height of 30 px.
    const double growth = grows->rect.height() - 30.0;
    QCOMPARE(growth > 100.0, lines > 1);
    QCOMPARE(growth >= 0.0, true);
    // The object beside the growing one is not below it and stays.
    QCOMPARE(beside->rect.top(), top + 60.0);
    if (belowMoves) {
        QVERIFY(below->rect.top() >= grows->rect.bottom() - 0.01);
        // Only smAlways moves Below by exactly the growth; for example, 120 px of growth puts it
        // at top + 180.
        if (shiftMode == QLatin1String("smAlways"))
            QCOMPARE(below->rect.top(), top + 60.0 + growth);
    } else {
        QCOMPARE(below->rect.top(), top + 60.0);
    }
    // Objects further down keep their distance to what is right above them.
    const double aboveFurther = qMax(below->rect.bottom(), qMax(beside->rect.bottom(), grows->rect.bottom()));
    QVERIFY(further->rect.top() >= aboveFurther - 0.01);
}

void tst_ReportLayout::breaksLongRichTextOverPages()
{
    // The master band's rich view stretches with its text, while the 40 px page footer takes the
    // bottom of every page.
    const QByteArray bands =
        "<TfrxReportTitle Name=\"ReportTitle1\" Height=\"100\"><TfrxMemoView Name=\"Title\" Width=\"700\" Height=\"60\" "
        "Text=\"title\"/></TfrxReportTitle>"
        "<TfrxMasterData Name=\"MasterData1\" Height=\"80\" DataSetName=\"db\">"
        "<TfrxMemoView Name=\"Caption\" Width=\"200\" Height=\"24\" Text=\"超声表现：\"/>"
        "<TfrxRichView Name=\"rtf_suoJian\" Top=\"26\" Width=\"700\" Height=\"40\" DataField=\"rtf_suoJian\" "
        "DataSetName=\"db\" StretchMode=\"smActualHeight\"/>"
        "</TfrxMasterData>"
        "<TfrxPageFooter Name=\"PageFooter1\" Height=\"40\"><TfrxMemoView Name=\"Footer\" Width=\"700\" Height=\"30\" "
        "Text=\"footer\"/></TfrxPageFooter>";
    ReportRecords data;
    // 150 sample lines make the rich text far taller than one page.
    data.setRecord(QStringLiteral("db"), {{QStringLiteral("rtf_suoJian"), test::sampleFindings(150)}});
    const ReportLayout layout = layOut(parse(pageXml(bands)), data);
    QVERIFY2(layout.pageCount() >= 3, qPrintable(QString::number(layout.pageCount())));

    // Content ends 10 mm above the paper's bottom edge, at 287 mm ≈ 1084.7 px.
    const double contentBottom = mmToPixels(297.0 - 10.0);
    const auto slices = itemsNamed(layout, QStringLiteral("rtf_suoJian"));
    // Exactly one slice of the rich view is expected per page, the first page included.
    QCOMPARE(int(slices.size()), layout.pageCount());
    // The slices continue one another and together show the whole document.
    QCOMPARE(slices.front()->documentTop, 0.0);
    for (size_t i = 1; i < slices.size(); ++i)
        QCOMPARE(slices[i]->documentTop, slices[i - 1]->documentBottom);
    // The last slice ends at the document's full height, so no text is lost.
    QCOMPARE(slices.back()->documentBottom, slices.back()->document->size().height());
    for (int p = 0; p < layout.pageCount(); ++p) {
        const ReportPage &page = layout.page(p);
        const ReportItem *footer = findItem(page, QStringLiteral("Footer"));
        QVERIFY2(footer, "every page has its footer");
        // The footer memo is 30 px high at the top of its 40 px band, so ending 10 px above the
        // content bottom puts the band flush with it.
        QCOMPARE(footer->rect.bottom(), contentBottom - 10.0);
        // Nothing runs into the footer.
        for (const ReportItem &item : page.items) {
            // Half a pixel of tolerance covers rounding of slice heights.
            if (item.object.name != QLatin1String("Footer"))
                QVERIFY(item.rect.bottom() <= footer->rect.top() + 0.5);
        }
    }
    // A slice ends at a line boundary: its visible text height fits its rectangle.
    for (const ReportItem *slice : slices)
        QVERIFY(slice->documentBottom - slice->documentTop <= slice->rect.height() + 0.5);
    // The caption stays on the first page with the text's start.
    QCOMPARE(int(itemsNamed(layout, QStringLiteral("Caption")).size()), 1);
}

void tst_ReportLayout::numbersPagesInFooters()
{
    // Each row's band is 300 px high with a memo filling it; the footer prints the page number,
    // the page total and a field of the dataset.
    const QByteArray bands =
        "<TfrxMasterData Name=\"MasterData1\" Height=\"300\" DataSetName=\"db\">"
        "<TfrxMemoView Name=\"Row\" Width=\"700\" Height=\"300\" Text=\"[db.&#34;name&#34;]\"/></TfrxMasterData>"
        "<TfrxPageFooter Name=\"PageFooter1\" Height=\"30\"><TfrxMemoView Name=\"PageNo\" Width=\"700\" Height=\"30\" "
        "Text=\"第 [Page#] 页 / 共 [TotalPages#] 页 [db.&#34;name&#34;]\"/></TfrxPageFooter>";
    ReportRecords data;
    QList<QVariantMap> rows;
    for (int i = 0; i < 7; ++i)
        rows.append({{QStringLiteral("name"), QStringLiteral("病人%1").arg(i)}});
    // Seven rows of the dataset db drive seven copies of the master band.
    data.setRows(QStringLiteral("db"), rows);
    const ReportLayout layout = layOut(parse(pageXml(bands)), data);
    // 300 px rows: three fit on a page of 1047 px less the 30 px footer.
    QCOMPARE(layout.pageCount(), 3);
    // 1047 - 30 = 1017 px holds three 300 px rows (900) but not four (1200). Seven rows therefore
    // give 3 + 3 + 1, and TotalPages# resolves to 3 on every page.
    for (int p = 0; p < 3; ++p) {
        const ReportItem *footer = findItem(layout.page(p), QStringLiteral("PageNo"));
        // The footer's field must show the first row's name on every page, as the expected text
        // requires.
        QVERIFY(footer);
        QCOMPARE(footer->text, QStringLiteral("第 %1 页 / 共 3 页 病人0").arg(p + 1));
    }
}

void tst_ReportLayout::repeatsMasterDataPerRow()
{
    // A real station template, located under test::sourceDir().
    const QString path = test::sourceDir() + QStringLiteral("/station/reportformat/病案管理-病人列表.fr3");
    Result<ReportTemplate> report = Fr3Reader::readFile(path);
    QVERIFY(report.ok());
    ReportRecords data;
    QList<QVariantMap> rows;
    for (int i = 0; i < 60; ++i) {
        QVariantMap row = test::samplePatientRecord();
        // csid is zero-padded to four digits, so row 7 becomes CS0007 and the first and last cells
        // read CS0000 and CS0059.
        row.insert(QStringLiteral("csid"), QStringLiteral("CS%1").arg(i, 4, 10, QLatin1Char('0')));
        rows.append(row);
    }
    data.setRows(QStringLiteral("db"), rows);
    const ReportLayout layout = layOut(report.value(), data);
    QVERIFY(layout.pageCount() >= 2);
    const auto cells = itemsNamed(layout, QStringLiteral("Memo_cell1"));
    // Memo_cell1 must print once per row across all pages.
    QCOMPARE(int(cells.size()), 60);
    QCOMPARE(cells.front()->text, QStringLiteral("CS0000"));
    QCOMPARE(cells.back()->text, QStringLiteral("CS0059"));
    // Column headers repeat on every page.
    QCOMPARE(int(itemsNamed(layout, QStringLiteral("Memo_head1")).size()), layout.pageCount());
    // Cells of one row share one height (the longest cell's).
    const ReportPage &first = layout.page(0);
    const ReportItem *idCell = findItem(first, QStringLiteral("Memo_cell1"));
    const ReportItem *impressionCell = findItem(first, QStringLiteral("Memo_cell9"));
    QCOMPARE(idCell->rect.height(), impressionCell->rect.height());
    // A height above 22 px shows that the row grew, and the id cell grew with it.
    QVERIFY(impressionCell->rect.height() > 22.0);
}

void tst_ReportLayout::cutsObjectsTallerThanAPage()
{
    // A memo far taller than the paper (a damaged or careless template) is printed once,
    // cut at the page's end, instead of making page after page.
    const QByteArray bands =
        "<TfrxReportTitle Name=\"ReportTitle1\" Height=\"1e9\">"
        "<TfrxMemoView Name=\"Huge\" Width=\"700\" Height=\"5000000\" Text=\"huge\"/>"
        "<TfrxMemoView Name=\"Odd\" Left=\"nan\" Top=\"inf\" Width=\"-5\" Height=\"20\" Text=\"odd\"/>"
        "</TfrxReportTitle>"
        "<TfrxMasterData Name=\"MasterData1\" Height=\"40\"><TfrxMemoView Name=\"After\" Width=\"700\" "
        "Height=\"40\" Text=\"after\"/></TfrxMasterData>";
    const ReportRecords data;
    const ReportLayout layout = layOut(parse(pageXml(bands)), data);
    // A band of 1e9 px, a 5,000,000 px memo, and nan, inf and negative geometry must still lay out
    // in at most three pages. The huge memo must appear once, cut at the page's end, and After
    // must still follow it.
    QVERIFY2(layout.pageCount() <= 3, qPrintable(QString::number(layout.pageCount())));
    QCOMPARE(int(itemsNamed(layout, QStringLiteral("Huge")).size()), 1);
    QCOMPARE(int(itemsNamed(layout, QStringLiteral("After")).size()), 1);
}

void tst_ReportLayout::fillsNamedObjects()
{
    const QString path = test::sourceDir() + QStringLiteral("/station/reportformat/a4.fr3");
    Result<ReportTemplate> report = Fr3Reader::readFile(path);
    QVERIFY(report.ok());
    ReportTemplate &filled = report.value();
    // setText returns true when an object of that name exists; the bracket in this text must reach
    // the page untouched.
    QVERIFY(filled.setText(QStringLiteral("hostname"), QStringLiteral("第一人民医院[db.\"name\"]")));
    QVERIFY(filled.setText(QStringLiteral("reportTitle"), QStringLiteral("彩色多普勒超声检查报告单")));
    QVERIFY(filled.setFontSize(QStringLiteral("Memo44"), 15));
    // An unknown object name yields false without failing the fill.
    QVERIFY(!filled.setText(QStringLiteral("hostname1"), QStringLiteral("absent objects are no error")));
    // A file that does not exist leaves the picture unset and returns false.
    QVERIFY(!filled.setPictureFile(QStringLiteral("logo"), QStringLiteral("/nonexistent/logo.png")));
    // Tag 0 collapses the title band's picture area.
    QVERIFY(filled.setBandTag(QStringLiteral("ReportTitle1"), 0));
    ReportRecords data;
    data.setRecord(QStringLiteral("db"), test::samplePatientRecord());
    const ReportLayout layout = layOut(filled, data);
    const ReportPage &page = layout.page(0);
    // Text set by the program is shown as it is, without expanding brackets.
    QCOMPARE(findItem(page, QStringLiteral("hostname"))->text, QStringLiteral("第一人民医院[db.\"name\"]"));
    QCOMPARE(findItem(page, QStringLiteral("reportTitle"))->text, QStringLiteral("彩色多普勒超声检查报告单"));
    QCOMPARE(findItem(page, QStringLiteral("Memo44"))->object.font.pointSize, 15.0);
    // Memo_name and Memo_baogaoriqi still expand their field expressions from the db record,
    // unlike the texts set above.
    QCOMPARE(findItem(page, QStringLiteral("Memo_name"))->text, QStringLiteral("姓名：张三丰"));
    QCOMPARE(findItem(page, QStringLiteral("Memo_baogaoriqi"))->text, QStringLiteral("检查日期：2024-03-05 09:31"));
}

void tst_ReportLayout::layoutOfStationTemplate()
{
    // With no pictures the findings move up by the whole picture area.
    const QString path = test::sourceDir() + QStringLiteral("/station/reportformat/a4.fr3");
    ReportRecords data;
    data.setRecord(QStringLiteral("db"), test::samplePatientRecord());
    double findingsTop[2] = {0, 0};
    // Tag 0 first, then 6. The template is read afresh each time, so the tag of one run does not
    // carry into the next.
    for (int tag : {0, 6}) {
        ReportTemplate report = Fr3Reader::readFile(path).value();
        report.setBandTag(QStringLiteral("ReportTitle1"), tag);
        const ReportLayout layout = layOut(report, data);
        QCOMPARE(layout.pageCount(), 1);
        const ReportItem *findings = findItem(layout.page(0), QStringLiteral("dbjinchasuojian"));
        QVERIFY(findings && findings->document);
        QVERIFY(findings->document->toPlainText().startsWith(QStringLiteral("1. 肝脏")));
        // Index 0 holds the findings top with tag 0, index 1 the top with tag 6.
        findingsTop[tag ? 1 : 0] = findings->rect.top();
    }
    const double third = (bandWidth - 80.0) / 3.0;
    // Two rows of three pictures: 2 × 159.5 ≈ 319 px plus rowGap.
    const double area = 2 * third * 3.0 / 4.0 + PictureArrangement::rowGap;
    // Within 1 px, the findings must move by exactly the area's height.
    QVERIFY2(qAbs(findingsTop[1] - findingsTop[0] - area) < 1.0,
             qPrintable(QStringLiteral("%1 %2").arg(findingsTop[0]).arg(findingsTop[1])));
}

// Generates main(), which creates the application object and runs the slots in declaration order.
QTEST_MAIN(tst_ReportLayout)
#include "tst_ReportLayout.moc"
