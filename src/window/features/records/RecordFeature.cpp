#include "window/features/records/RecordFeature.h"

#include "app/Station.h"
#include "app/Tdm.h"
#include "records/CurrentExamination.h"
#include "records/RecordLifecycle.h"
#include "records/RoomMarks.h"
#include "records/TPatientForm.h"
#include "window/ReportControls.h"
#include "window/StationEvents.h"
#include "window/Tmainform.h"
#include "window/features/records/RecordWiring.h"

namespace sd {

RecordFeature::RecordFeature() = default;
RecordFeature::~RecordFeature() = default;

void RecordFeature::prepare(FeaturePreparation &preparation)
{
    m_wiring = std::make_unique<RecordWiring>(preparation.station, preparation.examination);
    m_wiring->fillHooks(preparation.startup, preparation.shutdown);
}

RoomMarks &RecordFeature::marks(FeatureContext &context)
{
    // The room and the image roots are read again on each use: the settings may change them.
    Tdm &dm = context.dm;
    if (!m_marks)
        m_marks = std::make_unique<RoomMarks>(dm.mainconnect(), context.station.roomName(), dm.savePath().localImagePath);
    m_marks->setRoomName(context.station.roomName());
    m_marks->setLocalImageRoot(dm.savePath().localImagePath);
    m_marks->setServerImageRoot(dm.savePath().serverImagePath);
    return *m_marks;
}

void RecordFeature::attach(FeatureContext &context)
{
    m_wiring->setDesktop(context.services.desktop);
    m_wiring->attach(context.window);
    context.provide(m_wiring.get());
    if (m_wiring->form())
        context.window.reportControls().add(m_wiring->form()->reportControls());
    RecordLifecycle *lifecycle = m_wiring->lifecycle();
    if (!lifecycle)
        return;
    context.provide(lifecycle);
    context.provide<RecordOpener>(lifecycle);

    // A created record takes the room's capture and writing marks as its variant says.
    RecordHooks &hooks = lifecycle->hooks();
    Station &station = context.station;
    hooks.SetCaptureMark = [this, &context, &station](qlonglong, const QString &csid) {
        if (const Status moved = marks(context).SetCaptureMark(csid, true); !moved)
            station.log().error(QStringLiteral("采集状态"), moved.error().logText());
    };
    hooks.SetWritingMark = [this, &context, &station](qlonglong, const QString &csid) {
        if (const Status moved = marks(context).SetWritingMark(csid, true); !moved)
            station.log().error(QStringLiteral("写报告状态"), moved.error().logText());
    };

    // A user switch: the shown record goes to the new user; then the examining doctor
    // and the doctor pickers follow the new user.
    RecordWiring *wiring = m_wiring.get();
    QObject::connect(&context.events, &StationEvents::userSwitched, lifecycle, [lifecycle](const TLoginQX &previous) {
        (void)lifecycle->handOverShown({previous.name, previous.number});
    });
    QObject::connect(&context.events, &StationEvents::userSettled, wiring, &RecordWiring::applyUser);
}

} // namespace sd
