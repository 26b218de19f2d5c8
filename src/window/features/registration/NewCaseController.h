#pragma once

#include "core/Result.h"

#include <QObject>
#include <QString>

namespace sd {

class RecordLifecycle;

// The logic of "新病例": the number drawn when the window is shown and the four ways
// "确定" creates a record. Reports through Messages (the lifecycle reports its own
// refusals). GUI thread; the lifecycle outlives it.
class NewCaseController : public QObject
{
    Q_OBJECT

public:
    // The radio group "类型", in its order.
    enum class Mode {
        WriteAndCapture, // "写报告+采集图像": shown, saved once, writing and capture mark
        WriteOnly,       // "仅写报告": shown, saved once, writing mark only
        CaptureOnly,     // "仅采集图像": inserted, not shown, capture mark
        RecordOnly,      // "仅增加记录不采集、不写报告": inserted, not shown, no mark
    };
    struct Input
    {
        QString name;
        QString sex;
        QString age;
        QString ageUnit;
    };

    explicit NewCaseController(RecordLifecycle &lifecycle, QObject *parent = nullptr);

    // Before the window shows: the user needs "B_DengJi" (the refusal is shown and no
    // number is used); then a new number is drawn and kept. The counter has advanced even
    // when the window is then cancelled. False: the window is not to be shown.
    bool prepare();
    QString number() const { return m_number; }

    // "确定": creates the record with the number drawn by prepare. An error when nothing
    // was created (already reported); the shown record is then unchanged.
    Result<qlonglong> accept(Mode mode, const Input &input);

Q_SIGNALS:
    // A record was created; the window's pages and today's list follow mode.
    void created(qlonglong id, sd::NewCaseController::Mode mode);

private:
    RecordLifecycle &m_lifecycle;
    QString m_number;
};

} // namespace sd
