#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;

namespace sd {

class ExaminationNumbers;

// The dialog "超声号生成规则": group "超声号生成" with the separator, date format, prefix
// and counter edits and "重置"; "确定" takes the edits (the counter must be an integer,
// otherwise nothing is saved) and saves the rule, "取消" closes without taking them.
// "重置" sets and saves counter 0 at once, even when the dialog is then cancelled.
class TCsnoRuleForm : public QDialog
{
    Q_OBJECT

public:
    explicit TCsnoRuleForm(ExaminationNumbers &numbers, QWidget *parent = nullptr);

    // Refills the edits from the rule (done on show).
    void fillFromRule();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnResetClick();
    void btnOkClick();

    ExaminationNumbers &m_numbers;
    QLineEdit *m_separator;
    QLineEdit *m_dateFormat;
    QLineEdit *m_prefix;
    QLineEdit *m_counter;
};

// The two commands of the "超 声 号:" label's pop-up menu. rightsCheck guards the rule
// dialog (the user's "B_SysSetup" right; it shows its own refusal) and may be empty.
namespace NumberRuleCommands {

// "初始化超声号": counter 0, rule saved.
void initialiseCounter(ExaminationNumbers &numbers);
// "设置超声号生成规则": the rule dialog, modal.
void openRuleDialog(ExaminationNumbers &numbers, const std::function<bool()> &rightsCheck, QWidget *parent = nullptr);

} // namespace NumberRuleCommands

} // namespace sd
