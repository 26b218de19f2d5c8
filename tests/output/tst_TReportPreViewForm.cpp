/*
 * Drives the report preview form through loading a template with rows, its toolbar commands and
 * printing. Each test builds its own form, and loadReport must succeed before the page, zoom and
 * print checks mean anything. showsTheRows is data-driven. A row with error 0 expects the rendered
 * texts to include every patient value. A nonzero error expects a failed Status with that code, an
 * empty report and a disabled print button. Printing is checked by swapping the printer dialog for
 * a callback that records the printer settings it was handed and then declines.
 */
#include "output/ReportPreview.h"
#include "output/TReportPreViewForm.h"

#include "support/TestData.h"

#include <QLabel>
#include <QPrinter>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

using namespace sd;

namespace {

// Path of the list template under the source tree, shared by the success row and the command
// tests.
QString listTemplate()
{
    return test::sourceDir() + QStringLiteral("/station/reportformat/病案管理-病人列表.fr3");
}

// Builds one row keyed by the field names the template reads. Only csid and name vary, so the
// fixed age and unit can be looked for as one combined text.
QVariantMap patient(const QString &csid, const QString &name)
{
    return {{QStringLiteral("csid"), csid},       {QStringLiteral("name"), name},
            {QStringLiteral("sex"), QStringLiteral("女")}, {QStringLiteral("age"), QStringLiteral("35")},
            {QStringLiteral("ageunit"), QStringLiteral("岁")}, {QStringLiteral("jianchapart"), QStringLiteral("肝胆脾")}};
}

// Flattens the item texts of every page in page order, so a check can ask whether a value appears
// anywhere without knowing its page or position.
QStringList texts(const ReportLayout &layout)
{
    QStringList found;
    for (const ReportPage &page : layout.pages()) {
        for (const ReportItem &item : page.items)
            found.append(item.text);
    }
    return found;
}

} // namespace

class tst_TReportPreViewForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheRows_data();
    void showsTheRows();
    void commands();
    void printAlwaysAsksForThePrinter();
};

void tst_TReportPreViewForm::showsTheRows_data()
{
    QTest::addColumn<QList<QVariantMap>>("rows");
    QTest::addColumn<QString>("file");
    // Holds an ErrorCode cast to int, so success and each failure fit one column.
    QTest::addColumn<int>("error"); // 0: shown

    QTest::newRow("two rows of the list template")
        << QList<QVariantMap>{patient(QStringLiteral("US0001"), QStringLiteral("王芳")),
                              patient(QStringLiteral("US0002"), QStringLiteral("李娜"))}
        << listTemplate() << 0;
    // An empty row list must fail with ReportEmpty even though the template exists.
    QTest::newRow("no row: nothing shown") << QList<QVariantMap>{} << listTemplate() << int(ErrorCode::ReportEmpty);
    // A template path that does not exist must fail with ReportTemplateUnreadable even though a
    // row is given.
    QTest::newRow("missing template: nothing shown")
        << QList<QVariantMap>{patient(QStringLiteral("US0001"), QStringLiteral("王芳"))}
        << test::sourceDir() + QStringLiteral("/station/reportformat/none.fr3") << int(ErrorCode::ReportTemplateUnreadable);
}

void tst_TReportPreViewForm::showsTheRows()
{
    QFETCH(QList<QVariantMap>, rows);
    QFETCH(QString, file);
    QFETCH(int, error);
    TReportPreViewForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("报表预览"));
    // The title was checked before loading, so it does not depend on the report.
    const Status loaded = form.loadReport(file, rows);
    // Failure path: the form must hold zero pages and keep the print button disabled.
    if (error != 0) {
        QVERIFY(!loaded.ok());
        QCOMPARE(int(loaded.error().code), error);
        QCOMPARE(form.report().pageCount(), 0);
        QVERIFY(!form.printButton->isEnabled());
        return;
    }
    // The message is only built when loading failed, because error() is only read then.
    QVERIFY2(loaded.ok(), qPrintable(loaded.ok() ? QString() : loaded.error().logText()));
    QVERIFY(form.report().pageCount() > 0);
    const QStringList shown = texts(form.report());
    // Both rows' ids and names must appear, plus the age joined with its unit.
    for (const QString &expected : {QStringLiteral("US0001"), QStringLiteral("王芳"), QStringLiteral("US0002"),
                                    QStringLiteral("李娜"), QStringLiteral("35岁")})
        QVERIFY2(shown.contains(expected), qPrintable(expected));
    QVERIFY(form.printButton->isEnabled());
}

void tst_TReportPreViewForm::commands()
{
    TReportPreViewForm form;
    QVERIFY(form.loadReport(listTemplate(), {patient(QStringLiteral("US0001"), QStringLiteral("王芳"))}).ok());
    // Shown and exposed, so the visibility checks below read the real widget state.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Every toolbar command must exist under its object name; a failure reports the missing name.
    for (const char *name : {"TB_ZoomOut", "TB_ZoomIn", "TB_Zoom100", "TB_WholePage", "TB_PageWidth", "TB_MultiPage",
                             "TB_Print", "TB_Close"})
        QVERIFY2(form.findChild<QToolButton *>(QLatin1String(name)), name);

    // Multi-page mode hides the single-page preview area and shows page images. The first is named
    // PageImage1 and must hold a rendered pixmap.
    form.multiPageButton->click();
    QVERIFY(form.isMultiPage());
    QVERIFY(!form.preview->findChild<QWidget *>(QStringLiteral("PreviewArea"))->isVisible());
    auto page = form.findChild<QLabel *>(QStringLiteral("PageImage1"));
    QVERIFY(page);
    QVERIFY(!page->pixmap().isNull());

    // "100%" goes back to the single page at that zoom.
    form.preview->findChild<QToolButton *>(QStringLiteral("TB_Zoom100"))->click();
    QVERIFY(!form.isMultiPage());
    QVERIFY(form.preview->findChild<QWidget *>(QStringLiteral("PreviewArea"))->isVisible());
    // The zoom must be exactly 1.0, not merely close to it.
    QCOMPARE(form.preview->zoom(), 1.0);

    // Closing hides the form rather than leaving it visible.
    form.closeButton->click();
    QVERIFY(!form.isVisible());
}

void tst_TReportPreViewForm::printAlwaysAsksForThePrinter()
{
    TReportPreViewForm form;
    QVERIFY(form.loadReport(listTemplate(), {patient(QStringLiteral("US0001"), QStringLiteral("王芳"))}).ok());
    QStringList asked;
    // The callback records the copy count, the collate flag and whether all pages are selected,
    // then returns false as a declined dialog would.
    form.setPrinterDialog([&asked](QPrinter &printer, QWidget *) {
        asked.append(QStringLiteral("copies=%1 collate=%2 all=%3")
                         .arg(printer.copyCount())
                         .arg(printer.collateCopies())
                         .arg(printer.printRange() == QPrinter::AllPages));
        return false;
    });
    // Called directly instead of through the button, so its Status can be checked.
    const Status printed = form.TB_PrintClick();
    // The dialog was asked exactly once, with one copy, collation on and the whole range.
    QCOMPARE(asked, QStringList{QStringLiteral("copies=1 collate=1 all=1")});
    QVERIFY(!printed.ok());
    // Declining the dialog gives Cancelled, not a print failure.
    QCOMPARE(printed.error().code, ErrorCode::Cancelled);
}

QTEST_MAIN(tst_TReportPreViewForm)
#include "tst_TReportPreViewForm.moc"
