#pragma once

#include "app/TLoginQX.h"
#include "app/UserAccounts.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

namespace sd {

class UserRepository;

// The page of users (hosted by the settings window): the list of users (ID, 工号,
// 姓名, 类别; never a password), edits for number, name, password and category with
// "添加" and "修改", and one check box per right with "保存权限", which only a user with
// B_IsManger or B_SysSetup may use. actor is the logged-in user (outlives the page).
class TUserManagerPage : public QWidget
{
    Q_OBJECT

public:
    TUserManagerPage(UserRepository &repository, const TLoginQX &actor, QWidget *parent = nullptr);

    // Reloads the list and the categories.
    void reload();
    // The input box used by "修改" to ask the current password (tests replace it).
    void setPrompt(UserAccounts::Prompt prompt) { m_prompt = std::move(prompt); }
    // The run-time log for password resets and right changes.
    void setLog(RunLog *log) { m_accounts.setLog(log); }

private:
    void rowChosen();
    void btnAddClick();
    void btnModifyClick();
    void btnSaveRightsClick();

    UserRepository &m_repository;
    const TLoginQX &m_actor;
    UserAccounts m_accounts;
    UserAccounts::Prompt m_prompt;
    QString m_chosenNumber;
    QTableWidget *m_grid;
    QLineEdit *m_number;
    QLineEdit *m_name;
    QLineEdit *m_password;
    QComboBox *m_category;
    std::array<QCheckBox *, 20> m_rights{};
};

} // namespace sd
