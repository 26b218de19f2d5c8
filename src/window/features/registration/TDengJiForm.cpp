/*
 * Builds the "登记列表" dialog and turns its widgets into calls on RegistrationListController. "查询"
 * builds a filter from the widgets, "确定" or a double click accepts the current grid row, the
 * pop-up opens that row's scanned form, and the hidden "id" edit with "SelectID" lists one
 * registration. Results come back only through the controller's rowsChanged signal, which refills
 * the grid from rows(), so grid row r is rows()[r]. reset() must run before each showing so the
 * departments and dates match the given day.
 */
#include "window/features/registration/TDengJiForm.h"

#include "app/SqlDialect.h"
#include "app/WidgetNames.h"
#include "window/features/registration/RegistrationDialogParts.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sd {

namespace {

// Maps the stored state to its caption: 1 "预约", 2 "检查", and 0 or any other value "登记".
QString stateText(int state)
{
    switch (state) {
    case 1:
        return QStringLiteral("预约");
    case 2:
        return QStringLiteral("检查");
    default:
        return QStringLiteral("登记");
    }
}

} // namespace

TDengJiForm::TDengJiForm(RegistrationListController &controller, QWidget *parent)
    : QDialog(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("TDengJiForm"));
    setWindowTitle(QStringLiteral("登记列表"));
    setAccessibleName(QStringLiteral("登记列表"));
    setModal(true);
    resize(1000, 600);
    auto layout = new QVBoxLayout(this);

    auto group = new QGroupBox(QStringLiteral("检索条件"));
    group->setObjectName(QStringLiteral("DengJi_Conditions"));
    auto grid = new QGridLayout(group);
    // Each logical column takes two grid columns, the caption at 2c and the widget at 2c+1. For
    // example, column 2 puts its widget at grid column 5, which is why "查询" is added at (2, 5)
    // below the name and out-patient edits.
    auto add = [grid](int row, int column, const QString &caption, QWidget *widget) {
        grid->addWidget(new QLabel(caption), row, column * 2);
        grid->addWidget(widget, row, column * 2 + 1);
    };
    m_department = new QComboBox;
    nameWidget(m_department, QStringLiteral("DengJi_ksmc"), QStringLiteral("检查类别"));
    add(0, 0, QStringLiteral("检查类别"), m_department);
    m_from = namedDateBox(QStringLiteral("DengJi_from"), QStringLiteral("日期:"));
    m_to = namedDateBox(QStringLiteral("DengJi_to"), QStringLiteral("到"));
    add(0, 1, QStringLiteral("日期:"), dateRangeRow(m_from, m_to));
    m_name = new QLineEdit;
    nameWidget(m_name, QStringLiteral("DengJi_name"), QStringLiteral("姓名:"));
    add(0, 2, QStringLiteral("姓名:"), m_name);
    m_sex = new QComboBox;
    nameWidget(m_sex, QStringLiteral("DengJi_sex"), QStringLiteral("性别:"));
    // The sex filter passes the combo text, so the third item, RegistrationFilter::any(), is what
    // lifts the sex condition.
    m_sex->addItems({QStringLiteral("女"), QStringLiteral("男"), RegistrationFilter::any()});
    add(1, 0, QStringLiteral("性别:"), m_sex);
    m_age = new QLineEdit;
    nameWidget(m_age, QStringLiteral("DengJi_age"), QStringLiteral("年龄:"));
    m_ageUnit = new QComboBox;
    nameWidget(m_ageUnit, QStringLiteral("DengJi_ageunit"), QStringLiteral("年龄单位"));
    m_ageUnit->addItems({QStringLiteral("岁"), QStringLiteral("月"), QStringLiteral("天"), QStringLiteral("小时"), QStringLiteral("分")});
    auto age = new QWidget;
    auto ageLayout = new QHBoxLayout(age);
    ageLayout->setContentsMargins(0, 0, 0, 0);
    ageLayout->addWidget(m_age);
    ageLayout->addWidget(m_ageUnit);
    add(1, 1, QStringLiteral("年龄:"), age);
    m_outPatient = new QLineEdit;
    nameWidget(m_outPatient, QStringLiteral("DengJi_menzhenhao"), QStringLiteral("门诊号"));
    add(1, 2, QStringLiteral("门诊号"), m_outPatient);
    m_inPatient = new QLineEdit;
    nameWidget(m_inPatient, QStringLiteral("DengJi_zhuyuanhao"), QStringLiteral("住院号"));
    add(2, 0, QStringLiteral("住院号"), m_inPatient);
    m_state = new QComboBox;
    nameWidget(m_state, QStringLiteral("DengJi_jcState"), QStringLiteral("检查状态"));
    // This order must stay 登记, 预约, 检查, 不限, because filter() turns the index straight into the
    // state number.
    m_state->addItems({QStringLiteral("登记"), QStringLiteral("预约"), QStringLiteral("检查"), RegistrationFilter::any()});
    add(2, 1, QStringLiteral("检查状态"), m_state);
    auto query = namedButton(nullptr, QStringLiteral("DengJi_Query"), QStringLiteral("查询"));
    grid->addWidget(query, 2, 5);
    // The calling programs hand over one registration by its id.
    m_id = new QLineEdit(group);
    nameWidget(m_id, QStringLiteral("DengJi_id"), QStringLiteral("id"));
    // Hidden widgets keep their object names. selectRegistration() also fills the edit and calls
    // SelectIDClick directly, bypassing the button.
    m_id->hide();
    auto selectId = namedButton(nullptr, QStringLiteral("SelectID"), QStringLiteral("SelectID"));
    selectId->setParent(group);
    selectId->hide();
    layout->addWidget(group);

    // The 14 columns must match the 14 header labels and the 14 cells built per row in showRows().
    m_grid = new QTableWidget(0, 14);
    nameWidget(m_grid, QStringLiteral("DengJi_Grid"), QStringLiteral("登记列表"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("申请号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                                       QStringLiteral("年龄"), QStringLiteral("单位"), QStringLiteral("检查类别"),
                                       QStringLiteral("申请科室"), QStringLiteral("门诊号"), QStringLiteral("住院号"),
                                       QStringLiteral("床号"), QStringLiteral("检查项目"), QStringLiteral("临床诊断"),
                                       QStringLiteral("登记时间"), QStringLiteral("状态")});
    makeResultGrid(m_grid);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    auto popup = new QMenu(m_grid);
    popup->setObjectName(QStringLiteral("DengJi_Popup"));
    QAction *viewForm = namedAction(popup, QStringLiteral("N_ViewSqd"), QStringLiteral("查看申请单"));
    popup->addAction(viewForm);
    // The point comes in viewport coordinates, so it is mapped from the viewport, not the table,
    // to place the menu under the cursor.
    connect(m_grid, &QWidget::customContextMenuRequested, popup,
            [this, popup](const QPoint &at) { popup->popup(m_grid->viewport()->mapToGlobal(at)); });
    // The row is currentRow(), which is -1 when no row is current. The returned status is dropped
    // because the controller reports failures itself.
    connect(viewForm, &QAction::triggered, this, [this] { (void)m_controller.showScannedForm(m_grid->currentRow()); });
    layout->addWidget(m_grid, 1);

    auto buttons = new QHBoxLayout;
    buttons->addStretch();
    auto ok = namedButton(nullptr, QStringLiteral("DengJi_OK"), QStringLiteral("确定"));
    auto cancel = namedButton(nullptr, QStringLiteral("DengJi_Cancel"), QStringLiteral("取消"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(query, &QPushButton::clicked, this, &TDengJiForm::QueryClick);
    connect(ok, &QPushButton::clicked, this, &TDengJiForm::OKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(selectId, &QPushButton::clicked, this, &TDengJiForm::SelectIDClick);
    // The double-clicked cell is already current, so OKClick ignores the row and column arguments
    // and takes currentRow().
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &TDengJiForm::OKClick);
    // The grid is only ever refilled through this signal, whichever action searched.
    connect(&m_controller, &RegistrationListController::rowsChanged, this, &TDengJiForm::showRows);
}

// The state combo and the hidden id edit are not reset, so the last chosen state carries over to
// the next showing.
void TDengJiForm::reset(const QDate &today)
{
    m_department->clear();
    // The list is cleared and reread, so index 0 is the first entry the controller returns ("不限",
    // per its comment).
    m_department->addItems(m_controller.departments(today));
    m_department->setCurrentIndex(0);
    m_from->setDate(today);
    m_to->setDate(today);
    m_name->clear();
    m_age->clear();
    m_outPatient->clear();
    m_inPatient->clear();
    m_sex->setCurrentText(QStringLiteral("女"));
    m_ageUnit->setCurrentText(QStringLiteral("岁"));
}

RegistrationFilter TDengJiForm::filter() const
{
    RegistrationFilter filter;
    filter.department = m_department->currentText();
    filter.from = m_from->date();
    filter.to = m_to->date();
    filter.name = m_name->text();
    filter.sex = m_sex->currentText();
    filter.age = m_age->text();
    filter.ageUnit = m_ageUnit->currentText();
    filter.outPatientNumber = m_outPatient->text();
    filter.inPatientNumber = m_inPatient->text();
    // "登记", "预约", "检查" are the states 0, 1, 2; "不限" none.
    filter.state = m_state->currentIndex() <= 2 ? m_state->currentIndex() : -1;
    return filter;
}

void TDengJiForm::QueryClick()
{
    (void)m_controller.search(filter());
}

void TDengJiForm::OKClick()
{
    // The dialog closes only when the controller's result tests true. A registration another
    // station took, or a cancelled creation, leaves the list open.
    if (m_controller.accept(m_grid->currentRow()))
        accept();
}

void TDengJiForm::SelectIDClick()
{
    bool ok = false;
    // Surrounding blanks are dropped, so " 42 " gives 42. Text that is not a whole number leaves
    // ok false, and nothing is searched.
    const qlonglong id = m_id->text().trimmed().toLongLong(&ok);
    if (ok)
        (void)m_controller.selectById(id);
}

void TDengJiForm::selectRegistration(qlonglong id)
{
    // The id goes through the hidden edit so a handed-over id and the "SelectID" button share one
    // path.
    m_id->setText(QString::number(id));
    SelectIDClick();
}

void TDengJiForm::showRows()
{
    const QList<RegistrationRow> &rows = m_controller.rows();
    // setRowCount shrinks or grows the grid to the new list, and setItem replaces each cell's
    // item, so no row of an earlier search survives.
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const RegistrationRow &row = rows.at(r);
        // The cell order must follow the header labels: accnu under "申请号" through the state
        // caption under "状态".
        const QStringList cells = {row.accnu, row.brxm, row.sex, row.age, row.ageUnit, row.ksmc, row.sqKeshi,
                                   row.menZhenHao, row.zhuYuanHao, row.bedHao, row.sqItem, row.lczd,
                                   SqlDialect::dateText(row.djDate), stateText(row.jcState)};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    // The first row becomes current so "确定" works without a click; an empty result leaves no
    // current cell to accept.
    if (!rows.isEmpty())
        m_grid->setCurrentCell(0, 0);
    m_grid->resizeColumnsToContents();
}

} // namespace sd
