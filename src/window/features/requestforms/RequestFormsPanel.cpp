/*
 * Builds the request-forms page as four flat, single-selection tree lists (patient values, forms,
 * a form's items and fee detail) side by side in a horizontal splitter, below a lookup row. Each
 * show method clears one list and refills it in the order of the values it is given. The row
 * queries map the first selected top-level item back to that position, so the caller can index its
 * own list of the same values. Clicks, selection changes and a non-blank lookup text leave the
 * panel only as its signals, and the context menus are the actions added to each list.
 */
#include "window/features/requestforms/RequestFormsPanel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sd {

namespace {

// Shared setup for the four lists: no root decoration, at most one selected row, and context menus
// built from the widget's own actions. With that policy, setFormActions and setItemActions only
// need to add actions. The last column keeps its own width instead of stretching.
QTreeWidget *makeList(const QString &name, const QString &accessible, const QStringList &headers, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setAccessibleName(accessible);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAlternatingRowColors(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHeaderLabels(headers);
    list->header()->setStretchLastSection(false);
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    return list;
}

} // namespace

RequestFormsPanel::RequestFormsPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ts_SQD"));
    setAccessibleName(QStringLiteral("申请单列表"));
    // The patient list shows key and value pairs only, so its context menu and its selection are
    // turned off just below.
    m_patient = makeList(QStringLiteral("veDj_Patient"), QStringLiteral("病人信息"), {QStringLiteral("项目"), QStringLiteral("值")},
                         this);
    m_patient->setContextMenuPolicy(Qt::NoContextMenu);
    m_patient->setSelectionMode(QAbstractItemView::NoSelection);
    // The seventh header is empty on purpose: showForms puts an empty string in that column, so
    // the later columns stay in line with their RequestForm fields.
    m_forms = makeList(QStringLiteral("lvDJ_SQD"), QStringLiteral("申请单"),
                       {QStringLiteral("申请单号"), QStringLiteral("检查项目"), QStringLiteral("超声号"), QStringLiteral("申请日期"),
                        QStringLiteral("状态"), QStringLiteral("申请科室"), QString(), QStringLiteral("临床诊断"),
                        QStringLiteral("临床症状"), QStringLiteral("费用")},
                       this);
    m_items = makeList(QStringLiteral("lvDJ_Item"), QStringLiteral("申请单项目列表"),
                       {QStringLiteral("项目编号"), QStringLiteral("项目名称"), QStringLiteral("费用"), QStringLiteral("超声号"),
                        QStringLiteral("申请日期"), QStringLiteral("申请科室"), QStringLiteral("申请医生"),
                        QStringLiteral("申请单号"), QStringLiteral("发票号")},
                       this);
    m_fees = makeList(QStringLiteral("qry_FeeItem"), QStringLiteral("费用明细"),
                      {QStringLiteral("费用编号"), QStringLiteral("费用名称"), QStringLiteral("金额")}, this);
    m_fees->setContextMenuPolicy(Qt::NoContextMenu);

    // Side by side: the page below the pictures is wide and low.
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("SQDSplitter"));
    for (QTreeWidget *list : {m_patient, m_forms, m_items, m_fees})
        split->addWidget(list);
    // Extra width from resizing is shared in proportion 2:4:3:2, so the forms list grows most. For
    // example, 220 extra pixels split roughly 40, 80, 60 and 40.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 4);
    split->setStretchFactor(2, 3);
    split->setStretchFactor(3, 2);
    m_lookup = new QLineEdit(this);
    m_lookup->setObjectName(QStringLiteral("Edt_SQDQuery"));
    m_lookup->setAccessibleName(QStringLiteral("病人ID或申请单gid"));
    m_lookup->setPlaceholderText(QStringLiteral("病人ID或申请单gid"));
    auto *lookupButton = new QPushButton(QStringLiteral("查询"), this);
    lookupButton->setObjectName(QStringLiteral("Btn_SQDQuery"));
    auto *lookupRow = new QHBoxLayout;
    lookupRow->addWidget(new QLabel(QStringLiteral("病人ID:"), this));
    lookupRow->addWidget(m_lookup, 1);
    lookupRow->addWidget(lookupButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(lookupRow);
    layout->addWidget(split, 1);
    // The typed text is trimmed before it is checked and sent. Blank or whitespace-only text emits
    // nothing, and "  123 " emits "123". The Return key and the button share this lambda.
    auto lookup = [this] {
        if (!m_lookup->text().trimmed().isEmpty())
            Q_EMIT lookupRequested(m_lookup->text().trimmed());
    };
    connect(m_lookup, &QLineEdit::returnPressed, this, lookup);
    connect(lookupButton, &QPushButton::clicked, this, lookup);

    // The emitted row comes from the selection, not from the clicked item. Under single selection
    // these are the same row.
    connect(m_forms, &QTreeWidget::itemClicked, this, [this] { Q_EMIT formChosen(currentForm()); });
    connect(m_items, &QTreeWidget::itemClicked, this, [this] { Q_EMIT itemChosen(currentItem()); });
    // Both lists report selection changes through one signal, so the wiring can re-check its
    // command enable rules whenever either list changes.
    connect(m_forms, &QTreeWidget::itemSelectionChanged, this, &RequestFormsPanel::selectionChanged);
    connect(m_items, &QTreeWidget::itemSelectionChanged, this, &RequestFormsPanel::selectionChanged);
    // Starts the patient list with the default rows described in showPatient, instead of leaving
    // it empty.
    showPatient({});
}

void RequestFormsPanel::showPatient(const QList<QPair<QString, QString>> &values)
{
    m_patient->clear();
    // An empty list falls back to the rows of a default-constructed InterfacePatient, so the
    // patient list is never simply blank.
    const QList<QPair<QString, QString>> rows = values.isEmpty() ? InterfacePatient().keyValues() : values;
    for (const auto &[key, value] : rows)
        new QTreeWidgetItem(m_patient, {key, value});
}

void RequestFormsPanel::showForms(const QList<RequestForm> &forms)
{
    m_forms->clear();
    for (const RequestForm &form : forms)
        new QTreeWidgetItem(m_forms, {form.studyId, form.examName, form.accnu, form.date, form.status, form.department,
                                      QString(), form.diagnosis, form.symptoms, form.fee});
}

void RequestFormsPanel::showItems(const QList<RequestItem> &items)
{
    m_items->clear();
    for (const RequestItem &item : items)
        new QTreeWidgetItem(m_items, {item.itemId, item.itemName, item.fee, item.accnu, item.date, item.department,
                                      item.doctor, item.studyId, item.invoice});
}

void RequestFormsPanel::showFees(const FeeDetail &detail)
{
    m_fees->clear();
    for (const FeeLine &line : detail.lines)
        new QTreeWidgetItem(m_fees, {line.id, line.name, line.money.toText()});
    // The "合计:" total row is always added, even when the detail has no lines.
    new QTreeWidgetItem(m_fees, {QString(), QStringLiteral("合计:"), detail.total.toText()});
}

void RequestFormsPanel::clearFees()
{
    m_fees->clear();
}

// Returns -1 when nothing is selected. Because rows are appended in the order showForms receives
// them, the index equals the position in that list.
int RequestFormsPanel::currentForm() const
{
    const QList<QTreeWidgetItem *> chosen = m_forms->selectedItems();
    return chosen.isEmpty() ? -1 : m_forms->indexOfTopLevelItem(chosen.first());
}

int RequestFormsPanel::currentItem() const
{
    const QList<QTreeWidgetItem *> chosen = m_items->selectedItems();
    return chosen.isEmpty() ? -1 : m_items->indexOfTopLevelItem(chosen.first());
}

// A row out of range makes topLevelItem return null, so nothing happens. Selecting this way emits
// selectionChanged but not formChosen, which only a click emits.
void RequestFormsPanel::selectForm(int row)
{
    if (QTreeWidgetItem *item = m_forms->topLevelItem(row))
        m_forms->setCurrentItem(item);
}

// addActions appends, so a second call adds the same entries to the menu again.
void RequestFormsPanel::setFormActions(const QList<QAction *> &actions)
{
    m_forms->addActions(actions);
}

void RequestFormsPanel::setItemActions(const QList<QAction *> &actions)
{
    m_items->addActions(actions);
}

} // namespace sd
