#pragma once

#include "core/Result.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QListWidget;
class QPushButton;

namespace sd {

// The window "输入法设置": the input methods installed here, "切换" (use the chosen one
// in this run, then close half a second later) and "设为默认" (store it as the user's
// preferred input method). What these mean on this system is the business of the
// hooks (see InputMethodWiring).
class TImeSelectForm : public QDialog
{
    Q_OBJECT

public:
    struct Hooks
    {
        std::function<QStringList()> installed;
        std::function<void(const QString &name)> switchTo;
        // Stores name for the logged-in user; a failure is shown by the form.
        std::function<Status(const QString &name)> storeDefault;
    };

    explicit TImeSelectForm(Hooks hooks, QWidget *parent = nullptr);

    // Fills the list (first entry selected); runs on every show.
    void fillList();
    QString chosen() const;

    void btnSwitchClick();
    void btnSetDefaultClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Hooks m_hooks;
    QListWidget *m_list = nullptr;
    QPushButton *m_switch = nullptr;
    QPushButton *m_setDefault = nullptr;
};

} // namespace sd
