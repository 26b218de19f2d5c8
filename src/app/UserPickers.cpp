/*
 * Keeps an editable name box and an editable number box pointing at the same user row, with
 * m_users as the shared list whose order matches the rows of both boxes. Each handler changes the
 * other box, and that box then fires its own signal. So m_syncing is raised around every
 * programmatic change, and the handlers return while it is set. fill raises it too, so clearing
 * and refilling cause no cross-updates.
 */
#include "app/UserPickers.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>

namespace sd {

UserPickers::UserPickers(QComboBox *names, QComboBox *numbers, QObject *parent)
    : QObject(parent)
    , m_names(names)
    , m_numbers(numbers)
{
    m_names->setEditable(true);
    m_numbers->setEditable(true);
    // lineEdit() exists only once the box is editable, so this line must follow setEditable; the
    // validator is parented to the combo box, which then owns it.
    m_numbers->lineEdit()->setValidator(new QIntValidator(m_numbers));
    connect(m_names, &QComboBox::activated, this, &UserPickers::nameChosen);
    // activated also fires when the same name is picked again, while currentIndexChanged also
    // covers index changes made in code or with the keyboard.
    connect(m_names, &QComboBox::currentIndexChanged, this, &UserPickers::nameChosen);
    connect(m_numbers, &QComboBox::currentTextChanged, this, &UserPickers::numberEdited);
}

Status UserPickers::fill(UserRepository &repository)
{
    Result<QList<UserRepository::Entry>> users = repository.displayedUsers();
    if (!users)
        return users.error();
    m_syncing = true;
    m_users = users.value();
    m_names->clear();
    m_numbers->clear();
    for (const UserRepository::Entry &user : std::as_const(m_users)) {
        m_names->addItem(user.name);
        m_numbers->addItem(QString::number(user.number));
    }
    m_names->setCurrentIndex(m_users.isEmpty() ? -1 : 0);
    m_numbers->setCurrentIndex(m_users.isEmpty() ? -1 : 0);
    m_syncing = false;
    return {};
}

QString UserPickers::name() const
{
    return m_names->currentText();
}

QString UserPickers::number() const
{
    return m_numbers->currentText();
}

void UserPickers::nameChosen(int index)
{
    // Index -1, as after clear() or with an empty list, changes nothing.
    if (m_syncing || index < 0 || index >= m_users.size())
        return;
    m_syncing = true;
    m_numbers->setCurrentText(QString::number(m_users.at(index).number));
    m_syncing = false;
}

void UserPickers::numberEdited(const QString &text)
{
    if (m_syncing)
        return;
    for (qsizetype i = 0; i < m_users.size(); ++i) {
        // The first row with that number wins; a text that matches no number, such as a half-typed
        // one, leaves the name as it is.
        if (QString::number(m_users.at(i).number) == text.trimmed()) {
            // By row, not by text: two users may share a name.
            m_syncing = true;
            m_names->setCurrentIndex(static_cast<int>(i));
            m_syncing = false;
            return;
        }
    }
}

} // namespace sd
