/*
 * A self-deleting dialog with one number field and a default confirm button. Clicking the button,
 * or pressing Enter because it is the default button, emits numberConfirmed with the field's text;
 * the dialog opens nothing itself.
 */
#include "window/features/his/TMerovantForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace sd {

TMerovantForm::TMerovantForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TMerovantForm"));
    setWindowTitle(QStringLiteral("Merovant_PACS查看"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QHBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("门诊/住院号:"), this);
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("Edit1"));
    m_number->setAccessibleName(QStringLiteral("门诊/住院号"));
    label->setBuddy(m_number);
    auto *confirm = new QPushButton(QStringLiteral("确定"), this);
    confirm->setObjectName(QStringLiteral("Button1"));
    confirm->setDefault(true);
    layout->addWidget(label);
    layout->addWidget(m_number);
    layout->addWidget(confirm);
    // The text is sent untrimmed and the dialog stays open, so each press emits again;
    // viewMerovant trims it.
    connect(confirm, &QPushButton::clicked, this, [this] { Q_EMIT numberConfirmed(m_number->text()); });
}

} // namespace sd
