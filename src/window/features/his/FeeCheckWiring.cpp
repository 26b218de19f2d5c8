/*
 * Connects a station to the fee-check program over the IpcHub. The constructor routes the window's
 * text messages to onTextMessage, and routes record creation of the Full or WriteReport variant to
 * announceNewRecord. announceNewRecord sends the texts built from the window caption in order and
 * stops at the first send that fails. onTextMessage takes only the program's patient answer and
 * writes it into the open record's form.
 */
#include "window/features/his/FeeCheckWiring.h"

#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/Station.h"
#include "integration/FeeCheckMessages.h"
#include "platform/IpcHub.h"
#include "records/CurrentExamination.h"
#include "records/RecordLifecycle.h"
#include "records/TPatientForm.h"
#include "window/Tmainform.h"

namespace sd {

namespace {

const QString &title()
{
    static const QString text = QStringLiteral("防漏费系统");
    return text;
}

} // namespace

FeeCheckWiring::FeeCheckWiring(Station &station, Tmainform &window, CurrentExamination &examination,
                               RecordLifecycle *lifecycle, TPatientForm *form, IpcHub *hub, QObject *parent)
    : QObject(parent)
    , m_station(station)
    , m_window(window)
    , m_examination(examination)
    , m_lifecycle(lifecycle)
    , m_form(form)
    , m_hub(hub)
{
    connect(&window, &Tmainform::textMessage, this, &FeeCheckWiring::onTextMessage);
    if (lifecycle) {
        connect(lifecycle, &RecordLifecycle::recordCreated, this, [this](qlonglong, RecordLifecycle::CreateVariant variant) {
            // Only a record that is shown takes the program's patient.
            if (variant == RecordLifecycle::CreateVariant::Full || variant == RecordLifecycle::CreateVariant::WriteReport)
                announceNewRecord();
        });
    }
}

bool FeeCheckWiring::announceNewRecord()
{
    for (const QString &text : FeeCheckMessages::newRecordTexts(m_window.windowTitle())) {
        // With no hub the send counts as an IpcFailed error, so the same warning and message path
        // runs as for a refused send.
        const Status sent = m_hub ? m_hub->sendTo(FeeCheckMessages::peerName(), IpcMessage::fromText(IpcMessage::Text, text))
                                  : Status(makeError(ErrorCode::IpcFailed, QStringLiteral("no message hub")));
        if (!sent) {
            // The program is not there: said once, not for each of the three texts.
            m_station.log().warning(title(), sent.error().logText());
            Messages::warning(FeeCheckMessages::unreachableText(), title(), &m_window);
            // Any text sent before the failure has already gone out and been logged; the ones
            // after it are not sent.
            return false;
        }
        // Each text is logged only after its send succeeded.
        m_station.log().add(title(), text);
    }
    return true;
}

void FeeCheckWiring::onTextMessage(const QString &text)
{
    if (!FeeCheckMessages::isPatientAnswer(text))
        return;
    // The answer is logged even when it is dropped just below.
    m_station.log().add(title(), text);
    if (!m_lifecycle || !m_form || !m_examination.isOpen()) {
        m_station.log().warning(title(), QStringLiteral("no record shown: answer dropped"));
        return;
    }
    // The form is read as it stands, so fields the answer does not set keep their current values.
    PatientRecord form = m_lifecycle->readForm();
    FeeCheckMessages::applyPatientAnswer(text, form);
    m_form->showRecord(form);
    // The filled record is marked edited; nothing here saves it.
    m_examination.MarkEdited();
}

} // namespace sd
