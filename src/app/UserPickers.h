#pragma once

#include "app/UserRepository.h"

#include <QObject>

class QComboBox;

namespace sd {

// The user-name and user-number pickers of the login and switch windows, kept in step:
// choosing a name sets the number of that row, choosing or typing a number sets the name.
// Both are filled from the users shown at login (Bdisplay=1, by displayIndex).
class UserPickers : public QObject
{
    Q_OBJECT

public:
    UserPickers(QComboBox *names, QComboBox *numbers, QObject *parent);

    // Refills both pickers and presets the first row. Returns the repository's failure.
    Status fill(UserRepository &repository);

    QString name() const;
    QString number() const;

private:
    void nameChosen(int index);
    void numberEdited(const QString &text);

    QComboBox *m_names;
    QComboBox *m_numbers;
    QList<UserRepository::Entry> m_users;
    bool m_syncing = false;
};

} // namespace sd
