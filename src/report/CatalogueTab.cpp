/*
 * Builds and drives one catalogue tab: a class list, a one-column grid of the chosen class's
 * entries, an entry editor (plain memo for phrases, rich editor for symbols) with a class field,
 * and four action buttons. Clicking a class sets m_class and refills m_entries from the
 * PhraseCatalogue, and grid rows index m_entries directly, so a row number holds only until the
 * next fillGrid. The editor to insert into, the edit guard and the double-click format come from
 * callbacks the owner may set. setCatalogue must be called before reload or any change does
 * anything. A successful add, modify or remove reloads the lists and emits catalogueChanged.
 */
#include "report/CatalogueTab.h"

#include "app/Messages.h"
#include "report/ReportEditor.h"
#include "report/ReportInsertion.h"
#include "report/rtf/RtfCodec.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace sd {

namespace {

const QString messageTitle = QStringLiteral("提示");

// The part of a symbol that is inserted: all of it but a closing empty paragraph (the
// line break a stored symbol ends with).
QTextCursor symbolBody(QTextDocument *document)
{
    // characterCount() counts the closing paragraph separator, so end starts at the last text
    // position; with a trailing empty block, e.g. "ab" plus a break (blocks at 0 and 3, count 4),
    // end becomes 2 and the break is left out.
    QTextCursor cursor(document);
    int end = document->characterCount() - 1;
    if (document->blockCount() > 1 && document->lastBlock().text().isEmpty())
        end = document->lastBlock().position() - 1;
    // An empty document yields an empty selection, which insertSymbol treats as nothing to insert.
    cursor.setPosition(std::max(0, end), QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

CatalogueTab::CatalogueTab(Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    // Only one entry editor is made: m_memo for phrases, m_symbol for symbols; the other stays
    // null and every method branches on which one exists.
    const bool phrases = kind == Kind::Phrases;
    setObjectName(phrases ? QStringLiteral("CiTiaoTab") : QStringLiteral("TsfhTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *classGroup = new QGroupBox(QStringLiteral("分类"), this);
    auto *classLayout = new QVBoxLayout(classGroup);
    m_classes = new QListWidget(classGroup);
    m_classes->setObjectName(phrases ? QStringLiteral("lst_citiao") : QStringLiteral("lst_TsfhClass"));
    classLayout->addWidget(m_classes);
    layout->addWidget(classGroup, 2);

    m_grid = new QTableWidget(0, 1, this);
    m_grid->setObjectName(phrases ? QStringLiteral("DBGrid_citiao") : QStringLiteral("Dbgrid_Tsfh"));
    m_grid->setHorizontalHeaderLabels({phrases ? QStringLiteral("词条内容") : QStringLiteral("符号名称")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_grid, 3);

    auto *entryGroup = new QGroupBox(phrases ? QStringLiteral("词条") : QStringLiteral("特殊符号"), this);
    auto *entryLayout = new QVBoxLayout(entryGroup);
    if (phrases) {
        m_memo = new QPlainTextEdit(entryGroup);
        m_memo->setObjectName(QStringLiteral("M_CiTiao"));
        entryLayout->addWidget(m_memo);
    } else {
        m_symbol = new QTextEdit(entryGroup);
        m_symbol->setObjectName(QStringLiteral("re_Tsfh"));
        m_symbol->setAcceptRichText(true);
        entryLayout->addWidget(m_symbol);
    }
    auto *classRow = new QHBoxLayout;
    classRow->addWidget(new QLabel(QStringLiteral("分类名称"), entryGroup));
    m_classEdit = new QLineEdit(entryGroup);
    m_classEdit->setObjectName(phrases ? QStringLiteral("edt_CiTiaoClassName") : QStringLiteral("edt_TSfhClass"));
    classRow->addWidget(m_classEdit);
    entryLayout->addLayout(classRow);
    layout->addWidget(entryGroup, 2);

    auto *buttons = new QHBoxLayout;
    const QString prefix = phrases ? QStringLiteral("btn_CiTiao") : QStringLiteral("btn_Tsfh");
    // Each button's object name is prefix plus name, and its click calls the member function
    // through the pointer.
    const struct
    {
        const char *name;
        QString caption;
        void (CatalogueTab::*action)();
    } actions[] = {
        {"Use", QStringLiteral("使用"), &CatalogueTab::use},
        {"Add", QStringLiteral("增加"), &CatalogueTab::add},
        {"Modify", QStringLiteral("修改 "), &CatalogueTab::modify},
        {"Delete", QStringLiteral("删除"), &CatalogueTab::remove},
    };
    for (const auto &action : actions) {
        auto *button = new QPushButton(action.caption, this);
        button->setObjectName(prefix + QString::fromLatin1(action.name));
        connect(button, &QPushButton::clicked, this, action.action);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    // Class clicks, single clicks and double clicks on the grid drive selectClass, selectEntry and
    // useEntry.
    connect(m_classes, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { selectClass(item->text()); });
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { selectEntry(row); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { useEntry(row); });
}

QString CatalogueTab::emptyClassText() const
{
    return m_kind == Kind::Phrases ? QStringLiteral("词条分类为空") : QStringLiteral("符号分类为空");
}

QString CatalogueTab::emptyValueText() const
{
    return m_kind == Kind::Phrases ? QStringLiteral("词条内容为空") : QStringLiteral("符号内容为空");
}

QString CatalogueTab::entryText() const
{
    if (m_memo)
        return m_memo->toPlainText();
    // A symbol is stored as the RTF that RtfCodec makes of the rich editor's document, read as
    // UTF-8.
    return QString::fromUtf8(RtfCodec::fromDocument(*m_symbol->document()).rtf);
}

void CatalogueTab::setEntryText(const QString &text)
{
    if (m_memo) {
        m_memo->setPlainText(text);
        return;
    }
    // Text that RtfCodec cannot read as RTF is shown as plain text instead.
    if (!RtfCodec::toDocument(text.toUtf8(), m_symbol->document()))
        m_symbol->setPlainText(text);
}

QString CatalogueTab::className() const
{
    return m_classEdit->text();
}

void CatalogueTab::setClassName(const QString &className)
{
    m_classEdit->setText(className);
}

QStringList CatalogueTab::classes() const
{
    QStringList names;
    for (int row = 0; row < m_classes->count(); ++row)
        names.append(m_classes->item(row)->text());
    return names;
}

int CatalogueTab::currentRow() const
{
    const int row = m_grid->currentRow();
    // Also -1 when the grid's current row lies past m_entries, so callers can index m_entries with
    // any non-negative result.
    return row >= 0 && row < m_entries.size() ? row : -1;
}

void CatalogueTab::showFailure(const Error &error)
{
    // The user text and the detail are shown on two lines.
    Messages::warning(error.userText() + QStringLiteral("\r\n") + error.detail, messageTitle, this);
}

void CatalogueTab::reload()
{
    if (!m_catalogue)
        return;
    const Result<QStringList> classes = m_catalogue->classes();
    // On a failure the old lists stay shown.
    if (!classes) {
        showFailure(classes.error());
        return;
    }
    m_classes->clear();
    m_classes->addItems(classes.value());
    // The chosen class is made current again if it is still listed; either way fillGrid reads
    // m_class's entries.
    const QList<QListWidgetItem *> current = m_classes->findItems(m_class, Qt::MatchExactly);
    if (!current.isEmpty())
        m_classes->setCurrentItem(current.first());
    fillGrid();
}

void CatalogueTab::fillGrid()
{
    // m_entries is cleared first, so with no class or a failed read the grid ends empty.
    m_entries.clear();
    if (m_catalogue && !m_class.isEmpty()) {
        const Result<QList<CatalogueEntry>> entries = m_catalogue->entries(m_class);
        if (!entries)
            showFailure(entries.error());
        else
            m_entries = entries.value();
    }
    m_grid->clearContents();
    m_grid->setRowCount(int(m_entries.size()));
    for (int row = 0; row < m_entries.size(); ++row) {
        const CatalogueEntry &entry = m_entries.at(row);
        // Phrases show their text, symbols their name (the symbol's plain text, set in add and
        // modify).
        const QString shown = m_kind == Kind::Phrases ? entry.value : entry.name;
        m_grid->setItem(row, 0, new QTableWidgetItem(shown));
    }
}

void CatalogueTab::selectClass(const QString &className)
{
    // The trimmed name becomes both the grid's class and the class field's text.
    m_class = className.trimmed();
    m_classEdit->setText(m_class);
    fillGrid();
}

void CatalogueTab::selectEntry(int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    // Moves the grid's selection too when called directly rather than from a click.
    if (m_grid->currentRow() != row)
        m_grid->setCurrentCell(row, 0);
    const CatalogueEntry &entry = m_entries.at(row);
    setEntryText(entry.value);
    m_classEdit->setText(entry.className.trimmed());
}

void CatalogueTab::useEntry(int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    // selectEntry first loads the entry into the editor, so what is inserted is the stored value
    // just shown.
    selectEntry(row);
    if (m_memo) {
        insertPhrase(m_memo->toPlainText());
        return;
    }
    // A double-clicked symbol takes the owner's format, or an empty format when none is set; use()
    // passes none and keeps the symbol's own formatting.
    QTextCharFormat format = m_format ? m_format() : QTextCharFormat();
    insertSymbol(&format);
}

void CatalogueTab::use()
{
    // Inserts whatever the editor holds now, edited or not.
    if (m_memo)
        insertPhrase(m_memo->toPlainText());
    else
        insertSymbol(nullptr);
}

void CatalogueTab::insertPhrase(const QString &text)
{
    ReportEditor *editor = m_editor ? m_editor() : nullptr;
    if (!editor)
        return;
    QTextCursor cursor = editor->textCursor();
    // insertText replaces the cursor's selection; line ends are normalised by ReportInsertion
    // first.
    cursor.insertText(ReportInsertion::normaliseLineEnds(text));
    // The cursor is set back so the caret lands after the inserted text, and focus returns to the
    // editor.
    editor->setTextCursor(cursor);
    editor->setFocus();
}

void CatalogueTab::insertSymbol(const QTextCharFormat *format)
{
    ReportEditor *editor = m_editor ? m_editor() : nullptr;
    if (!editor)
        return;
    // A copy of the symbol, so that a double-click's formatting stays out of re_Tsfh.
    std::unique_ptr<QTextDocument> symbol(m_symbol->document()->clone());
    QTextCursor body = symbolBody(symbol.get());
    // An empty symbol inserts nothing.
    if (!body.hasSelection())
        return;
    if (format) {
        // Font name, size, colour and style of the editor's text; a raised or lowered
        // part of the symbol stays raised or lowered.
        QTextCharFormat applied;
        // Family, size and colour are copied only when the source format sets them; weight, italic
        // and underline are always copied.
        if (format->hasProperty(QTextFormat::FontFamilies))
            applied.setFontFamilies(format->fontFamilies().toStringList());
        if (format->hasProperty(QTextFormat::FontPointSize))
            applied.setFontPointSize(format->fontPointSize());
        if (format->hasProperty(QTextFormat::ForegroundBrush))
            applied.setForeground(format->foreground());
        applied.setFontWeight(format->fontWeight());
        applied.setFontItalic(format->fontItalic());
        applied.setFontUnderline(format->fontUnderline());
        body.mergeCharFormat(applied);
    }
    // The fragment carries the symbol's own formats into the editor's document.
    const QTextDocumentFragment fragment = body.selection();
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(cursor.selectionStart());
    cursor.insertFragment(fragment);
    editor->setTextCursor(cursor);
    editor->setFocus();
}

bool CatalogueTab::checkInput()
{
    if (m_classEdit->text().trimmed().isEmpty()) {
        Messages::information(emptyClassText(), messageTitle, this);
        return false;
    }
    // The value is checked as plain text, untrimmed: whitespace counts as content, while a symbol
    // with no characters is refused.
    const QString plain = m_memo ? m_memo->toPlainText() : m_symbol->toPlainText();
    if (plain.isEmpty()) {
        Messages::information(emptyValueText(), messageTitle, this);
        return false;
    }
    return true;
}

void CatalogueTab::reportGone()
{
    Messages::information(QStringLiteral("该条目已被其他工作站删除，列表已刷新。"), messageTitle, this);
    reload();
}

void CatalogueTab::add()
{
    // The guard runs before the input check, so a refused user sees only the refusal.
    if (!m_catalogue || (m_guard && !m_guard()) || !checkInput())
        return;
    CatalogueEntry entry;
    entry.value = entryText();
    entry.className = m_classEdit->text().trimmed();
    if (m_symbol)
        entry.name = m_symbol->toPlainText();
    if (Status added = m_catalogue->add(entry); !added) {
        showFailure(added.error());
        return;
    }
    // The grid switches to the class the entry was added to, so the new entry shows.
    m_class = entry.className;
    reload();
    Q_EMIT catalogueChanged();
}

void CatalogueTab::modify()
{
    if (!m_catalogue || (m_guard && !m_guard()) || !checkInput())
        return;
    const int row = currentRow();
    if (row < 0) {
        Messages::information(QStringLiteral("请先在列表中选择要修改的条目"), messageTitle, this);
        return;
    }
    // A copy of the selected entry, so its id and other fields are kept and only value, class and
    // name are replaced.
    CatalogueEntry entry = m_entries.at(row);
    entry.value = entryText();
    entry.className = m_classEdit->text().trimmed();
    if (m_symbol)
        entry.name = m_symbol->toPlainText();
    const Result<bool> updated = m_catalogue->update(entry);
    if (!updated) {
        showFailure(updated.error());
        return;
    }
    // false means no stored row matched, as when another station deleted it.
    if (!updated.value()) {
        reportGone();
        return;
    }
    // m_class is kept, so an entry moved to another class drops out of the shown grid.
    reload();
    Q_EMIT catalogueChanged();
}

void CatalogueTab::remove()
{
    if (!m_catalogue || (m_guard && !m_guard()))
        return;
    const int row = currentRow();
    if (row < 0) {
        Messages::information(QStringLiteral("请先在列表中选择要删除的条目"), messageTitle, this);
        return;
    }
    // Copied, because reload replaces m_entries.
    const CatalogueEntry entry = m_entries.at(row);
    const QString shown = m_kind == Kind::Phrases ? entry.value : entry.name;
    // At most the first 40 characters are quoted in the question.
    if (!Messages::question(QStringLiteral("确定要删除“%1”吗？").arg(shown.left(40)), messageTitle, true, this))
        return;
    const Result<bool> removed = m_catalogue->remove(entry.id);
    if (!removed) {
        showFailure(removed.error());
        return;
    }
    // false means nothing was deleted, so the row was already gone.
    if (!removed.value()) {
        reportGone();
        return;
    }
    reload();
    Q_EMIT catalogueChanged();
}

} // namespace sd
