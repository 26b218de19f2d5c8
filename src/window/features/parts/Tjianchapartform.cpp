/*
 * Part choice dialog. `prepare` builds an ExamPartSelection from the catalogue's parts and the
 * record's part text, then fills the class list, the combination box and the descriptor boxes. The
 * part list shows names with checkboxes that mirror the selection. A tick travels from the list
 * through `tick` into `m_selection`, and `refreshSelection` then rewrites the checkboxes, the part
 * text and the fee; `m_filling` stops those programmatic check changes from coming back as ticks.
 * 确认 only emits `confirmRequested` with `choice()`, and the receiver decides what happens next.
 * Every catalogue change ends in `reloadCatalogue`, which prepares the dialog again from its own
 * current text and descriptors so that the ticks survive.
 */
#include "window/features/parts/Tjianchapartform.h"

#include "app/Messages.h"
#include "app/TSystemParams.h"
#include "app/WidgetNames.h"
#include "report/ExamPartKeys.h"
#include "report/PartCatalogue.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace sd {

namespace {

// Always added last in the class list; clicking it shows the whole catalogue. A class with exactly
// this name would also be treated as all parts.
const QString allClasses = QStringLiteral("所有");

// Editable, so a value not in the list can be typed; NoInsert keeps typed values out of the list.
// The custom context menu carries the list maintenance actions.
QComboBox *descriptorBox(const QString &name, const QString &caption)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setAccessibleName(caption);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    return box;
}

} // namespace

Tjianchapartform::Tjianchapartform(PartCatalogue &catalogue, TSystemParams &settings, QWidget *parent)
    : QDialog(parent)
    , m_catalogue(catalogue)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("Tjianchapartform"));
    setWindowTitle(QStringLiteral("检查部位"));
    auto *outer = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(tabs);

    // The choice.
    auto *choicePage = new QWidget;
    auto *choiceLayout = new QVBoxLayout(choicePage);
    auto *lists = new QHBoxLayout;
    m_classes = new QListWidget;
    m_classes->setObjectName(QStringLiteral("lst_BWCkass"));
    m_classes->setAccessibleName(QStringLiteral("部位分类"));
    m_classes->setMaximumWidth(140);
    m_parts = new QListWidget;
    m_parts->setObjectName(QStringLiteral("bwlist"));
    m_parts->setAccessibleName(QStringLiteral("检查部位"));
    // The custom menu offers the part maintenance and order windows.
    m_parts->setContextMenuPolicy(Qt::CustomContextMenu);
    lists->addWidget(m_classes);
    lists->addWidget(m_parts, 1);
    choiceLayout->addLayout(lists, 1);
    auto *form = new QFormLayout;
    m_combinationBox = new QComboBox;
    m_combinationBox->setObjectName(QStringLiteral("zuhecombox"));
    m_combinationBox->setAccessibleName(QStringLiteral("部位组合"));
    form->addRow(QStringLiteral("部位组合:"), m_combinationBox);
    m_partsEdit = new QLineEdit;
    m_partsEdit->setObjectName(QStringLiteral("bwedit"));
    m_partsEdit->setAccessibleName(QStringLiteral("已选部位"));
    // Both fields are derived from the selection and are rewritten by refreshSelection.
    m_partsEdit->setReadOnly(true);
    form->addRow(QStringLiteral("检查部位:"), m_partsEdit);
    m_feeEdit = new QLineEdit;
    m_feeEdit->setObjectName(QStringLiteral("feeedit"));
    m_feeEdit->setAccessibleName(QStringLiteral("费用"));
    m_feeEdit->setReadOnly(true);
    form->addRow(QStringLiteral("费    用:"), m_feeEdit);
    m_category = descriptorBox(QStringLiteral("cb_JcDaLei"), QStringLiteral("检查类别"));
    m_method = descriptorBox(QStringLiteral("cb_JcMethod"), QStringLiteral("检查方法"));
    m_route = descriptorBox(QStringLiteral("cb_JcTuJing"), QStringLiteral("检查途径"));
    m_itemName = descriptorBox(QStringLiteral("cb_JcItemName"), QStringLiteral("检查项目"));
    form->addRow(QStringLiteral("检查类别:"), m_category);
    form->addRow(QStringLiteral("检查方法:"), m_method);
    form->addRow(QStringLiteral("检查途径:"), m_route);
    form->addRow(QStringLiteral("检查项目:"), m_itemName);
    choiceLayout->addLayout(form);
    tabs->addTab(choicePage, QStringLiteral("检查部位"));

    // "修改部位".
    auto *partPage = new QWidget;
    auto *partLayout = new QFormLayout(partPage);
    m_partName = new QLineEdit;
    m_partName->setObjectName(QStringLiteral("edt_PartName"));
    m_partName->setAccessibleName(QStringLiteral("部位名称"));
    partLayout->addRow(QStringLiteral("部位名称:"), m_partName);
    auto *partButtons = new QHBoxLayout;
    QPushButton *addPartButton = namedButton(partPage, QStringLiteral("btn_AddPart"), QStringLiteral("增加"));
    QPushButton *renamePartButton = namedButton(partPage, QStringLiteral("btn_EditPart"), QStringLiteral("修改"));
    QPushButton *removePartButton = namedButton(partPage, QStringLiteral("btn_DelPart"), QStringLiteral("删除"));
    partButtons->addWidget(addPartButton);
    partButtons->addWidget(renamePartButton);
    partButtons->addWidget(removePartButton);
    partLayout->addRow(partButtons);
    tabs->addTab(partPage, QStringLiteral("修改部位"));

    // "修改部位组合".
    auto *combinationPage = new QWidget;
    auto *combinationLayout = new QFormLayout(combinationPage);
    m_combinationName = new QLineEdit;
    m_combinationName->setObjectName(QStringLiteral("edt_ZuHeName"));
    m_combinationName->setAccessibleName(QStringLiteral("组合名称"));
    m_combinationFee = new QLineEdit;
    m_combinationFee->setObjectName(QStringLiteral("edt_ZuHeFee"));
    m_combinationFee->setAccessibleName(QStringLiteral("组合费用"));
    combinationLayout->addRow(QStringLiteral("组合名称:"), m_combinationName);
    combinationLayout->addRow(QStringLiteral("组合费用:"), m_combinationFee);
    auto *combinationButtons = new QHBoxLayout;
    QPushButton *addCombinationButton = namedButton(combinationPage, QStringLiteral("btn_AddZuHe"), QStringLiteral("增加"));
    QPushButton *updateCombinationButton = namedButton(combinationPage, QStringLiteral("btn_EditZuHe"), QStringLiteral("修改"));
    QPushButton *removeCombinationButton = namedButton(combinationPage, QStringLiteral("btn_DelZuHe"), QStringLiteral("删除"));
    combinationButtons->addWidget(addCombinationButton);
    combinationButtons->addWidget(updateCombinationButton);
    combinationButtons->addWidget(removeCombinationButton);
    combinationLayout->addRow(new QLabel(QStringLiteral("组合由\"检查部位\"页中勾选的部位组成")));
    combinationLayout->addRow(combinationButtons);
    tabs->addTab(combinationPage, QStringLiteral("修改部位组合"));

    auto *buttons = new QHBoxLayout;
    QPushButton *confirmButton = namedButton(this, QStringLiteral("btn_ok"), QStringLiteral("确认"));
    QPushButton *resetButton = namedButton(this, QStringLiteral("btn_reset"), QStringLiteral("重选"));
    QPushButton *closeButton = namedButton(this, QStringLiteral("btn_close"), QStringLiteral("返回"));
    buttons->addStretch();
    buttons->addWidget(confirmButton);
    buttons->addWidget(resetButton);
    buttons->addWidget(closeButton);
    outer->addLayout(buttons);
    resize(640, 560);

    // itemChanged also fires for changes made by code, so those made while `m_filling` is set are
    // ignored.
    connect(m_parts, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!m_filling)
            tick(item->text(), item->checkState() == Qt::Checked);
    });
    connect(m_classes, &QListWidget::itemClicked, this, &Tjianchapartform::classClicked);
    // activated fires only on a user choice, so clearing the box with setCurrentIndex(-1) in
    // prepare ticks nothing.
    connect(m_combinationBox, &QComboBox::activated, this, &Tjianchapartform::combinationChosen);
    connect(confirmButton, &QPushButton::clicked, this, [this] { Q_EMIT confirmRequested(choice()); });
    connect(resetButton, &QPushButton::clicked, this, [this] {
        m_selection.clearTicks();
        refreshSelection();
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(addPartButton, &QPushButton::clicked, this, &Tjianchapartform::addPart);
    connect(renamePartButton, &QPushButton::clicked, this, &Tjianchapartform::renamePart);
    connect(removePartButton, &QPushButton::clicked, this, &Tjianchapartform::removePart);
    connect(addCombinationButton, &QPushButton::clicked, this, [this] { saveCombination(false); });
    connect(updateCombinationButton, &QPushButton::clicked, this, [this] { saveCombination(true); });
    connect(removeCombinationButton, &QPushButton::clicked, this, &Tjianchapartform::removeCombination);

    auto *partsPopup = new QMenu(this);
    partsPopup->setObjectName(QStringLiteral("PartsPopup"));
    connect(partsPopup->addAction(QStringLiteral("修改检查部位")), &QAction::triggered, this,
            &Tjianchapartform::partMaintenanceRequested);
    connect(partsPopup->addAction(QStringLiteral("修改顺序")), &QAction::triggered, this, &Tjianchapartform::partOrderRequested);
    connect(m_parts, &QListWidget::customContextMenuRequested, partsPopup,
            [this, partsPopup](const QPoint &at) { partsPopup->popup(m_parts->mapToGlobal(at)); });
    // -1 marks the item-name box, which has no category list; its menu gets only 设为默认值.
    const QList<QPair<QComboBox *, int>> boxes = {{m_category, int(ExamCategoryList::Class)},
                                                  {m_method, int(ExamCategoryList::Method)},
                                                  {m_route, int(ExamCategoryList::Route)},
                                                  {m_itemName, -1}};
    for (const auto &[box, list] : boxes) {
        auto *popup = new QMenu(box);
        for (const QString &action : {QStringLiteral("增加"), QStringLiteral("修改"), QStringLiteral("删除"), QStringLiteral("设为默认值")}) {
            if (list < 0 && action != QStringLiteral("设为默认值"))
                continue;
            // Copied in each iteration so every action captures its own box, list and action text.
            QComboBox *target = box;
            const int which = list;
            connect(popup->addAction(action), &QAction::triggered, this,
                    [this, target, which, action] { categoryAction(target, which, action); });
        }
        connect(box, &QComboBox::customContextMenuRequested, popup,
                [box, popup](const QPoint &at) { popup->popup(box->mapToGlobal(at)); });
    }
}

bool Tjianchapartform::allowed()
{
    return !m_editGuard || m_editGuard();
}

void Tjianchapartform::prepare(const QString &partText, const ExamDescriptors &shown, bool tickLastCombination)
{
    // If the parts cannot be read, the selection starts with an empty catalogue.
    const Result<QList<ExamPart>> parts = m_catalogue.parts();
    m_selection = ExamPartSelection(parts ? parts.value() : QList<ExamPart>(), partText);
    const Result<QList<PartCombination>> combinations = m_catalogue.combinations();
    m_combinations = combinations ? combinations.value() : QList<PartCombination>();
    // Ticks the zids of the combination stored under PartCatalogue::lastCombinationName, when such
    // a combination exists.
    if (tickLastCombination) {
        for (const PartCombination &combination : std::as_const(m_combinations))
            if (combination.name == PartCatalogue::lastCombinationName)
                m_selection.tickCombination(combination.zids);
    }
    m_classes->clear();
    if (const Result<QStringList> classes = m_catalogue.classes(); classes)
        m_classes->addItems(classes.value());
    m_classes->addItem(allClasses);
    QStringList names;
    // The last-combination entry is kept out of both the combination box and the item-name box.
    for (const PartCombination &combination : std::as_const(m_combinations))
        if (combination.name != PartCatalogue::lastCombinationName)
            names.append(combination.name);
    m_combinationBox->clear();
    m_combinationBox->addItems(names);
    // No combination is current, so choosing the first one still fires activated.
    m_combinationBox->setCurrentIndex(-1);
    auto fill = [this](QComboBox *box, ExamCategoryList list, const QString &current, const TextSetting &fallback) {
        box->clear();
        if (const Result<QStringList> items = m_catalogue.categoryNames(list); items)
            box->addItems(items.value());
        // An empty shown value falls back to the saved default. For example, an empty method with
        // a default method "X" shows "X".
        box->setEditText(current.isEmpty() ? m_settings.read(fallback) : current);
    };
    fill(m_category, ExamCategoryList::Class, shown.category, examPartKeys().defaultCategory);
    fill(m_method, ExamCategoryList::Method, shown.method, examPartKeys().defaultMethod);
    fill(m_route, ExamCategoryList::Route, shown.route, examPartKeys().defaultRoute);
    m_itemName->clear();
    // The item-name box offers the combination names.
    m_itemName->addItems(names);
    m_itemName->setEditText(shown.itemName);
    reloadParts();
}

void Tjianchapartform::reloadCatalogue()
{
    // Does not tick the last combination again; the ticks are carried over through the selection's
    // current text.
    prepare(m_selection.text(), choice().descriptors, false);
}

void Tjianchapartform::reloadParts()
{
    QStringList names;
    for (const ExamPart &part : m_selection.catalogue())
        names.append(part.name);
    showParts(names);
}

void Tjianchapartform::showParts(const QStringList &names)
{
    // New items are given their check state while `m_filling` is set, so no ticks are echoed back.
    m_filling = true;
    m_parts->clear();
    for (const QString &name : names) {
        auto *item = new QListWidgetItem(name, m_parts);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_selection.isTicked(name) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    refreshSelection();
}

void Tjianchapartform::refreshSelection()
{
    // Only the shown names are updated; ticks on parts of other classes stay in the selection and
    // still count in the text and fee.
    m_filling = true;
    for (int row = 0; row < m_parts->count(); ++row) {
        QListWidgetItem *item = m_parts->item(row);
        item->setCheckState(m_selection.isTicked(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    m_partsEdit->setText(m_selection.text());
    m_feeEdit->setText(m_selection.fee().toText());
}

void Tjianchapartform::tick(const QString &part, bool ticked)
{
    m_selection.setTicked(part, ticked);
    refreshSelection();
}

PartChoice Tjianchapartform::choice() const
{
    // The choice carries a copy of the selection, so later ticks in the dialog do not change a
    // choice already sent.
    PartChoice choice{m_selection, {}};
    auto itemsOf = [](const QComboBox *box) {
        QStringList items;
        for (int index = 0; index < box->count(); ++index)
            items.append(box->itemText(index));
        return items;
    };
    choice.descriptors.category = m_category->currentText().trimmed();
    choice.descriptors.method = m_method->currentText().trimmed();
    choice.descriptors.route = m_route->currentText().trimmed();
    choice.descriptors.itemName = m_itemName->currentText().trimmed();
    // The full item lists are sent along with the chosen values.
    choice.descriptors.categories = itemsOf(m_category);
    choice.descriptors.methods = itemsOf(m_method);
    choice.descriptors.routes = itemsOf(m_route);
    choice.descriptors.itemNames = itemsOf(m_itemName);
    return choice;
}

void Tjianchapartform::classClicked(QListWidgetItem *item)
{
    // A null item or 所有 shows the whole catalogue again.
    if (!item || item->text() == allClasses) {
        reloadParts();
        return;
    }
    // The class filter changes only which names are shown; the selection and its ticks stay as
    // they are.
    const Result<QStringList> names = m_catalogue.partNamesOfClass(item->text());
    if (!names) {
        Messages::warning(names.error().userText(), QStringLiteral("检查部位"), this);
        return;
    }
    showParts(names.value());
}

void Tjianchapartform::combinationChosen(int index)
{
    const QString name = m_combinationBox->itemText(index);
    for (const PartCombination &combination : std::as_const(m_combinations)) {
        // Fills the combination page with the chosen combination's name and fee, so 修改 and 删除
        // there act on it.
        if (combination.name == name) {
            m_selection.tickCombination(combination.zids);
            m_combinationName->setText(combination.name);
            m_combinationFee->setText(combination.fee.toText());
        }
    }
    // Shows the whole catalogue again, which drops any class filter.
    reloadParts();
}

void Tjianchapartform::addPart()
{
    if (!allowed())
        return;
    const Result<bool> added = m_catalogue.addPartNamed(m_partName->text());
    if (!added) {
        Messages::warning(added.error().userText(), QStringLiteral("检查部位"), this);
        return;
    }
    // A false result means a part with that name already exists.
    if (!added.value()) {
        Messages::warning(QStringLiteral("该脏器已经存在!"), QStringLiteral("检查部位"), this);
        return;
    }
    reloadCatalogue();
}

void Tjianchapartform::renamePart()
{
    QListWidgetItem *current = m_parts->currentItem();
    if (!current || !allowed())
        return;
    // Renames the current list item to the text in 部位名称; false means the new name is taken. The
    // list is read again in both cases.
    const Result<bool> renamed = m_catalogue.renamePart(current->text(), m_partName->text());
    if (!renamed) {
        Messages::warning(renamed.error().userText(), QStringLiteral("检查部位"), this);
        return;
    }
    if (!renamed.value())
        Messages::warning(QStringLiteral("该脏器已经存在!"), QStringLiteral("检查部位"), this);
    reloadCatalogue();
}

void Tjianchapartform::removePart()
{
    QListWidgetItem *current = m_parts->currentItem();
    if (!current || !allowed())
        return;
    // A removal that returns false gets no message.
    if (const Result<bool> removed = m_catalogue.removePartNamed(current->text()); !removed)
        Messages::warning(removed.error().userText(), QStringLiteral("检查部位"), this);
    reloadCatalogue();
}

void Tjianchapartform::saveCombination(bool update)
{
    const QString name = m_combinationName->text().trimmed();
    if (name.isEmpty()) {
        Messages::warning(QStringLiteral("组合名称为空!"), QStringLiteral("检查部位"), this);
        return;
    }
    if (!allowed())
        return;
    PartCombination combination;
    combination.name = name;
    combination.zids = m_selection.tickedZids();
    // An empty or unparsable fee falls back to the fee of the current selection.
    combination.fee = Money::parse(m_combinationFee->text()).value_or(m_selection.fee());
    const Result<bool> saved = update ? m_catalogue.updateCombination(combination) : m_catalogue.addCombination(combination);
    if (!saved) {
        Messages::warning(saved.error().userText(), QStringLiteral("检查部位"), this);
        return;
    }
    // False means no combination of that name to update, or, for an add, one that already exists.
    if (!saved.value())
        Messages::warning(update ? QStringLiteral("请选择要修改的组合") : QStringLiteral("该组合已存在!"), QStringLiteral("检查部位"), this);
    reloadCatalogue();
}

void Tjianchapartform::removeCombination()
{
    const QString name = m_combinationName->text().trimmed();
    if (name.isEmpty()) {
        Messages::warning(QStringLiteral("请选择要修改的组合"), QStringLiteral("检查部位"), this);
        return;
    }
    if (!allowed())
        return;
    if (const Result<bool> removed = m_catalogue.removeCombination(name); !removed)
        Messages::warning(removed.error().userText(), QStringLiteral("检查部位"), this);
    reloadCatalogue();
}

void Tjianchapartform::categoryAction(QComboBox *box, int list, const QString &action)
{
    // Setting a default needs no edit right and writes the trimmed box text to that box's default
    // setting; the item-name box has no setting, so nothing happens for it.
    if (action == QStringLiteral("设为默认值")) {
        const ExamPartKeys &keys = examPartKeys();
        const TextSetting *setting = box == m_category ? &keys.defaultCategory
                                     : box == m_method ? &keys.defaultMethod
                                     : box == m_route  ? &keys.defaultRoute
                                                       : nullptr;
        if (setting && m_settings.write(*setting, box->currentText().trimmed()))
            (void)m_settings.Save();
        return;
    }
    // The remaining actions change catalogue lists, so they need a real list and the edit right.
    if (list < 0 || !allowed())
        return;
    const auto which = ExamCategoryList(list);
    Result<bool> done = false;
    if (action == QStringLiteral("增加") || action == QStringLiteral("修改")) {
        bool ok = false;
        // For 修改, the input starts with the current value; for 增加, it starts empty.
        const QString name = QInputDialog::getText(this, windowTitle(), QStringLiteral("请输入新的类目名称:    "),
                                                   QLineEdit::Normal, action == QStringLiteral("修改") ? box->currentText() : QString(), &ok);
        // Cancelling or entering only blanks changes nothing.
        if (!ok || name.trimmed().isEmpty())
            return;
        done = action == QStringLiteral("增加") ? m_catalogue.addCategory(which, name)
                                                : m_catalogue.renameCategory(which, box->currentText(), name);
    } else {
        // The remaining action is 删除, which removes the value shown in the box.
        done = m_catalogue.removeCategory(which, box->currentText());
    }
    if (!done)
        Messages::warning(done.error().userText(), QStringLiteral("检查部位"), this);
    // Keeps the typed text across the refill, because clear would erase it.
    const QString current = box->currentText();
    box->clear();
    if (const Result<QStringList> items = m_catalogue.categoryNames(which); items)
        box->addItems(items.value());
    box->setEditText(current);
}

} // namespace sd
