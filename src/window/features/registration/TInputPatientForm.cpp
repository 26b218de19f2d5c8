/*
 * Builds "录入病人信息" as seven line edits in a form layout and hands their texts to PatientInfoEntry
 * as one Input. "确定" closes the dialog only when the entry's OKClick accepts the input. reset()
 * clears the edits and resets the entry, so each showing starts its confirmations over.
 */
#include "window/features/registration/TInputPatientForm.h"

#include "app/WidgetNames.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

TInputPatientForm::TInputPatientForm(PatientInfoEntry &entry, QWidget *parent)
    : QDialog(parent)
    , m_entry(entry)
{
    setObjectName(QStringLiteral("TInputPatientForm"));
    setWindowTitle(QStringLiteral("录入病人信息"));
    setAccessibleName(QStringLiteral("录入病人信息"));
    setModal(true);
    auto layout = new QVBoxLayout(this);
    auto fields = new QFormLayout;
    // The caption serves both as the row label and as the name passed to nameWidget, so label and
    // widget name cannot drift apart.
    auto edit = [fields](const QString &objectName, const QString &caption) {
        auto line = new QLineEdit;
        nameWidget(line, objectName, caption);
        fields->addRow(caption, line);
        return line;
    };
    m_name = edit(QStringLiteral("Input_name"), QStringLiteral("姓名:"));
    m_age = edit(QStringLiteral("Input_age"), QStringLiteral("年龄:"));
    m_sex = edit(QStringLiteral("Input_sex"), QStringLiteral("性别:"));
    m_outPatient = edit(QStringLiteral("Input_menzhennum"), QStringLiteral("门诊号:"));
    m_inPatient = edit(QStringLiteral("Input_zhuyuannum"), QStringLiteral("住院号:"));
    m_department = edit(QStringLiteral("Input_songjianpart"), QStringLiteral("申请科室:"));
    m_doctor = edit(QStringLiteral("Input_shenqingdoc"), QStringLiteral("申请医师:"));
    layout->addLayout(fields);
    auto buttons = new QHBoxLayout;
    buttons->addStretch();
    auto ok = new QPushButton(QStringLiteral("确定"));
    nameWidget(ok, QStringLiteral("Input_OK"), QStringLiteral("确定"));
    auto cancel = new QPushButton(QStringLiteral("取消"));
    nameWidget(cancel, QStringLiteral("Input_Cancel"), QStringLiteral("取消"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TInputPatientForm::OKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TInputPatientForm::reset()
{
    for (QLineEdit *line : {m_name, m_age, m_sex, m_outPatient, m_inPatient, m_department, m_doctor})
        line->clear();
    // The entry is reset together with the edits so no count from an earlier showing carries over.
    m_entry.reset();
}

PatientInfoEntry::Input TInputPatientForm::input() const
{
    // The braces fill Input by position; this order must match its members: name, age, sex,
    // out-patient, in-patient, department, doctor.
    return {m_name->text(), m_age->text(), m_sex->text(), m_outPatient->text(), m_inPatient->text(),
            m_department->text(), m_doctor->text()};
}

void TInputPatientForm::OKClick()
{
    // When the entry refuses, the dialog stays open with the typed values kept.
    if (m_entry.OKClick(input()))
        accept();
}

} // namespace sd
