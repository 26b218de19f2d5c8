/*
 * Shows the run log's entries in a read-only table inside a dialog with a single close button. The
 * entries are copied once in the constructor, so entries added to the log later appear only in a
 * viewer opened afterwards.
 */
#include "window/LogViewer.h"

#include "app/RunLog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sd {

LogViewer::LogViewer(const RunLog &log, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("LogViewer"));
    setWindowTitle(QStringLiteral("查看日志"));
    setAccessibleName(QStringLiteral("查看日志"));
    resize(900, 500);

    // The table gets one row per entry, in the log's order. An empty log gives a table with
    // headers and no rows.
    const QList<RunLog::Entry> entries = log.entries();
    auto table = new QTableWidget(int(entries.size()), 4, this);
    table->setObjectName(QStringLiteral("LogTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("类别"), QStringLiteral("标题"),
                                      QStringLiteral("内容")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < entries.size(); ++row) {
        const RunLog::Entry &entry = entries.at(row);
        table->setItem(row, 0, new QTableWidgetItem(entry.time));
        table->setItem(row, 1, new QTableWidgetItem(entry.severity));
        table->setItem(row, 2, new QTableWidgetItem(entry.title));
        table->setItem(row, 3, new QTableWidgetItem(entry.description));
    }
    // Columns are sized after every row is filled, so the widths fit the longest text. Scrolling
    // to the bottom shows the newest entry, which comes last.
    table->resizeColumnsToContents();
    table->scrollToBottom();

    auto buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    // The Close button has the reject role, so it emits rejected and closes the dialog the same
    // way Escape does.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addWidget(buttons);
}

} // namespace sd
