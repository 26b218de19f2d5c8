#pragma once

#include "core/Result.h"
#include "output/ReportDocument.h"
#include "output/ReportPrintSettings.h"
#include "output/ReportRecords.h"

#include <QString>

#include <memory>

namespace sd {

class DbConnection;
class TSystemParams;

// Prepares the report document of one examination, the one way every report use case
// (preview, direct print, export and what comes after them) gets it: the record's row is
// read once, the report format is picked (the row's stored `rep_format`, else the
// station's chosen format, else the default "/config/Print" "DefaultRptFmt"), its file
// is read from the station's "reportformat" folder and filled with the station's texts
// and the record's pictures, and the pages are laid out. GUI thread.
class ReportDocumentBuilder
{
public:
    struct Request
    {
        ReportDocument::Examination examination;
        // The format chosen at the station (the status bar's picker); empty: none.
        QString chosenFormat;
        // What the template is filled with (hospital name, logo, font settings).
        ReportPrintSettings settings;
    };

    // settings (may be null: "a4.fr3") gives the default format, read only when neither
    // the record nor the station names one. Nothing is owned; all outlive the builder.
    ReportDocumentBuilder(DbConnection &main, QString stationFolder, TSystemParams *settings);

    // Turns the RTF columns (findings, impression) into rich text; without it they
    // print empty.
    void setRtfConverter(ReportRecords::RtfConverter converter) { m_rtfConverter = std::move(converter); }

    // ReportRecordMissing without the row; the format's errors (ReportFormatUnsafe,
    // ReportFormatMissing) and the template's read errors as they are. Pages that cannot
    // be laid out are no error here: the document tells (ReportDocument::layoutStatus).
    Result<std::shared_ptr<ReportDocument>> prepare(const Request &request) const;

    // The name of the format a record's report is made from: stored, else chosen,
    // else the default (each trimmed; the default read only when needed).
    QString formatName(const QString &stored, const QString &chosen) const;
    // The full path of formatName(stored, chosen) in the station's formats.
    Result<QString> templateFile(const QString &stored, const QString &chosen) const;

    // The row's column that names the record's format.
    static const QString &formatColumn();

private:
    DbConnection &m_main;
    QString m_stationFolder;
    TSystemParams *m_settings = nullptr;
    ReportRecords::RtfConverter m_rtfConverter;
};

} // namespace sd
