/*
 * Builds the work list window: a bar of call buttons, a room row with the queue box, an options
 * panel, a splitter holding three waiting-list tabs over the accepted grid, a read-only items line
 * and an emergency alert. QueueController owns the lists and the options; the window redraws all
 * four grids from the controller's tables on listsChanged and forwards calls, state changes and
 * remarks to the controller. Record creation, loading and image work go out as signals for other
 * code to handle. m_loading stops the option handlers from writing settings or refreshing while
 * the window sets the boxes itself. showWindow() loads settings and starts the timers, and
 * closeEvent() stores the geometry and stops them.
 */
#include "window/features/queue/TQueueFrom.h"

#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/StationKeys.h"
#include "app/TSystemParams.h"
#include "app/WidgetNames.h"
#include "flow/CallScreenClient.h"
#include "flow/QueueController.h"
#include "flow/QueueWindowKeys.h"
#include "window/features/queue/TQueue_Beiform.h"
#include "window/features/queue/TZhuanZhenForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace sd {

namespace {

// Used both as the checkbox caption and as the queue-box entry that means no queue limit.
const QString notLimitedName = QStringLiteral("不限");

// Hidden columns and display widths in characters.
const QStringList hiddenColumns = {QStringLiteral("zdlid"), QStringLiteral("yxid"), QStringLiteral("dlid"), QStringLiteral("moneyS"),
                                   QStringLiteral("youxianji"), QStringLiteral("roomid"), QStringLiteral("hjstate"),
                                   QStringLiteral("items"), QStringLiteral("LastEditDate")};

// Widths in characters for known captions, 8 for any other; fillGrid adds 2 and multiplies by the
// average character width, so "登记时间" gets 20 characters.
int widthOf(const QString &column)
{
    static const QHash<QString, int> widths = {
        {QStringLiteral("队列"), 8}, {QStringLiteral("优先级"), 5}, {QStringLiteral("备注"), 12}, {QStringLiteral("诊室"), 8},
        {QStringLiteral("排队号"), 6}, {QStringLiteral("病人姓名"), 9}, {QStringLiteral("最后呼叫"), 9},
        {QStringLiteral("指定医生"), 9}, {QStringLiteral("排队状态"), 9}, {QStringLiteral("登记时间"), 18},
        {QStringLiteral("His号"), 9}, {QStringLiteral("性别"), 4}, {QStringLiteral("年龄"), 4}, {QStringLiteral("单位"), 4},
        {QStringLiteral("来源"), 6}, {QStringLiteral("临床诊断"), 9}, {QStringLiteral("临床医生"), 9},
        {QStringLiteral("档案号"), 6}, {QStringLiteral("住院号"), 4}, {QStringLiteral("床号"), 4},
        {QStringLiteral("联系方式"), 8}, {QStringLiteral("是否预约"), 8}, {QStringLiteral("呼叫状态"), 9}};
    return widths.value(column, 8);
}

// Text-only button whose object name and caption go through nameWidget.
QToolButton *toolButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QToolButton(parent);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    nameWidget(button, name, caption);
    return button;
}

QCheckBox *checkBox(QWidget *parent, const QString &name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    nameWidget(box, name, caption);
    return box;
}

// Header captions carry the sort arrow; removing it gives back the plain column name.
QString stripArrows(QString text)
{
    return text.remove(QStringLiteral("↑")).remove(QStringLiteral("↓"));
}

} // namespace

// buildWindow must run before the connects, since they use m_lastCallLabel and the grids it
// creates; the timers are made stopped, and showWindow starts them.
TQueueFrom::TQueueFrom(QueueController &controller, CallScreenClient &callScreen, TSystemParams &settings, RunLog &log,
                       int partColumnWidth, QWidget *parent)
    : QWidget(parent, Qt::Window), m_controller(controller), m_callScreen(callScreen), m_settings(settings), m_log(log)
{
    nameWidget(this, QStringLiteral("TQueueFrom"), QStringLiteral("工作列表"));
    setWindowTitle(QStringLiteral("工作列表"));
    buildWindow(partColumnWidth);
    connect(&m_controller, &QueueController::listsChanged, this, &TQueueFrom::fillGrids);
    connect(&m_controller, &QueueController::lastCallLabelChanged, m_lastCallLabel, &QLabel::setText);
    // The lock value is ignored; setCallButtons reads callsLocked() from the controller.
    connect(&m_controller, &QueueController::callsLockChanged, this, [this](bool) { setCallButtons(); });
    // The repeat lock is kept locally, and setCallButtons reads it from m_repeatLocked.
    connect(&m_controller, &QueueController::repeatLockChanged, this, [this](bool locked) {
        m_repeatLocked = locked;
        setCallButtons();
    });
    m_refreshTimer = new QTimer(this);
    connect(m_refreshTimer, &QTimer::timeout, this, &TQueueFrom::refresh);
    m_connectionTimer = new QTimer(this);
    // Polls the call screen link each second so the link button shows the current state.
    m_connectionTimer->setInterval(1000);
    connect(m_connectionTimer, &QTimer::timeout, this, &TQueueFrom::updateConnectionButton);
    m_dockTimer = new QTimer(this);
    // Every 100 ms dockCheck decides whether to slide the window off the left edge.
    m_dockTimer->setInterval(100);
    connect(m_dockTimer, &QTimer::timeout, this, &TQueueFrom::dockCheck);

    const TQeueRoom &room = m_controller.room();
    m_siteLabel->setText(m_settings.read(stationKeys().workRoomName));
    m_roomLabel->setText(QStringLiteral("  当前诊室:") + room.roomName);
    fillQueueBox();
}

void TQueueFrom::buildWindow(int partColumnWidth)
{
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    layout->addLayout(bar);
    m_sequential = toolButton(this, QStringLiteral("Btn_shenHu"), QStringLiteral("顺呼"));
    m_directed = toolButton(this, QStringLiteral("RzToolButton1"), QStringLiteral("呼叫指定病人"));
    m_repeat = toolButton(this, QStringLiteral("Btn_ReHj"), QStringLiteral("重复呼叫"));
    QToolButton *refreshButton = toolButton(this, QStringLiteral("RzToolButton3"), QStringLiteral("刷新"));
    QToolButton *test = toolButton(this, QStringLiteral("RzToolButton4"), QStringLiteral("test"));
    m_busy = toolButton(this, QStringLiteral("BT_setMang"), QStringLiteral("忙碌"));
    m_idle = toolButton(this, QStringLiteral("Bt_setXian"), QStringLiteral("空闲"));
    m_idle->setCheckable(true);
    QToolButton *options = toolButton(this, QStringLiteral("Btn_Options"), QStringLiteral("选项"));
    m_arrived = toolButton(this, QStringLiteral("BtnOK"), QStringLiteral("呼叫到达"));
    // The arrow opens the three arrival kinds; a click on the button itself triggers the first
    // action (see the connect below).
    m_arrived->setPopupMode(QToolButton::MenuButtonPopup);
    auto *arrivedMenu = new QMenu(m_arrived);
    const QList<QPair<QString, Arrival>> arrivals = {{QStringLiteral("采集+报告"), Arrival::CaptureAndReport},
                                                     {QStringLiteral("采图"), Arrival::CaptureOnly},
                                                     {QStringLiteral("报告"), Arrival::ReportOnly}};
    for (const auto &[caption, kind] : arrivals) {
        // The init-capture copies the structured binding into the lambda.
        connect(arrivedMenu->addAction(caption), &QAction::triggered, this, [this, kind = kind] {
            if (m_controller.current() <= 0) {
                Messages::warning(QStringLiteral("请重新选择病人记录"));
                return;
            }
            // false marks a call from the waiting lists, so QueueWiring records it as an arrival.
            Q_EMIT arrivalRequested(kind, m_controller.current(), false);
        });
    }
    m_arrived->setMenu(arrivedMenu);
    // The first action is "采集+报告", so a plain click creates a record for capture and report.
    connect(m_arrived, &QToolButton::clicked, arrivedMenu->actions().constFirst(), &QAction::trigger);
    QToolButton *splitToggle = toolButton(this, QStringLiteral("Btn_Splitter"), QStringLiteral("↓"));
    QToolButton *quit = toolButton(this, QStringLiteral("Btn_Exit"), QStringLiteral("退出"));
    for (QToolButton *button : {m_sequential, m_directed, m_repeat, refreshButton, test, m_busy, m_idle, options, m_arrived,
                                splitToggle, quit})
        bar->addWidget(button);
    bar->addStretch();
    m_link = namedButton(this, QStringLiteral("Bt_LinkToJH"), QStringLiteral("连接叫号系统"));
    bar->addWidget(m_link);

    auto *roomRow = new QHBoxLayout;
    layout->addLayout(roomRow);
    m_siteLabel = new QLabel(this);
    m_siteLabel->setObjectName(QStringLiteral("Lb_WorkRoomName"));
    m_roomLabel = new QLabel(this);
    m_roomLabel->setObjectName(QStringLiteral("Lb_RoomName"));
    m_queueCaption = new QLabel(QStringLiteral("  叫号队列:"), this);
    m_queueCaption->setObjectName(QStringLiteral("Lb_QueueCaption"));
    // The filter lets a double-click on this caption enable or disable the queue box, which starts
    // disabled.
    m_queueCaption->installEventFilter(this);
    m_queueBox = new QComboBox(this);
    nameWidget(m_queueBox, QStringLiteral("cb_DuiLie"), QStringLiteral("叫号队列"));
    m_queueBox->setEnabled(false);
    m_lastCallLabel = new QLabel(this);
    m_lastCallLabel->setObjectName(QStringLiteral("Lb_LastCall"));
    for (QWidget *widget : std::initializer_list<QWidget *>{m_siteLabel, m_roomLabel, m_queueCaption, m_queueBox, m_lastCallLabel})
        roomRow->addWidget(widget);
    roomRow->addStretch();

    m_optionPanels = new QWidget(this);
    m_optionPanels->setObjectName(QStringLiteral("Panel_Options"));
    auto *optionRow = new QHBoxLayout(m_optionPanels);
    optionRow->setContentsMargins(0, 0, 0, 0);
    m_notLimited = checkBox(m_optionPanels, QStringLiteral("ck_NotLimit"), notLimitedName);
    m_onlyThisRoom = checkBox(m_optionPanels, QStringLiteral("ck_OnlyThisRoom"), QStringLiteral("仅显示  本诊室  的排队病人"));
    m_udp = checkBox(m_optionPanels, QStringLiteral("Check_UseUdp"), QStringLiteral("使用UDP通讯"));
    m_noScreen = checkBox(m_optionPanels, QStringLiteral("ck_NoScreen"), QStringLiteral("不发送到屏幕"));
    m_showHint = checkBox(m_optionPanels, QStringLiteral("check_showHint"), QStringLiteral("实时显示提示"));
    m_snapLeft = checkBox(m_optionPanels, QStringLiteral("Check_SnapScreenLeft"), QStringLiteral("窗口可粘在屏左边缘"));
    m_autoRefresh = checkBox(m_optionPanels, QStringLiteral("ck_AutoRefresh"), QStringLiteral("自动刷新"));
    m_autoCreate = checkBox(m_optionPanels, QStringLiteral("ck_AutoCreate"), QStringLiteral("呼叫到达时自动新建病例"));
    m_appointmentFilter = new QComboBox(m_optionPanels);
    nameWidget(m_appointmentFilter, QStringLiteral("cb_YuYue"), QStringLiteral("预约检索条件"));
    m_appointmentFilter->addItems({QStringLiteral("全部预约"), QStringLiteral("预约时间>=当前时间"), QStringLiteral("预约时间<=当前时间")});
    for (QWidget *widget : std::initializer_list<QWidget *>{m_notLimited, m_onlyThisRoom, m_udp, m_noScreen, m_showHint, m_snapLeft,
                                                            m_autoRefresh, m_autoCreate, m_appointmentFilter})
        optionRow->addWidget(widget);
    optionRow->addStretch();
    layout->addWidget(m_optionPanels);

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("uMspliter"));
    m_waitingTabs = new QTabWidget(m_splitter);
    m_waitingTabs->setObjectName(QStringLiteral("PageControl_Queue"));
    const QList<QPair<QueueList, QString>> tabs = {{QueueList::Normal, QStringLiteral("普通")},
                                                   {QueueList::Emergency, QStringLiteral("急诊")},
                                                   {QueueList::Appointment, QStringLiteral("预约")}};
    const QStringList gridNames = {QStringLiteral("DBGrid_Normal"), QStringLiteral("DBGrid_Emergency"),
                                   QStringLiteral("DBGrid_Appointment")};
    for (const auto &[which, caption] : tabs) {
        auto *page = new QWidget(m_waitingTabs);
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        QLabel *countLabel = new QLabel(page);
        // gridNames is indexed by int(which), so Normal, Emergency and Appointment must convert to
        // 0, 1 and 2 in tab order.
        countLabel->setObjectName(gridNames.at(int(which)) + QStringLiteral("_Count"));
        m_counts[std::size_t(which)] = countLabel;
        pageLayout->addWidget(countLabel);
        pageLayout->addWidget(makeGrid(which, gridNames.at(int(which))));
        m_waitingTabs->addTab(page, caption);
    }
    // The accepted grid is the splitter's lower pane, under the tab widget.
    auto *acceptedPage = new QWidget(m_splitter);
    auto *acceptedLayout = new QVBoxLayout(acceptedPage);
    acceptedLayout->setContentsMargins(0, 0, 0, 0);
    acceptedLayout->addWidget(new QLabel(QStringLiteral("当天已叫号病人"), acceptedPage));
    acceptedLayout->addWidget(makeGrid(QueueList::Accepted, QStringLiteral("DBGrid_Accepted")));
    layout->addWidget(m_splitter, 1);

    auto *itemsRow = new QHBoxLayout;
    itemsRow->addWidget(new QLabel(QStringLiteral("检查项目："), this));
    m_items = new QLineEdit(this);
    nameWidget(m_items, QStringLiteral("ed_Items"), QStringLiteral("检查项目："));
    m_items->setReadOnly(true);
    itemsRow->addWidget(m_items);
    layout->addLayout(itemsRow);

    m_alertPanel = new QFrame(this);
    m_alertPanel->setObjectName(QStringLiteral("Panel_Alert"));
    m_alertPanel->setFrameShape(QFrame::Box);
    auto *alertLayout = new QVBoxLayout(m_alertPanel);
    auto *alertTitle = new QLabel(QStringLiteral("急诊病人提示"), m_alertPanel);
    auto *alertText = new QLabel(QStringLiteral("发现急诊病人，请尽快处理"), m_alertPanel);
    alertText->setStyleSheet(QStringLiteral("color: red; font-size: 18pt"));
    alertLayout->addWidget(alertTitle);
    alertLayout->addWidget(alertText);
    m_alertPanel->setVisible(false);
    layout->addWidget(m_alertPanel);

    // The part-column width in pixels becomes characters, at least 4: 200 px with a 7 px average
    // character gives 28; every grid reads it from the Normal grid.
    const int partCharacters = qMax(4, partColumnWidth / qMax(1, fontMetrics().averageCharWidth()));
    m_grids[std::size_t(QueueList::Normal)]->setProperty("partWidth", partCharacters);

    connect(m_sequential, &QToolButton::clicked, this, [this] { m_controller.sequentialCall(); });
    connect(m_directed, &QToolButton::clicked, this, [this] { m_controller.directedCall(); });
    connect(m_repeat, &QToolButton::clicked, this, [this] { m_controller.repeatCall(); });
    connect(refreshButton, &QToolButton::clicked, this, &TQueueFrom::refresh);
    connect(test, &QToolButton::clicked, this, [this] { m_controller.testMessage(); });
    connect(m_busy, &QToolButton::clicked, this, [this] { setRoomStatus(true); });
    connect(m_idle, &QToolButton::clicked, this, [this] { setRoomStatus(false); });
    connect(options, &QToolButton::clicked, this, [this] { m_optionPanels->setVisible(!m_optionPanels->isVisible()); });
    connect(quit, &QToolButton::clicked, this, &QWidget::close);
    // "↓" leaves the splitter's top pane at window height minus 300, "↑" at minus 65; with height
    // 800 that is 500 or 735, and the caption flips.
    connect(splitToggle, &QToolButton::clicked, this, [this, splitToggle] {
        const bool down = splitToggle->text() == QStringLiteral("↓");
        const int top = down ? height() - 300 : height() - 65;
        m_splitter->setSizes({qMax(0, top), qMax(0, m_splitter->height() - top)});
        splitToggle->setText(down ? QStringLiteral("↑") : QStringLiteral("↓"));
    });
    connect(m_link, &QPushButton::clicked, this, [this] { m_callScreen.connectNow(); });

    // Shared handler for plain options: ignored while m_loading; a null option only saves the
    // setting and a null setting only changes the controller option.
    auto boolOption = [this](QCheckBox *box, const BoolSetting *setting, bool *option) {
        connect(box, &QCheckBox::toggled, this, [this, setting, option](bool on) {
            if (m_loading)
                return;
            if (option)
                *option = on;
            if (setting)
                writeOption(*setting, on);
        });
    };
    boolOption(m_udp, &queueWindowKeys().useUdp, &m_controller.options().udp);
    // Only the controller option changes, so "不发送到屏幕" and "仅显示本诊室" are not saved; applyOptions
    // shows their current values.
    boolOption(m_noScreen, nullptr, &m_controller.options().noScreen);
    boolOption(m_onlyThisRoom, nullptr, &m_controller.options().onlyThisRoom);
    boolOption(m_showHint, &queueWindowKeys().showHint, nullptr);
    boolOption(m_autoCreate, &queueKeys().callAutoCreate, nullptr);
    // The dock timer runs only while snapping is on, in addition to saving the setting.
    connect(m_snapLeft, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading)
            return;
        writeOption(queueWindowKeys().snapScreenLeft, on);
        if (on)
            m_dockTimer->start();
        else
            m_dockTimer->stop();
    });
    // Toggling auto refresh starts or stops the refresh timer and saves the choice.
    connect(m_autoRefresh, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading)
            return;
        writeOption(queueKeys().queueAutoRefresh, on);
        if (on)
            m_refreshTimer->start();
        else
            m_refreshTimer->stop();
    });
    m_autoRefresh->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_autoRefresh, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        connect(menu.addAction(QStringLiteral("自动刷新时间设置")), &QAction::triggered, this, [this] {
            bool ok = false;
            // Default is the current interval in seconds; input is limited to 1..3600, and a
            // cancel changes nothing.
            const int seconds = QInputDialog::getInt(this, QStringLiteral("自动刷新配置"), QStringLiteral("请输入自动刷新时间(秒)"),
                                                     m_refreshTimer->interval() / 1000, 1, 3600, 1, &ok);
            if (!ok)
                return;
            m_refreshTimer->setInterval(seconds * 1000);
            if (m_settings.write(queueKeys().queueAutoRefreshSeconds, seconds).ok())
                (void)m_settings.Save();
        });
        menu.exec(m_autoRefresh->mapToGlobal(at));
    });
    // Turning "不限" on or off rebuilds the queue box first so the controller's queue name matches
    // it before the refresh.
    connect(m_notLimited, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading)
            return;
        m_controller.options().notLimited = on;
        writeOption(queueWindowKeys().notLimited, on);
        fillQueueBox();
        refresh();
    });
    // The index (0 to 2) is stored in both the controller options and the settings.
    connect(m_appointmentFilter, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_loading)
            return;
        m_controller.options().appointmentFilter = index;
        if (m_settings.write(queueWindowKeys().appointmentFilter, index).ok())
            (void)m_settings.Save();
        refresh();
    });
    // This fires for each clear and add in fillQueueBox; m_loading keeps those from refreshing.
    connect(m_queueBox, &QComboBox::currentTextChanged, this, [this](const QString &name) {
        if (m_loading)
            return;
        m_controller.options().queueName = name;
        refresh();
    });
}

// Grid and model are stored at index which, so later code finds them by list; the viewport filter
// drives the hover hints.
QTableView *TQueueFrom::makeGrid(QueueList which, const QString &name)
{
    auto *grid = new QTableView(this);
    nameWidget(grid, name, name);
    auto *model = new QStandardItemModel(grid);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->setMouseTracking(true);
    grid->viewport()->installEventFilter(this);
    grid->verticalHeader()->setVisible(false);
    m_grids[std::size_t(which)] = grid;
    m_models[std::size_t(which)] = model;
    connect(grid, &QTableView::clicked, this, [this, which](const QModelIndex &index) { rowClicked(which, index.row()); });
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, which](int column) { sortBy(which, column); });
    connect(grid, &QWidget::customContextMenuRequested, this, [this, which](const QPoint &at) { gridMenu(which, at); });
    return grid;
}

// m_loading blocks the box's text signal; the controller's queueName is set once at the end from
// the final text.
void TQueueFrom::fillQueueBox()
{
    m_loading = true;
    m_queueBox->clear();
    if (m_controller.options().notLimited) {
        m_queueBox->addItem(notLimitedName);
    } else {
        // The box lists the queues and "不限"; the room's own queue is chosen.
        const QStringList names = m_controller.queueNames();
        m_queueBox->addItems(names);
        m_queueBox->addItem(notLimitedName);
        const QString own = m_controller.roomQueueName();
        if (!own.isEmpty())
            m_queueBox->setCurrentText(own);
    }
    m_controller.options().queueName = m_queueBox->currentText();
    m_loading = false;
}

// Settings are saved only when the write succeeded; the save's result is not checked.
void TQueueFrom::writeOption(const BoolSetting &setting, bool value)
{
    if (Status written = m_settings.write(setting, value); written)
        (void)m_settings.Save();
}

// udp, notLimited and the appointment filter come from settings; onlyThisRoom and noScreen keep
// the controller's current values.
void TQueueFrom::applyOptions()
{
    m_loading = true;
    QueueOptions &options = m_controller.options();
    options.udp = m_settings.read(queueWindowKeys().useUdp);
    options.notLimited = m_settings.read(queueWindowKeys().notLimited);
    options.appointmentFilter = m_settings.read(queueWindowKeys().appointmentFilter).valueOr(0);
    m_udp->setChecked(options.udp);
    m_notLimited->setChecked(options.notLimited);
    m_appointmentFilter->setCurrentIndex(options.appointmentFilter);
    m_showHint->setChecked(m_settings.read(queueWindowKeys().showHint));
    // Checking these under m_loading skips their handlers, so showWindow starts the timers itself.
    m_snapLeft->setChecked(m_settings.read(queueWindowKeys().snapScreenLeft));
    m_autoRefresh->setChecked(m_settings.read(queueKeys().queueAutoRefresh));
    m_autoCreate->setChecked(m_settings.read(queueKeys().callAutoCreate));
    m_onlyThisRoom->setChecked(options.onlyThisRoom);
    m_noScreen->setChecked(options.noScreen);
    m_loading = false;
    // Called after m_loading is cleared, since fillQueueBox sets and clears the flag itself.
    fillQueueBox();
}

void TQueueFrom::showWindow()
{
    // Options first, so the auto refresh and snap boxes are set before the timers are started from
    // them.
    applyOptions();
    // Default 10 seconds, at least 1, converted to milliseconds.
    const int seconds = m_settings.read(queueKeys().queueAutoRefreshSeconds).valueOr(10);
    m_refreshTimer->setInterval(qMax(1, seconds) * 1000);
    if (m_autoRefresh->isChecked())
        m_refreshTimer->start();
    else
        m_refreshTimer->stop();
    m_connectionTimer->start();
    if (m_snapLeft->isChecked())
        m_dockTimer->start();
    const QueueWindowKeys &keys = queueWindowKeys();
    setGeometry(m_settings.read(keys.left).valueOr(0), m_settings.read(keys.top).valueOr(20),
                m_settings.read(keys.width).valueOr(1024), m_settings.read(keys.height).valueOr(800));
    // Top pane defaults to 250 and the lower pane gets the rest, at least 100: height 800 gives
    // 250 and 550.
    m_splitter->setSizes({m_settings.read(keys.splitter).valueOr(250), qMax(100, height() - m_settings.read(keys.splitter).valueOr(250))});
    m_optionPanels->setVisible(true);
    updateConnectionButton();
    show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    refresh();
}

// The grids are redrawn through fillGrids when the controller emits listsChanged.
void TQueueFrom::refresh()
{
    m_controller.refresh();
    refreshRoomStatus();
}

void TQueueFrom::fillGrids()
{
    for (QueueList which : {QueueList::Normal, QueueList::Emergency, QueueList::Appointment, QueueList::Accepted})
        fillGrid(which);
    const QList<QPair<QueueList, QString>> counts = {{QueueList::Normal, QStringLiteral("普通排队: %1 人")},
                                                     {QueueList::Emergency, QStringLiteral("急诊排队: %1 人")},
                                                     {QueueList::Appointment, QStringLiteral("预约排队: %1 人")}};
    // Counts only for the three waiting lists; the accepted tab has none.
    for (const auto &[which, text] : counts)
        m_counts[std::size_t(which)]->setText(text.arg(m_controller.table(which).rows.size()));
    const bool emergency = !m_controller.table(QueueList::Emergency).rows.isEmpty();
    m_alertPanel->setVisible(emergency);
    if (emergency) {
        // Alert height is a quarter of the window, between 80 and 262: height 800 gives 200,
        // height 1200 gives 262.
        m_alertPanel->setFixedHeight(qMin(262, qMax(80, height() / 4)));
        // Uses the enum value as tab index, matching the tab order from buildWindow.
        m_waitingTabs->setCurrentIndex(int(QueueList::Emergency));
    }
    setCallButtons();
}

void TQueueFrom::fillGrid(QueueList which)
{
    QTableView *grid = m_grids.at(std::size_t(which));
    QStandardItemModel *model = m_models.at(std::size_t(which));
    const QueueTable &table = m_controller.table(which);
    // Taken before the model is cleared so the selected entry can be found again in the new rows.
    const int previous = m_controller.current();
    model->clear();
    // Sorting uses the UserRole values set below, not the shown text.
    model->setSortRole(Qt::UserRole);
    model->setColumnCount(int(table.columns.size()));
    for (int column = 0; column < table.columns.size(); ++column) {
        QString caption = table.columns.at(column);
        // The sorted column's caption gets ↑ for ascending or ↓ for descending.
        if (caption == m_sortColumn)
            caption += m_sortAscending ? QStringLiteral("↑") : QStringLiteral("↓");
        model->setHorizontalHeaderItem(column, new QStandardItem(caption));
    }
    const int stateColumn = table.column(QStringLiteral("呼叫状态"));
    for (const QVariantList &values : table.rows) {
        QList<QStandardItem *> items;
        // Without a state column, value(-1) gives an empty string and the row keeps the white and
        // black default.
        const QString state = values.value(stateColumn).toString();
        QColor background = Qt::white;
        QColor foreground = Qt::black;
        if (state == QStringLiteral("正在呼叫")) {
            background = Qt::red;
            foreground = Qt::white;
        } else if (state == QStringLiteral("等待呼叫")) {
            background = QColor(0xE4, 0xE7, 0xFC);
            foreground = QColor(0, 0, 0x80);
        }
        for (int column = 0; column < values.size(); ++column) {
            auto *item = new QStandardItem(values.at(column).toString());
            // A title click sorts numbers as numbers (queue number 10 after 9).
            bool number = false;
            // "10" stores the number 10, so it sorts after 9; "A10" stays text.
            const qlonglong value = values.at(column).toString().trimmed().toLongLong(&number);
            item->setData(number ? QVariant(value) : QVariant(values.at(column).toString()), Qt::UserRole);
            item->setBackground(background);
            item->setForeground(foreground);
            const QString name = table.columns.at(column);
            item->setTextAlignment(name == QStringLiteral("备注") || name == QStringLiteral("检查部位") ? Qt::AlignLeft | Qt::AlignVCenter
                                                                                                       : Qt::AlignCenter);
            items.append(item);
        }
        model->appendRow(items);
    }
    // The sort is reapplied by column name after each rebuild, so it follows the column across
    // refreshes and grids.
    if (!m_sortColumn.isEmpty()) {
        const int sortColumn = table.column(m_sortColumn);
        if (sortColumn >= 0)
            model->sort(sortColumn, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    const int characters = grid->fontMetrics().averageCharWidth();
    for (int column = 0; column < table.columns.size(); ++column) {
        const QString name = table.columns.at(column);
        grid->setColumnHidden(column, hiddenColumns.contains(name));
        // Every grid takes the part width from the Normal grid's property; each width gets 2
        // characters of padding.
        const int width = name == QStringLiteral("检查部位") ? m_grids[0]->property("partWidth").toInt() : widthOf(name);
        grid->setColumnWidth(column, (width + 2) * characters);
    }
    grid->setStyleSheet(QStringLiteral("QTableView { selection-background-color: #3A9E5E; selection-color: white; }"));
    // Selects the first row whose zdlid equals the current entry from before the rebuild.
    for (int row = 0; row < model->rowCount(); ++row) {
        if (rowId(which, row) == previous) {
            grid->selectRow(row);
            break;
        }
    }
}

// Reads zdlid from the model's row, which differs from the table's order once sorted; -1 when the
// row or column does not exist.
int TQueueFrom::rowId(QueueList which, int row) const
{
    QStandardItemModel *model = m_models.at(std::size_t(which));
    const int column = m_controller.table(which).column(QStringLiteral("zdlid"));
    if (row < 0 || row >= model->rowCount() || column < 0)
        return -1;
    return model->item(row, column)->text().toInt();
}

// One selected row in all grids: the others are cleared; an accepted row is also kept for
// "载入基本信息到病例".
void TQueueFrom::rowClicked(QueueList which, int row)
{
    const int id = rowId(which, row);
    if (id < 0)
        return;
    m_controller.setCurrent(id);
    if (which == QueueList::Accepted)
        m_acceptedUnderMouse = id;
    for (QTableView *grid : m_grids) {
        if (grid != m_grids.at(std::size_t(which)))
            grid->clearSelection();
    }
    showItems(which, row);
}

void TQueueFrom::showItems(QueueList which, int row)
{
    QStandardItemModel *model = m_models.at(std::size_t(which));
    const QueueTable &table = m_controller.table(which);
    const int itemsColumn = table.column(QStringLiteral("items"));
    const int partColumn = table.column(QStringLiteral("检查部位"));
    // The items column uses "|" between items, shown as "◆"; when it is empty the part column is
    // shown.
    QString text = itemsColumn >= 0 ? model->item(row, itemsColumn)->text() : QString();
    text.replace(QLatin1Char('|'), QStringLiteral("◆"));
    if (text.isEmpty() && partColumn >= 0)
        text = model->item(row, partColumn)->text();
    m_items->setText(text);
    m_grids.at(std::size_t(which))->setToolTip(text);
    m_log.add(QStringLiteral("工作列表-检查部位hint"), text);
}

void TQueueFrom::sortBy(QueueList which, int column)
{
    const QString name = stripArrows(m_controller.table(which).columns.value(column));
    if (name.isEmpty())
        return;
    // Clicking the sorted column again reverses it; a new column starts ascending.
    m_sortAscending = name == m_sortColumn ? !m_sortAscending : true;
    m_sortColumn = name;
    m_log.add(QStringLiteral("工作列表"), QStringLiteral("排序: ") + name + QStringLiteral("   ")
                                             + (m_sortAscending ? QStringLiteral("ASC ") : QStringLiteral("DESC ")));
    // All grids are rebuilt, since one sort column is shared by the four lists.
    fillGrids();
}

void TQueueFrom::gridMenu(QueueList which, const QPoint &position)
{
    QTableView *grid = m_grids.at(std::size_t(which));
    const QModelIndex index = grid->indexAt(position);
    // A right-click on a row selects it as the current entry; on an empty grid the current entry
    // becomes -1.
    const int id = index.isValid() ? rowId(which, index.row()) : -1;
    if (index.isValid())
        rowClicked(which, index.row());
    else if (m_models.at(std::size_t(which))->rowCount() == 0)
        m_controller.setCurrent(-1);
    QMenu menu(this);
    if (which == QueueList::Accepted) {
        m_acceptedUnderMouse = id;
        connect(menu.addAction(QStringLiteral("重新排队")), &QAction::triggered, this, [this, id] { m_controller.requeue(id); });
        menu.addSeparator();
        const QList<QPair<QString, Arrival>> creations = {{QStringLiteral("创建新记录-写报告+采图"), Arrival::CaptureAndReport},
                                                          {QStringLiteral("创建新记录-写报告"), Arrival::ReportOnly},
                                                          {QStringLiteral("创建新记录-采图"), Arrival::CaptureOnly}};
        for (const auto &[caption, kind] : creations) {
            QAction *action = menu.addAction(caption);
            action->setEnabled(id > 0);
            // true marks an entry from the accepted list; these actions are disabled unless the
            // row's id is above 0.
            connect(action, &QAction::triggered, this, [this, id, kind = kind] { Q_EMIT arrivalRequested(kind, id, true); });
        }
        menu.addSeparator();
        // Uses m_acceptedUnderMouse, which this menu set to the clicked row or -1.
        connect(menu.addAction(QStringLiteral("载入基本信息到病例")), &QAction::triggered, this, [this] {
            if (m_acceptedUnderMouse <= 0) {
                Messages::warning(QStringLiteral("请重新选择记录!"));
                return;
            }
            Q_EMIT loadEntryRequested(m_acceptedUnderMouse);
        });
        menu.exec(grid->viewport()->mapToGlobal(position));
        return;
    }
    // A Normal row whose zdlid reads as 0 gets no menu.
    if (which == QueueList::Normal && index.isValid() && id == 0) {
        Messages::warning(QStringLiteral("请重新选择病人记录"));
        return;
    }
    // Call actions follow the "顺呼" button, which depends only on the calls lock.
    const bool callsEnabled = m_sequential->isEnabled();
    QAction *sequential = menu.addAction(QStringLiteral("顺呼"));
    sequential->setObjectName(QStringLiteral("N_shunhu"));
    QAction *directed = menu.addAction(QStringLiteral("呼叫指定病人"));
    directed->setObjectName(QStringLiteral("N_customHJ"));
    QAction *repeat = menu.addAction(QStringLiteral("重复呼叫"));
    repeat->setObjectName(QStringLiteral("N_repeatHj"));
    for (QAction *action : {sequential, directed, repeat})
        action->setEnabled(callsEnabled);
    connect(sequential, &QAction::triggered, this, [this] { m_controller.sequentialCall(); });
    connect(directed, &QAction::triggered, this, [this] { m_controller.directedCall(); });
    connect(repeat, &QAction::triggered, this, [this] { m_controller.repeatCall(); });
    menu.addSeparator();
    connect(menu.addAction(QStringLiteral("备注消息")), &QAction::triggered, this, &TQueueFrom::remarkClicked);
    // The state text goes to the controller for the current entry.
    for (const QString &state : {QStringLiteral("排队"), QStringLiteral("受理"), QStringLiteral("暂停"), QStringLiteral("删除")})
        connect(menu.addAction(state), &QAction::triggered, this, [this, state] { m_controller.changeState(state); });
    menu.addSeparator();
    connect(menu.addAction(QStringLiteral("发送语音信息（不显示在屏幕）")), &QAction::triggered, this, &TQueueFrom::voiceClicked);
    QAction *priority = menu.addAction(QStringLiteral("改为 憋尿"));
    priority->setObjectName(QStringLiteral("N8"));
    connect(priority, &QAction::triggered, this, [this] { m_controller.changePriority(QStringLiteral("憋尿")); });
    connect(menu.addAction(QStringLiteral("转诊(不改变排队号)")), &QAction::triggered, this, &TQueueFrom::transferClicked);
    menu.addSeparator();
    connect(menu.addAction(QStringLiteral("采集图像(后台)")), &QAction::triggered, this, [this] {
        // Background capture and folder view need a current entry above 0; otherwise nothing
        // happens.
        if (m_controller.current() > 0)
            Q_EMIT entryCaptureRequested(m_controller.current());
    });
    connect(menu.addAction(QStringLiteral("查看图像目录")), &QAction::triggered, this, [this] {
        if (m_controller.current() > 0)
            Q_EMIT viewImagesRequested(m_controller.current());
    });
    menu.exec(grid->viewport()->mapToGlobal(position));
}

void TQueueFrom::remarkClicked()
{
    if (m_controller.current() <= 0) {
        Messages::warning(QStringLiteral("请重新选择病人记录"));
        return;
    }
    // The remark dialog works on the controller's repository; nothing changes unless it is
    // accepted.
    TQueue_Beiform dialog(m_controller.repository(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_controller.setRemark(dialog.remark());
}

void TQueueFrom::voiceClicked()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("自定义语音呼叫(不显示在屏幕)"), QStringLiteral("请输入要要发布的语音信息"),
                                               QLineEdit::Normal, QString(), &ok);
    // An accepted dialog sends the text even when it is empty.
    if (ok)
        m_controller.voiceMessage(text);
}

void TQueueFrom::transferClicked()
{
    if (m_controller.current() <= 0) {
        Messages::warning(QStringLiteral("请重新选择病人记录"));
        return;
    }
    TZhuanZhenForm dialog(m_controller.repository(), m_controller.current(), this);
    // The list is refreshed only when the transfer dialog was accepted.
    if (dialog.exec() == QDialog::Accepted)
        refresh();
}

void TQueueFrom::setRoomStatus(bool busy)
{
    m_controller.setRoomStatus(busy ? QStringLiteral("忙碌") : QStringLiteral("空闲"));
    // The idle button is checkable; refreshRoomStatus sets its check from the controller,
    // overriding the state the click toggled.
    refreshRoomStatus();
}

void TQueueFrom::refreshRoomStatus()
{
    m_idle->setChecked(m_controller.roomStatus() == QStringLiteral("空闲"));
}

void TQueueFrom::setCallButtons()
{
    // Sequential calls depend only on the calls lock; directed and repeat calls also need the
    // repeat lock off.
    const bool locked = m_controller.callsLocked();
    m_sequential->setEnabled(!locked);
    m_directed->setEnabled(!locked && !m_repeatLocked);
    m_repeat->setEnabled(!locked && !m_repeatLocked);
}

void TQueueFrom::updateConnectionButton()
{
    if (m_callScreen.isConnected()) {
        m_link->setEnabled(false);
        m_link->setText(QStringLiteral("已经连接到叫号系统"));
        m_link->setStyleSheet(QString());
    } else {
        m_link->setEnabled(true);
        m_link->setText(QStringLiteral("未联接到叫号系统！{单击此按钮后重新联接}"));
        m_link->setStyleSheet(QStringLiteral("color: red"));
    }
}

void TQueueFrom::dockCheck()
{
    if (!m_snapLeft->isChecked() || !isVisible())
        return;
    // The window slides only when the mouse is outside it with the left button up.
    const bool outside = !frameGeometry().contains(QCursor::pos());
    const bool buttonUp = !(QGuiApplication::mouseButtons() & Qt::LeftButton);
    // At or past the left edge it moves to x = 2 - width, leaving 2 px showing: width 1024 gives x
    // = -1022; the second check avoids moving it again.
    if (outside && buttonUp && x() <= 0 && x() != 2 - width())
        move(2 - width(), y());
}

void TQueueFrom::enterEvent(QEnterEvent *event)
{
    // When the mouse reaches the slid-away strip, the window comes back to x = 0.
    if (m_snapLeft->isChecked() && x() < 0)
        move(0, y());
    QWidget::enterEvent(event);
}

bool TQueueFrom::eventFilter(QObject *watched, QEvent *event)
{
    // The double-click is consumed so the caption does nothing else with it.
    if (watched == m_queueCaption && event->type() == QEvent::MouseButtonDblClick) {
        m_queueBox->setEnabled(!m_queueBox->isEnabled());
        return true;
    }
    // Hover hints work only while "实时显示提示" is checked and only on a grid viewport.
    if (event->type() == QEvent::MouseMove && m_showHint->isChecked()) {
        for (std::size_t i = 0; i < m_grids.size(); ++i) {
            QTableView *grid = m_grids.at(i);
            if (watched != grid->viewport())
                continue;
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            const QModelIndex index = grid->indexAt(at);
            if (!index.isValid())
                break;
            QString text = index.data().toString();
            const QRect cell = grid->visualRect(index);
            // The tooltip shows "|" as "◆" on a copy; the items line below shows it as ";".
            QToolTip::showText(grid->viewport()->mapToGlobal(cell.topLeft() + QPoint(6, 12)),
                               QString(text).replace(QLatin1Char('|'), QStringLiteral("◆")), grid);
            m_items->setText(text.replace(QLatin1Char('|'), QStringLiteral(";")));
            break;
        }
    }
    // Mouse moves are not consumed, so the grid still handles them.
    return QWidget::eventFilter(watched, event);
}

void TQueueFrom::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Signals visibility after the base handler, for the capture toggled by the window's
    // visibility.
    Q_EMIT shownChanged(true);
}

void TQueueFrom::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    Q_EMIT shownChanged(false);
}

void TQueueFrom::closeEvent(QCloseEvent *event)
{
    const QueueWindowKeys &keys = queueWindowKeys();
    const QRect frame = geometry();
    bool written = m_settings.write(keys.left, frame.x()).ok();
    // Each write runs before the && so every value is attempted; one failure only stops the final
    // Save.
    written = m_settings.write(keys.top, frame.y()).ok() && written;
    written = m_settings.write(keys.width, frame.width()).ok() && written;
    written = m_settings.write(keys.height, frame.height()).ok() && written;
    // The splitter setting keeps only the top pane's height, as showWindow reads it.
    if (!m_splitter->sizes().isEmpty())
        written = m_settings.write(keys.splitter, m_splitter->sizes().constFirst()).ok() && written;
    if (written)
        (void)m_settings.Save();
    // Timers stop on close, and showWindow starts them again.
    m_refreshTimer->stop();
    m_connectionTimer->stop();
    m_dockTimer->stop();
    event->accept();
}

} // namespace sd
