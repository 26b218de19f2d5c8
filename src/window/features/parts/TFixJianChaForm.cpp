/*
 * Grid editor for the part catalogue. `reload` fills a table from PartCatalogue::parts with
 * `m_filling` set, so the fill does not count as an edit. Cell edits made after that mark their
 * rows in `m_changedRows`, and `saveGrid` turns those rows into updatePart calls. The 增加, 修改 and
 * 删除 buttons instead build one ExamPart from the edit fields, carrying the zid of the selected
 * row. Each write validates its input first, then asks `allowed()`, and after a catalogue call the
 * form normally reads the list again, which also discards unsaved cell edits.
 */
#include "window/features/parts/TFixJianChaForm.h"

#include "app/Messages.h"
#include "app/WidgetNames.h"
#include "report/PartCatalogue.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sd {

namespace {

// The enum order must match the header labels and the cell list in reload; ColumnCount comes last
// and so equals the column count, 7.
enum Column { Zid, Name, Fee, Code, DefaultMod, Order, ClassName, ColumnCount };

const QString feeRefused = QStringLiteral("费用必须是数字!");

// Returns a line edit with no parent; adding it to the form layout reparents it to the dialog.
QLineEdit *edit(const QString &name, const QString &caption)
{
    auto *line = new QLineEdit;
    line->setObjectName(name);
    line->setAccessibleName(caption);
    return line;
}

} // namespace

TFixJianChaForm::TFixJianChaForm(PartCatalogue &catalogue, QWidget *parent)
    : QDialog(parent)
    , m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("TFixJianChaForm"));
    setWindowTitle(QStringLiteral("修改检查部位"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("批量修改检查部位"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *groupLayout = new QVBoxLayout(group);
    m_grid = new QTableWidget(0, ColumnCount, group);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setAccessibleName(QStringLiteral("检查部位列表"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("zid"), QStringLiteral("脏器"), QStringLiteral("费用"), QStringLiteral("代码"),
                                       QStringLiteral("DefaultMod"), QStringLiteral("显示顺序"), QStringLiteral("分类名称")});
    // One whole row at a time; rowSelected copies that row into the edits.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    groupLayout->addWidget(m_grid);
    layout->addWidget(group, 1);

    auto *form = new QFormLayout;
    m_name = edit(QStringLiteral("edt_Part"), QStringLiteral("部位名称"));
    m_fee = edit(QStringLiteral("edt_Fee"), QStringLiteral("费用"));
    m_template = edit(QStringLiteral("edt_Template"), QStringLiteral("关联模板名称"));
    // Read-only, because it shows the template name looked up from the row's DefaultMod.
    m_template->setReadOnly(true);
    m_code = edit(QStringLiteral("edt_Code"), QStringLiteral("代码"));
    m_order = edit(QStringLiteral("edt_Order"), QStringLiteral("顺序"));
    m_class = new QComboBox;
    m_class->setObjectName(QStringLiteral("cb_ClassName"));
    m_class->setAccessibleName(QStringLiteral("分类名称"));
    m_class->setEditable(true);
    // NoInsert keeps typed class names out of the list, but currentText still returns what was
    // typed, so a new class name can be entered.
    m_class->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(QStringLiteral("部位名称:"), m_name);
    form->addRow(QStringLiteral("费用:"), m_fee);
    form->addRow(QStringLiteral("关联模板名称:"), m_template);
    form->addRow(QStringLiteral("代码:"), m_code);
    form->addRow(QStringLiteral("顺序:"), m_order);
    form->addRow(QStringLiteral("分类名称:"), m_class);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    QPushButton *addButton = namedButton(this, QStringLiteral("btn_Add"), QStringLiteral("增加"));
    QPushButton *changeButton = namedButton(this, QStringLiteral("btn_Edit"), QStringLiteral("修改"));
    QPushButton *removeButton = namedButton(this, QStringLiteral("btn_Delete"), QStringLiteral("删除"));
    QPushButton *saveButton = namedButton(this, QStringLiteral("btn_Save"), QStringLiteral("保存"));
    QPushButton *closeButton = namedButton(this, QStringLiteral("btn_close"), QStringLiteral("返回"));
    for (QPushButton *each : {addButton, changeButton, removeButton, saveButton})
        buttons->addWidget(each);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    resize(720, 560);

    connect(m_grid, &QTableWidget::itemSelectionChanged, this, &TFixJianChaForm::rowSelected);
    // Fills made by reload run with `m_filling` set and mark no rows; only the user's edits are
    // recorded.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_filling && item)
            m_changedRows.insert(item->row());
    });
    connect(addButton, &QPushButton::clicked, this, &TFixJianChaForm::addPart);
    connect(changeButton, &QPushButton::clicked, this, &TFixJianChaForm::changePart);
    connect(removeButton, &QPushButton::clicked, this, &TFixJianChaForm::removePart);
    connect(saveButton, &QPushButton::clicked, this, &TFixJianChaForm::saveGrid);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFixJianChaForm::allowed()
{
    // With no guard set, every change is allowed.
    return !m_editGuard || m_editGuard();
}

void TFixJianChaForm::reload()
{
    const Result<QList<ExamPart>> parts = m_catalogue.parts();
    // A failed read warns and leaves the grid and the changed rows as they were.
    if (!parts) {
        Messages::warning(parts.error().userText(), windowTitle(), this);
        return;
    }
    m_filling = true;
    m_grid->setRowCount(0);
    for (const ExamPart &part : parts.value()) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        // The cells follow the Column order.
        const QStringList cells = {QString::number(part.zid), part.name,         part.fee.toDecimalText(),
                                   part.icode,                part.defaultMod,   QString::number(part.displayIndex),
                                   part.className};
        for (int column = 0; column < ColumnCount; ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            // The zid and DefaultMod cells cannot be edited: partFromRow takes the zid as the key
            // for updatePart and keeps the template link as it is.
            if (column == Zid || column == DefaultMod)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_grid->setItem(row, column, item);
        }
    }
    // Any earlier cell edits are forgotten here, because the rows now hold catalogue values.
    m_changedRows.clear();
    // Clearing the combo box would erase its edit text, so the shown class is kept and put back
    // after the refill.
    const QString shownClass = m_class->currentText();
    m_class->clear();
    // If the class list cannot be read, the box is left empty without a message.
    if (const Result<QStringList> classes = m_catalogue.classes(); classes)
        m_class->addItems(classes.value());
    m_class->setEditText(shownClass);
    m_filling = false;
}

void TFixJianChaForm::rowSelected()
{
    const int row = m_grid->currentRow();
    // currentRow is -1 when nothing is selected, for example right after the grid has been
    // cleared.
    if (row < 0)
        return;
    auto cell = [this, row](int column) { return m_grid->item(row, column) ? m_grid->item(row, column)->text() : QString(); };
    m_name->setText(cell(Name));
    m_fee->setText(cell(Fee));
    m_code->setText(cell(Code));
    m_order->setText(cell(Order));
    m_class->setEditText(cell(ClassName));
    // A failed template lookup shows an empty name instead of a warning.
    const Result<QString> name = m_catalogue.templateName(cell(DefaultMod));
    m_template->setText(name ? name.value() : QString());
}

std::optional<ExamPart> TFixJianChaForm::partFromRow(int row)
{
    // Cells are trimmed; a missing item reads as empty.
    auto cell = [this, row](int column) { return m_grid->item(row, column) ? m_grid->item(row, column)->text().trimmed() : QString(); };
    ExamPart part;
    // The zid and the order use toInt, so any text that is not a number becomes 0.
    part.zid = cell(Zid).toInt();
    part.name = cell(Name);
    part.icode = cell(Code);
    part.defaultMod = cell(DefaultMod);
    part.displayIndex = cell(Order).toInt();
    part.className = cell(ClassName);
    // An empty fee is accepted as a default-constructed Money; any other text must parse. For
    // example, a fee of "abc" gives a warning that names the part, and the row is refused.
    const std::optional<Money> fee = cell(Fee).isEmpty() ? std::optional<Money>(Money()) : Money::parse(cell(Fee));
    if (!fee) {
        Messages::warning(part.name + QStringLiteral(": ") + feeRefused, windowTitle(), this);
        return std::nullopt;
    }
    part.fee = *fee;
    return part;
}

std::optional<ExamPart> TFixJianChaForm::partFromEdits()
{
    ExamPart part;
    const int row = m_grid->currentRow();
    // With no row selected, zid and defaultMod keep ExamPart's defaults, which addPart relies on.
    if (row >= 0 && m_grid->item(row, Zid)) {
        part.zid = m_grid->item(row, Zid)->text().toInt();
        part.defaultMod = m_grid->item(row, DefaultMod) ? m_grid->item(row, DefaultMod)->text() : QString();
    }
    part.name = m_name->text().trimmed();
    // The name is the only required field.
    if (part.name.isEmpty()) {
        Messages::warning(QStringLiteral("部位名称为空!"), windowTitle(), this);
        return std::nullopt;
    }
    const std::optional<Money> fee = m_fee->text().trimmed().isEmpty() ? std::optional<Money>(Money()) : Money::parse(m_fee->text());
    if (!fee) {
        Messages::warning(feeRefused, windowTitle(), this);
        return std::nullopt;
    }
    part.fee = *fee;
    part.icode = m_code->text().trimmed();
    // An order that is not a number becomes 0.
    part.displayIndex = m_order->text().trimmed().toInt();
    part.className = m_class->currentText().trimmed();
    return part;
}

bool TFixJianChaForm::addPart()
{
    std::optional<ExamPart> part = partFromEdits();
    // The input is validated before the right is checked, so bad input gets its warning even
    // without the edit right.
    if (!part || !allowed())
        return false;
    // A new part never takes over the selected row's default template.
    part->defaultMod.clear();
    const Result<int> added = m_catalogue.addPart(*part);
    if (!added) {
        Messages::warning(added.error().userText(), windowTitle(), this);
        return false;
    }
    // The list is read again only after a successful add; a failed add leaves the grid as it is.
    reload();
    return true;
}

bool TFixJianChaForm::changePart()
{
    if (m_grid->currentRow() < 0) {
        Messages::warning(QStringLiteral("请选择要修改的部位"), windowTitle(), this);
        return false;
    }
    const std::optional<ExamPart> part = partFromEdits();
    if (!part || !allowed())
        return false;
    // updatePart returning false means no part with that zid exists any more; the user is told it
    // was deleted. Either way the list is read again.
    const Result<bool> changed = m_catalogue.updatePart(*part);
    if (!changed)
        Messages::warning(changed.error().userText(), windowTitle(), this);
    else if (!changed.value())
        Messages::warning(QStringLiteral("该部位已被删除!"), windowTitle(), this);
    reload();
    // True only when the catalogue accepted the update.
    return changed && changed.value();
}

bool TFixJianChaForm::removePart()
{
    const int row = m_grid->currentRow();
    // The selected row must have a zid cell, because removal works by zid.
    if (row < 0 || !m_grid->item(row, Zid)) {
        Messages::warning(QStringLiteral("请选择要删除的部位"), windowTitle(), this);
        return false;
    }
    if (!allowed())
        return false;
    const Result<bool> removed = m_catalogue.removePart(m_grid->item(row, Zid)->text().toInt());
    // A removal that returns false gets no message, but the function still returns false.
    if (!removed)
        Messages::warning(removed.error().userText(), windowTitle(), this);
    reload();
    return removed && removed.value();
}

bool TFixJianChaForm::saveGrid()
{
    // With no edited rows, nothing is written and no message is shown.
    if (m_changedRows.isEmpty())
        return false;
    QList<ExamPart> parts;
    // All edited rows are validated before any write, so one bad cell writes nothing. The set
    // gives no defined row order.
    for (int row : std::as_const(m_changedRows)) {
        const std::optional<ExamPart> part = partFromRow(row);
        if (!part)
            return false; // nothing written: the user corrects the cell
        if (part->name.isEmpty()) {
            Messages::warning(QStringLiteral("部位名称为空!"), windowTitle(), this);
            return false;
        }
        parts.append(*part);
    }
    // The right is asked for only once, after every row has passed.
    if (!allowed())
        return false;
    int gone = 0;
    for (const ExamPart &part : std::as_const(parts)) {
        const Result<bool> changed = m_catalogue.updatePart(part);
        // The first failed update stops the loop, but rows written before it stay written; the
        // reload shows the resulting state.
        if (!changed) {
            Messages::warning(changed.error().userText(), windowTitle(), this);
            reload();
            return false;
        }
        // Counts the rows whose part has vanished, so a single message covers all of them.
        gone += changed.value() ? 0 : 1;
    }
    if (gone > 0)
        Messages::warning(QStringLiteral("该部位已被删除!"), windowTitle(), this);
    reload();
    return true;
}

} // namespace sd
