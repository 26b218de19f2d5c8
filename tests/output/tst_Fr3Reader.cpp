/*
 * Feeds .fr3 report templates, which are XML under a TfrxReport root, to Fr3Reader and checks the
 * ReportTemplate it builds: pages, bands and objects with their geometry, fonts, colours and data
 * bindings. Small documents come from report(), which wraps a band body in a single report page.
 * Failures are checked both by error code and by whether the detail names the file. The last test
 * reads the station's real templates from the source tree, so the reader is also held to the files
 * in use.
 */
#include "output/Fr3Reader.h"

#include "support/TestData.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace sd;

namespace {

// Wraps pageBody in a minimal report made of a data page and then one report page carrying
// pageAttributes, A4 at 210 by 297 by default.
QByteArray report(const QByteArray &pageBody, const QByteArray &pageAttributes = "PaperWidth=\"210\" PaperHeight=\"297\"")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"4.7\">\n"
           "<TfrxDataPage Name=\"Data\"/>\n<TfrxReportPage Name=\"Page1\" "
        + pageAttributes + ">\n" + pageBody + "\n</TfrxReportPage>\n</TfrxReport>\n";
}

} // namespace

class tst_Fr3Reader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rejectsWhatIsNotATemplate_data();
    void rejectsWhatIsNotATemplate();
    void missingFileNamesTheFile();
    void picturesBesideTheTemplate();
    void readsPageSetup_data();
    void readsPageSetup();
    void readsMemoAttributes();
    void readsColours_data();
    void readsColours();
    void readsOtherObjects();
    void skipsUnknownElementsAndAttributes();
    void readsStationTemplates_data();
    void readsStationTemplates();
};

void tst_Fr3Reader::rejectsWhatIsNotATemplate_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("code");

    QTest::newRow("empty file") << QByteArray() << int(ErrorCode::ReportTemplateMalformed);
    QTest::newRow("plain text") << QByteArray("这不是报表模板") << int(ErrorCode::ReportTemplateMalformed);
    // The explicit length 10 keeps the embedded zero bytes; without it the array would end at the
    // first zero.
    QTest::newRow("binary") << QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10) << int(ErrorCode::ReportTemplateMalformed);
    // A well-formed document with another root gets its own code, apart from broken XML.
    QTest::newRow("other root") << QByteArray("<config><Print DefaultRptFmt=\"a4.fr3\"/></config>")
                                << int(ErrorCode::ReportTemplateNotReport);
    // left(150) ends the text inside the report page's opening tag, before any band.
    QTest::newRow("truncated") << report("<TfrxReportTitle Name=\"ReportTitle1\" Height=\"100\">").left(150)
                               << int(ErrorCode::ReportTemplateMalformed);
    QTest::newRow("unclosed band") << report("<TfrxReportTitle Name=\"ReportTitle1\" Height=\"100\">")
                                   << int(ErrorCode::ReportTemplateMalformed);
    // A second root element after a complete report counts as malformed rather than being ignored.
    QTest::newRow("garbage after root") << report("") + "<TfrxReport/>" << int(ErrorCode::ReportTemplateMalformed);
    // A report with a data page but no report page is malformed too.
    QTest::newRow("no report page") << QByteArray("<TfrxReport Version=\"4.7\"><TfrxDataPage/></TfrxReport>")
                                    << int(ErrorCode::ReportTemplateMalformed);
}

// Writes each row's bytes to a file and reads them back through readFile, so every failure has a
// path to name.
void tst_Fr3Reader::rejectsWhatIsNotATemplate()
{
    QFETCH(QByteArray, data);
    QFETCH(int, code);
    QTemporaryDir dir;
    // A non-ASCII file name checks that the path reaches the error detail unchanged.
    const QString path = dir.filePath(QStringLiteral("坏的格式.fr3"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();

    const Result<ReportTemplate> result = Fr3Reader::readFile(path);
    QVERIFY(!result.ok());
    QCOMPARE(int(result.error().code), code);
    QVERIFY2(result.error().detail.contains(path), qPrintable(result.error().detail));
}

void tst_Fr3Reader::picturesBesideTheTemplate()
{
    QTemporaryDir dir;
    const QByteArray body = "<TfrxReportTitle Name=\"ReportTitle1\" Height=\"100\">"
                            "<TfrxPictureView Name=\"Near\" FileLink=\"logo.png\"/>"
                            "<TfrxPictureView Name=\"Far\" FileLink=\"/srv/logo.png\"/></TfrxReportTitle>";
    QFile file(dir.filePath(QStringLiteral("a4.fr3")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(report(body));
    file.close();
    const Result<ReportTemplate> result = Fr3Reader::readFile(file.fileName());
    QVERIFY(result.ok());
    // A relative FileLink is resolved against the template's own folder, while an absolute one is
    // kept as written.
    QCOMPARE(result.value().findObject(QStringLiteral("Near"))->fileLink, dir.filePath(QStringLiteral("logo.png")));
    QCOMPARE(result.value().findObject(QStringLiteral("Far"))->fileLink, QStringLiteral("/srv/logo.png"));
}

void tst_Fr3Reader::missingFileNamesTheFile()
{
    const QString path = QStringLiteral("/nonexistent/reportformat/a4.fr3");
    const Result<ReportTemplate> result = Fr3Reader::readFile(path);
    QVERIFY(!result.ok());
    QCOMPARE(result.error().code, ErrorCode::ReportTemplateUnreadable);
    // A file that cannot be read gets ReportTemplateUnreadable and still has its path named in the
    // detail.
    QVERIFY(result.error().detail.contains(path));
}

void tst_Fr3Reader::readsPageSetup_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QSizeF>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QMarginsF>("margins");

    QTest::newRow("A4 portrait") << QByteArray("PaperWidth=\"210\" PaperHeight=\"297\" LeftMargin=\"12\" "
                                               "TopMargin=\"8\" RightMargin=\"6\" BottomMargin=\"5\"")
                                 << QSizeF(210, 297) << false << QMarginsF(12, 8, 6, 5);
    QTest::newRow("landscape as stored") << QByteArray("PaperWidth=\"297\" PaperHeight=\"210\" Orientation=\"poLandscape\"")
                                         << QSizeF(297, 210) << true << QMarginsF(10, 10, 10, 10);
    // Orientation wins over the stored sizes: 210 by 297 with poLandscape becomes 297 by 210.
    QTest::newRow("landscape with portrait sizes")
        << QByteArray("PaperWidth=\"210\" PaperHeight=\"297\" Orientation=\"poLandscape\"") << QSizeF(297, 210) << true
        << QMarginsF(10, 10, 10, 10);
    // Missing margins default to 10 mm each, but an explicit LeftMargin="0" stays 0, and a
    // fractional width such as 148.5 is kept.
    QTest::newRow("A5 decimal") << QByteArray("PaperWidth=\"148.5\" PaperHeight=\"210\" LeftMargin=\"0\"")
                                << QSizeF(148.5, 210) << false << QMarginsF(0, 10, 10, 10);
    // With no attributes at all the page falls back to A4 portrait with 10 mm margins.
    QTest::newRow("no sizes") << QByteArray("") << QSizeF(210, 297) << false << QMarginsF(10, 10, 10, 10);
}

void tst_Fr3Reader::readsPageSetup()
{
    QFETCH(QByteArray, attributes);
    QFETCH(QSizeF, paper);
    QFETCH(bool, landscape);
    QFETCH(QMarginsF, margins);
    const Result<ReportTemplate> result = Fr3Reader::readData(report("", attributes), QStringLiteral("test"));
    QVERIFY2(result.ok(), qPrintable(result.ok() ? QString() : result.error().detail));
    // Each document built by report() has exactly one report page, so index 0 is that page.
    const ReportPageTemplate &page = result.value().pages().at(0);
    QCOMPARE(page.paperMm, paper);
    QCOMPARE(page.landscape, landscape);
    QCOMPARE(page.marginsMm, margins);
}

void tst_Fr3Reader::readsMemoAttributes()
{
    const QByteArray body =
        "<TfrxReportTitle Name=\"ReportTitle1\" Height=\"200\" Top=\"20\" Tag=\"3\">"
        "<TfrxMemoView Name=\"Memo1\" Left=\"10.5\" Top=\"20\" Width=\"300\" Height=\"22\" Font.Name=\"黑体\" "
        "Font.Size=\"14\" Font.Style=\"5\" Font.Color=\"255\" HAlign=\"haRight\" VAlign=\"vaBottom\" WordWrap=\"False\" "
        "Frame.Typ=\"9\" Frame.Width=\"2\" Color=\"16711680\" StretchMode=\"smActualHeight\" ShiftMode=\"smDontShift\" "
        "DisplayFormat.FormatStr=\"yyyy-mm-dd\" DisplayFormat.Kind=\"fkDateTime\" "
        "Text=\"第一行&#13;&#10;第二行 [db.&#34;name&#34;]\"/>"
        "<TfrxMemoView Name=\"Memo2\" Color=\"536870911\" Font.Height=\"-16\" HAlign=\"haBlock\" DataSet=\"frxDBDataset1\" "
        "DataSetName=\"db\" DataField=\"csid\"/>"
        "</TfrxReportTitle>";
    const Result<ReportTemplate> result = Fr3Reader::readData(report(body), QStringLiteral("test"));
    QVERIFY(result.ok());
    // The report title is the only band, and its Tag and Height are read as numbers.
    const ReportBand &band = result.value().pages().at(0).bands.at(0);
    QCOMPARE(band.kind, ReportBandKind::ReportTitle);
    QCOMPARE(band.tag, 3);
    QCOMPARE(band.height, 200.0);
    const ReportObject &memo = band.objects.at(0);
    QCOMPARE(memo.kind, ReportObjectKind::Memo);
    QCOMPARE(memo.rect, QRectF(10.5, 20, 300, 22));
    QCOMPARE(memo.font.family, QStringLiteral("黑体"));
    QCOMPARE(memo.font.pointSize, 14.0);
    // Font.Style="5" is bits 1 and 4, giving bold and underline.
    QCOMPARE(memo.font.style, FontBold | FontUnderline);
    QCOMPARE(memo.font.color, QColor(255, 0, 0)); // TColor is BGR
    QCOMPARE(memo.hAlign, ReportHAlign::Right);
    QCOMPARE(memo.vAlign, ReportVAlign::Bottom);
    QCOMPARE(memo.wordWrap, false);
    // Frame.Typ="9" is 1 + 8, giving the left and bottom sides.
    QCOMPARE(memo.frameSides, FrameLeft | FrameBottom);
    QCOMPARE(memo.frameWidth, 2.0);
    // Color="16711680" is 0xFF0000; read as BGR, its high byte is blue, so the fill is (0, 0,
    // 255).
    QCOMPARE(memo.fill, QColor(0, 0, 255));
    QCOMPARE(memo.stretchMode, ReportStretchMode::ActualHeight);
    QCOMPARE(memo.shiftMode, ReportShiftMode::DontShift);
    QCOMPARE(memo.displayFormat, QStringLiteral("yyyy-mm-dd"));
    // The &#13;&#10; pair becomes a single "\n" and &#34; becomes a plain quote.
    QCOMPARE(memo.text, QStringLiteral("第一行\n第二行 [db.\"name\"]"));

    const ReportObject &bound = band.objects.at(1);
    QVERIFY(!bound.fill.isValid()); // clNone
    // Font.Height="-16" means 16 pixels, and the expected 12 points equals 16 × 72 / 96.
    QCOMPARE(bound.font.pointSize, 12.0); // from the pixel height
    QCOMPARE(bound.hAlign, ReportHAlign::Block);
    // With no Text, DataSetName and DataField build the field reference [db."csid"].
    QCOMPARE(bound.text, QStringLiteral("[db.\"csid\"]"));
}

void tst_Fr3Reader::readsColours_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QColor>("fill");

    // 32768 is 0x008000, so the middle byte gives green 128.
    QTest::newRow("decimal BGR") << QByteArray("32768") << QColor(0, 128, 0);
    // The $ form is hex in the same BGR order, so 0x0000FF is red.
    QTest::newRow("delphi hex") << QByteArray("$000000FF") << QColor(255, 0, 0);
    QTest::newRow("delphi name") << QByteArray("clBlue") << QColor(0, 0, 255);
    QTest::newRow("clNone number") << QByteArray("536870911") << QColor();
    QTest::newRow("clNone name") << QByteArray("clNone") << QColor();
    // Negative values name system colours; these rows expect clWindow to be white and clWindowText
    // to be black.
    QTest::newRow("system clWindow") << QByteArray("-16777211") << QColor(Qt::white);
    QTest::newRow("system clWindowText") << QByteArray("-16777208") << QColor(Qt::black);
    // A value that cannot be parsed leaves the fill invalid instead of failing the whole read.
    QTest::newRow("garbage keeps no fill") << QByteArray("purple-ish") << QColor();
}

void tst_Fr3Reader::readsColours()
{
    QFETCH(QByteArray, value);
    QFETCH(QColor, fill);
    const QByteArray body = "<TfrxReportTitle Name=\"ReportTitle1\" Height=\"100\"><TfrxMemoView Name=\"Memo1\" Color=\""
        + value + "\"/></TfrxReportTitle>";
    const Result<ReportTemplate> result = Fr3Reader::readData(report(body), QStringLiteral("test"));
    QVERIFY(result.ok());
    QCOMPARE(result.value().findObject(QStringLiteral("Memo1"))->fill, fill);
}

void tst_Fr3Reader::readsOtherObjects()
{
    const QByteArray body =
        "<TfrxMasterData Name=\"MasterData1\" Height=\"100\" Top=\"300\" DataSet=\"frxDBDataset1\" DataSetName=\"db\">"
        "<TfrxRichView Name=\"rtf_suoJian\" Left=\"0\" Top=\"0\" Width=\"700\" Height=\"40\" DataField=\"rtf_suoJian\" "
        "DataSetName=\"db\" StretchMode=\"smActualHeight\"/>"
        "<TfrxPictureView Name=\"Picture1\" Left=\"1\" Top=\"2\" Width=\"3\" Height=\"4\" Stretched=\"False\" "
        "KeepAspectRatio=\"False\" Center=\"True\" FileLink=\"logo.png\"/>"
        "<TfrxLineView Name=\"Line1\" Width=\"700\" Height=\"0\" Diagonal=\"True\" Frame.Width=\"1.5\"/>"
        "<TfrxShapeView Name=\"Shape1\" Width=\"50\" Height=\"20\" Shape=\"skEllipse\"/>"
        "</TfrxMasterData>"
        "<TfrxPageFooter Name=\"PageFooter1\" Height=\"30\" Top=\"500\"/>"
        "<TfrxPageHeader Name=\"PageHeader1\" Height=\"30\" Top=\"10\" Visible=\"False\"/>";
    const Result<ReportTemplate> result = Fr3Reader::readData(report(body), QStringLiteral("test"));
    QVERIFY(result.ok());
    const auto &bands = result.value().pages().at(0).bands;
    // The body lists MasterData, PageFooter and then PageHeader, while the expected order of
    // PageHeader, MasterData and PageFooter follows ascending Top: 10, 300, 500.
    QCOMPARE(int(bands.size()), 3);
    // Bands are kept in their design order.
    QCOMPARE(bands.at(0).kind, ReportBandKind::PageHeader);
    // A band with Visible="False" is kept and marked, not dropped.
    QCOMPARE(bands.at(0).visible, false);
    QCOMPARE(bands.at(1).kind, ReportBandKind::MasterData);
    QCOMPARE(bands.at(1).dataSet, QStringLiteral("db"));
    QCOMPARE(bands.at(2).kind, ReportBandKind::PageFooter);
    const auto &objects = bands.at(1).objects;
    QCOMPARE(objects.at(0).kind, ReportObjectKind::RichText);
    QCOMPARE(objects.at(0).dataField, QStringLiteral("rtf_suoJian"));
    QCOMPARE(objects.at(1).kind, ReportObjectKind::Picture);
    // Stretched and KeepAspectRatio given as "False" are read as false, and Center given as "True"
    // is read as true.
    QCOMPARE(objects.at(1).stretched, false);
    QCOMPARE(objects.at(1).keepAspectRatio, false);
    QCOMPARE(objects.at(1).center, true);
    QCOMPARE(objects.at(1).fileLink, QStringLiteral("logo.png"));
    QCOMPARE(objects.at(2).kind, ReportObjectKind::Line);
    QCOMPARE(objects.at(2).diagonal, true);
    QCOMPARE(objects.at(2).frameWidth, 1.5);
    QCOMPARE(objects.at(3).kind, ReportObjectKind::Shape);
    // Shape="skEllipse" maps to ReportShapeKind::Ellipse.
    QCOMPARE(objects.at(3).shape, ReportShapeKind::Ellipse);
}

void tst_Fr3Reader::skipsUnknownElementsAndAttributes()
{
    // The GroupHeader band, the barcode view and the TfrxFormat children are all skipped, as are
    // the unknown attributes Frobnicate and Future.Attribute.
    const QByteArray body =
        "<TfrxGroupHeader Name=\"GroupHeader1\" Height=\"20\"><TfrxMemoView Name=\"InGroup\"/></TfrxGroupHeader>"
        "<TfrxReportTitle Name=\"ReportTitle1\" Height=\"100\" Frobnicate=\"yes\">"
        "<TfrxBarCodeView Name=\"BarCode1\" Text=\"123\"><TfrxFormat Kind=\"1\"/></TfrxBarCodeView>"
        "<TfrxMemoView Name=\"Memo1\" Width=\"100\" Height=\"20\" Text=\"ok\" Future.Attribute=\"x\">"
        "<TfrxFormat/></TfrxMemoView>"
        "</TfrxReportTitle>";
    const Result<ReportTemplate> result = Fr3Reader::readData(report(body), QStringLiteral("test"));
    QVERIFY(result.ok());
    const auto &bands = result.value().pages().at(0).bands;
    // One band remains, because the group header goes away together with its memo InGroup.
    QCOMPARE(int(bands.size()), 1);
    // Only Memo1 is left once the barcode view is skipped.
    QCOMPARE(int(bands.at(0).objects.size()), 1);
    QCOMPARE(bands.at(0).objects.at(0).text, QStringLiteral("ok"));
}

void tst_Fr3Reader::readsStationTemplates_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QSizeF>("paper");
    QTest::addColumn<QStringList>("objects");

    // Shared by the a4 and a5 rows, since both templates carry Picture1 and Picture6.
    const QStringList pictures = {QStringLiteral("Picture1"), QStringLiteral("Picture6")};
    QTest::newRow("a4") << QStringLiteral("a4.fr3") << QSizeF(210, 297)
                        << (QStringList{QStringLiteral("hostname"), QStringLiteral("logo"), QStringLiteral("reportTitle"),
                                        QStringLiteral("dbjinchasuojian"), QStringLiteral("dbjianchajielun"),
                                        QStringLiteral("Memo44")}
                            + pictures);
    QTest::newRow("a4 without pictures")
        << QStringLiteral("a4-nopicture.fr3") << QSizeF(210, 297)
        << QStringList{QStringLiteral("hostname"), QStringLiteral("dbjinchasuojian"), QStringLiteral("dbjianchajielun")};
    // The a5 template is expected at 148 wide, not 148.5.
    QTest::newRow("a5") << QStringLiteral("a5.fr3") << QSizeF(148, 210)
                        << (QStringList{QStringLiteral("hostname"), QStringLiteral("dbjianchajielun")} + pictures);
    // The patient list is a landscape page, 297 wide and 210 high.
    QTest::newRow("patient list") << QStringLiteral("病案管理-病人列表.fr3") << QSizeF(297, 210)
                                  << QStringList{QStringLiteral("Memo_cell1")};
}

void tst_Fr3Reader::readsStationTemplates()
{
    QFETCH(QString, fileName);
    QFETCH(QSizeF, paper);
    QFETCH(QStringList, objects);
    // Reads the templates kept under station/reportformat in the source tree, so these rows depend
    // on those files.
    const QString path = test::sourceDir() + QStringLiteral("/station/reportformat/") + fileName;
    const Result<ReportTemplate> result = Fr3Reader::readFile(path);
    QVERIFY2(result.ok(), qPrintable(result.ok() ? QString() : result.error().logText()));
    QCOMPARE(result.value().pages().at(0).paperMm, paper);
    // Each listed object must be found by name, and the missing name is printed on failure.
    for (const QString &name : objects)
        QVERIFY2(result.value().findObject(name), qPrintable(name));
}

QTEST_GUILESS_MAIN(tst_Fr3Reader)
#include "tst_Fr3Reader.moc"
