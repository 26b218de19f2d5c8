/*
 * Builds the widgets of the today-list tab and wires them to a TodayListController, which holds
 * the filter, the model and the room marks. Edits of the dates, the name and the two check boxes
 * write straight into the controller's filter, which takes effect only at the next search. The
 * buttons, the grid's double-click and the context menu call the controller's row commands with
 * the grid's current row. The controller's searched signal updates the count, copies the filter's
 * dates back into the date edits and reapplies column visibility and widths, and
 * captureTargetChanged fills the capture panel. tabShown sets the date range, searches and reads
 * the targets.
 */
#include "records/TodayListForm.h"

#include "app/Messages.h"
#include "app/Station.h"
#include "app/WidgetNames.h"
#include "records/TodayListController.h"
#include "records/TodayListDelegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace sd {

namespace {

// Sets the object name the widget is found by and its accessible name, and returns the widget so
// that creating and naming fit in one expression.
template <typename W>
W *named(W *widget, const char *objectName, const QString &caption)
{
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setAccessibleName(caption);
    return widget;
}

// Menu actions get object names as well, so they can be found by name like the widgets.
QAction *action(QMenu *menu, const char *objectName, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(objectName));
    return a;
}

} // namespace

TodayListForm::TodayListForm(Station &station, TodayListController &controller, QWidget *parent)
    : QWidget(parent)
    , m_station(station)
    , m_controller(controller)
{
    named(this, "TodayListForm", QStringLiteral("当日列表"));
    // Returns an empty string when the dialog is cancelled or nothing is selected; the default
    // suffix adds .xlsx to a bare file name.
    m_chooseExportFile = [this] {
        QFileDialog dialog(this, QStringLiteral("导出"), QString(), QStringLiteral("Excel文件(*.xlsx)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("xlsx"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().constFirst() : QString();
    };
    build();
    connectControls();
}

void TodayListForm::build()
{
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    // Capture panel.
    auto panel = new QHBoxLayout;
    m_capButton = namedButton(nullptr, "Btn_Cap", QStringLiteral("采"));
    m_capWriteButton = namedButton(nullptr, "Btn_CapWrite", QStringLiteral("写+采"));
    m_writeButton = namedButton(nullptr, "Btn_Write", QStringLiteral("写"));
    m_capHint = named(new QLabel, "img_CapHint", QStringLiteral("采集状态"));
    m_capHint->setFixedSize(24, 24);
    m_capCount = named(new QLabel(QStringLiteral("0")), "lbl_CapImgCount", QStringLiteral("图像数量:"));
    m_capName = named(new QLabel, "lbl_CapName", QStringLiteral("姓名:"));
    // The caption labels are separate widgets; m_capCount and m_capName hold only the values that
    // showCaptureTarget sets.
    for (QWidget *w : {static_cast<QWidget *>(m_capButton), static_cast<QWidget *>(m_capWriteButton), static_cast<QWidget *>(m_writeButton),
                       static_cast<QWidget *>(m_capHint)})
        panel->addWidget(w);
    panel->addWidget(new QLabel(QStringLiteral("图像数量:")));
    panel->addWidget(m_capCount);
    panel->addWidget(new QLabel(QStringLiteral("姓名:")));
    panel->addWidget(m_capName, 1);
    layout->addLayout(panel);

    // List controls.
    auto controls = new QGridLayout;
    m_from = named(new QDateEdit, "dtp_TodayFrom", QStringLiteral("从:"));
    m_to = named(new QDateEdit, "dtp_TodayTo", QStringLiteral("到:"));
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_name = named(new QLineEdit, "edt_TodayName", QStringLiteral("姓名:"));
    m_noPrint = named(new QCheckBox(QStringLiteral("未打印")), "chk_NoPrint", QStringLiteral("未打印"));
    m_allRooms = named(new QCheckBox(QStringLiteral("全部诊室")), "chk_AllRoom", QStringLiteral("全部诊室"));
    // The colour is set here from the initial state and again after every toggle.
    paintCheckBox(m_noPrint);
    paintCheckBox(m_allRooms);
    m_search = namedButton(nullptr, "Btn_today_Select", QStringLiteral("检索"));
    m_export = namedButton(nullptr, "Btn_today_Export", QStringLiteral("导出"));
    m_prevDay = namedButton(nullptr, "Btn_PrevDay", QStringLiteral("前一天"));
    m_threeDays = namedButton(nullptr, "Btn_ThreeDays", QStringLiteral("三天内"));
    m_sevenDays = namedButton(nullptr, "Btn_SevenDays", QStringLiteral("七天内"));
    m_print = namedButton(nullptr, "Btn_today_Print", QStringLiteral("打印"));
    // The print button is built and named but kept hidden.
    m_print->setVisible(false);
    controls->addWidget(new QLabel(QStringLiteral("从:")), 0, 0);
    controls->addWidget(m_from, 0, 1);
    controls->addWidget(new QLabel(QStringLiteral("到:")), 0, 2);
    controls->addWidget(m_to, 0, 3);
    controls->addWidget(new QLabel(QStringLiteral("姓名:")), 1, 0);
    controls->addWidget(m_name, 1, 1);
    controls->addWidget(m_noPrint, 1, 2);
    controls->addWidget(m_allRooms, 1, 3);
    auto buttons = new QHBoxLayout;
    for (QPushButton *b : {m_search, m_export, m_prevDay, m_threeDays, m_sevenDays, m_print})
        buttons->addWidget(b);
    // The button row spans all four grid columns, below the date row and the name row.
    controls->addLayout(buttons, 2, 0, 1, 4);
    layout->addLayout(controls);

    auto quick = named(new QGroupBox(QStringLiteral("快速检索")), "grp_QuickSearch", QStringLiteral("快速检索"));
    auto quickLayout = new QHBoxLayout(quick);
    m_quickType = named(new QComboBox, "cmb_QuickType", QStringLiteral("快速检索类型"));
    // The item order must match QuickSearchKind, because Btn_QuickSearchClick casts the index
    // straight to it.
    m_quickType->addItems({QStringLiteral("门诊号"), QStringLiteral("住院号"), QStringLiteral("体检号"), QStringLiteral("PatientId")});
    m_quickText = named(new QLineEdit, "edt_QuickText", QStringLiteral("快速检索"));
    m_quickSearch = namedButton(nullptr, "Btn_QuickSearch", QStringLiteral("查"));
    quickLayout->addWidget(m_quickType);
    quickLayout->addWidget(m_quickText, 1);
    quickLayout->addWidget(m_quickSearch);
    layout->addWidget(quick);

    m_grid = named(new QTableView, "DBGrid_Today", QStringLiteral("当日列表"));
    // The grid shows the controller's model directly, so searches fill it without the form copying
    // any rows.
    m_grid->setModel(&m_controller.model());
    m_delegate = new TodayListDelegate(m_grid);
    // Icons come from the station's resource folder; a missing file draws no picture.
    m_delegate->loadIcons(m_station.filePath(QStringLiteral("resource")));
    m_grid->setItemDelegate(m_delegate);
    // Whole-row single selection gives the menu and the buttons one current row; editing is off
    // because the grid only lists records.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_grid, 1);

    m_count = named(new QLabel(m_controller.model().countText()), "lbl_TodayCount", QStringLiteral("检索结果"));
    layout->addWidget(m_count);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pm_Today"));
    // Each action passes the current row at the moment it is triggered, or -1 when the grid has no
    // current index.
    connect(action(m_menu, "N47", QStringLiteral("采集")), &QAction::triggered, this, [this] { m_controller.captureInto(currentRow()); });
    connect(action(m_menu, "N_CapWrite", QStringLiteral("采+写")), &QAction::triggered, this, [this] { m_controller.captureAndWrite(currentRow()); });
    connect(action(m_menu, "N_Write", QStringLiteral("写")), &QAction::triggered, this, [this] { m_controller.writeOnly(currentRow()); });
    connect(action(m_menu, "N_Cap", QStringLiteral("采")), &QAction::triggered, this, [this] { m_controller.captureOnly(currentRow()); });
    connect(action(m_menu, "N_NoCapNoWrite", QStringLiteral("不采不写")), &QAction::triggered, this,
            [this] { m_controller.noCaptureNoWrite(currentRow()); });
}

// Called after every toggle so that the colour always matches the state.
void TodayListForm::paintCheckBox(QCheckBox *box)
{
    // Red when checked, blue when not: the filter that takes effect at the next search.
    box->setStyleSheet(box->isChecked() ? QStringLiteral("color: red") : QStringLiteral("color: blue"));
}

void TodayListForm::connectControls()
{
    connect(m_search, &QPushButton::clicked, this, &TodayListForm::Btn_today_SelectClick);
    // Enter in the name field searches just like the button does.
    connect(m_name, &QLineEdit::returnPressed, this, &TodayListForm::Btn_today_SelectClick);
    connect(m_export, &QPushButton::clicked, this, &TodayListForm::Btn_today_ExportClick);
    connect(m_quickSearch, &QPushButton::clicked, this, &TodayListForm::Btn_QuickSearchClick);
    connect(m_quickText, &QLineEdit::returnPressed, this, &TodayListForm::Btn_QuickSearchClick);
    // The date buttons pass 1, 2 and 6 days back, and the range always ends tomorrow.
    connect(m_prevDay, &QPushButton::clicked, this, [this] { m_controller.dateButton(QDate::currentDate(), 1); });
    connect(m_threeDays, &QPushButton::clicked, this, [this] { m_controller.dateButton(QDate::currentDate(), 2); });
    connect(m_sevenDays, &QPushButton::clicked, this, [this] { m_controller.dateButton(QDate::currentDate(), 6); });
    connect(m_capButton, &QPushButton::clicked, this, &TodayListForm::Btn_CapClick);
    connect(m_capWriteButton, &QPushButton::clicked, this, &TodayListForm::Btn_CapWriteClick);
    connect(m_writeButton, &QPushButton::clicked, this, &TodayListForm::Btn_WriteClick);
    connect(m_grid, &QTableView::doubleClicked, this, &TodayListForm::DBGrid_TodayDblClick);
    // The menu opens only over a valid cell, not over empty grid space.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (m_grid->indexAt(at).isValid())
            m_menu->popup(m_grid->viewport()->mapToGlobal(at));
    });
    // Toggles change only the filter; the list refreshes at the next search.
    connect(m_noPrint, &QCheckBox::toggled, this, [this](bool on) {
        m_controller.filter().unprintedOnly = on;
        paintCheckBox(m_noPrint);
    });
    connect(m_allRooms, &QCheckBox::toggled, this, [this](bool on) {
        m_controller.filter().allRooms = on;
        paintCheckBox(m_allRooms);
    });
    // The name filter follows each keystroke but is applied only on Enter or the search button.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) { m_controller.filter().name = text; });
    connect(m_from, &QDateEdit::dateChanged, this, [this](QDate d) { m_controller.filter().from = d; });
    connect(m_to, &QDateEdit::dateChanged, this, [this](QDate d) { m_controller.filter().to = d; });
    // Runs after every search, including a failed one and the quick search.
    connect(&m_controller, &TodayListController::searched, this, [this](const QString &countText) {
        m_count->setText(countText);
        syncDates();
        applyColumnLayout();
    });
    connect(&m_controller, &TodayListController::captureTargetChanged, this, &TodayListForm::showCaptureTarget);
}

void TodayListForm::syncDates()
{
    // The blockers stop the dates written back into the edits from firing dateChanged and writing
    // them into the filter again.
    const QSignalBlocker blockFrom(m_from);
    const QSignalBlocker blockTo(m_to);
    m_from->setDate(m_controller.filter().from);
    m_to->setDate(m_controller.filter().to);
}

void TodayListForm::applyColumnLayout()
{
    const TodayListModel &model = m_controller.model();
    // A pixel width wins. Otherwise the char width plus two characters of margin is used: 10 chars
    // at an average of 7 pixels make 84 pixels. A column with neither keeps its current width.
    const int charWidth = m_grid->fontMetrics().averageCharWidth();
    for (int column = 0; column < model.columnCount(); ++column) {
        m_grid->setColumnHidden(column, model.isHiddenColumn(column));
        if (const int pixels = model.widthPixels(column); pixels > 0)
            m_grid->setColumnWidth(column, pixels);
        else if (const int chars = model.widthChars(column); chars > 0)
            m_grid->setColumnWidth(column, (chars + 2) * charWidth);
    }
}

void TodayListForm::showCaptureTarget(const TcurrentCapPatientInfo &target)
{
    m_capName->setText(target.name);
    m_capCount->setText(QString::number(target.imageCount));
}

int TodayListForm::currentRow() const
{
    // -1 when the grid has no current index.
    const QModelIndex index = m_grid->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void TodayListForm::tabShown()
{
    // showTab searches first, and the targets are read after it.
    m_controller.showTab(QDate::currentDate());
    m_controller.refreshTargets();
}

void TodayListForm::Btn_today_SelectClick()
{
    m_controller.Search();
}

void TodayListForm::Btn_today_ExportClick()
{
    // Without the user's B_inAndOut right, only an information message is shown.
    if (!m_station.user().B_inAndOut) {
        Messages::information(QStringLiteral("    您没有权限来执行此操作！"), QStringLiteral("权限管理"), this);
        return;
    }
    // An empty path, from a cancel or a missing chooser, ends quietly.
    const QString path = m_chooseExportFile ? m_chooseExportFile() : QString();
    if (path.isEmpty())
        return;
    // The detail goes to the log, and the user sees a fixed message.
    if (Status exported = m_controller.exportTo(path); !exported) {
        m_station.log().error(QStringLiteral("导出"), exported.error().logText());
        Messages::warning(QStringLiteral("无法调用Excel！"), QStringLiteral("导出"), this);
    }
}

void TodayListForm::Btn_QuickSearchClick()
{
    // A negative index, as from an empty combo box, is clamped to the first kind.
    m_controller.QuickSearch(static_cast<QuickSearchKind>(qMax(0, m_quickType->currentIndex())), m_quickText->text());
}

void TodayListForm::Btn_CapClick()
{
    // Unchecking fires toggled, which writes allRooms false into the filter before the command
    // searches again; it fires only when the box was checked.
    m_allRooms->setChecked(false);
    m_controller.captureOnly(currentRow());
}

void TodayListForm::Btn_CapWriteClick()
{
    m_allRooms->setChecked(false);
    m_controller.captureAndWrite(currentRow());
}

void TodayListForm::Btn_WriteClick()
{
    m_allRooms->setChecked(false);
    m_controller.writeOnly(currentRow());
}

void TodayListForm::DBGrid_TodayDblClick(const QModelIndex &index)
{
    // An invalid index, as from a double-click outside the rows, does nothing.
    if (index.isValid())
        m_controller.openForWriting(index.row());
}

} // namespace sd
