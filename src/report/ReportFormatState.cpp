/*
 * Turns a cursor's character and block formats into the values the formatting tool bar shows,
 * filling unset parts from the document's default font.
 */
#include "report/ReportFormatState.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <QtMath>

namespace sd {

ReportFormatState ReportFormatState::fromCursor(const QTextCursor &cursor)
{
    ReportFormatState state;
    const QTextCharFormat format = cursor.charFormat();
    const QFont fallback = cursor.document() ? cursor.document()->defaultFont() : QFont();
    state.family = format.fontFamilies().toStringList().value(0, fallback.family());
    // A format without a point size takes the document default. A default font set in pixels has
    // no point size either, and then the state keeps 12.
    const qreal size = format.fontPointSize() > 0 ? format.fontPointSize() : fallback.pointSizeF();
    state.pointSize = size > 0 ? qRound(size) : 12;
    state.color = format.foreground().style() != Qt::NoBrush ? format.foreground().color() : QColor(Qt::black);
    // DemiBold and heavier weights count as bold.
    state.bold = format.fontWeight() >= QFont::DemiBold;
    state.italic = format.fontItalic();
    state.underline = format.fontUnderline();
    state.bullet = cursor.currentList() != nullptr;
    const Qt::Alignment alignment = cursor.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    // Only three alignments are shown: centre wins over right, and anything else, justified
    // included, shows as left.
    state.alignment = (alignment & Qt::AlignHCenter) ? Qt::AlignHCenter
                      : (alignment & Qt::AlignRight)  ? Qt::AlignRight
                                                      : Qt::AlignLeft;
    return state;
}

} // namespace sd
