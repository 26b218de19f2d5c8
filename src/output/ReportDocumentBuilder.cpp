/*
 * Builds a ReportDocument for one request. prepare() reads the record's row, picks out its stored
 * format name and resolves the format file through formatName() and templateFile(). It reads that
 * file with Fr3Reader and fills it from the request's settings, title and image folder. Everything
 * then goes to the document, which lays out its pages.
 */
#include "output/PrintKeys.h"
#include "output/ReportDocumentBuilder.h"

#include "output/Fr3Reader.h"
#include "output/ReportFormats.h"
#include "output/ReportObjectFiller.h"
#include "output/ReportStateRepository.h"

namespace sd {

ReportDocumentBuilder::ReportDocumentBuilder(DbConnection &main, QString stationFolder, TSystemParams *settings)
    : m_main(main)
    , m_stationFolder(std::move(stationFolder))
    , m_settings(settings)
{
}

const QString &ReportDocumentBuilder::formatColumn()
{
    static const QString column = QStringLiteral("rep_format");
    return column;
}

QString ReportDocumentBuilder::formatName(const QString &stored, const QString &chosen) const
{
    QString format = stored.trimmed();
    if (format.isEmpty())
        format = chosen.trimmed();
    // Without settings, the default comes from printKeys()' fallback instead.
    if (format.isEmpty())
        format = m_settings ? ReportFormats::defaultFormat(*m_settings) : printKeys().defaultFormat.fallback();
    return format;
}

Result<QString> ReportDocumentBuilder::templateFile(const QString &stored, const QString &chosen) const
{
    // The stored name comes from the database: only a plain file name of the folder.
    return ReportFormats(m_stationFolder).path(formatName(stored, chosen));
}

Result<std::shared_ptr<ReportDocument>> ReportDocumentBuilder::prepare(const Request &request) const
{
    const Result<QVariantMap> row = ReportStateRepository(m_main).recordRow(request.examination.id);
    if (!row)
        return row.error();
    QString stored;
    // Keys are matched without case and the loop does not stop, so when several keys match, the
    // last in key order wins; no match leaves stored empty.
    for (auto it = row.value().cbegin(); it != row.value().cend(); ++it) {
        if (it.key().compare(formatColumn(), Qt::CaseInsensitive) == 0)
            stored = it.value().toString();
    }
    const Result<QString> file = templateFile(stored, request.chosenFormat);
    if (!file)
        return file.error();
    Result<ReportTemplate> report = Fr3Reader::readFile(file.value());
    if (!report)
        return report.error();
    ReportTemplate filled = std::move(report).value();
    ReportObjectFiller::fill(filled, ReportFillValues::from(request.settings, request.examination.reportTitle,
                                                            request.examination.imageFolder));
    // The document gets its own copy of the row and of the converter.
    return std::make_shared<ReportDocument>(request.examination, file.value(), std::move(filled), row.value(),
                                            m_rtfConverter);
}

} // namespace sd
