#pragma once

#include "core/Result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace sd {

class ReportLayout;

// The preview's "导出" commands: a laid-out report written to files of one kind.
// Page pictures are written one file per page, "<base>.<n>.<ext>" (the first page is
// "<base>.1.<ext>", as the report image "PrtFmt.1.jpg"). Widget-free; GUI thread.
class ReportFileExport
{
public:
    enum class Kind { Html, Jpeg, Bmp, Tiff, Rtf, Pdf };

    // The entries of "导出", in menu order, with their captions and extensions.
    static QList<Kind> kinds();
    static QString caption(Kind kind);
    static QString extension(Kind kind);

    // The suggested file base name: the report date-time ("yyyyMMddHHmmss") followed by
    // the patient name, made fit for a file name (no path separators or control
    // characters). An invalid date leaves only the name.
    static QString suggestedBaseName(const QDateTime &reportDate, const QString &patientName);

    // Writes the report as kind to filePath (its extension is replaced by the kind's);
    // returns the files written.
    static Result<QStringList> write(const ReportLayout &layout, Kind kind, const QString &filePath);

    // Resolution of page pictures in image, web page and RTF exports.
    static constexpr double pictureDpi = 150.0;
};

} // namespace sd
