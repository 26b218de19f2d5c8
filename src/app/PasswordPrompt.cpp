/*
 * Builds a prompt callback that asks with a modal text input box, masking the input when password
 * is set and returning nullopt when the user cancels.
 */
#include "app/PasswordPrompt.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>

namespace sd {

UserAccounts::Prompt passwordInputBox(QWidget *parent)
{
    // A QPointer becomes null if the parent is deleted, so the dialog then opens without a parent.
    QPointer<QWidget> owner(parent);
    return [owner](const QString &title, const QString &label, bool password) -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(owner.data(), title, label,
                                                   password ? QLineEdit::Password : QLineEdit::Normal, QString(), &ok);
        if (!ok)
            return std::nullopt;
        return text;
    };
}

} // namespace sd
