/*
 * Formatting tool bar that edits whichever ReportEditor setEditor() attaches and mirrors that
 * editor's caret format. Each control's slot turns its value into a QTextCharFormat merged into
 * the editor, or into an alignment, list or line-spacing change. refresh() runs on every cursor
 * move and sets the controls from ReportFormatState. m_refreshing is the shared guard: while
 * refresh() or setLineSpacing() set controls themselves, the slots return early, so showing a
 * format never writes it back.
 */
#include "report/ReportFormatToolBar.h"

#include "report/ReportEditor.h"
#include "report/rtf/ReportFonts.h"
#include "report/ReportFormatState.h"
#include "report/ReportTextOps.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QSpinBox>
#include <QTextList>

namespace sd {

ReportFormatToolBar::ReportFormatToolBar(QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("ToolBar_Re"));
    // The families stored reports name (宋体 ...) first, as the user knows them, then the
    // installed families, sorted.
    m_family = new QComboBox(this);
    m_family->setObjectName(QStringLiteral("FontName"));
    m_family->setAccessibleName(QStringLiteral("字体"));
    m_family->setMinimumContentsLength(12);
    QStringList installed = QFontDatabase::families();
    installed.sort(Qt::CaseInsensitive);
    // Logical families come first, followed by each installed family not already listed.
    QStringList families = ReportFonts::logicalFamilies();
    for (const QString &family : std::as_const(installed)) {
        if (!families.contains(family))
            families.append(family);
    }
    m_family->addItems(families);
    addWidget(m_family);
    // textActivated fires only when the user chooses an entry, not when refresh() sets the index.
    connect(m_family, &QComboBox::textActivated, this, &ReportFormatToolBar::setFontFamily);
    m_size = new QSpinBox(this);
    m_size->setObjectName(QStringLiteral("FontSize"));
    m_size->setAccessibleName(QStringLiteral("字号"));
    // Zero is outside the range, so this box never passes it to setFontSize.
    m_size->setRange(1, 400);
    m_size->setValue(12);
    addWidget(m_size);
    // valueChanged also fires for the setValue() in refresh(); m_refreshing keeps that value from
    // being applied.
    connect(m_size, &QSpinBox::valueChanged, this, &ReportFormatToolBar::setFontSize);
    m_color = addCommand(QStringLiteral("FontColor"), QStringLiteral("颜色"));
    connect(m_color, &QAction::triggered, this, &ReportFormatToolBar::chooseColor);
    m_bold = addToggle(QStringLiteral("Bold"), QStringLiteral("粗体"));
    connect(m_bold, &QAction::toggled, this, &ReportFormatToolBar::setBold);
    m_italic = addToggle(QStringLiteral("Italic"), QStringLiteral("斜体"));
    connect(m_italic, &QAction::toggled, this, &ReportFormatToolBar::setItalic);
    m_underline = addToggle(QStringLiteral("Underline"), QStringLiteral("下划线"));
    connect(m_underline, &QAction::toggled, this, &ReportFormatToolBar::setUnderline);
    addSeparator();
    // The group makes the three alignment actions exclusive. They are connected through triggered,
    // which the setChecked calls in refresh() do not emit.
    auto *alignments = new QActionGroup(this);
    m_left = addToggle(QStringLiteral("AlignLeft"), QStringLiteral("左对齐"));
    m_center = addToggle(QStringLiteral("AlignCenter"), QStringLiteral("居中"));
    m_right = addToggle(QStringLiteral("AlignRight"), QStringLiteral("右对齐"));
    for (QAction *action : {m_left, m_center, m_right})
        alignments->addAction(action);
    connect(m_left, &QAction::triggered, this, [this] { setAlignment(Qt::AlignLeft); });
    connect(m_center, &QAction::triggered, this, [this] { setAlignment(Qt::AlignHCenter); });
    connect(m_right, &QAction::triggered, this, [this] { setAlignment(Qt::AlignRight); });
    m_bullet = addToggle(QStringLiteral("Bullet"), QStringLiteral("条目"));
    connect(m_bullet, &QAction::toggled, this, &ReportFormatToolBar::setBullet);
    addSeparator();
    connect(addCommand(QStringLiteral("Cut"), QStringLiteral("剪切")), &QAction::triggered, this, [this] {
        if (m_editor)
            m_editor->cut();
    });
    connect(addCommand(QStringLiteral("Copy"), QStringLiteral("复制")), &QAction::triggered, this, [this] {
        if (m_editor)
            m_editor->copy();
    });
    connect(addCommand(QStringLiteral("Paste"), QStringLiteral("粘贴")), &QAction::triggered, this, [this] {
        if (m_editor)
            m_editor->paste();
    });
    connect(addCommand(QStringLiteral("Undo"), QStringLiteral("撤销")), &QAction::triggered, this, [this] {
        if (m_editor)
            m_editor->undo();
    });
    addSeparator();
    m_lineSpacing = new QSpinBox(this);
    m_lineSpacing->setObjectName(QStringLiteral("LineSpacing"));
    m_lineSpacing->setAccessibleName(QStringLiteral("行间距"));
    // Any value from 0 to 99 can be typed; setLineSpacing reduces it to a rule.
    m_lineSpacing->setRange(0, 99);
    m_lineSpacing->setValue(0);
    addWidget(m_lineSpacing);
    connect(m_lineSpacing, &QSpinBox::valueChanged, this, &ReportFormatToolBar::setLineSpacing);
    // "上标" / "下标" / "正常": 60 twips up, 60 twips down, level.
    const struct
    {
        const char *name;
        QString caption;
        int halfPoints;
    } offsets[] = {{"SuperScript", QStringLiteral("上标"), 6},
                   {"SubScript", QStringLiteral("下标"), -6},
                   {"NormalScript", QStringLiteral("正常"), 0}};
    for (const auto &offset : offsets) {
        // 6 half-points is 3 points, the 60 twips named above, raised or lowered.
        const int halfPoints = offset.halfPoints;
        connect(addCommand(QString::fromLatin1(offset.name), offset.caption), &QAction::triggered, this,
                [this, halfPoints] {
                    if (m_editor && !m_refreshing)
                        m_editor->setVerticalOffset(halfPoints);
                });
    }
}

QAction *ReportFormatToolBar::addCommand(const QString &name, const QString &caption)
{
    QAction *action = addAction(caption);
    action->setObjectName(name);
    // addAction() on a tool bar creates a button for the action. The button gets a TB_ prefix so
    // that both the action and the button can be found by name.
    if (QWidget *button = widgetForAction(action)) {
        button->setObjectName(QStringLiteral("TB_") + name);
        button->setAccessibleName(caption);
    }
    return action;
}

QAction *ReportFormatToolBar::addToggle(const QString &name, const QString &caption)
{
    QAction *action = addCommand(name, caption);
    action->setCheckable(true);
    return action;
}

void ReportFormatToolBar::setEditor(ReportEditor *editor)
{
    // The connection to the previous editor is dropped, so switching editors never leaves two
    // editors refreshing the bar.
    if (m_selectionConnection)
        disconnect(m_selectionConnection);
    m_editor = editor;
    if (editor)
        m_selectionConnection = connect(editor, &QTextEdit::cursorPositionChanged, this, &ReportFormatToolBar::refresh);
    // Shows the new editor's format at once. With a null editor, refresh() returns and the
    // controls keep what they showed before.
    refresh();
}

void ReportFormatToolBar::refresh()
{
    if (!m_editor)
        return;
    const ReportFormatState state = ReportFormatState::fromCursor(m_editor->textCursor());
    // Set before any control changes, so that the valueChanged and toggled slots return early.
    m_refreshing = true;
    // MatchFixedString matches case-insensitively. A family not in the list, such as one a stored
    // report names but that is not installed, is inserted at the top and stays there for later
    // refreshes.
    int familyIndex = m_family->findText(state.family, Qt::MatchFixedString);
    if (familyIndex < 0 && !state.family.isEmpty()) {
        m_family->insertItem(0, state.family);
        familyIndex = 0;
    }
    // An empty family leaves the index at -1, so the box shows no family.
    m_family->setCurrentIndex(familyIndex);
    m_size->setValue(state.pointSize);
    m_bold->setChecked(state.bold);
    m_italic->setChecked(state.italic);
    m_underline->setChecked(state.underline);
    m_bullet->setChecked(state.bullet);
    m_left->setChecked(state.alignment == Qt::AlignLeft);
    m_center->setChecked(state.alignment == Qt::AlignHCenter);
    m_right->setChecked(state.alignment == Qt::AlignRight);
    m_refreshing = false;
}

// Assembles a character format from the bar's family and size, the editor's text colour and the
// caret's weight, italic and underline. An empty family box leaves the family unset, and without
// an editor the format is empty.
QTextCharFormat ReportFormatToolBar::offeredFormat() const
{
    QTextCharFormat format;
    if (!m_editor)
        return format;
    const QTextCharFormat caret = m_editor->currentCharFormat();
    if (!m_family->currentText().isEmpty())
        format.setFontFamilies(QStringList{m_family->currentText()});
    format.setFontPointSize(m_size->value());
    format.setForeground(m_editor->textColor());
    format.setFontWeight(caret.fontWeight());
    format.setFontItalic(caret.fontItalic());
    format.setFontUnderline(caret.fontUnderline());
    return format;
}

void ReportFormatToolBar::setFontFamily(const QString &family)
{
    if (!m_editor || m_refreshing)
        return;
    QTextCharFormat format;
    format.setFontFamilies(QStringList{family});
    // mergeCurrentCharFormat changes only the properties that are set: on the selection, or,
    // without a selection, on the format of the next typed text.
    m_editor->mergeCurrentCharFormat(format);
}

void ReportFormatToolBar::setFontSize(int points)
{
    // Sizes of zero or less are ignored.
    if (!m_editor || m_refreshing || points <= 0)
        return;
    QTextCharFormat format;
    format.setFontPointSize(points);
    m_editor->mergeCurrentCharFormat(format);
}

void ReportFormatToolBar::chooseColor()
{
    if (!m_editor || m_refreshing)
        return;
    const QColor color = QColorDialog::getColor(m_editor->textColor(), this);
    // A cancelled dialog gives an invalid colour, and nothing changes.
    if (!color.isValid())
        return;
    QTextCharFormat format;
    format.setForeground(color);
    m_editor->mergeCurrentCharFormat(format);
}

void ReportFormatToolBar::setBold(bool on)
{
    if (!m_editor || m_refreshing)
        return;
    QTextCharFormat format;
    // Unchecking gives Normal weight, so any other weight of the selection becomes Normal.
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    m_editor->mergeCurrentCharFormat(format);
}

void ReportFormatToolBar::setItalic(bool on)
{
    if (!m_editor || m_refreshing)
        return;
    QTextCharFormat format;
    format.setFontItalic(on);
    m_editor->mergeCurrentCharFormat(format);
}

void ReportFormatToolBar::setUnderline(bool on)
{
    if (!m_editor || m_refreshing)
        return;
    QTextCharFormat format;
    format.setFontUnderline(on);
    m_editor->mergeCurrentCharFormat(format);
}

void ReportFormatToolBar::setAlignment(Qt::Alignment alignment)
{
    if (!m_editor || m_refreshing)
        return;
    m_editor->setAlignment(alignment);
}

void ReportFormatToolBar::setBullet(bool on)
{
    if (!m_editor || m_refreshing)
        return;
    QTextCursor cursor = m_editor->textCursor();
    QTextList *list = cursor.currentList();
    // Only a change of state acts: turning bullets on inside a list, or off outside one, does
    // nothing.
    if (on && !list) {
        QTextListFormat format;
        format.setStyle(QTextListFormat::ListDisc);
        format.setIndent(1);
        // A disc list indented one level; createList makes the cursor's paragraph its first item.
        cursor.createList(format);
    } else if (!on && list) {
        // Every paragraph of the selection leaves the list.
        const int end = cursor.selectionEnd();
        for (QTextBlock block = m_editor->document()->findBlock(cursor.selectionStart());
             block.isValid() && block.position() <= end; block = block.next()) {
            if (QTextList *blockList = block.textList())
                blockList->remove(block);
            QTextBlockFormat format = block.blockFormat();
            // The indent is reset so the paragraph does not stay indented after leaving the list.
            format.setIndent(0);
            QTextCursor(block).setBlockFormat(format);
        }
    }
}

void ReportFormatToolBar::setLineSpacing(int typed)
{
    if (!m_editor || m_refreshing)
        return;
    const int rule = ReportTextOps::lineSpacingRule(typed);
    // The box is set to the rule under the guard, so the valueChanged that setValue() emits does
    // not run this slot a second time.
    if (rule != typed) {
        m_refreshing = true;
        m_lineSpacing->setValue(rule); // the box shows "3" for 3 and more
        m_refreshing = false;
    }
    // The spacing is applied to the whole document, not only to the selection.
    ReportTextOps::applyLineSpacing(m_editor->document(), rule);
    QTextCursor cursor = m_editor->textCursor();
    // The selection collapses at the caret's position, and the cursor is set back on the editor.
    cursor.clearSelection();
    m_editor->setTextCursor(cursor);
}

} // namespace sd
