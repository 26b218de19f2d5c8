#pragma once

#include "core/Result.h"
#include "output/ReportLayout.h"

#include <QDialog>
#include <QList>
#include <QVariantMap>

#include <functional>

class QPrinter;
class QToolButton;

namespace sd {

class ReportPreview;

// "报表预览": the simple preview the record search uses for a list template. Given a
// template file and the rows of the record query, it binds the rows as the dataset
// "db", lays the report out and shows it with "缩小", "放大", "100%", "整页显示",
// "页面宽度" (the preview's own tool bar), "多页显示" (every page side by side),
// "打印" (the default printer, one copy, all pages, collated, always through the
// printer dialog) and "关闭".
class TReportPreViewForm : public QDialog
{
    Q_OBJECT

public:
    // Asks the user to confirm or change the printer; false cancels the print.
    using PrinterDialog = std::function<bool(QPrinter &printer, QWidget *parent)>;

    explicit TReportPreViewForm(QWidget *parent = nullptr);

    // Loads templateFile and lays it out over rows. Nothing is shown when there is no
    // row (ReportEmpty) or the template cannot be read (its error); the caller shows
    // the window only on success.
    Status loadReport(const QString &templateFile, const QList<QVariantMap> &rows);
    const ReportLayout &report() const;
    bool isMultiPage() const;

    // Tests replace the printer dialog; the default is QPrintDialog.
    void setPrinterDialog(PrinterDialog dialog) { m_printerDialog = std::move(dialog); }

    ReportPreview *preview = nullptr;
    QToolButton *multiPageButton = nullptr; // "多页显示"
    QToolButton *printButton = nullptr;     // "打印"
    QToolButton *closeButton = nullptr;     // "关闭"

public Q_SLOTS:
    void showMultiplePages();
    void showSinglePage();
    // Prints after the printer dialog; the print's outcome (cancelled, failed or done).
    Status TB_PrintClick();

private:
    PrinterDialog m_printerDialog;
};

} // namespace sd
