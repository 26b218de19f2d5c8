#pragma once

#include <QString>

namespace sd {

class RecordLifecycle;
struct PatientRecord;

// The logic of "录入病人信息": typed basic data reach the shown record only after "确定"
// was pressed four times, the three presses before each showing how many prompts are
// left, because a patient typed by hand cannot be matched by the PACS.
class PatientInfoEntry
{
public:
    struct Input
    {
        QString name;
        QString age;
        QString sex;
        QString outPatientNumber;
        QString inPatientNumber;
        QString department;
        QString requestingDoctor;
    };

    static QString promptTitle() { return QStringLiteral("提示--PACS将无法关联到此病人信息"); }
    // The prompt with remaining prompts left.
    static QString promptText(int left);

    explicit PatientInfoEntry(RecordLifecycle &lifecycle) : m_lifecycle(lifecycle) {}

    // On show.
    void reset() { m_counter = 4; }
    int counter() const { return m_counter; }
    // One "确定": the prompt to show (empty when the data is to be copied now).
    QString press();
    // "确定" of the window: the prompt is shown (Messages), or the data goes into the
    // shown record (refused with a message when none is shown). True when it went in.
    bool OKClick(const Input &input);

    // The typed data put into form: name, age, sex; an out-patient number with class
    // "门诊号", else an in-patient number with class "住院号"; department and doctor.
    static void copyInto(PatientRecord &form, const Input &input);

private:
    RecordLifecycle &m_lifecycle;
    int m_counter = 4;
};

} // namespace sd
