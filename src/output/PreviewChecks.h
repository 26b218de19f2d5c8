#pragma once

#include <QDateTime>
#include <QString>

class QWidget;

namespace sd {

struct TLoginQX;

// The checks "打印预览" makes before it shows a report. They speak to the user through
// Messages (stops are message boxes; one warning asks Yes/No) and return whether the
// preview goes on. Widget-free; GUI thread.
class PreviewChecks
{
public:
    struct Input
    {
        const TLoginQX *user = nullptr;
        QDateTime now;
        // The positive flag must have been touched since the record was loaded.
        bool forcePositiveFlag = false;
        bool positiveFlagTouched = false;
        // Forced automatic saving and a save of the record in this run.
        bool forceAutoSave = false;
        bool savedInRun = false;
        // The record as the form shows it.
        QString csid;
        QString name;
        QString number;       // "门/住号"
        QString numberClass;  // "门诊号" ... "绿色通道"
        QString patientId;    // the PACS patient id (Ris_PatientId)
        QString age;
        QString partText;     // jianchapart
        QDateTime examinationDate;
        // The site asks before printing without examination parts (dictionary
        // "打印时部位为空时警告提示" = "是").
        bool warnEmptyParts = false;
    };

    enum class Outcome {
        Stop,      // a check refused (its message was shown) or the user said No
        Preview,   // show the report preview
        WordPrint, // hand the record to the word-processor printing instead
    };

    // The checks before the record is saved: the positive flag, then (with forced
    // automatic saving) the name and number a saved record needs. beforeSave runs both.
    static bool positiveFlag(const Input &input, QWidget *parent = nullptr);
    static bool namedForSave(const Input &input, QWidget *parent = nullptr);
    static bool beforeSave(const Input &input, QWidget *parent = nullptr)
    {
        return positiveFlag(input, parent) && namedForSave(input, parent);
    }
    // The checks after the save: the print period, the green channel, the warnings and
    // the question on empty parts, then (unless wordPrint) the unnamed record refusal.
    static Outcome afterSave(const Input &input, bool wordPrint, QWidget *parent = nullptr);

    // More than seven calendar days lie between the examination date and now. An
    // examination without a date is never too old.
    static bool printPeriodOver(const QDateTime &examinationDate, const QDateTime &now);

    static const QString &unnamed();
};

} // namespace sd
