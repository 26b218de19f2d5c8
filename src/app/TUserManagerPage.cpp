/*
 * Builds the user-management page and wires its buttons to UserAccounts, reading lists and rights
 * straight from UserRepository. reload fills the category box and the four-column grid. Choosing a
 * row copies its number, name and category into the edits, keeps the number in m_chosenNumber and
 * loads that user's rights into the check boxes. Modify and save-rights act on m_chosenNumber, not
 * on the number edit, and do nothing until a row has been chosen; add uses only the edits.
 */
#include "app/TUserManagerPage.h"

#include "app/Messages.h"
#include "app/PasswordPrompt.h"
#include "app/UserRights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sd {

TUserManagerPage::TUserManagerPage(UserRepository &repository, const TLoginQX &actor, QWidget *parent)
    : QWidget(parent)
    , m_repository(repository)
    , m_actor(actor)
    , m_accounts(repository, this)
    , m_prompt(passwordInputBox(this))
{
    setObjectName(QStringLiteral("TUserManagerPage"));
    setWindowTitle(QStringLiteral("用户管理"));
    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("Grid_Users"));
    // The column order matters: rowChosen reads the number from column 1, the name from 2 and the
    // category from 3.
    m_grid->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("工号"), QStringLiteral("姓名"), QStringLiteral("类别")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();

    auto edit = [this](const QString &objectName, const QString &caption) {
        auto line = new QLineEdit(this);
        line->setObjectName(objectName);
        line->setAccessibleName(caption);
        return line;
    };
    m_number = edit(QStringLiteral("Edit_Number"), QStringLiteral("工号"));
    // The validator admits at most nine digits, so any accepted number fits in an int.
    m_number->setValidator(new QIntValidator(0, 999999999, m_number));
    m_name = edit(QStringLiteral("Edit_Name"), QStringLiteral("姓名"));
    m_password = edit(QStringLiteral("Edit_Password"), QStringLiteral("密码"));
    m_password->setEchoMode(QLineEdit::Password);
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("ComboBox_Category"));
    m_category->setAccessibleName(QStringLiteral("类别"));
    auto add = new QPushButton(QStringLiteral("添加"), this);
    add->setObjectName(QStringLiteral("Button_Add"));
    auto modify = new QPushButton(QStringLiteral("修改"), this);
    modify->setObjectName(QStringLiteral("Button_Modify"));

    auto rightsBox = new QGroupBox(QStringLiteral("权限"), this);
    auto rightsGrid = new QGridLayout(rightsBox);
    // One box per rightFields() entry, two per row (entry 5 goes to row 2, column 1), each named
    // by its column. m_rights has 20 slots, so the loop relies on at most 20 entries.
    for (std::size_t i = 0; i < rightFields().size(); ++i) {
        const QString column = QString::fromLatin1(rightFields()[i].column);
        m_rights[i] = new QCheckBox(column, rightsBox);
        m_rights[i]->setObjectName(column);
        rightsGrid->addWidget(m_rights[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    auto saveRights = new QPushButton(QStringLiteral("保存权限"), this);
    saveRights->setObjectName(QStringLiteral("Button_SaveRights"));

    auto form = new QFormLayout;
    form->addRow(QStringLiteral("工号:"), m_number);
    form->addRow(QStringLiteral("姓名:"), m_name);
    form->addRow(QStringLiteral("密码:"), m_password);
    form->addRow(QStringLiteral("类别:"), m_category);
    auto buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(modify);
    buttons->addWidget(saveRights);
    auto side = new QVBoxLayout;
    side->addLayout(form);
    side->addLayout(buttons);
    side->addWidget(rightsBox);
    auto layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(side);

    connect(m_grid, &QTableWidget::itemSelectionChanged, this, &TUserManagerPage::rowChosen);
    connect(add, &QPushButton::clicked, this, &TUserManagerPage::btnAddClick);
    connect(modify, &QPushButton::clicked, this, &TUserManagerPage::btnModifyClick);
    connect(saveRights, &QPushButton::clicked, this, &TUserManagerPage::btnSaveRightsClick);
    reload();
}

void TUserManagerPage::reload()
{
    // Both queries run before any widget changes, so a failure leaves the previous list and
    // categories shown; the roles error is reported when both fail.
    Result<QStringList> roles = m_repository.roleNames();
    Result<QList<UserRepository::ListRow>> rows = m_repository.listUsers();
    if (!roles || !rows) {
        Messages::critical((roles ? rows.error() : roles.error()).userText(), QStringLiteral("错误"), this);
        return;
    }
    m_category->clear();
    m_category->addItems(roles.value());
    // Clearing the selection fires rowChosen, which returns early on an empty selection, so the
    // edits are not refilled here.
    m_grid->clearSelection();
    m_grid->setRowCount(0);
    for (const UserRepository::ListRow &row : rows.value()) {
        const int at = m_grid->rowCount();
        m_grid->insertRow(at);
        m_grid->setItem(at, 0, new QTableWidgetItem(QString::number(row.id)));
        m_grid->setItem(at, 1, new QTableWidgetItem(QString::number(row.number)));
        m_grid->setItem(at, 2, new QTableWidgetItem(row.name));
        m_grid->setItem(at, 3, new QTableWidgetItem(row.category));
    }
}

void TUserManagerPage::rowChosen()
{
    const QList<QTableWidgetItem *> chosen = m_grid->selectedItems();
    if (chosen.isEmpty())
        return;
    // Single-row selection makes the first selected item's row the chosen row.
    const int row = chosen.first()->row();
    m_chosenNumber = m_grid->item(row, 1)->text();
    m_number->setText(m_chosenNumber);
    m_name->setText(m_grid->item(row, 2)->text());
    m_category->setCurrentText(m_grid->item(row, 3)->text());
    m_password->clear();
    Result<TLoginQX> user = m_repository.LoadUserRights(m_chosenNumber);
    // A failed rights load returns silently, after the edits have already been filled.
    if (!user)
        return;
    // Each entry's member is a pointer to a TLoginQX field, read here and written in
    // btnSaveRightsClick with the same index as its check box.
    for (std::size_t i = 0; i < rightFields().size(); ++i)
        m_rights[i]->setChecked(user.value().*rightFields()[i].member);
}

void TUserManagerPage::btnAddClick()
{
    // The list reloads only when addUser succeeds, so a refused entry keeps the typed values.
    if (m_accounts.addUser(m_number->text(), m_name->text(), m_password->text(), m_category->currentText()))
        reload();
}

void TUserManagerPage::btnModifyClick()
{
    if (m_chosenNumber.isEmpty())
        return;
    // m_chosenNumber names the row being changed, while the number edit carries the number it is
    // to have; on refusal the edits and chosen number stay.
    if (!m_accounts.modifyUser(m_actor, m_chosenNumber, m_number->text(), m_name->text(), m_password->text(),
                               m_category->currentText(), m_prompt))
        return;
    // After a successful change the chosen number is cleared, so modify and save-rights do nothing
    // until a row is chosen again.
    m_number->clear();
    m_name->clear();
    m_password->clear();
    m_chosenNumber.clear();
    reload();
}

void TUserManagerPage::btnSaveRightsClick()
{
    if (m_chosenNumber.isEmpty())
        return;
    // A fresh TLoginQX carries only the check-box states; whether actor may grant them is left to
    // grantRights.
    TLoginQX rights;
    for (std::size_t i = 0; i < rightFields().size(); ++i)
        rights.*rightFields()[i].member = m_rights[i]->isChecked();
    if (m_accounts.grantRights(m_actor, m_chosenNumber, rights))
        Messages::information(QStringLiteral("权限保存成功!"), QStringLiteral("提示"), this);
}

} // namespace sd
