/*
 * Lays out the parts form and the item tree, renders an ExamPartsRecord into them and passes the
 * user's edits back. The record's changed signal triggers renderParts and itemsChanged triggers
 * renderItems. Both set m_rendering while they write widgets, so the widgets' own change signals,
 * which would otherwise write the same values back into the record, are ignored. The record is
 * held through a QPointer, so each handler checks it and does nothing once it is gone. The part
 * button only emits partDialogRequested.
 */
#include "window/features/parts/ExamPartsPanel.h"

#include "window/features/parts/ExamPartsRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sd {

namespace {

// The box is editable with NoInsert, so typed text stays as the edit text and is not added to the
// pick list.
QComboBox *descriptorBox(const QString &name, const QString &caption)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setAccessibleName(caption);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

void setItems(QComboBox *box, const QStringList &items, const QString &current)
{
    // Signals are blocked for the whole update, so clear and addItems do not fire
    // currentTextChanged with an interim text.
    const QSignalBlocker blocker(box);
    // An empty pick list keeps the entries already loaded, and only the edit text is replaced.
    if (!items.isEmpty()) {
        box->clear();
        box->addItems(items);
    }
    box->setEditText(current);
}

} // namespace

ExamPartsPanel::ExamPartsPanel(ExamPartsRecord &record, QWidget *parent)
    : QWidget(parent)
    , m_record(&record)
{
    setObjectName(QStringLiteral("ExamPartsPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *form = new QFormLayout;
    auto *partRow = new QHBoxLayout;
    m_partButton = new QPushButton(QStringLiteral("部位"));
    m_partButton->setObjectName(QStringLiteral("btn_JianChaPart"));
    m_partText = new QLineEdit;
    m_partText->setObjectName(QStringLiteral("part_edit"));
    m_partText->setAccessibleName(QStringLiteral("检查部位"));
    partRow->addWidget(m_partButton);
    partRow->addWidget(m_partText, 1);
    form->addRow(partRow);
    auto *numbers = new QHBoxLayout;
    m_count = new QLineEdit;
    m_count->setObjectName(QStringLiteral("patient_cs_partno"));
    m_count->setAccessibleName(QStringLiteral("部位数"));
    m_count->setReadOnly(true);
    m_fee = new QLineEdit;
    m_fee->setObjectName(QStringLiteral("patient_cs_feiyong"));
    m_fee->setAccessibleName(QStringLiteral("费用"));
    m_fee->setReadOnly(true);
    numbers->addWidget(m_count);
    numbers->addWidget(m_fee);
    form->addRow(QStringLiteral("部位数/费用:"), numbers);
    m_category = descriptorBox(QStringLiteral("exam_dalei"), QStringLiteral("检查类别"));
    m_method = descriptorBox(QStringLiteral("exam_Method"), QStringLiteral("检查方法"));
    m_route = descriptorBox(QStringLiteral("exam_tujing"), QStringLiteral("检查途径"));
    m_itemName = descriptorBox(QStringLiteral("exam_ItemName"), QStringLiteral("检查项目"));
    form->addRow(QStringLiteral("检查类别:"), m_category);
    form->addRow(QStringLiteral("检查方法:"), m_method);
    form->addRow(QStringLiteral("检查途径:"), m_route);
    form->addRow(QStringLiteral("检查项目:"), m_itemName);
    layout->addLayout(form);
    m_autoSelect = new QCheckBox(QStringLiteral("自动"));
    m_autoSelect->setObjectName(QStringLiteral("chk_AutoSelectNotExamPart"));
    m_autoSelect->setToolTip(QStringLiteral("自动选择没有检查过的项目"));
    layout->addWidget(m_autoSelect);
    m_items = new QTreeWidget;
    m_items->setObjectName(QStringLiteral("lv_part"));
    m_items->setAccessibleName(QStringLiteral("申请单项目"));
    m_items->setRootIsDecorated(false);
    m_items->setHeaderLabels({QStringLiteral("项目名称"), QStringLiteral("项目ID"), QStringLiteral("费用"),
                              QStringLiteral("申请单号"), QStringLiteral("已收费"), QStringLiteral("超声号")});
    m_items->setMinimumHeight(120);
    layout->addWidget(m_items);

    connect(m_partButton, &QPushButton::clicked, this, &ExamPartsPanel::partDialogRequested);
    // textEdited fires only for typing, not for setText in renderParts. The record then recounts
    // the parts and emits changed, which re-renders the panel.
    connect(m_partText, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_record)
            m_record->setPartText(text);
    });
    // A change in any one of the four boxes sends all four current texts, trimmed. The record's
    // pick lists are kept because the copy starts from descriptors().
    for (QComboBox *box : {m_category, m_method, m_route, m_itemName}) {
        connect(box, &QComboBox::currentTextChanged, this, [this] {
            if (m_rendering || !m_record)
                return;
            ExamDescriptors descriptors = m_record->descriptors();
            descriptors.category = m_category->currentText().trimmed();
            descriptors.method = m_method->currentText().trimmed();
            descriptors.route = m_route->currentText().trimmed();
            descriptors.itemName = m_itemName->currentText().trimmed();
            m_record->setDescriptors(descriptors);
        });
    }
    // Only check changes in column 0 count. The text writes in renderItems arrive while
    // m_rendering is set.
    connect(m_items, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (m_rendering || column != 0 || !m_record)
            return;
        const int row = m_items->indexOfTopLevelItem(item);
        const bool wanted = item->checkState(0) == Qt::Checked;
        // The record may refuse the tick, for example when the question is declined or the binding
        // moved. In that case the box is reset to the returned state.
        const bool result = m_record->setItemTicked(row, wanted, this);
        // setItemTicked can reload the list, and renderItems then deletes every tree item. So the
        // row is fetched again by index instead of reusing item, and the bound check covers a list
        // that got shorter.
        if (result != wanted && row < m_items->topLevelItemCount()) {
            m_rendering = true;
            if (QTreeWidgetItem *shown = m_items->topLevelItem(row))
                shown->setCheckState(0, result ? Qt::Checked : Qt::Unchecked);
            m_rendering = false;
        }
    });
    // These connections go to the record itself, not to m_record, and Qt drops them when either
    // object is destroyed.
    connect(&record, &ExamPartsRecord::changed, this, &ExamPartsPanel::renderParts);
    connect(&record, &ExamPartsRecord::itemsChanged, this, &ExamPartsPanel::renderItems);
    // Both renders run once here, so the panel shows the record's current state before any signal
    // arrives.
    renderParts();
    renderItems();
}

QList<QWidget *> ExamPartsPanel::reportControls() const
{
    // The count and fee fields and the "自动" box are not part of this list.
    return {m_partButton, m_partText, m_category, m_method, m_route, m_itemName, m_items};
}

void ExamPartsPanel::renderParts()
{
    if (!m_record)
        return;
    m_rendering = true;
    // The text is written only when it differs, so a re-render caused by the user's own typing
    // does not reset the line edit.
    if (m_partText->text() != m_record->partText())
        m_partText->setText(m_record->partText());
    m_count->setText(QString::number(m_record->partCount()));
    m_fee->setText(m_record->fee().toText());
    const ExamDescriptors &descriptors = m_record->descriptors();
    // Each box gets its pick list, if non-empty, and then its current value as edit text.
    setItems(m_category, descriptors.categories, descriptors.category);
    setItems(m_method, descriptors.methods, descriptors.method);
    setItems(m_route, descriptors.routes, descriptors.route);
    setItems(m_itemName, descriptors.itemNames, descriptors.itemName);
    m_rendering = false;
}

void ExamPartsPanel::renderItems()
{
    if (!m_record)
        return;
    m_rendering = true;
    // The tree is rebuilt completely on each call, and every check state comes from row.ticked.
    m_items->clear();
    for (const ExamItemRow &row : m_record->items()) {
        auto *item = new QTreeWidgetItem(m_items);
        item->setText(0, row.item.itemName);
        item->setText(1, row.item.itemId);
        item->setText(2, row.item.fee.toText());
        item->setText(3, row.item.studyId);
        item->setText(4, row.item.feeConfirmed ? QStringLiteral("是") : QStringLiteral("否"));
        item->setText(5, row.item.accnu);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_rendering = false;
}

} // namespace sd
