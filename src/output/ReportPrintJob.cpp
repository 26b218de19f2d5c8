#include "output/ReportPrintJob.h"

#include "app/Messages.h"
#include "app/RightsGuard.h"
#include "app/RunLog.h"
#include "app/TLoginQX.h"
#include "output/ReportArchive.h"
#include "output/ReportExporter.h"
#include "output/ReportLayout.h"
#include "output/ReportStateRepository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

namespace sd {

namespace {

const QString &previewTitle()
{
    static const QString title = QStringLiteral("打印预览");
    return title;
}

void log(RunLog *log, const QString &title, const QString &text, bool failure = false)
{
    if (!log)
        return;
    if (failure)
        log->error(title, text);
    else
        log->add(title, text);
}

// A database step that failed is logged and remembered; the print goes on, as a report
// on paper must still be marked printed by the steps that do work.
void noteFailure(const Status &status, const QString &step, RunLog *runLog, QStringList &failures)
{
    if (status)
        return;
    log(runLog, previewTitle(), step + QStringLiteral(": ") + status.error().logText(), true);
    failures.append(step);
}

} // namespace

std::unique_ptr<QPrinter> defaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

const QString &ReportPrintJob::feeRefusalText()
{
    static const QString text = QStringLiteral("防漏费系统没有确认此病人的费用，不能打印!");
    return text;
}

QString ReportPrintJob::reportImageFolder(const QString &imageFolder, bool useOutImageDir)
{
    return useOutImageDir ? QDir(imageFolder).filePath(QStringLiteral("out")) : imageFolder;
}

Result<QString> ReportPrintJob::exportReportImage(const ReportLayout &layout, const QString &folder, int retries,
                                                  RunLog *runLog, QWidget *parent)
{
    if (!QDir().mkpath(folder))
        return makeError(ErrorCode::FileWriteFailed, folder);
    const QString pageFile = QDir(folder).filePath(QStringLiteral("PrtFmt.1.jpg"));
    const QString reportFile = QDir(folder).filePath(QStringLiteral("PrtFmt.jpg"));
    Status written = makeError(ErrorCode::ReportExportFailed, pageFile);
    for (int attempt = 0; attempt <= retries; ++attempt) {
        if (attempt > 0) {
            Messages::warning(QStringLiteral("  生成报告图像") + pageFile + QStringLiteral("失败，点确定，再次生成!"),
                              QStringLiteral("生成报告图像"), parent);
        }
        log(runLog, previewTitle(), QStringLiteral("生成报告图像:") + pageFile);
        QFile::remove(pageFile);
        written = ReportExporter::exportJpeg(layout, 0, pageFile);
        if (written && QFileInfo(pageFile).isFile())
            break;
        log(runLog, previewTitle(),
            QStringLiteral("生成报告图像失败:") + (written ? pageFile : written.error().logText()), true);
        if (written)
            written = makeError(ErrorCode::ReportExportFailed, pageFile);
    }
    if (!written)
        return written.error();
    // The copy replaces the previous report image only once the new one is complete.
    QFile::remove(reportFile);
    if (!QFile::copy(pageFile, reportFile)) {
        log(runLog, previewTitle(), QStringLiteral("复制报告图像失败:") + reportFile, true);
        return makeError(ErrorCode::FileWriteFailed, reportFile);
    }
    log(runLog, previewTitle(), QStringLiteral("报告图像已生成:") + reportFile);
    return reportFile;
}

ReportPrintJob::Outcome ReportPrintJob::print(const ReportPrintContext &context, const ReportLayout &layout,
                                              const ReportPrintChoices &choices, QWidget *parent)
{
    static const TLoginQX nobody;
    const TLoginQX &user = context.user ? *context.user : nobody;
    if (!RightsGuard::require(user, Right::PrinttoPaper, parent))
        return Outcome::Refused;
    // The fee confirmation is checked here too, not only by the button's state, so that
    // no other way into the command prints an unpaid examination.
    if (context.settings.feeCheck && !(context.feeConfirmed && context.feeConfirmed())) {
        Messages::warning(feeRefusalText(), QStringLiteral("防漏费系统"), parent);
        return Outcome::Refused;
    }
    if (!context.main) {
        log(context.log, previewTitle(), QStringLiteral("no database connection"), true);
        return Outcome::Refused;
    }
    // The printer (and its dialog) is settled before anything is written: without a
    // printer, or with the dialog cancelled, the report is not counted as printed.
    std::unique_ptr<QPrinter> printer = context.seams.printerFactory ? context.seams.printerFactory() : nullptr;
    if (!printer) {
        log(context.log, previewTitle(), makeError(ErrorCode::PrinterUnavailable).logText(), true);
        Messages::critical(QStringLiteral("没有可用的打印机，报告没有打印!\r\n请安装或连接打印机后再打印。"),
                           QStringLiteral("打印"), parent);
        return Outcome::PrintFailed;
    }
    printer->setCopyCount(1);
    printer->setCollateCopies(true);
    printer->setPrintRange(QPrinter::AllPages);
    if (context.settings.print.showPrintDialog && context.seams.printDialog && !context.seams.printDialog(*printer)) {
        log(context.log, previewTitle(), QStringLiteral("打印对话框已取消"));
        return Outcome::Cancelled;
    }

    ReportStateRepository states(*context.main);
    QStringList failures;

    if (context.noticesBeforePrint)
        context.noticesBeforePrint();
    for (int i = 0; i < 2; ++i) {
        if (choices.extraField[i].has_value())
            noteFailure(states.setExtraField(context.csid, i, *choices.extraField[i]),
                        QStringLiteral("ExFieldBit%1").arg(i), context.log, failures);
    }
    // The report image: printing goes on even when it could not be made.
    const Result<QString> folder = context.writableFolder ? context.writableFolder()
                                                          : Result<QString>(makeError(ErrorCode::InvalidArgument,
                                                                                      QStringLiteral("no image folder")));
    QString archiveFailure;
    if (folder) {
        const QString target = reportImageFolder(folder.value(), context.settings.useOutImageDir);
        const Result<QString> image = exportReportImage(layout, target, 2, context.log, parent);
        if (!image)
            log(context.log, previewTitle(), image.error().logText(), true);
        // The PDF copy of this print, named with the count it makes.
        const int count = states.printedCount(context.csid).valueOr(0) + 1;
        const Result<QString> archived = ReportArchive::write(layout, folder.value(), context.csid, count);
        if (archived) {
            log(context.log, previewTitle(), QStringLiteral("报告已存档:") + archived.value());
        } else {
            log(context.log, previewTitle(), archived.error().logText(), true);
            archiveFailure = archived.error().detail;
        }
    } else {
        log(context.log, previewTitle(), QStringLiteral("生成报告图像: ") + folder.error().logText(), true);
        archiveFailure = folder.error().logText();
    }
    // The uploads go once the report image is complete, so the companion never copies a
    // half-written "PrtFmt.jpg".
    if (context.requestUploads)
        context.requestUploads();

    log(context.log, QStringLiteral("打印到纸张"),
        QStringLiteral("默认的打印机:Default;打印份数1;打印所有页:是;PrintOptions.Collate := True"));
    Outcome outcome = Outcome::Printed;
    if (const Status printed = ReportExporter::print(layout, *printer); !printed) {
        log(context.log, previewTitle(), printed.error().logText(), true);
        Messages::critical(QStringLiteral("报告打印失败: ") + printed.error().detail, QStringLiteral("打印"), parent);
        outcome = Outcome::PrintFailed;
    } else {
        log(context.log, previewTitle(), QStringLiteral("打印任务已提交到的打印机"));
    }

    // The print count and the printed mark only once the printer has taken the job: a
    // report that did not come out is neither counted nor locked as printed.
    if (outcome == Outcome::Printed) {
        noteFailure(states.increasePrintCount(context.csid), QStringLiteral("打印次数"), context.log, failures);
        noteFailure(states.MarkReportPrinted(context.id), QStringLiteral("MarkReportPrinted"), context.log, failures);
        if (context.noticesAfterPrint)
            context.noticesAfterPrint();
    }
    noteFailure(states.setPositiveFlag(context.csid, choices.positiveFlag), QStringLiteral("yinyangxing"),
                context.log, failures);
    if (!failures.isEmpty()) {
        Messages::warning(QStringLiteral("报告状态保存失败: ") + failures.join(QStringLiteral(", ")),
                          previewTitle(), parent);
    }
    // The paper went out all the same; the missing copy is said once, after the print.
    if (!archiveFailure.isEmpty() && outcome == Outcome::Printed)
        Messages::warning(QStringLiteral("报告PDF存档失败: ") + archiveFailure, previewTitle(), parent);
    return outcome;
}

} // namespace sd
