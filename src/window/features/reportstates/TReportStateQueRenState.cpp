/*
 * Builds and drives the fee-confirmation query dialog. The condition widgets feed conditions();
 * Btn_QueryClick passes them to ReportConfirmation::query and fills the master model, and clicking
 * a master row loads that examination's items through items(accnu). The pop-up commands send fee
 * status or release a report through the same ReportConfirmation, using the grid's current row or
 * row 0. Each show calls prepare to reset the conditions and restore the splitter, and done stores
 * the left pane's width. One ConfirmationSort serves the title clicks of both grids.
 */
#include "window/features/reportstates/TReportStateQueRenState.h"

#include "app/Messages.h"
#include "app/Station.h"
#include "app/StationKeys.h"
#include "app/TSystemParams.h"
#include "app/WidgetNames.h"
#include "window/features/reportstates/ConfirmationGridDelegate.h"
#include "window/features/reportstates/ConfirmationGridModel.h"
#include "window/features/reportstates/ReportConfirmation.h"
#include "window/features/reportstates/ReportStateKeys.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace sd {

namespace {

// A function-local static gives one shared string, built on first use rather than at load time.
const QString &noDataText()
{
    static const QString text = QStringLiteral("没有数据集");
    return text;
}

const QString &formTitle()
{
    static const QString text = QStringLiteral("报告确认状态查询");
    return text;
}

} // namespace

TReportStateQueRenState::TReportStateQueRenState(Station &station, ReportConfirmation &logic, QWidget *parent)
    : QDialog(parent)
    , m_station(station)
    , m_logic(logic)
{
    setObjectName(QStringLiteral("TReportStateQueRenState"));
    setWindowTitle(formTitle());
    resize(1100, 640);
    auto *outer = new QVBoxLayout(this);

    auto *group = new QGroupBox(QStringLiteral("查询条件"), this);
    group->setObjectName(QStringLiteral("GroupBox_Conditions"));
    auto *grid = new QGridLayout(group);
    // Makes plain caption labels parented to the group box; only the 工号 label is kept in a member.
    auto label = [group](const QString &text) { return new QLabel(text, group); };
    m_number = new QLineEdit(group);
    nameWidget(m_number, QStringLiteral("Edt_Csid"), QStringLiteral("超声号"));
    m_name = new QLineEdit(group);
    nameWidget(m_name, QStringLiteral("Edt_Name"), QStringLiteral("姓名"));
    m_room = new QComboBox(group);
    m_room->setEditable(true);
    nameWidget(m_room, QStringLiteral("Cbx_Room"), QStringLiteral("诊室"));
    m_userLabel = label(QStringLiteral("工号"));
    m_userLabel->setObjectName(QStringLiteral("Lbl_GH"));
    m_userLabel->setToolTip(QStringLiteral("双击启用或禁用工号条件"));
    // eventFilter watches this label: a double-click flips whether the 工号 box, and so its text,
    // counts as a condition.
    m_userLabel->installEventFilter(this);
    m_user = new QLineEdit(group);
    nameWidget(m_user, QStringLiteral("Edt_GH"), QStringLiteral("工号"));
    // Starts disabled, so the user number stays out of the conditions until the label is
    // double-clicked.
    m_user->setEnabled(false);
    m_from = new QDateEdit(group);
    nameWidget(m_from, QStringLiteral("Date_From"), QStringLiteral("开始日期"));
    m_to = new QDateEdit(group);
    nameWidget(m_to, QStringLiteral("Date_To"), QStringLiteral("结束日期"));
    for (QDateEdit *date : {m_from, m_to}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    auto *threeDays = new QPushButton(QStringLiteral("三天"), group);
    threeDays->setObjectName(QStringLiteral("Btn_ThreeDays"));
    auto *today = new QPushButton(QStringLiteral("当天"), group);
    today->setObjectName(QStringLiteral("Btn_Today"));
    m_state = new QComboBox(group);
    // The empty first entry is passed unchanged as conditions().status.
    m_state->addItems({QString(), QStringLiteral("完成"), QStringLiteral("未完成")});
    nameWidget(m_state, QStringLiteral("Cbx_State"), QStringLiteral("状态"));
    auto *query = new QPushButton(QStringLiteral("查询"), group);
    query->setObjectName(QStringLiteral("Btn_Query"));
    // As the default button, it runs the query when Enter is pressed in the dialog.
    query->setDefault(true);

    grid->addWidget(label(QStringLiteral("超声号")), 0, 0);
    grid->addWidget(m_number, 0, 1);
    grid->addWidget(label(QStringLiteral("姓名")), 0, 2);
    grid->addWidget(m_name, 0, 3);
    grid->addWidget(label(QStringLiteral("诊室")), 0, 4);
    grid->addWidget(m_room, 0, 5);
    grid->addWidget(m_userLabel, 0, 6);
    grid->addWidget(m_user, 0, 7);
    grid->addWidget(label(QStringLiteral("日期")), 1, 0);
    grid->addWidget(m_from, 1, 1);
    grid->addWidget(label(QStringLiteral("<-->")), 1, 2, Qt::AlignCenter);
    grid->addWidget(m_to, 1, 3);
    auto *days = new QHBoxLayout;
    days->addWidget(threeDays);
    days->addWidget(today);
    grid->addLayout(days, 1, 4, 1, 2);
    grid->addWidget(label(QStringLiteral("状态")), 1, 6);
    grid->addWidget(m_state, 1, 7);
    // The query button spans both grid rows in column 8.
    grid->addWidget(query, 0, 8, 2, 1);
    outer->addWidget(group);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("Splitter_Grids"));
    // Both models are built on the status column 确费状态, each with its own value string: 完成 on the
    // left and 是 on the right.
    m_master = new ConfirmationGridModel(QStringLiteral("确费状态"), QStringLiteral("完成"), this);
    m_items = new ConfirmationGridModel(QStringLiteral("确费状态"), QStringLiteral("是"), this);
    // makeGrid adds each view to the splitter in turn, so the master grid becomes the left pane
    // and the item grid the right one.
    m_masterGrid = makeGrid(QStringLiteral("DBGrid_Main"), QStringLiteral("检查列表"), m_master);
    m_itemGrid = makeGrid(QStringLiteral("DBGrid_Items"), QStringLiteral("申请项目"), m_items);
    outer->addWidget(m_splitter, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Lbl_Status"));
    outer->addWidget(m_status);

    m_masterMenu = new QMenu(this);
    m_masterMenu->setObjectName(QStringLiteral("PopupMenu_Main"));
    // Status "1" confirms the fee and "0" cancels it; leftConfirm asks before a cancel.
    m_masterMenu->addAction(QStringLiteral("确费"), this, [this] { leftConfirm(QStringLiteral("1")); })
        ->setObjectName(QStringLiteral("N_MainConfirm"));
    m_masterMenu->addAction(QStringLiteral("取消"), this, [this] { leftConfirm(QStringLiteral("0")); })
        ->setObjectName(QStringLiteral("N_MainCancel"));
    m_masterMenu->addSeparator();
    QMenu *release = m_masterMenu->addMenu(QStringLiteral("解除限制"));
    release->setObjectName(QStringLiteral("N_ReleaseMenu"));
    release->addAction(QStringLiteral("解除超过报告发布后,超过指定时间无法修改的限制!"), this, [this] { releaseReport(); })
        ->setObjectName(QStringLiteral("N_ReleaseReport"));
    m_itemMenu = new QMenu(this);
    m_itemMenu->setObjectName(QStringLiteral("PopupMenu_Items"));
    m_itemMenu->addAction(QStringLiteral("确费"), this, [this] { rightConfirm(QStringLiteral("1")); })
        ->setObjectName(QStringLiteral("N_ItemConfirm"));
    m_itemMenu->addAction(QStringLiteral("取消"), this, [this] { rightConfirm(QStringLiteral("0")); })
        ->setObjectName(QStringLiteral("N_ItemCancel"));
    // The enabled state is read from mayChangeFees again each time a menu opens, so a change of
    // right shows without reopening the dialog.
    connect(m_masterMenu, &QMenu::aboutToShow, this, &TReportStateQueRenState::updateMenus);
    connect(m_itemMenu, &QMenu::aboutToShow, this, &TReportStateQueRenState::updateMenus);
    // The view reports the point in viewport coordinates, so the point is mapped to global through
    // the viewport.
    connect(m_masterGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_masterMenu->popup(m_masterGrid->viewport()->mapToGlobal(at)); });
    connect(m_itemGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_itemMenu->popup(m_itemGrid->viewport()->mapToGlobal(at)); });

    connect(query, &QPushButton::clicked, this, &TReportStateQueRenState::Btn_QueryClick);
    connect(threeDays, &QPushButton::clicked, this, [this] {
        // The three days include today. For example, on the 10th the range runs from the 8th to
        // the 10th.
        m_from->setDate(QDate::currentDate().addDays(-2));
        m_to->setDate(QDate::currentDate());
    });
    connect(today, &QPushButton::clicked, this, [this] {
        m_from->setDate(QDate::currentDate());
        m_to->setDate(QDate::currentDate());
    });
    // Only a mouse click loads items. Moving the current row with the keyboard leaves the right
    // grid as it was.
    connect(m_masterGrid, &QTableView::clicked, this, [this](const QModelIndex &index) { showItems(index.row()); });
    connect(m_masterGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { titleClicked(m_masterGrid, column); });
    connect(m_itemGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { titleClicked(m_itemGrid, column); });
    // Sets the menus' state once before the first show.
    updateMenus();
}

QTableView *TReportStateQueRenState::makeGrid(const QString &name, const QString &caption, ConfirmationGridModel *model)
{
    // Parented to the splitter; addWidget below places it as the next pane.
    auto *grid = new QTableView(m_splitter);
    nameWidget(grid, name, caption);
    grid->setModel(model);
    grid->setItemDelegate(new ConfirmationGridDelegate(grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // No edit trigger, so cells are never edited in place.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->horizontalHeader()->setSectionsClickable(true);
    // The view's own sort indicator is hidden; titleClicked shows the direction through the
    // model's titles instead.
    grid->horizontalHeader()->setSortIndicatorShown(false);
    // Row height is the font height plus 6 pixels; for example, a 14-pixel font gives 20.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    m_splitter->addWidget(grid);
    return grid;
}

void TReportStateQueRenState::prepare()
{
    TSystemParams &settings = m_station.settings();
    // A missing or unreadable value falls back to the key's default.
    const int position = settings.read(reportStateKeys().splitterPosition).valueOr(reportStateKeys().splitterPosition.fallback());
    // Before the first layout the splitter can be narrower than the saved position. Taking at
    // least position + 200 keeps 200 pixels for the right pane; for example, position 700 with
    // width 0 gives sizes 700 and 200.
    const int total = std::max(m_splitter->width(), position + 200);
    m_splitter->setSizes({position, total - position});

    m_room->clear();
    // The room filter is a comma-separated list. Empty and blank entries are dropped and each name
    // is trimmed; for example, "A, ,B" gives A and B.
    for (const QString &room : settings.read(stationKeys().roomFilter).split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!room.trimmed().isEmpty())
            m_room->addItem(room.trimmed());
    // The any-room entry is added only when the filter does not already list it, so it appears
    // once.
    if (m_room->findText(ReportConfirmationRepository::anyRoom()) < 0)
        m_room->addItem(ReportConfirmationRepository::anyRoom());
    // In an editable box, setCurrentText shows the station's room even when it is not in the list.
    m_room->setCurrentText(settings.read(stationKeys().workRoomName));

    // Every show resets the dates, the status and the user box, whatever the user set before.
    m_from->setDate(QDate::currentDate());
    m_to->setDate(QDate::currentDate());
    m_state->setCurrentText(QStringLiteral("未完成"));
    m_user->setText(m_station.user().number);
    m_user->setEnabled(false);
    m_status->clear();
    updateMenus();
}

ConfirmationConditions TReportStateQueRenState::conditions() const
{
    ConfirmationConditions conditions;
    conditions.number = m_number->text();
    conditions.name = m_name->text();
    conditions.room = m_room->currentText();
    // The number counts only while its box is switched on.
    conditions.userNumber = m_user->isEnabled() ? m_user->text() : QString();
    conditions.status = m_state->currentText();
    conditions.from = m_from->date();
    conditions.to = m_to->date();
    return conditions;
}

void TReportStateQueRenState::setWidths(QTableView *grid, const QList<QPair<QString, int>> &widths)
{
    // The static_cast relies on makeGrid having given every grid here a ConfirmationGridModel.
    const auto *model = static_cast<ConfirmationGridModel *>(grid->model());
    const QFontMetrics metrics = grid->fontMetrics();
    for (const auto &[column, characters] : widths) {
        // Columns are found by name, and a name absent from this result is skipped.
        const int index = model->rows().column(column);
        if (index < 0)
            continue;
        // The display width in characters, never narrower than the title.
        const int width = std::max(characters * metrics.horizontalAdvance(QLatin1Char('0')),
                                   metrics.horizontalAdvance(column + QStringLiteral("↑")));
        // Adds 12 pixels of padding. For example, 6 characters with a digit 8 pixels wide give 48,
        // or 60 after padding when the title is narrower than 48.
        grid->setColumnWidth(index, width + 12);
    }
}

void TReportStateQueRenState::Btn_QueryClick()
{
    const Result<ConfirmationRows> rows = m_logic.query(conditions());
    // On failure the grids and the status line keep the previous result, and the warning shows
    // both the user text and the detail.
    if (!rows) {
        Messages::warning(rows.error().userText() + QStringLiteral("\r\n") + rows.error().detail, formTitle(), this);
        return;
    }
    m_master->setRows(rows.value());
    // The item grid is emptied because its rows belonged to the previous examination list.
    m_items->clear();
    setWidths(m_masterGrid, {{QStringLiteral("超声号"), 12}, {QStringLiteral("姓名"), 6}, {QStringLiteral("病人id"), 12},
                             {QStringLiteral("性别"), 1}, {QStringLiteral("年龄"), 2}, {QStringLiteral("病人来源"), 2},
                             {QStringLiteral("工号"), 5}, {QStringLiteral("确费状态"), 1}, {QStringLiteral("诊室"), 8},
                             {QStringLiteral("日期"), 10}, {QStringLiteral("accnu"), 6}});
    // Counts the rows just loaded, for example 共 3 个检查.
    m_status->setText(QStringLiteral("共 %1 个检查").arg(m_master->rowCount()));
}

void TReportStateQueRenState::showItems(int row)
{
    // The examination's accnu value is the key for its items.
    const QString accnu = m_master->text(row, QStringLiteral("accnu"));
    const Result<ConfirmationRows> rows = m_logic.items(accnu);
    if (!rows) {
        Messages::warning(rows.error().userText() + QStringLiteral("\r\n") + rows.error().detail, formTitle(), this);
        return;
    }
    m_items->setRows(rows.value());
    setWidths(m_itemGrid, {{QStringLiteral("申请单号"), 4}, {QStringLiteral("项目编号"), 5},
                           {QStringLiteral("项目名称"), 18}, {QStringLiteral("确费状态"), 6}});
    // Every column is visited, so a column hidden for an earlier result shows again. Only the
    // accnu column stays hidden; without one the index is negative and no column is hidden.
    const int hidden = m_items->rows().column(QStringLiteral("accnu"));
    for (int column = 0; column < m_items->columnCount(); ++column)
        m_itemGrid->setColumnHidden(column, column == hidden);
}

void TReportStateQueRenState::titleClicked(QTableView *grid, int column)
{
    auto *model = static_cast<ConfirmationGridModel *>(grid->model());
    // Header clicks outside the model's columns are ignored.
    if (column < 0 || column >= model->columnCount())
        return;
    // m_sort is shared by both grids and is given the column's name; it returns whether this click
    // sorts ascending.
    const bool ascending = m_sort.click(model->rows().columns.at(column));
    model->sortBy(column, ascending);
    // The titles are rewritten to show the direction, since the view's indicator is off.
    model->setTitles(ConfirmationSort::titles(model->titles(), column, ascending));
}

bool TReportStateQueRenState::haveRows(ConfirmationGridModel *model)
{
    // A grid has data only once a query or click has filled it and it holds at least one row.
    // Otherwise 没有数据集 is shown and the command stops.
    if (model->hasResult() && model->rowCount() > 0)
        return true;
    Messages::warning(noDataText(), formTitle(), this);
    return false;
}

QString TReportStateQueRenState::currentExamination() const
{
    const QModelIndex current = m_masterGrid->currentIndex();
    // With no current row the first row is used; callers run haveRows first, so that row exists.
    return m_master->text(current.isValid() ? current.row() : 0, QStringLiteral("accnu"));
}

void TReportStateQueRenState::leftConfirm(const QString &status)
{
    if (!haveRows(m_master))
        return;
    const QString accnu = currentExamination();
    // Withdrawing the confirmation of a whole examination is asked first.
    if (status == QStringLiteral("0")
        && !Messages::question(QStringLiteral("确定要取消超声号为") + accnu + QStringLiteral("的所有项目的确费吗?"),
                               formTitle(), true, this))
        return;
    // An empty item means the whole examination. On success the count of sent items goes to the
    // status line; on failure the status line stays as it was.
    const Result<QStringList> sent = m_logic.sendFeeStatus(accnu, status, {}, this);
    if (sent)
        m_status->setText(QStringLiteral("%1: 已发送%2个项目的确费状态").arg(accnu).arg(sent.value().size()));
}

void TReportStateQueRenState::rightConfirm(const QString &status)
{
    if (!haveRows(m_items))
        return;
    const QModelIndex current = m_itemGrid->currentIndex();
    // With no current item row, row 0 is used, as on the left.
    const int row = current.isValid() ? current.row() : 0;
    const QString accnu = m_items->text(row, QStringLiteral("accnu"));
    const QString item = m_items->text(row, QStringLiteral("项目编号"));
    // Sends the status for this one item of its examination only.
    const Result<QStringList> sent = m_logic.sendFeeStatus(accnu, status, item, this);
    if (sent)
        m_status->setText(QStringLiteral("%1 %2: 已发送%3个项目的确费状态").arg(accnu, item).arg(sent.value().size()));
}

void TReportStateQueRenState::releaseReport()
{
    if (!haveRows(m_master))
        return;
    // The release is keyed by the 超声号 of the current or first examination, not by accnu.
    m_logic.releaseReport(m_master->text(m_masterGrid->currentIndex().isValid() ? m_masterGrid->currentIndex().row() : 0,
                                         QStringLiteral("超声号")),
                          this);
}

void TReportStateQueRenState::updateMenus()
{
    // Every plain action of both menus follows mayChangeFees. Submenu entries and separators are
    // skipped, so 解除限制 stays enabled whatever the right.
    const bool fees = m_logic.mayChangeFees();
    for (QMenu *menu : {m_masterMenu, m_itemMenu})
        for (QAction *action : menu->actions())
            if (!action->menu() && !action->isSeparator())
                action->setEnabled(fees);
}

void TReportStateQueRenState::showEvent(QShowEvent *event)
{
    // prepare runs before the base show on every show, so reopening the kept dialog resets its
    // conditions while the grids keep their last rows.
    prepare();
    QDialog::showEvent(event);
}

void TReportStateQueRenState::done(int result)
{
    // Accept, reject and closing the window all pass through done, so the splitter is saved
    // however the dialog ends.
    saveSplitter();
    QDialog::done(result);
}

void TReportStateQueRenState::saveSplitter()
{
    const QList<int> sizes = m_splitter->sizes();
    // A splitter with no panes has no size to store.
    if (sizes.isEmpty())
        return;
    TSystemParams &settings = m_station.settings();
    // Only the left pane's width is stored. A failed write skips the save, and a failed Save is
    // ignored.
    if (Status written = settings.write(reportStateKeys().splitterPosition, sizes.first()); !written)
        return;
    (void)settings.Save();
}

bool TReportStateQueRenState::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_userLabel && event->type() == QEvent::MouseButtonDblClick) {
        // Each double-click flips the box, and prepare switches it off again on the next show.
        m_user->setEnabled(!m_user->isEnabled());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace sd
