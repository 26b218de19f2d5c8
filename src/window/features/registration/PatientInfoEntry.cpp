/*
 * Guards the "录入病人信息" window. The first three presses of "确定" only return a countdown prompt.
 * After that, the typed data goes into the shown record through RecordLifecycle::fillShownForm,
 * provided an examination is open.
 */
#include "window/features/registration/PatientInfoEntry.h"

#include "app/Messages.h"
#include "records/NumberClass.h"
#include "records/RecordLifecycle.h"
#include "records/PatientRecord.h"

namespace sd {

QString PatientInfoEntry::promptText(int left)
{
    // left is the number of prompts still to come: 2, 1 and 0 for the three prompts.
    return QStringLiteral("  您确认要输入此病人信息吗?\r\n  如果确认,请您在再次出现提示时,点确定!\r\n\r\n  剩余提示次数:")
           + QString::number(left) + QStringLiteral("\r\n") + QStringLiteral("  ");
}

QString PatientInfoEntry::press()
{
    // From 4: the first press gives 3 and a prompt with 2 left, the second gives 2 and 1 left, the
    // third gives 1 and 0 left. The fourth gives 0 and an empty string. The counter then stays at
    // 0, so every later press copies until reset.
    if (m_counter > 0)
        --m_counter;
    if (m_counter >= 1 && m_counter <= 3)
        return promptText(m_counter - 1);
    return {};
}

bool PatientInfoEntry::OKClick(const Input &input)
{
    const QString prompt = press();
    if (!prompt.isEmpty()) {
        Messages::information(prompt, promptTitle());
        return false;
    }
    // Counted before this check, so a press without an open record still uses up one step.
    if (!m_lifecycle.examination().isOpen()) {
        Messages::information(QStringLiteral("当前没有打开的病例，无法录入病人信息!\r\n请先新建病例或打开病例。"),
                              QStringLiteral("录入病人信息"));
        return false;
    }
    return m_lifecycle.fillShownForm([&input](PatientRecord &form) { copyInto(form, input); }).ok();
}

void PatientInfoEntry::copyInto(PatientRecord &form, const Input &input)
{
    form.name = input.name;
    form.age = input.age;
    form.sex = input.sex;
    // A blank out-patient number falls through to the in-patient number. When both are blank,
    // number and class keep their current values.
    if (!input.outPatientNumber.trimmed().isEmpty()) {
        form.number = input.outPatientNumber.trimmed();
        form.numberClass = NumberClass::outPatient();
    } else if (!input.inPatientNumber.trimmed().isEmpty()) {
        form.number = input.inPatientNumber.trimmed();
        form.numberClass = NumberClass::inPatient();
    }
    form.songjianpart = input.department;
    form.shenqingdoc = input.requestingDoctor;
}

} // namespace sd
