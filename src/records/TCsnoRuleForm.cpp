/*
 * Edits the examination-number rule held by an ExaminationNumbers object through a modal dialog,
 * and offers the two menu commands that use it. The dialog copies the rule into four line edits
 * when it is built and again each time it is shown. OK parses the counter, writes all four edits
 * back into the rule object and asks it to save. Reset stores counter 0 at once through
 * ResetCounter. Each failed save is reported as a warning built from the error's user text and its
 * detail.
 */
#include "records/TCsnoRuleForm.h"

#include "app/Messages.h"
#include "records/ExaminationNumbers.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace sd {

namespace {

// Gives each edit its label as accessible name and the given object name, so it can be found by
// name; adding the row places the edit in the form's widget.
QLineEdit *addEdit(QFormLayout *form, const QString &label, const QString &name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setAccessibleName(label);
    form->addRow(label, edit);
    return edit;
}

QPushButton *makeButton(const QString &caption, const QString &name)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    button->setAccessibleName(caption);
    return button;
}

} // namespace

TCsnoRuleForm::TCsnoRuleForm(ExaminationNumbers &numbers, QWidget *parent)
    : QDialog(parent)
    , m_numbers(numbers)
{
    setObjectName(QStringLiteral("TCsnoRuleForm"));
    setWindowTitle(QStringLiteral("超声号生成规则"));
    setModal(true);
    auto *group = new QGroupBox(QStringLiteral("超声号生成"));
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *form = new QFormLayout(group);
    m_separator = addEdit(form, QStringLiteral("分隔符:"), QStringLiteral("Edt_Separator"));
    m_dateFormat = addEdit(form, QStringLiteral("日期格式:"), QStringLiteral("Edt_DateFormat"));
    m_prefix = addEdit(form, QStringLiteral("前缀:"), QStringLiteral("Edt_Prefix"));
    m_counter = addEdit(form, QStringLiteral("超声自增基数:"), QStringLiteral("Edt_Counter"));
    QPushButton *reset = makeButton(QStringLiteral("重置"), QStringLiteral("Btn_Reset"));
    form->addRow(QString(), reset);
    QPushButton *ok = makeButton(QStringLiteral("确定"), QStringLiteral("Btn_OK"));
    QPushButton *cancel = makeButton(QStringLiteral("取消"), QStringLiteral("Btn_Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(reset, &QPushButton::clicked, this, &TCsnoRuleForm::btnResetClick);
    connect(ok, &QPushButton::clicked, this, &TCsnoRuleForm::btnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Filling here as well as in showEvent means the edits hold the rule even before the dialog is
    // first shown.
    fillFromRule();
}

void TCsnoRuleForm::fillFromRule()
{
    const Tcsno &rule = m_numbers.rule();
    m_separator->setText(rule.separator);
    m_dateFormat->setText(rule.dateFormat);
    m_prefix->setText(rule.prefix);
    m_counter->setText(QString::number(rule.counter));
}

void TCsnoRuleForm::showEvent(QShowEvent *event)
{
    // Refilling on every show drops unsaved edits from an earlier showing and picks up rule
    // changes made elsewhere, for example by the initialise command.
    fillFromRule();
    QDialog::showEvent(event);
}

void TCsnoRuleForm::btnResetClick()
{
    // The edit shows 0 at once and ResetCounter stores it independently of OK or Cancel; the other
    // three edits are not saved by this button.
    m_counter->setText(QStringLiteral("0"));
    if (Status saved = m_numbers.ResetCounter(); !saved)
        Messages::warning(saved.error().userText() + QLatin1Char('\n') + saved.error().detail);
}

void TCsnoRuleForm::btnOkClick()
{
    // Only the counter is validated: " 12 " passes after trimming, while "12a" or an empty edit
    // stops here and leaves the rule untouched; the warning quotes the untrimmed text.
    const QString counterText = m_counter->text().trimmed();
    bool ok = false;
    const int counter = counterText.toInt(&ok);
    if (!ok) {
        Messages::warning(QStringLiteral("'%1' is not a valid integer value").arg(m_counter->text()));
        return;
    }
    // The rule is changed in place through the reference before SaveNumberRule is called, and the
    // dialog closes after any warning.
    Tcsno &rule = m_numbers.rule();
    rule.separator = m_separator->text();
    rule.dateFormat = m_dateFormat->text();
    rule.prefix = m_prefix->text();
    rule.counter = counter;
    if (Status saved = m_numbers.SaveNumberRule(); !saved)
        Messages::warning(saved.error().userText() + QLatin1Char('\n') + saved.error().detail);
    accept();
}

namespace NumberRuleCommands {

void initialiseCounter(ExaminationNumbers &numbers)
{
    if (Status saved = numbers.ResetCounter(); !saved)
        Messages::warning(saved.error().userText() + QLatin1Char('\n') + saved.error().detail);
}

void openRuleDialog(ExaminationNumbers &numbers, const std::function<bool()> &rightsCheck, QWidget *parent)
{
    // An empty rightsCheck lets everyone through; a check that returns false ends the command here
    // without any message from this function.
    if (rightsCheck && !rightsCheck())
        return;
    // The dialog lives on the stack and exec blocks until OK or Cancel closes it.
    TCsnoRuleForm form(numbers, parent);
    form.exec();
}

} // namespace NumberRuleCommands

} // namespace sd
