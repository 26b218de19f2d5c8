/*
 * Builds the input-method dialog, a list above two buttons, and acts on the buttons through the
 * hooks supplied at construction. The list is refilled from the installed hook each time the
 * dialog is shown. Both buttons act on the current list entry and stop when there is none.
 * Switching closes the dialog after a short delay. Storing the default keeps the dialog open and
 * reports the result in a message box.
 */
#include "app/TImeSelectForm.h"

#include "app/Messages.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace sd {

TImeSelectForm::TImeSelectForm(Hooks hooks, QWidget *parent) : QDialog(parent), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("TImeSelectForm"));
    setWindowTitle(QStringLiteral("输入法设置"));
    auto *column = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ImeList"));
    m_list->setAccessibleName(QStringLiteral("输入法"));
    column->addWidget(m_list, 1);
    auto *buttons = new QHBoxLayout;
    m_switch = new QPushButton(QStringLiteral("切换"), this);
    m_switch->setObjectName(QStringLiteral("btnSwitch"));
    m_setDefault = new QPushButton(QStringLiteral("设为默认"), this);
    m_setDefault->setObjectName(QStringLiteral("btnSetDefault"));
    buttons->addStretch(1);
    buttons->addWidget(m_switch);
    buttons->addWidget(m_setDefault);
    column->addLayout(buttons);
    connect(m_switch, &QPushButton::clicked, this, &TImeSelectForm::btnSwitchClick);
    connect(m_setDefault, &QPushButton::clicked, this, &TImeSelectForm::btnSetDefaultClick);
}

void TImeSelectForm::showEvent(QShowEvent *event)
{
    // Refilling before the base show makes the list reflect input methods installed since the last
    // show.
    fillList();
    QDialog::showEvent(event);
}

void TImeSelectForm::fillList()
{
    m_list->clear();
    // With no installed hook the list stays empty, so both buttons later find no choice.
    if (m_hooks.installed)
        m_list->addItems(m_hooks.installed());
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

QString TImeSelectForm::chosen() const
{
    const QListWidgetItem *item = m_list->currentItem();
    // Returns empty text when no row is current; both buttons treat that as no choice.
    return item ? item->text() : QString();
}

void TImeSelectForm::btnSwitchClick()
{
    const QString name = chosen();
    // With no choice the method returns silently, so the dialog neither switches nor closes.
    if (name.isEmpty())
        return;
    if (m_hooks.switchTo)
        m_hooks.switchTo(name);
    // The window stays half a second so the change can be seen, without blocking.
    QTimer::singleShot(500, this, &QDialog::accept);
}

void TImeSelectForm::btnSetDefaultClick()
{
    const QString name = chosen();
    if (name.isEmpty()) {
        Messages::information(QStringLiteral("没有选择输入法!"), QStringLiteral("提示"), this);
        return;
    }
    // Without a storeDefault hook, a default-constructed Status is tested instead, so the outcome
    // then depends on what Status() means.
    const Status stored = m_hooks.storeDefault ? m_hooks.storeDefault(name) : Status();
    if (!stored) {
        // The message joins the error's user text and its detail with CRLF, so they show on two
        // lines.
        Messages::warning(stored.error().userText() + QStringLiteral("\r\n") + stored.error().detail,
                          QStringLiteral("输入法设置"), this);
        return;
    }
    Messages::information(QStringLiteral("输入法设置成功!"), QStringLiteral("提示"), this);
}

} // namespace sd
