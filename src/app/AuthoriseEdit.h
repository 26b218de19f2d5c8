#pragma once

#include "app/TLoginQX.h"

#include <QDialog>

class QLineEdit;

namespace sd {

class Station;
class UserRepository;

// The dialog "报告修改授权": the user's number and name and a password edit; "确定"
// closes it. Thin: AuthoriseEdit compares what was typed.
class TAuthoriseForm : public QDialog
{
    Q_OBJECT

public:
    TAuthoriseForm(const TLoginQX &user, QWidget *parent = nullptr);
    QString typed() const;

private:
    QLineEdit *m_password;
};

// Report-edit authorisation: shows "报告修改授权" for user and returns whether the text
// typed (when confirmed or closed) is that user's own second password. An empty second
// password, stored or typed, never authorises. A database failure is shown and denies.
bool AuthoriseEdit(UserRepository &repository, const TLoginQX &user, QWidget *parent = nullptr);
// The same on the station's main connection (for the record save and the menu command).
bool AuthoriseEdit(Station &station, const TLoginQX &user, QWidget *parent = nullptr);

} // namespace sd
