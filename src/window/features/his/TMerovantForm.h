#pragma once

#include <QDialog>

class QLineEdit;

namespace sd {

// "Merovant_PACS查看": a box "门诊/住院号:" and "确定" (or Enter), which ask for the
// Merovant viewer of that number. Freed when closed.
class TMerovantForm : public QDialog
{
    Q_OBJECT

public:
    explicit TMerovantForm(QWidget *parent = nullptr);
    QLineEdit *numberBox() const { return m_number; }

Q_SIGNALS:
    void numberConfirmed(const QString &number);

private:
    QLineEdit *m_number = nullptr;
};

} // namespace sd
