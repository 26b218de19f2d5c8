/*
 * Holds one examination's report: the constructor stores the row as the one-row data set "db",
 * installs the RTF converter and lays the pages out. Rendering, printing and export then work on
 * the last good layout through ReportExporter and ReportFileExport.
 */
#include "output/ReportDocument.h"

#include "output/ReportExporter.h"

namespace sd {

namespace {

const QString &recordDataSet()
{
    static const QString name = QStringLiteral("db");
    return name;
}

} // namespace

ReportDocument::ReportDocument(Examination examination, QString templateFile, ReportTemplate filled, QVariantMap row,
                               ReportRecords::RtfConverter rtfConverter, const QDateTime &now)
    : m_examination(std::move(examination))
    , m_templateFile(std::move(templateFile))
    , m_row(std::move(row))
    , m_template(std::move(filled))
{
    // The row must be in m_data before layOut(), which builds the pages from it.
    m_data.setRecord(recordDataSet(), m_row);
    if (rtfConverter)
        m_data.setRtfConverter(std::move(rtfConverter));
    (void)layOut(now);
}

QVariant ReportDocument::value(const QString &column) const
{
    return m_data.value(recordDataSet(), 0, column);
}

bool ReportDocument::setFontSize(const QString &object, double pointSize)
{
    return m_template.setFontSize(object, pointSize);
}

Status ReportDocument::layOut(const QDateTime &now)
{
    Result<ReportLayout> laid = ReportLayout::build(m_template, m_data, now);
    if (!laid) {
        m_layoutStatus = laid.error();
        return m_layoutStatus;
    }
    m_layout = std::move(laid).value();
    m_layoutStatus = Status();
    return m_layoutStatus;
}

Result<QImage> ReportDocument::pageImage(int pageIndex, double dpi) const
{
    return ReportExporter::renderImage(m_layout, pageIndex, dpi);
}

Status ReportDocument::print(QPrinter &printer) const
{
    return ReportExporter::print(m_layout, printer);
}

Result<QStringList> ReportDocument::exportTo(ReportFileExport::Kind kind, const QString &filePath) const
{
    return ReportFileExport::write(m_layout, kind, filePath);
}

QString ReportDocument::exportBaseName() const
{
    const QVariant date = value(QStringLiteral("baogaoriqi"));
    // The date may come as a date-time or as text in "yyyy-MM-dd HH:mm:ss" form; if neither
    // parses, the invalid value is handed to suggestedBaseName as it is.
    QDateTime reportDate = date.toDateTime();
    if (!reportDate.isValid())
        reportDate = QDateTime::fromString(date.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return ReportFileExport::suggestedBaseName(reportDate, value(QStringLiteral("name")).toString());
}

} // namespace sd
