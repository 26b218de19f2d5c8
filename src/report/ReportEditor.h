#pragma once

#include "core/Result.h"
#include "report/GuardedTextEdit.h"
#include "report/ReportEditorSettings.h"

#include <QByteArray>
#include <QColor>
#include <QMenu>
#include <QPointer>
#include <QString>



namespace sd {

// One of the two rich report editors: findings ("超声表现", r_t) or impression
// ("超声提示", r_bgts). Holds the report text as a document that is stored as RTF and
// as its plain-text twin; the default font is 宋体 14 points.
class ReportEditor : public GuardedTextEdit
{
    Q_OBJECT

public:
    enum class Role { Findings, Impression };

    explicit ReportEditor(Role role, QWidget *parent = nullptr);

    Role role() const { return m_role; }

    QByteArray rtf() const;
    QString plainText() const;
    // Replaces the text with a stored report text (RTF, or plain text of older records).
    Status setRtf(const QByteArray &rtf);

    void insertAtCaret(const QString &text);
    void clearChoiceMarkup();
    void dropTrailingBlankLines();
    // Raised (+), lowered (-) or level (0) text in half-points, at the same size.
    void setVerticalOffset(int halfPoints);

    // While on, a left click in green choice text selects the whole choice word.
    void setChoiceSelectionEnabled(bool enabled) { m_choiceSelection = enabled; }
    bool choiceSelectionEnabled() const { return m_choiceSelection; }
    QString lastChoice() const { return m_lastChoice; }

    // The menu shown on a right click (the shared "redpop" menu); not owned.
    void setContextMenu(QMenu *menu) { m_menu = menu; }

    // The default font: the document's default font, the text colour, and the format
    // of what is typed next. Text that carries its own format keeps it.
    void applyDefaultFont(const ReportEditorSettings::EditorFont &font);
    // Name, size, colour and styles of the selection's first character (of the caret's
    // format without a selection); unset parts come from the editor's defaults.
    ReportEditorSettings::EditorFont selectionFont() const;
    void setBackground(const QColor &color);
    QColor background() const;
    // Puts the caret at position 0 and pastes the clipboard there (text or a picture).
    void pasteAtStart();


Q_SIGNALS:
    // A mouse button went down in the editor: it becomes the current editor.
    void pressed(sd::ReportEditor *editor);
    void choiceSelected(const QString &text);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Pictures on the clipboard are pasted as images of the document (stored in the RTF);
    // a clipboard without any format pastes nothing.
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    Role m_role;
    bool m_choiceSelection = false;
    QString m_lastChoice;
    QPointer<QMenu> m_menu;
    int m_pastedImages = 0;
    QColor m_defaultColor; // the configured text colour, written with the text (not black)
};

} // namespace sd
