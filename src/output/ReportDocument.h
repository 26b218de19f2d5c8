#pragma once

#include "core/Result.h"
#include "output/ReportFileExport.h"
#include "output/ReportLayout.h"
#include "output/ReportRecords.h"
#include "output/ReportTemplate.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariantMap>

class QPrinter;

namespace sd {

// The report of one examination, without a window: the report format it was made from,
// the record's row as read once (the data set "db"), the template filled with the
// station's texts and the record's pictures, and the laid-out pages. The preview shows
// it, "打印" and "直接打印" print it, "导出" writes it; whatever else needs the report (an
// archive copy, a word processor, an upload, a notice) takes the same document instead
// of reading the record again. Made by ReportDocumentBuilder. Nothing here touches the
// database. GUI thread (text layout and picture rendering).
class ReportDocument
{
public:
    // Which examination it is and how it is titled.
    struct Examination
    {
        qlonglong id = 0;
        QString csid;
        QString imageFolder; // rpt1..rpt6.jpg and CeLiang.jpg come from here
        QString reportTitle;
    };

    ReportDocument() = default;
    // filled is the template with its named objects filled (ReportObjectFiller); row is
    // the record's row. The pages are laid out at once, at now.
    ReportDocument(Examination examination, QString templateFile, ReportTemplate filled, QVariantMap row,
                   ReportRecords::RtfConverter rtfConverter, const QDateTime &now = QDateTime::currentDateTime());

    const Examination &examination() const { return m_examination; }
    qlonglong id() const { return m_examination.id; }
    const QString &csid() const { return m_examination.csid; }
    // The full path of the report format file it was made from.
    const QString &templateFile() const { return m_templateFile; }

    // The record's row, columns as the back end names them.
    const QVariantMap &row() const { return m_row; }
    // One column of the row, named without case; invalid when there is no such column.
    QVariant value(const QString &column) const;
    // The data the pages were laid out from ("db": the row).
    const ReportData &data() const { return m_data; }
    const ReportTemplate &filledTemplate() const { return m_template; }

    // The pages. When they could not be laid out (an empty template, too many pages)
    // layoutStatus() tells why, and the pages are those of the last layout that worked
    // (none at first).
    const ReportLayout &layout() const { return m_layout; }
    int pageCount() const { return m_layout.pageCount(); }
    const Status &layoutStatus() const { return m_layoutStatus; }

    // The font size of one of the template's objects; false when there is no such
    // object. The pages keep their size until layOut().
    bool setFontSize(const QString &object, double pointSize);
    // Lays the pages out again from the template and the row read before; on failure
    // the pages stay as they were.
    Status layOut(const QDateTime &now = QDateTime::currentDateTime());

    // One page as a picture of its paper at dpi.
    Result<QImage> pageImage(int pageIndex, double dpi) const;
    // Every page on the printer as it is set up.
    Status print(QPrinter &printer) const;
    // The pages written as kind to filePath (its extension replaced by the kind's);
    // the files written.
    Result<QStringList> exportTo(ReportFileExport::Kind kind, const QString &filePath) const;
    // The file base name "导出" offers: the report date-time and the patient's name.
    QString exportBaseName() const;

private:
    Examination m_examination;
    QString m_templateFile;
    QVariantMap m_row;
    ReportTemplate m_template;
    ReportRecords m_data;
    ReportLayout m_layout;
    Status m_layoutStatus;
};

} // namespace sd
