/*
 * A rich-text editor for one of two report fields, using RTF as its stored form. setRtf reads
 * through RtfCodec, and rtf writes through RtfWriter with the colour chosen by applyDefaultFont.
 * The text operations hand the editor's cursor or document to ReportTextOps and then put the
 * cursor back so the caret follows. In choice-selection mode, a left click selects the choice run
 * under the pointer and reports it. Clipboard images without text are embedded as document
 * resources.
 */
#include "report/ReportEditor.h"

#include "report/rtf/ReportFonts.h"
#include "report/ReportTextOps.h"
#include "report/rtf/RtfCodec.h"
#include "report/rtf/RtfWriter.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QMimeData>
#include <QMenu>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace sd {

ReportEditor::ReportEditor(Role role, QWidget *parent) : GuardedTextEdit(parent), m_role(role)
{
    ReportFonts::installSubstitutions();
    const bool findings = role == Role::Findings;
    setObjectName(findings ? QStringLiteral("r_t") : QStringLiteral("r_bgts"));
    setAccessibleName(findings ? QStringLiteral("超声表现") : QStringLiteral("超声提示"));
    setAcceptRichText(true);
    QFont font(ReportFonts::defaultFamily());
    font.setPointSizeF(14);
    document()->setDefaultFont(font);
    // Both the document default and the current char format use 14 points, so text typed into an
    // empty editor carries the family and size explicitly.
    QTextCharFormat format;
    format.setFontFamilies(QStringList{ReportFonts::defaultFamily()});
    format.setFontPointSize(14);
    setCurrentCharFormat(format);
}

QByteArray ReportEditor::rtf() const
{
    return RtfWriter::write(*document(), m_defaultColor);
}

QString ReportEditor::plainText() const
{
    return RtfWriter::plainText(*document());
}

Status ReportEditor::setRtf(const QByteArray &rtf)
{
    const Status read = RtfCodec::toDocument(rtf, document());
    // The modified flag is cleared even when reading fails, so loading never counts as a user
    // change; the read status is still returned.
    document()->setModified(false);
    return read;
}

void ReportEditor::insertAtCaret(const QString &text)
{
    QTextCursor cursor = textCursor();
    ReportTextOps::insertAtCaret(cursor, text);
    // textCursor returns a copy, so without setTextCursor the caret would not follow the inserted
    // text.
    setTextCursor(cursor);
}

void ReportEditor::clearChoiceMarkup()
{
    // ReportTextOps returns where the caret belongs once the markup is removed; the old position
    // may no longer fit the shorter text.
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
    // The base handler runs first so the caret is placed, and pressed is emitted for every button
    // before the choice checks.
    QTextEdit::mousePressEvent(event);
    Q_EMIT pressed(this);
    if (!m_choiceSelection || event->button() != Qt::LeftButton)
        return;
    // Maps the click point to a document position; choiceRunAt gives the run's start and end
    // there, or nothing.
    const int position = cursorForPosition(event->position().toPoint()).position();
    const auto run = ReportTextOps::choiceRunAt(*document(), position);
    if (!run)
        return;
    QTextCursor cursor(document());
    // Anchor at the run's start and position at its end, so selectedText is exactly the run.
    cursor.setPosition(run->first);
    cursor.setPosition(run->second, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    m_lastChoice = cursor.selectedText();
    Q_EMIT choiceSelected(m_lastChoice);
}

void ReportEditor::contextMenuEvent(QContextMenuEvent *event)
{
    Q_EMIT pressed(this);
    // An attached menu replaces Qt's standard context menu.
    if (m_menu)
        m_menu->exec(event->globalPos());
    else
        QTextEdit::contextMenuEvent(event);
}

void ReportEditor::applyDefaultFont(const ReportEditorSettings::EditorFont &font)
{
    document()->setDefaultFont(font.font());
    QPalette colours = palette();
    // Only a valid colour changes the screen text colour; an invalid one keeps the palette's.
    if (font.color.isValid())
        colours.setColor(QPalette::Text, font.color);
    setPalette(colours);
    // The stored text carries the colour the screen shows; black is what the automatic
    // colour prints anyway.
    m_defaultColor = font.color.isValid() && font.color.rgb() != QColor(Qt::black).rgb() ? font.color : QColor();
    QTextCharFormat format;
    format.setFontFamilies(QStringList{font.name});
    format.setFontPointSize(font.size);
    format.setFontWeight(font.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(font.italic);
    format.setFontUnderline(font.underline);
    format.setFontStrikeOut(font.strikeOut);
    if (font.color.isValid())
        format.setForeground(font.color);
    // The format is merged rather than set, so properties the font does not touch, such as a
    // vertical offset, stay at the caret.
    mergeCurrentCharFormat(format);
}

ReportEditorSettings::EditorFont ReportEditor::selectionFont() const
{
    QTextCharFormat format = currentCharFormat();
    const QTextCursor selection = textCursor();
    if (selection.hasSelection()) {
        // The format after the selection's first character, as the editor reports the
        // attributes of a selection by its start.
        QTextCursor first(document());
        first.setPosition(selection.selectionStart());
        first.movePosition(QTextCursor::NextCharacter);
        format = first.charFormat();
    }
    const QFont fallback = document()->defaultFont();
    ReportEditorSettings::EditorFont font;
    // Each attribute falls back to the document's default font when the format leaves it unset. A
    // size of 0 counts as unset, and if the default is also 0, the size becomes 14.
    const QStringList families = format.fontFamilies().toStringList();
    font.name = !families.isEmpty() && !families.first().isEmpty() ? families.first() : fallback.family();
    const double points = format.fontPointSize() > 0 ? format.fontPointSize() : fallback.pointSizeF();
    font.size = points > 0 ? qRound(points) : 14;
    // A foreground without a brush style counts as unset and gives the palette's text colour.
    font.color = format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush
                     ? format.foreground().color()
                     : palette().color(QPalette::Text);
    // Any weight from DemiBold up counts as bold.
    font.bold = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() >= QFont::DemiBold : fallback.bold();
    font.italic = format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : fallback.italic();
    font.underline = format.hasProperty(QTextFormat::FontUnderline) || format.hasProperty(QTextFormat::TextUnderlineStyle)
                         ? format.fontUnderline()
                         : fallback.underline();
    font.strikeOut = format.hasProperty(QTextFormat::FontStrikeOut) ? format.fontStrikeOut() : fallback.strikeOut();
    return font;
}

void ReportEditor::setBackground(const QColor &color)
{
    // An invalid colour leaves the background as it is.
    if (!color.isValid())
        return;
    QPalette colours = palette();
    colours.setColor(QPalette::Base, color);
    setPalette(colours);
}

QColor ReportEditor::background() const
{
    // Reading the Active group is enough, because setColor without a group sets Base for every
    // group.
    return palette().color(QPalette::Active, QPalette::Base);
}

void ReportEditor::pasteAtStart()
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(0);
    setTextCursor(cursor);
    // paste() inserts at the cursor just placed at 0 and goes through insertFromMimeData below.
    paste();
}

bool ReportEditor::canInsertFromMimeData(const QMimeData *source) const
{
    // Image data is accepted even when the base class would refuse it.
    return (source && source->hasImage()) || GuardedTextEdit::canInsertFromMimeData(source);
}

void ReportEditor::insertFromMimeData(const QMimeData *source)
{
    // Anything with text, or without an image, takes the normal path; only pure images are
    // embedded here.
    if (!source || !source->hasImage() || source->hasText()) {
        GuardedTextEdit::insertFromMimeData(source);
        return;
    }
    const QImage image = qvariant_cast<QImage>(source->imageData());
    if (image.isNull())
        return;
    // A per-editor counter names each image, pasted-image-1 then pasted-image-2, so a later paste
    // never reuses an earlier resource's name.
    const QString name = QStringLiteral("pasted-image-%1").arg(++m_pastedImages);
    document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    // The size is the image's pixel size, so it is shown unscaled.
    format.setWidth(image.width());
    format.setHeight(image.height());
    textCursor().insertImage(format);
}

} // namespace sd
