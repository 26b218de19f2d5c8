#include "output/TReportPreViewForm.h"

#include "output/Fr3Reader.h"
#include "output/ReportExporter.h"
#include "output/ReportPreview.h"
#include "output/ReportRecords.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace sd {

namespace {

QToolButton *commandButton(QWidget *parent, const QString &objectName, const QString &caption)
{
    auto button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setAccessibleName(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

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
    multiPageButton = commandButton(commands, QStringLiteral("TB_MultiPage"), QStringLiteral("多页显示"));
    printButton = commandButton(commands, QStringLiteral("TB_Print"), QStringLiteral("打印"));
    closeButton = commandButton(commands, QStringLiteral("TB_Close"), QStringLiteral("关闭"));
    commandLayout->addWidget(multiPageButton);
    commandLayout->addWidget(printButton);
    commandLayout->addWidget(closeButton);
    commandLayout->addStretch(1);

    preview = new ReportPreview(this);
    m_pages = new QScrollArea(this);
    m_pages->setObjectName(QStringLiteral("MultiPageArea"));
    m_pages->setBackgroundRole(QPalette::Dark);
    m_pages->setWidgetResizable(true);
    m_pages->hide();

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(commands);
    layout->addWidget(preview, 1);
    layout->addWidget(m_pages, 1);

    connect(multiPageButton, &QToolButton::clicked, this, &TReportPreViewForm::showMultiplePages);
    connect(printButton, &QToolButton::clicked, this, [this] { (void)TB_PrintClick(); });
    connect(closeButton, &QToolButton::clicked, this, &QDialog::close);
    // The single-page commands of the preview leave the page overview.
    connect(preview, &ReportPreview::zoomChanged, this, &TReportPreViewForm::showSinglePage);
    for (const char *name : {"TB_ZoomOut", "TB_ZoomIn", "TB_Zoom100", "TB_WholePage", "TB_PageWidth"}) {
        if (auto button = preview->findChild<QToolButton *>(QLatin1String(name)))
            connect(button, &QToolButton::clicked, this, &TReportPreViewForm::showSinglePage);
    }
    printButton->setEnabled(false);
    multiPageButton->setEnabled(false);
}

Status TReportPreViewForm::loadReport(const QString &templateFile, const QList<QVariantMap> &rows)
{
    preview->setReport(ReportLayout());
    printButton->setEnabled(false);
    multiPageButton->setEnabled(false);
    if (rows.isEmpty())
        return makeError(ErrorCode::ReportEmpty, QStringLiteral("no rows for ") + templateFile);
    Result<ReportTemplate> loaded = Fr3Reader::readFile(templateFile);
    if (!loaded)
        return loaded.error();
    ReportRecords data;
    data.setRows(QStringLiteral("db"), rows);
    Result<ReportLayout> layout = ReportLayout::build(loaded.value(), data, QDateTime::currentDateTime());
    if (!layout)
        return layout.error();
    if (layout.value().pageCount() == 0)
        return makeError(ErrorCode::ReportEmpty, templateFile);
    preview->setReport(std::move(layout.value()));
    printButton->setEnabled(true);
    multiPageButton->setEnabled(true);
    showSinglePage();
    return {};
}

const ReportLayout &TReportPreViewForm::report() const
{
    return preview->report();
}

void TReportPreViewForm::showMultiplePages()
{
    if (report().pageCount() == 0)
        return;
    m_multiPage = true;
    preview->hide();
    m_pages->show();
    renderPages();
}

void TReportPreViewForm::showSinglePage()
{
    if (!m_multiPage)
        return;
    m_multiPage = false;
    m_pages->hide();
    preview->show();
}

void TReportPreViewForm::renderPages()
{
    // Two pages a row, each as wide as half the view.
    const int columns = 2;
    const int spacing = 12;
    const int width = qMax(120, (m_pages->viewport()->width() - (columns + 1) * spacing) / columns);
    auto canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("MultiPageCanvas"));
    auto grid = new QGridLayout(canvas);
    grid->setSpacing(spacing);
    for (int index = 0; index < report().pageCount(); ++index) {
        const QSizeF paper = report().page(index).sizePixels();
        const double dpi = paper.width() > 0 ? 96.0 * width / paper.width() : 48.0;
        Result<QImage> picture = ReportExporter::renderImage(report(), index, dpi);
        auto label = new QLabel(canvas);
        label->setObjectName(QStringLiteral("PageImage%1").arg(index + 1));
        label->setAccessibleName(QStringLiteral("%1 / %2").arg(index + 1).arg(report().pageCount()));
        if (picture)
            label->setPixmap(QPixmap::fromImage(picture.value()));
        grid->addWidget(label, index / columns, index % columns, Qt::AlignHCenter | Qt::AlignTop);
    }
    grid->setRowStretch(report().pageCount() / columns + 1, 1);
    m_pages->setWidget(canvas); // the previous canvas goes with it
}

void TReportPreViewForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_multiPage)
        renderPages();
}

Status TReportPreViewForm::TB_PrintClick()
{
    if (report().pageCount() == 0)
        return makeError(ErrorCode::ReportEmpty, windowTitle());
    QPrinter printer(QPrinter::HighResolution);
    printer.setCopyCount(1);
    printer.setCollateCopies(true);
    printer.setPrintRange(QPrinter::AllPages);
    const bool confirmed = m_printerDialog ? m_printerDialog(printer, this) : [&] {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    }();
    if (!confirmed)
        return makeError(ErrorCode::Cancelled, windowTitle());
    return ReportExporter::print(report(), printer);
}

} // namespace sd
