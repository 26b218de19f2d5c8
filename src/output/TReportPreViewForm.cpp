/*
 * Reads a template file, binds the given rows as the dataset "db", builds a ReportLayout stamped
 * with the current time, and shows it in a ReportPreview. The print and multi-page buttons are
 * enabled only while a layout with pages is shown. loadReport clears the preview and disables them
 * first, so a failed load leaves an empty preview. Printing goes through an injected PrinterDialog
 * or a QPrintDialog, then ReportExporter::print.
 */
#include "output/TReportPreViewForm.h"

#include "output/Fr3Reader.h"
#include "output/ReportExporter.h"
#include "output/ReportPreview.h"
#include "output/ReportRecords.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>

namespace sd {

TReportPreViewForm::TReportPreViewForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TReportPreViewForm"));
    setWindowTitle(QStringLiteral("报表预览"));
    setAccessibleName(windowTitle());
    resize(900, 700);

    auto commands = new QWidget(this);
    commands->setObjectName(QStringLiteral("ReportPreViewCommands"));
    auto commandLayout = new QHBoxLayout(commands);
    commandLayout->setContentsMargins(4, 2, 4, 2);
    multiPageButton = ReportPreview::commandButton(commands, QStringLiteral("TB_MultiPage"), QStringLiteral("多页显示"));
    printButton = ReportPreview::commandButton(commands, QStringLiteral("TB_Print"), QStringLiteral("打印"));
    closeButton = ReportPreview::commandButton(commands, QStringLiteral("TB_Close"), QStringLiteral("关闭"));
    commandLayout->addWidget(multiPageButton);
    commandLayout->addWidget(printButton);
    commandLayout->addWidget(closeButton);
    commandLayout->addStretch(1);

    preview = new ReportPreview(this);

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(commands);
    layout->addWidget(preview, 1);

    connect(multiPageButton, &QToolButton::clicked, this, &TReportPreViewForm::showMultiplePages);
    // clicked returns nothing, so the Status is discarded; errors and cancels are not shown here.
    connect(printButton, &QToolButton::clicked, this, [this] { (void)TB_PrintClick(); });
    connect(closeButton, &QToolButton::clicked, this, &QDialog::close);
    // Both stay disabled until loadReport succeeds.
    printButton->setEnabled(false);
    multiPageButton->setEnabled(false);
}

Status TReportPreViewForm::loadReport(const QString &templateFile, const QList<QVariantMap> &rows)
{
    // The preview is cleared first, so any later failure leaves nothing from an earlier report on
    // screen.
    preview->setReport(ReportLayout());
    printButton->setEnabled(false);
    multiPageButton->setEnabled(false);
    if (rows.isEmpty())
        return makeError(ErrorCode::ReportEmpty, QStringLiteral("no rows for ") + templateFile);
    Result<ReportTemplate> loaded = Fr3Reader::readFile(templateFile);
    if (!loaded)
        return loaded.error();
    ReportRecords data;
    // The template refers to the rows by the dataset name "db".
    data.setRows(QStringLiteral("db"), rows);
    Result<ReportLayout> layout = ReportLayout::build(loaded.value(), data, QDateTime::currentDateTime());
    if (!layout)
        return layout.error();
    // A layout can be built without error and still have no page; this is reported like having no
    // rows.
    if (layout.value().pageCount() == 0)
        return makeError(ErrorCode::ReportEmpty, templateFile);
    // After the move, the value held in layout is no longer used.
    preview->setReport(std::move(layout.value()));
    printButton->setEnabled(true);
    multiPageButton->setEnabled(true);
    return {};
}

const ReportLayout &TReportPreViewForm::report() const
{
    return preview->report();
}

bool TReportPreViewForm::isMultiPage() const
{
    return preview->isMultiPage();
}

void TReportPreViewForm::showMultiplePages()
{
    preview->showMultiplePages();
}

void TReportPreViewForm::showSinglePage()
{
    preview->showSinglePage();
}

Status TReportPreViewForm::TB_PrintClick()
{
    // The slot is public and can be called without the button, so the empty case is checked here
    // too.
    if (report().pageCount() == 0)
        return makeError(ErrorCode::ReportEmpty, windowTitle());
    QPrinter printer(QPrinter::HighResolution);
    printer.setCopyCount(1);
    printer.setCollateCopies(true);
    printer.setPrintRange(QPrinter::AllPages);
    // An injected dialog, if set, decides instead of the modal QPrintDialog; either one may change
    // the printer's settings before printing.
    const bool confirmed = m_printerDialog ? m_printerDialog(printer, this) : [&] {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    }();
    // A declined dialog is returned as a Cancelled error, not as success.
    if (!confirmed)
        return makeError(ErrorCode::Cancelled, windowTitle());
    return ReportExporter::print(report(), printer);
}

} // namespace sd
