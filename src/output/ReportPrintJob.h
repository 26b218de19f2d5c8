#pragma once

#include "core/Result.h"
#include "output/PrintSeams.h"
#include "output/ReportPrintSettings.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace sd {

class DbConnection;
class ReportLayout;
class RunLog;
struct TLoginQX;

// What "打印" of the report preview works on. Nothing is owned.
struct ReportPrintContext
{
    DbConnection *main = nullptr;
    RunLog *log = nullptr;
    const TLoginQX *user = nullptr;
    qlonglong id = 0;
    QString csid;
    ReportPrintSettings settings;
    // The record's image folder when writing into it is allowed (the folder guard).
    std::function<Result<QString>()> writableFolder;
    // The printer and, with "showprintdialog", its dialog (the export chooser is unused
    // here). An empty dialog shows none.
    PrintSeams seams;
    // With the fee check on: whether the fee program has confirmed this record.
    std::function<bool()> feeConfirmed;
    // Later features; empty hooks are skipped.
    std::function<void()> noticesBeforePrint; // hospital notices, report state "1"
    std::function<void()> requestUploads;     // file-transfer uploads
    std::function<void()> noticesAfterPrint;  // hospital notices after printing
};

// The choices of the preview window stored with the print.
struct ReportPrintChoices
{
    QString positiveFlag;                      // yinyangxing
    std::optional<bool> extraField[2];         // ExFieldBit0/1, when shown
};

// "打印" of the report preview, in its order: the printing right (and the fee
// confirmation when the fee check is on), the extra fields, the report image
// "PrtFmt.jpg" and the print's PDF copy (ReportArchive), the uploads (after both, which
// they copy), the printer; once the printer has taken the job the print count,
// MarkReportPrinted and the notices after printing; then the positive flag. Messages go
// through Messages and the run-time log.
// Widget-free apart from the optional printer dialog hook; GUI thread.
class ReportPrintJob
{
public:
    enum class Outcome {
        Refused,       // no right / no fee confirmation: nothing was written
        Printed,       // the printer took the job
        PrintFailed,   // the printer failed: not counted, not marked printed (message shown)
        Cancelled,     // the printer dialog was cancelled: nothing was written
    };

    static Outcome print(const ReportPrintContext &context, const ReportLayout &layout,
                         const ReportPrintChoices &choices, QWidget *parent = nullptr);

    // Writes the first page as "PrtFmt.1.jpg" (200 dpi, quality 90) into folder and
    // copies it over "PrtFmt.jpg"; retries at most retries more times, asking the user
    // before each retry. Returns the path of "PrtFmt.jpg", or the last failure.
    static Result<QString> exportReportImage(const ReportLayout &layout, const QString &folder, int retries,
                                             RunLog *log, QWidget *parent = nullptr);

    // The folder the report image goes to: the image folder, or its "out" subfolder.
    static QString reportImageFolder(const QString &imageFolder, bool useOutImageDir);

    static const QString &feeRefusalText();
};

} // namespace sd
