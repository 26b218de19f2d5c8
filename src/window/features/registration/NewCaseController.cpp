/*
 * Runs the "新病例" flow in two calls that must come in order. prepare checks the user's registration
 * right and draws the next examination number into m_number. accept then turns that number and the
 * typed name, sex and age into a record through RecordLifecycle, either by creating a shown record
 * or by inserting a registered one. It emits created only when a record id comes back.
 */
#include "window/features/registration/NewCaseController.h"

#include "app/Messages.h"
#include "app/RightsGuard.h"
#include "app/RunLog.h"
#include "records/ExaminationNumbers.h"
#include "records/RecordLifecycle.h"

namespace sd {

namespace {

// Stored as the name when the typed name is blank or only spaces.
const QString unnamed = QStringLiteral("未命名");

} // namespace

NewCaseController::NewCaseController(RecordLifecycle &lifecycle, QObject *parent)
    : QObject(parent)
    , m_lifecycle(lifecycle)
{
}

bool NewCaseController::prepare()
{
    // Cleared first, so a refused or failed prepare leaves no number behind for accept to use.
    m_number.clear();
    RecordContext &context = m_lifecycle.context();
    if (!RightsGuard::require(*context.user, Right::DengJi))
        return false;
    if (!context.numbers)
        return false;
    // The examination number is taken from the context's clock and number source. A failure is
    // logged when a log exists, and shown to the user.
    Result<QString> number = context.numbers->NextExaminationNumber(context.clock());
    if (!number) {
        if (context.log)
            context.log->error(QStringLiteral("新病例"), number.error().logText());
        Messages::warning(QStringLiteral("生成超声号失败，新病例没有创建！\r\n") + number.error().userText());
        return false;
    }
    m_number = number.value();
    return true;
}

Result<qlonglong> NewCaseController::accept(Mode mode, const Input &input)
{
    // Guards against accept being called without a successful prepare. The error is returned and
    // no message is shown.
    if (m_number.isEmpty())
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("新病例: no number drawn"));
    const QString name = input.name.trimmed().isEmpty() ? unnamed : input.name.trimmed();
    // Result needs a value here; both branches below overwrite it, so this error is never returned
    // as it stands.
    Result<qlonglong> id = makeError(ErrorCode::InternalError, QStringLiteral("新病例"));
    if (mode == Mode::WriteAndCapture || mode == Mode::WriteOnly) {
        RecordLifecycle::CreateRequest request;
        request.number = m_number;
        request.fill = [&](PatientRecord &form) {
            form.name = name;
            form.sex = input.sex;
            form.age = input.age;
            form.ageunit = input.ageUnit;
        };
        // Full is used only for WriteAndCapture, and WriteReport for WriteOnly.
        id = m_lifecycle.CreateRecord(mode == Mode::WriteAndCapture ? RecordLifecycle::CreateVariant::Full
                                                                    : RecordLifecycle::CreateVariant::WriteReport,
                                      request);
        // "仅写报告" is saved by the creation itself; the full record is saved once here
        // (a refused save is shown, and the record stays with its values unsaved).
        if (id && mode == Mode::WriteAndCapture)
            (void)m_lifecycle.SaveRecord();
    } else {
        RecordLifecycle::RegisteredPatient patient;
        patient.number = m_number;
        patient.name = name;
        patient.sex = input.sex;
        patient.age = input.age;
        patient.ageUnit = input.ageUnit;
        // The flag is true only for CaptureOnly; RecordOnly inserts with false.
        id = m_lifecycle.InsertRegistered(patient, mode == Mode::CaptureOnly);
    }
    if (!id)
        return id;
    // Only a created record reaches here, so listeners never see a failed id.
    Q_EMIT created(id.value(), mode);
    return id;
}

} // namespace sd
