/*
 * Asks for a user's second password before a report may be edited. TAuthoriseForm only shows the
 * user's number and name and collects the typed text. AuthoriseEdit runs it modally, then passes
 * the user's number and that text to UserRepository::verifySecondPassword. A repository error is
 * shown as a critical message and counts as a refusal. Otherwise the repository's answer is
 * returned. The Station overload returns false when station.dm() is null; otherwise it builds a
 * repository on the main connection.
 */
#include "app/AuthoriseEdit.h"

#include "app/Messages.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "app/UserRepository.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace sd {

TAuthoriseForm::TAuthoriseForm(const TLoginQX &user, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TAuthoriseForm"));
    setWindowTitle(QStringLiteral("报告修改授权"));
    auto number = new QLabel(user.number, this);
    number->setObjectName(QStringLiteral("Label_UserNumber"));
    auto name = new QLabel(user.name, this);
    name->setObjectName(QStringLiteral("Label_UserName"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Edit_SecondPassword"));
    m_password->setAccessibleName(QStringLiteral("管理密码"));
    m_password->setEchoMode(QLineEdit::Password);
    auto ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("Button_Ok"));
    auto layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("工号:"), number);
    layout->addRow(QStringLiteral("用户名:"), name);
    layout->addRow(QStringLiteral("管理密码:"), m_password);
    layout->addRow(ok);
    // Both the button and Return in the password edit accept the dialog, so the typed text is read
    // the same way either way.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_password, &QLineEdit::returnPressed, this, &QDialog::accept);
}

QString TAuthoriseForm::typed() const
{
    return m_password->text();
}

bool AuthoriseEdit(UserRepository &repository, const TLoginQX &user, QWidget *parent)
{
    TAuthoriseForm form(user, parent);
    form.exec();
    // Confirming and closing both count: the typed text decides.
    Result<bool> matches = repository.verifySecondPassword(user.number, form.typed());
    // A failed lookup is not the same as a wrong password: the error text is shown to the user,
    // then false is returned.
    if (!matches) {
        Messages::critical(matches.error().userText(), QStringLiteral("错误"), parent);
        return false;
    }
    return matches.value();
}

bool AuthoriseEdit(Station &station, const TLoginQX &user, QWidget *parent)
{
    // With no dm() there is no connection to check against, so the edit is refused without showing
    // the dialog.
    if (!station.dm())
        return false;
    UserRepository repository(station.dm()->mainconnect());
    return AuthoriseEdit(repository, user, parent);
}

} // namespace sd
