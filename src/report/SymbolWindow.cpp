/*
 * Implements the symbol-picker dialog. SymbolFiles lists the tab files and lays their entries out
 * into rows, and TteshuForm shows them. A single QTableWidget is moved onto whichever tab is
 * current, and loadTab() fills it from that tab's file each time the tab changes or the dialog is
 * shown. Choosing a cell copies its text into the preview label. A double-click or "确定" then
 * passes the preview text to the inserter callback.
 */
#include "report/SymbolWindow.h"

#include "core/LineListFile.h"

#include <QDir>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sd {

const QList<SymbolFileTab> &SymbolFiles::tabs()
{
    // The "自定义" tab uses 5 columns of 79 by 20 cells, and every other tab keeps the defaults of 13
    // columns of 30 by 30.
    static const QList<SymbolFileTab> list{
        {QStringLiteral("标点符号"), QStringLiteral("标点符号.kvr")},
        {QStringLiteral("特殊符号"), QStringLiteral("特殊符号.kvr")},
        {QStringLiteral("数学符号"), QStringLiteral("数学符号.kvr")},
        {QStringLiteral("数字序号"), QStringLiteral("数字序号.kvr")},
        {QStringLiteral("拼音/单位"), QStringLiteral("拼音.kvr")},
        {QStringLiteral("自定义"), QStringLiteral("自定义符号.kvr"), 5, 79, 20},
    };
    return list;
}

QList<QStringList> SymbolFiles::layout(const QStringList &entries, int columns)
{
    QList<QStringList> rows;
    // A zero or negative column count gives no rows, which avoids a division by zero.
    if (columns <= 0)
        return rows;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        // Example: five entries with two columns give rows [a, b], [c, d], [e].
        if (k % columns == 0)
            rows.append(QStringList());
        rows.last().append(entries.at(k));
    }
    return rows;
}

TteshuForm::TteshuForm(const QString &folder, Inserter inserter, QWidget *parent)
    : QDialog(parent)
    , m_folder(folder)
    , m_insert(std::move(inserter))
{
    setObjectName(QStringLiteral("TteshuForm"));
    setWindowTitle(QStringLiteral("插入特殊符号"));
    auto *layout = new QVBoxLayout(this);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("Panel_Preview"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumHeight(70);
    QFont big = m_preview->font();
    big.setPointSize(28);
    m_preview->setFont(big);
    m_preview->setFrameShape(QFrame::Panel);
    layout->addWidget(m_preview);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // Each tab page starts empty with a layout; the grid is added only to the page being shown.
    for (const SymbolFileTab &tab : SymbolFiles::tabs()) {
        auto *page = new QWidget(m_pages);
        new QVBoxLayout(page);
        m_pages->addTab(page, tab.caption);
    }
    layout->addWidget(m_pages, 1);
    // The grid starts on the first page, and loadTab moves it later.
    m_grid = new QTableWidget(m_pages->widget(0));
    m_grid->setObjectName(QStringLiteral("sgid"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_pages->widget(0)->layout()->addWidget(m_grid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btn_OK"));
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    resize(460, 420);

    // These connections are made after the tabs are added, so adding tabs does not call loadTab.
    connect(m_pages, &QTabWidget::currentChanged, this, &TteshuForm::loadTab);
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int column) { selectCell(row, column); });
    // The double-click inserts the preview text, which currentCellChanged has already set to the
    // clicked cell.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { insertPreview(); });
    connect(ok, &QPushButton::clicked, this, &TteshuForm::confirm);
}

QString TteshuForm::preview() const
{
    return m_preview->text();
}

void TteshuForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The current tab is reloaded on every show, so edits made to a file while the dialog was
    // hidden appear.
    loadTab(m_pages->currentIndex());
}

void TteshuForm::loadTab(int index)
{
    // Out-of-range indices, including -1, are ignored.
    if (index < 0 || index >= SymbolFiles::tabs().size())
        return;
    const SymbolFileTab &tab = SymbolFiles::tabs().at(index);
    QWidget *page = m_pages->widget(index);
    // Reparenting hides a widget, so the grid is shown again after the move.
    if (m_grid->parentWidget() != page) {
        m_grid->setParent(page);
        page->layout()->addWidget(m_grid);
        m_grid->show();
    }
    // clear() removes the items, and the new row count then replaces the old one.
    m_grid->clear();
    m_grid->setColumnCount(tab.columns);
    m_grid->horizontalHeader()->setDefaultSectionSize(tab.cellWidth);
    m_grid->verticalHeader()->setDefaultSectionSize(tab.cellHeight);
    const Result<LineListFile> file = LineListFile::load(QDir(m_folder).filePath(tab.fileName));
    // A file that cannot be read gives zero rows.
    const QList<QStringList> rows = file ? SymbolFiles::layout(file.value().lines(), tab.columns) : QList<QStringList>();
    m_grid->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < rows.at(row).size(); ++column) {
            auto *item = new QTableWidgetItem(rows.at(row).at(column));
            item->setTextAlignment(Qt::AlignCenter);
            m_grid->setItem(row, column, item);
        }
    }
    // The old preview is cleared because it belonged to the previous tab.
    m_preview->clear();
    m_preview->setToolTip(QString());
}

void TteshuForm::selectCell(int row, int column)
{
    const QTableWidgetItem *item = m_grid->item(row, column);
    // A cell with no item, such as one past the end of a short last row, gives an empty preview.
    const QString text = item ? item->text() : QString();
    // setCurrentCell emits currentCellChanged, which calls this method again with the same cell.
    // The check stops that second call from going round again.
    if (m_grid->currentRow() != row || m_grid->currentColumn() != column)
        m_grid->setCurrentCell(row, column);
    m_preview->setText(text);
    m_preview->setToolTip(text);
}

void TteshuForm::insertPreview()
{
    const QString text = preview();
    // Nothing happens when the preview is empty or no inserter was given.
    if (!text.isEmpty() && m_insert)
        m_insert(text);
}

void TteshuForm::confirm()
{
    // The dialog closes even when nothing was inserted.
    insertPreview();
    accept();
}

} // namespace sd
