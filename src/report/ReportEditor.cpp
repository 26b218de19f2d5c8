#include "report/ReportEditor.h"

#include "report/ReportFonts.h"
#include "report/ReportTextOps.h"
#include "report/RtfCodec.h"
#include "report/RtfWriter.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTextCursor>

namespace sd {

ReportEditor::ReportEditor(Role role, QWidget *parent) : QTextEdit(parent), m_role(role)
{
    ReportFonts::installSubstitutions();
    const bool findings = role == Role::Findings;
    setObjectName(findings ? QStringLiteral("r_t") : QStringLiteral("r_bgts"));
    setAccessibleName(findings ? QStringLiteral("超声表现") : QStringLiteral("超声提示"));
    setAcceptRichText(true);
    QFont font(ReportFonts::defaultFamily());
    font.setPointSizeF(14);
    document()->setDefaultFont(font);
    QTextCharFormat format;
    format.setFontFamilies(QStringList{ReportFonts::defaultFamily()});
    format.setFontPointSize(14);
    setCurrentCharFormat(format);
}

QByteArray ReportEditor::rtf() const
{
    return RtfWriter::write(*document());
}

QString ReportEditor::plainText() const
{
    return RtfWriter::plainText(*document());
}

Status ReportEditor::setRtf(const QByteArray &rtf)
{
    const Status read = RtfCodec::toDocument(rtf, document());
    document()->setModified(false);
    return read;
}

void ReportEditor::insertAtCaret(const QString &text)
{
    QTextCursor cursor = textCursor();
    ReportTextOps::insertAtCaret(cursor, text);
    setTextCursor(cursor);
}

void ReportEditor::clearChoiceMarkup()
{
    const int caret = ReportTextOps::clearChoiceMarkup(document());
    QTextCursor cursor = textCursor();
    cursor.setPosition(caret);
    setTextCursor(cursor);
}

void ReportEditor::dropTrailingBlankLines()
{
    ReportTextOps::dropTrailingBlankLines(document());
}

void ReportEditor::setVerticalOffset(int halfPoints)
{
    QTextCursor cursor = textCursor();
    ReportTextOps::setVerticalOffset(cursor, halfPoints);
    setTextCursor(cursor);
}

void ReportEditor::mousePressEvent(QMouseEvent *event)
{
    QTextEdit::mousePressEvent(event);
    Q_EMIT pressed(this);
    if (!m_choiceSelection || event->button() != Qt::LeftButton)
        return;
    const int position = cursorForPosition(event->position().toPoint()).position();
    const auto run = ReportTextOps::choiceRunAt(*document(), position);
    if (!run)
        return;
    QTextCursor cursor(document());
    cursor.setPosition(run->first);
    cursor.setPosition(run->second, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    m_lastChoice = cursor.selectedText();
    Q_EMIT choiceSelected(m_lastChoice);
}

void ReportEditor::contextMenuEvent(QContextMenuEvent *event)
{
    Q_EMIT pressed(this);
    if (m_menu)
        m_menu->exec(event->globalPos());
    else
        QTextEdit::contextMenuEvent(event);
}

} // namespace sd
