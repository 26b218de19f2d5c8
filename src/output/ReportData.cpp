/*
 * richText() reads a value through value(), passes text that looksLikeRtf() to richTextFromRtf()
 * and wraps anything else as plain text. The base richTextFromRtf() gives null, so RTF shows empty
 * unless a subclass converts it.
 */
#include "output/ReportData.h"

#include <QTextDocument>

namespace sd {

ReportData::~ReportData() = default;

std::unique_ptr<QTextDocument> ReportData::richText(const QString &dataSet, int row, const QString &column) const
{
    const QVariant stored = value(dataSet, row, column);
    if (!stored.isValid() || stored.isNull())
        return nullptr;
    const QString text = stored.toString();
    if (looksLikeRtf(text))
        return richTextFromRtf(text);
    auto document = std::make_unique<QTextDocument>();
    document->setPlainText(text);
    return document;
}

std::unique_ptr<QTextDocument> ReportData::richTextFromRtf(const QString &) const
{
    return nullptr;
}

bool ReportData::looksLikeRtf(const QString &text)
{
    return text.trimmed().startsWith(QLatin1String("{\\rtf"));
}

} // namespace sd
