/*
 * Widget tests for ReportPreview, using a multi-page layout built from the a4.fr3 template and a
 * sample record padded with long findings. Each test resizes the preview and gives it the report.
 * The tests drive it through tool buttons and child widgets found by object name. They then check
 * the zoom, the fit mode, the page widget's size and page navigation.
 */
#include "output/Fr3Reader.h"
#include "output/ReportPreview.h"
#include "output/ReportRecords.h"

#include "support/ReportSamples.h"
#include "support/TestData.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

using namespace sd;

namespace {

ReportLayout longReport()
{
    const QString path = test::sourceDir() + QStringLiteral("/station/reportformat/a4.fr3");
    const ReportTemplate report = Fr3Reader::readFile(path).value();
    ReportRecords data;
    QVariantMap record = test::samplePatientRecord();
    // 150 findings entries make the record span several pages, which navigatesPages needs (at
    // least 3).
    record.insert(QStringLiteral("rtf_suoJian"), test::sampleFindings(150));
    data.setRecord(QStringLiteral("db"), record);
    return ReportLayout::build(report, data, QDateTime::currentDateTime()).value();
}

} // namespace

class tst_ReportPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void zoomCommands_data();
    void zoomCommands();
    void fitsThePage();
    void navigatesPages();

private:
    // qFatal stops the whole test binary when the button is absent, so a renamed object fails
    // loudly instead of dereferencing null.
    QToolButton *button(ReportPreview &preview, const char *name)
    {
        auto *found = preview.findChild<QToolButton *>(QLatin1String(name));
        if (!found)
            qFatal("no button %s", name);
        return found;
    }
};

void tst_ReportPreview::zoomCommands_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<double>("zoom");

    // These rows reset to 100% first, so the expected zoom follows from steps of 0.1: one zoom-in
    // gives 1.1, and two zoom-outs give 0.8.
    QTest::newRow("100%") << QStringList{QStringLiteral("TB_Zoom100")} << 1.0;
    QTest::newRow("zoom in") << QStringList{QStringLiteral("TB_Zoom100"), QStringLiteral("TB_ZoomIn")} << 1.1;
    QTest::newRow("zoom out twice") << QStringList{QStringLiteral("TB_Zoom100"), QStringLiteral("TB_ZoomOut"),
                                                   QStringLiteral("TB_ZoomOut")}
                                    << 0.8;
    // 60 zoom-outs and 80 zoom-ins are more steps than the range holds, so the zoom must clamp at
    // minimumZoom and maximumZoom.
    QStringList many(60, QStringLiteral("TB_ZoomOut"));
    QTest::newRow("not below the minimum") << many << ReportPreview::minimumZoom;
    QStringList up(80, QStringLiteral("TB_ZoomIn"));
    QTest::newRow("not above the maximum") << up << ReportPreview::maximumZoom;
}

void tst_ReportPreview::zoomCommands()
{
    QFETCH(QStringList, clicks);
    QFETCH(double, zoom);
    ReportPreview preview;
    preview.resize(800, 600);
    preview.setReport(longReport());
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    for (const QString &name : clicks)
        button(preview, name.toLatin1().constData())->click();
    QVERIFY(qAbs(preview.zoom() - zoom) < 1e-9);
    // Any zoom button leaves fit mode.
    QCOMPARE(preview.fit(), ReportPreview::Fit::None);
    // The page is drawn at that zoom.
    auto *page = preview.findChild<QWidget *>(QStringLiteral("PreviewPage"));
    QVERIFY(page);
    // The page widget must be 24 pixels wider than an A4 width at this zoom, within 1 pixel; for
    // zoom 1.1 that is 24 + mmToPixels(210) * 1.1.
    QVERIFY(qAbs(page->width() - 24 - mmToPixels(210) * zoom) <= 1.0);
}

void tst_ReportPreview::fitsThePage()
{
    ReportPreview preview;
    preview.resize(900, 700);
    preview.setReport(longReport());
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto *area = preview.findChild<QScrollArea *>(QStringLiteral("PreviewArea"));
    auto *page = preview.findChild<QWidget *>(QStringLiteral("PreviewPage"));
    QVERIFY(area && page);

    button(preview, "TB_WholePage")->click();
    QCOMPARE(preview.fit(), ReportPreview::Fit::WholePage);
    QVERIFY(page->height() <= area->viewport()->height() + 1);
    const double wholePage = preview.zoom();

    button(preview, "TB_PageWidth")->click();
    QCOMPARE(preview.fit(), ReportPreview::Fit::PageWidth);
    // Fitting a portrait page's width needs a larger zoom than fitting its whole height.
    QVERIFY(preview.zoom() > wholePage);
    QVERIFY(page->width() <= area->viewport()->width() + 1);
    // The page fills the viewport width to within 40 pixels and exceeds it by at most 1.
    QVERIFY(page->width() >= area->viewport()->width() - 40);

    // The fit follows the window.
    preview.resize(1200, 700);
    // The wait lets the resize reach the preview, so the PageWidth fit is recomputed for the wider
    // viewport.
    QTest::qWait(10);
    QVERIFY(page->width() >= area->viewport()->width() - 40);
}

void tst_ReportPreview::navigatesPages()
{
    ReportPreview preview;
    preview.resize(800, 600);
    const ReportLayout report = longReport();
    const int pages = report.pageCount();
    QVERIFY(pages >= 3);
    preview.setReport(report);
    // The spy is attached after setReport, so only changes from the click and the setPage calls
    // below are counted.
    QSignalSpy changed(&preview, &ReportPreview::pageChanged);
    auto *label = preview.findChild<QLabel *>(QStringLiteral("PageLabel"));
    QToolButton *previous = button(preview, "TB_PrevPage");
    QToolButton *next = button(preview, "TB_NextPage");
    QCOMPARE(label->text(), QStringLiteral("1 / %1").arg(pages));
    QVERIFY(!previous->isEnabled());
    next->click();
    QCOMPARE(preview.currentPage(), 1);
    QCOMPARE(label->text(), QStringLiteral("2 / %1").arg(pages));
    QVERIFY(previous->isEnabled());
    for (int i = 0; i < pages + 2; ++i)
        preview.setPage(preview.currentPage() + 1);
    QCOMPARE(preview.currentPage(), pages - 1);
    QVERIFY(!next->isEnabled());
    // One change comes from the next click and pages - 2 from stepping to the last page; the calls
    // past the end must emit nothing.
    QCOMPARE(changed.count(), pages - 1);
    QCOMPARE(button(preview, "TB_WholePage")->accessibleName(), QStringLiteral("整页显示"));
}

QTEST_MAIN(tst_ReportPreview)
#include "tst_ReportPreview.moc"
