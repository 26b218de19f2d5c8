#pragma once

#include <QColor>
#include <QString>

class QTextCursor;

namespace sd {

// What the formatting tool bar shows for the caret or selection of an editor.
struct ReportFormatState
{
    QString family;
    int pointSize = 12;
    QColor color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool bullet = false;
    Qt::Alignment alignment = Qt::AlignLeft;

    static ReportFormatState fromCursor(const QTextCursor &cursor);
};

} // namespace sd
