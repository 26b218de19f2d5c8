/*
 * Builds the received-images tab and connects its buttons, date edits and grid to a
 * ReceivedImagesList that does the reading, with a ReceivedImagesModel holding a copy of the
 * list's rows for the grid. User actions call into the list and show failures in a warning box.
 * The list answers through rowsChanged, which showRows copies into the model and the count label.
 * A timer polls the list only while the tab is visible, and poll failures go to the run log rather
 * than a dialog.
 */
#include "window/features/receivedimages/ReceivedImagesTab.h"

#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/WidgetNames.h"
#include "window/features/receivedimages/ReceivedImagesList.h"
#include "window/features/receivedimages/ReceivedImagesModel.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace sd {

namespace {

const QString title = QStringLiteral("接收影像列表");

} // namespace

ReceivedImagesTab::ReceivedImagesTab(ReceivedImagesList &list, RunLog &log, QWidget *parent)
    : QWidget(parent)
    , m_list(list)
    , m_log(log)
{
    nameWidget(this, QStringLiteral("ReceivedImgFrame"), title);
    auto today = namedButton(this, QStringLiteral("Btn_RecImgToday"), QStringLiteral("当天"));
    auto search = namedButton(this, QStringLiteral("Btn_RecImgSearch"), QStringLiteral("检索"));
    auto open = namedButton(this, QStringLiteral("Btn_RecImgOpen"), QStringLiteral("打开"));
    auto remove = namedButton(this, QStringLiteral("Btn_RecImgDelete"), QStringLiteral("删除"));
    // Both dates start at the day the tab was built, not the day it is shown.
    startDate = new QDateEdit(QDate::currentDate(), this);
    nameWidget(startDate, QStringLiteral("Date_RecImgStart"), QStringLiteral("开始日期"));
    endDate = new QDateEdit(QDate::currentDate(), this);
    nameWidget(endDate, QStringLiteral("Date_RecImgEnd"), QStringLiteral("结束日期"));
    for (QDateEdit *edit : {startDate, endDate}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    countLabel = new QLabel(ReceivedImagesList::countCaption(0), this);
    nameWidget(countLabel, QStringLiteral("L_RecImgCount"), QStringLiteral("检索数"));

    model = new ReceivedImagesModel(this);
    grid = new QTableView(this);
    nameWidget(grid, QStringLiteral("DBGrid_RecImg"), title);
    grid->setModel(model);
    // Whole-row single selection, so the current row names the one record that 打开 and 删除 act on.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();

    auto dates = new QHBoxLayout;
    dates->addWidget(startDate);
    dates->addWidget(new QLabel(QStringLiteral("至"), this));
    dates->addWidget(endDate);
    dates->addWidget(search);
    auto actions = new QHBoxLayout;
    actions->addWidget(today);
    actions->addWidget(open);
    actions->addWidget(remove);
    actions->addStretch();
    actions->addWidget(countLabel);
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(dates);
    layout->addLayout(actions);
    layout->addWidget(grid, 1);

    // The timer is created stopped; showEvent starts it and hideEvent stops it.
    pollTimer = new QTimer(this);
    pollTimer->setInterval(pollMilliseconds);
    connect(pollTimer, &QTimer::timeout, this, &ReceivedImagesTab::poll);
    connect(today, &QPushButton::clicked, this, &ReceivedImagesTab::todayClick);
    connect(search, &QPushButton::clicked, this, &ReceivedImagesTab::searchClick);
    connect(open, &QPushButton::clicked, this, &ReceivedImagesTab::openClick);
    connect(remove, &QPushButton::clicked, this, &ReceivedImagesTab::deleteClick);
    // Opens the current row rather than the clicked index; the press before the double-click has
    // already made that row current.
    connect(grid, &QTableView::doubleClicked, this, [this] { openClick(); });
    // Every listing, whether asked for or polled, reaches the grid through this one path.
    connect(&m_list, &ReceivedImagesList::rowsChanged, this, &ReceivedImagesTab::showRows);
}

void ReceivedImagesTab::todayClick()
{
    if (Status listed = m_list.showToday(); !listed)
        Messages::warning(QStringLiteral("读取接收影像失败: ") + listed.error().userText(), title, this);
}

void ReceivedImagesTab::searchClick()
{
    if (Status listed = m_list.search(startDate->date(), endDate->date()); !listed)
        Messages::warning(QStringLiteral("读取接收影像失败: ") + listed.error().userText(), title, this);
}

void ReceivedImagesTab::openClick()
{
    const ReceivedImage *image = model->row(grid->currentIndex().row());
    if (!image)
        return;
    Q_EMIT openRequested(image->imgPath);
}

void ReceivedImagesTab::deleteClick()
{
    const qlonglong id = currentId();
    // 0 means no row is current, so nothing is asked or deleted.
    if (id == 0)
        return;
    if (!Messages::question(QStringLiteral("确定要删除此接收影像记录吗?"), title, true, this))
        return;
    // By the time this warning shows, the list has already been refreshed.
    if (Status removed = m_list.remove(id); !removed)
        Messages::warning(QStringLiteral("删除失败: ") + removed.error().userText(), title, this);
}

void ReceivedImagesTab::poll()
{
    if (Status refreshed = m_list.refresh(); !refreshed)
        m_log.warning(title, refreshed.error().logText());
}

void ReceivedImagesTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Polls at once so the grid is current when shown, instead of after the first
    // pollMilliseconds.
    poll();
    pollTimer->start();
}

void ReceivedImagesTab::hideEvent(QHideEvent *event)
{
    // A hidden tab does not poll.
    pollTimer->stop();
    QWidget::hideEvent(event);
}

void ReceivedImagesTab::showRows()
{
    // The selection follows its row by ID through a refresh.
    const qlonglong selected = currentId();
    model->setRows(m_list.rows());
    countLabel->setText(ReceivedImagesList::countCaption(int(m_list.rows().size())));
    for (int row = 0; row < model->rowCount(); ++row) {
        // Example: with ID 42 selected and a new image arriving at the top, 42 moves from row 0 to
        // row 1 and row 1 is selected again; if 42 is gone, nothing is selected.
        if (model->row(row)->id == selected && selected != 0) {
            grid->selectRow(row);
            break;
        }
    }
}

qlonglong ReceivedImagesTab::currentId() const
{
    const ReceivedImage *image = model->row(grid->currentIndex().row());
    // 0 when no row is current; deleteClick and showRows treat 0 as no selection.
    return image ? image->id : 0;
}

} // namespace sd
