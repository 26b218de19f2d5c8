/*
 * Lets the user enter measurement values for one group of catalogue items and maintain that
 * catalogue. Choosing a group in the combo box loads its items into a two-column table: names are
 * read-only, and values are edited in an editable pick list of each item's choices. Confirming
 * commits any open editor, emits every name/value pair and clears the values. The context menu
 * adds, changes, removes and reorders items; each action first passes mayChange, then reloads the
 * group. A false result from the catalogue is treated as the item having been changed or removed
 * elsewhere, and catalogue errors are shown as warnings through report.
 */
#include "report/MeasurementItemsTab.h"

#include "app/Messages.h"
#include "app/PasswordPrompt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sd {

namespace {

// The role under which each value cell keeps its item's list of choices; showGroup stores it and
// ChoiceDelegate reads it.
constexpr int choicesRole = Qt::UserRole + 1;
const QString messageTitle = QStringLiteral("测量");

// Value cells are edited in an editable pick list of the item's usual values.
class ChoiceDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The combo box is editable, so a value outside the list can still be typed.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        box->addItems(index.data(choicesRole).toStringList());
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QComboBox *>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    // currentText also takes typed text that matches no entry.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText());
    }
};

} // namespace

MeasurementItemsTab::MeasurementItemsTab(QWidget *parent)
    : QWidget(parent)
    , m_prompt(passwordInputBox(this))
{
    setObjectName(QStringLiteral("MeasurementItems"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *top = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("测量项目"), this);
    top->addWidget(caption);
    m_groups = new QComboBox(this);
    m_groups->setObjectName(QStringLiteral("cbx_clxm"));
    m_groups->setAccessibleName(QStringLiteral("测量项目"));
    caption->setBuddy(m_groups);
    top->addWidget(m_groups, 1);
    layout->addLayout(top);

    m_editor = new QTableWidget(0, 2, this);
    m_editor->setObjectName(QStringLiteral("clVE"));
    m_editor->setAccessibleName(QStringLiteral("测量值"));
    m_editor->setHorizontalHeaderLabels({QStringLiteral("项目"), QStringLiteral("数值")});
    m_editor->horizontalHeader()->setStretchLastSection(true);
    m_editor->verticalHeader()->hide();
    m_editor->setItemDelegateForColumn(1, new ChoiceDelegate(m_editor));
    m_editor->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_editor, 1);

    auto *buttons = new QHBoxLayout;
    m_clear = new QPushButton(QStringLiteral("清除"), this);
    m_clear->setObjectName(QStringLiteral("Btn_clClear"));
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("Btn_clOk"));
    buttons->addWidget(m_clear);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("Pop_CeLiang"));
    connect(m_menu->addAction(QStringLiteral("增加")), &QAction::triggered, this, &MeasurementItemsTab::addItem);
    connect(m_menu->addAction(QStringLiteral("修改")), &QAction::triggered, this, &MeasurementItemsTab::changeItem);
    connect(m_menu->addAction(QStringLiteral("删除")), &QAction::triggered, this, &MeasurementItemsTab::removeItem);
    m_menu->addSeparator();
    connect(m_menu->addAction(QStringLiteral("上移")), &QAction::triggered, this, [this] { moveItem(-1); });
    connect(m_menu->addAction(QStringLiteral("下移")), &QAction::triggered, this, [this] { moveItem(1); });
    connect(m_menu->addAction(QStringLiteral("重新自动设定顺序")), &QAction::triggered, this, &MeasurementItemsTab::renumber);

    connect(m_editor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_menu->popup(m_editor->viewport()->mapToGlobal(at)); });
    connect(m_groups, &QComboBox::currentTextChanged, this, &MeasurementItemsTab::showGroup);
    connect(m_clear, &QPushButton::clicked, this, &MeasurementItemsTab::clearValues);
    connect(m_ok, &QPushButton::clicked, this, &MeasurementItemsTab::confirm);
}

QString MeasurementItemsTab::group() const
{
    return m_groups->currentText().trimmed();
}

// True on success. Otherwise the error's user text and detail, joined by CR LF, are shown as a
// warning and false is returned; it serves any Result type.
template<typename T>
bool MeasurementItemsTab::report(const Result<T> &result)
{
    if (result)
        return true;
    Messages::warning(result.error().userText() + QStringLiteral("\r\n") + result.error().detail, messageTitle, this);
    return false;
}

// Rereading the group rebuilds the table, so the values typed so far are lost.
void MeasurementItemsTab::gone()
{
    Messages::information(QStringLiteral("该测量项目已被其它工作站修改或删除,将重新读取。"), messageTitle, this);
    showGroup(group());
}

bool MeasurementItemsTab::mayChange()
{
    // Without a catalogue nothing may change; with no guard set, the catalogue alone is enough.
    return m_catalogue && (!m_guard || m_guard());
}

// Only names not yet in the box are added; names already listed stay and the selection is kept.
// Adding the first item to an empty box makes it current, which emits currentTextChanged and loads
// that group.
void MeasurementItemsTab::reloadGroups()
{
    if (!m_catalogue)
        return;
    const Result<QStringList> groups = m_catalogue->groups();
    if (!report(groups))
        return;
    for (const QString &name : groups.value()) {
        if (m_groups->findText(name) < 0)
            m_groups->addItem(name);
    }
}

// The table is emptied before the checks, so a blank group or a failed read leaves it empty.
void MeasurementItemsTab::showGroup(const QString &name)
{
    m_items.clear();
    m_editor->setRowCount(0);
    if (!m_catalogue || name.trimmed().isEmpty())
        return;
    const Result<QList<MeasurementItem>> items = m_catalogue->items(name);
    if (!report(items))
        return;
    m_items = items.value();
    m_editor->setRowCount(int(m_items.size()));
    for (int row = 0; row < m_items.size(); ++row) {
        const MeasurementItem &item = m_items.at(row);
        auto *label = new QTableWidgetItem(item.name);
        // Without ItemIsEditable, the item name cannot be edited.
        label->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_editor->setItem(row, 0, label);
        const QStringList choices = item.choices();
        // Each value starts at the first choice; an item with no choices starts empty.
        auto *value = new QTableWidgetItem(choices.value(0));
        value->setData(choicesRole, choices);
        m_editor->setItem(row, 1, value);
    }
}

// Rows in table order; a row without an item gives an empty string.
QList<QPair<QString, QString>> MeasurementItemsTab::values() const
{
    QList<QPair<QString, QString>> list;
    for (int row = 0; row < m_editor->rowCount(); ++row) {
        const QTableWidgetItem *name = m_editor->item(row, 0);
        const QTableWidgetItem *value = m_editor->item(row, 1);
        list.append({name ? name->text() : QString(), value ? value->text() : QString()});
    }
    return list;
}

void MeasurementItemsTab::setValue(int row, const QString &value)
{
    if (QTableWidgetItem *item = m_editor->item(row, 1))
        item->setText(value);
}

void MeasurementItemsTab::clearValues()
{
    for (int row = 0; row < m_editor->rowCount(); ++row)
        setValue(row, QString());
}

// commitData is a protected slot of the view, so it is reached through invokeMethod. Without it,
// text still in an open combo box would be missing from values().
void MeasurementItemsTab::confirm()
{
    // An open value editor commits first, so that the typed value is in the line.
    for (QComboBox *open : m_editor->viewport()->findChildren<QComboBox *>())
        QMetaObject::invokeMethod(m_editor, "commitData", Q_ARG(QWidget *, open));
    Q_EMIT confirmed(values());
    clearValues();
}

int MeasurementItemsTab::currentItem() const
{
    // -1 when no row is current or the row lies beyond the loaded items.
    const int row = m_editor->currentRow();
    return row >= 0 && row < m_items.size() ? row : -1;
}

void MeasurementItemsTab::addItem()
{
    if (group().isEmpty() || !mayChange())
        return;
    const std::optional<QString> name = m_prompt(QStringLiteral("增加     "), QStringLiteral("请输入测量项目名称      "), false);
    // Cancelling or giving a blank name adds nothing.
    if (!name || name->trimmed().isEmpty())
        return;
    QString values;
    if (Messages::question(QStringLiteral("是否增加候选常用词条?"), QStringLiteral("常用候选值"), false, this)) {
        const std::optional<QString> entered = m_prompt(QStringLiteral("增加候选词条      "),
                                                        QStringLiteral("请输入候选词条,词条之间请用\" ; \" 来作为分隔符"), false);
        // Cancelling the second prompt still adds the item, with no choices.
        values = entered.value_or(QString());
    }
    // Read before showGroup, which resets every value to its first choice.
    const QList<QPair<QString, QString>> kept = this->values();
    const Result<int> added = m_catalogue->add(group(), *name, values);
    if (!report(added))
        return;
    showGroup(group());
    // The values typed so far stay.
    for (int row = 0; row < kept.size() && row < m_editor->rowCount(); ++row) {
        // A value returns only where the row at the same position still has the same name, so rows
        // shifted by the new item keep their first choice.
        if (m_items.at(row).name == kept.at(row).first)
            setValue(row, kept.at(row).second);
    }
}

void MeasurementItemsTab::changeItem()
{
    const int row = currentItem();
    if (row < 0 || !mayChange())
        return;
    const MeasurementItem item = m_items.at(row);
    const std::optional<QString> name = m_prompt(QStringLiteral("修改     "),
                                                 QStringLiteral("请输入测量项目名称(空:保持 %1)").arg(item.name), false);
    // Cancelling either prompt leaves the item as it was.
    if (!name)
        return;
    const std::optional<QString> values = m_prompt(
        QStringLiteral("修改候选词条      "),
        QStringLiteral("请输入候选词条,词条之间请用\" ; \" 来作为分隔符(空:保持 %1)").arg(item.values), false);
    if (!values)
        return;
    // A blank answer keeps the current name or choices.
    const Result<bool> updated = m_catalogue->update(item.id, name->trimmed().isEmpty() ? item.name : *name,
                                                     values->trimmed().isEmpty() ? item.values : *values);
    if (!report(updated))
        return;
    // false means no item with this id was updated, so the group is reread.
    if (!updated.value())
        return gone();
    showGroup(group());
}

void MeasurementItemsTab::removeItem()
{
    const int row = currentItem();
    if (row < 0 || !mayChange())
        return;
    if (!Messages::question(QStringLiteral("  真的要删除测量项目吗?"), QStringLiteral("删除"), true, this))
        return;
    const Result<bool> removed = m_catalogue->remove(m_items.at(row).id);
    if (!report(removed))
        return;
    if (!removed.value())
        return gone();
    showGroup(group());
}

void MeasurementItemsTab::moveItem(int step)
{
    const int row = currentItem();
    const int other = row + step;
    // step is -1 for up and 1 for down; a move past either end does nothing, e.g. row 0 with step
    // -1 gives other = -1.
    if (row < 0 || other < 0 || other >= m_items.size() || !mayChange())
        return;
    const Result<bool> swapped = m_catalogue->swapOrder(m_items.at(row).id, m_items.at(other).id);
    if (!report(swapped))
        return;
    if (!swapped.value())
        return gone();
    // The id is taken before showGroup replaces m_items, so the current cell follows the moved
    // item to its new row and repeated moves keep going.
    const int id = m_items.at(row).id;
    showGroup(group());
    for (int at = 0; at < m_items.size(); ++at) {
        if (m_items.at(at).id == id)
            m_editor->setCurrentCell(at, 0);
    }
}

void MeasurementItemsTab::renumber()
{
    if (group().isEmpty() || !mayChange())
        return;
    // The group is reread only after the catalogue reports success.
    if (report(m_catalogue->renumber(group())))
        showGroup(group());
}

} // namespace sd
