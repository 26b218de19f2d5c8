#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QTextDocument;

namespace sd {

// The data a report shows: named data sets of rows ("db" is the examination record, one
// row; a list report binds many). The program implements it over its records; the engine
// only reads. Called on the thread that lays out the report (the GUI thread).
class ReportData
{
public:
    virtual ~ReportData();

    virtual int rowCount(const QString &dataSet) const = 0;
    // The column's value in that row; an invalid QVariant when the data set, row or column
    // is unknown. Column names are compared without case.
    virtual QVariant value(const QString &dataSet, int row, const QString &column) const = 0;

    // Rich text of an RTF column as a document the caller owns. The default converts
    // with richTextFromRtf(), and shows a column that holds plain text as it is.
    virtual std::unique_ptr<QTextDocument> richText(const QString &dataSet, int row, const QString &column) const;

    // Converts RTF to a document, or returns null when no converter is available (the
    // object then stays empty). The engine has no RTF codec of its own; the program
    // supplies one by overriding this.
    virtual std::unique_ptr<QTextDocument> richTextFromRtf(const QString &rtf) const;

    // True when the text starts like an RTF document.
    static bool looksLikeRtf(const QString &text);
};

} // namespace sd
