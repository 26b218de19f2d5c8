/*
 * Builds the quick-list dialog and keeps it in step with its controller. The filter widgets feed
 * filter(), which QueryClick hands to the controller's search; the controller's rowsChanged signal
 * makes showRows redraw the grid from its rows. Header clicks and the check box go straight to the
 * controller, and a row the controller takes accepts the dialog. reset should run before each show
 * so the room list and check box follow the controller's current state, and it ends with a search.
 */
#include "window/features/registration/TQuickListForm.h"

#include "app/WidgetNames.h"
#include "window/features/registration/RegistrationDialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sd {

TQuickListForm::TQuickListForm(QuickListController &controller, QWidget *parent)
    : QDialog(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("TQuickListForm"));
    setWindowTitle(QStringLiteral("快速列表"));
    setAccessibleName(QStringLiteral("快速列表"));
    setModal(true);
    resize(900, 520);
    auto layout = new QVBoxLayout(this);
    auto group = new QGroupBox(QStringLiteral("检索条件"));
    group->setObjectName(QStringLiteral("Quick_Conditions"));
    auto grid = new QGridLayout(group);
    // Each caption and widget pair takes two grid columns, so logical column n puts its label in
    // grid column 2n and its widget in 2n+1; the age field at column 3 lands in grid columns 6 and
    // 7.
    auto add = [grid](int row, int column, const QString &caption, QWidget *widget) {
        grid->addWidget(new QLabel(caption), row, column * 2);
        grid->addWidget(widget, row, column * 2 + 1);
    };
    m_name = new QLineEdit;
    nameWidget(m_name, QStringLiteral("Quick_name"), QStringLiteral("姓    名："));
    add(0, 0, QStringLiteral("姓    名："), m_name);
    m_room = new QComboBox;
    nameWidget(m_room, QStringLiteral("Quick_room"), QStringLiteral("诊室："));
    add(0, 1, QStringLiteral("诊室："), m_room);
    m_sex = new QComboBox;
    nameWidget(m_sex, QStringLiteral("Quick_sex"), QStringLiteral("性别："));
    // The empty first entry is the one reset selects, so a fresh search passes an empty sex text.
    m_sex->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
    add(0, 2, QStringLiteral("性别："), m_sex);
    m_age = new QLineEdit;
    nameWidget(m_age, QStringLiteral("Quick_age"), QStringLiteral("年龄："));
    add(0, 3, QStringLiteral("年龄："), m_age);
    m_from = namedDateBox(QStringLiteral("Quick_from"), QStringLiteral("检查日期:"));
    m_to = namedDateBox(QStringLiteral("Quick_to"), QStringLiteral("到"));
    QWidget *dates = dateRangeRow(m_from, m_to);
    // The range buttons go into the same row as the two date boxes, after them.
    auto datesLayout = qobject_cast<QHBoxLayout *>(dates->layout());
    const QList<QPair<int, QString>> ranges = {{0, QStringLiteral("当日")}, {3, QStringLiteral("三天内")}, {5, QStringLiteral("五天内")}};
    for (const auto &[days, caption] : ranges) {
        auto range = namedButton(nullptr, QStringLiteral("Quick_Days%1").arg(days), caption);
        // Each button keeps its own day count, so "三天内" always calls dateButton(3).
        connect(range, &QPushButton::clicked, this, [this, days = days] { dateButton(days); });
        datesLayout->addWidget(range);
    }
    // The dates row has its label in column 0 and spans grid columns 1 to 5, which leaves column 7
    // of the same row for "查询".
    grid->addWidget(new QLabel(QStringLiteral("检查日期:")), 1, 0);
    grid->addWidget(dates, 1, 1, 1, 5);
    auto query = namedButton(nullptr, QStringLiteral("Quick_Query"), QStringLiteral("查询"));
    grid->addWidget(query, 1, 7);
    layout->addWidget(group);

    // The column count and the titles come from the controller's static column list, the same list
    // showRows uses to fill cells, so header and cells match by index.
    m_grid = new QTableWidget(0, int(QuickListController::columns().size()));
    nameWidget(m_grid, QStringLiteral("Quick_Grid"), QStringLiteral("快速列表"));
    QStringList titles;
    for (const QuickListController::Column &column : QuickListController::columns())
        titles.append(column.title);
    m_grid->setHorizontalHeaderLabels(titles);
    makeResultGrid(m_grid);
    // Clicks are forwarded to the controller's sortBy below; showRows then reads the controller's
    // sort column and order to set the header arrow.
    m_grid->horizontalHeader()->setSectionsClickable(true);
    layout->addWidget(m_grid, 1);

    auto bottom = new QHBoxLayout;
    m_newFirst = new QCheckBox(QStringLiteral("先建新病例，再引用此病人相关信息"));
    nameWidget(m_newFirst, QStringLiteral("Quick_NewFirst"), QStringLiteral("先建新病例，再引用此病人相关信息"));
    bottom->addWidget(m_newFirst);
    bottom->addStretch();
    auto get = namedButton(nullptr, QStringLiteral("Quick_GetInfo"), QStringLiteral("获取信息"));
    auto close = namedButton(nullptr, QStringLiteral("Quick_Close"), QStringLiteral("退出"));
    bottom->addWidget(get);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(query, &QPushButton::clicked, this, &TQuickListForm::QueryClick);
    connect(get, &QPushButton::clicked, this, &TQuickListForm::GetInfoClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click on a cell does the same as "获取信息": it asks the controller to take the grid's
    // current row.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &TQuickListForm::GetInfoClick);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, &m_controller, &QuickListController::sortBy);
    // Saved as soon as it is clicked.
    connect(m_newFirst, &QCheckBox::clicked, &m_controller, &QuickListController::setNewRecordFirst);
    // Anything that makes the controller emit rowsChanged redraws the whole grid.
    connect(&m_controller, &QuickListController::rowsChanged, this, &TQuickListForm::showRows);
}

// The room list is cleared before it is refilled, so repeated shows do not pile up entries;
// setCurrentText on this non-editable box selects the controller's room only when it is among the
// items. The closing QueryClick opens the dialog with today's records already listed.
void TQuickListForm::reset(const QDate &today)
{
    m_from->setDate(today);
    m_to->setDate(today);
    m_name->clear();
    m_sex->setCurrentIndex(0);
    m_age->clear();
    m_room->clear();
    m_room->addItems(m_controller.rooms());
    m_room->setCurrentText(m_controller.roomName());
    m_newFirst->setChecked(m_controller.newRecordFirst());
    QueryClick();
}

// Collects the widget texts as they stand, with no trimming or checks; age stays text, so reading
// it is left to the controller.
QuickListFilter TQuickListForm::filter() const
{
    QuickListFilter filter;
    filter.from = m_from->date();
    filter.to = m_to->date();
    filter.name = m_name->text();
    filter.sex = m_sex->currentText();
    filter.age = m_age->text();
    filter.room = m_room->currentText();
    return filter;
}

// Uses the system date, not the date passed to reset; "三天内" pressed on day 10 sets day 7 to day
// 10.
void TQuickListForm::dateButton(int days)
{
    const QDate today = QDate::currentDate();
    m_from->setDate(today.addDays(-days));
    m_to->setDate(today);
}

// The search result is ignored here; the grid changes only through rowsChanged and showRows.
void TQuickListForm::QueryClick()
{
    (void)m_controller.search(filter());
}

// The current row is -1 when nothing is selected; the dialog closes only when take reports
// success, otherwise it stays open with its list and filter.
void TQuickListForm::GetInfoClick()
{
    if (m_controller.take(m_grid->currentRow()))
        accept();
}

// Each cell gets a new item whose text is the column's value function applied to the stored
// record, so adding a column to the controller's list needs no change here.
void TQuickListForm::showRows()
{
    const QList<StoredRecord> &rows = m_controller.rows();
    const QList<QuickListController::Column> &columns = QuickListController::columns();
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < columns.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(columns.at(c).value(rows.at(r))));
    }
    // The arrow is set only while the controller has a sort column (0 or more); a negative column
    // hides it.
    if (m_controller.sortColumn() >= 0)
        m_grid->horizontalHeader()->setSortIndicator(m_controller.sortColumn(),
                                                     m_controller.sortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_grid->horizontalHeader()->setSortIndicatorShown(m_controller.sortColumn() >= 0);
    // Selects the first cell after each refresh so "获取信息" has a row to take without a click.
    if (!rows.isEmpty())
        m_grid->setCurrentCell(0, 0);
    m_grid->resizeColumnsToContents();
}

} // namespace sd
