/*
 * Adds the examination record to the station. Its settings keys are registered. prepare builds the
 * RecordWiring and hands it the start-up and shutdown steps. attach, which needs prepare to have
 * run first, puts the wiring into the window and offers the wiring and its lifecycle to other
 * features. It adds the patient form's report controls, with the two doctor pickers tied to the
 * user's rights. It also moves the room's capture and writing marks onto new records and follows
 * user switches.
 */
#include "window/features/records/RecordFeature.h"

#include "app/Station.h"
#include "records/CurrentExamination.h"
#include "records/RecordLifecycle.h"
#include "records/RoomMarks.h"
#include "records/TPatientForm.h"
#include "window/ReportControls.h"
#include "window/StationEvents.h"
#include "window/StationRoomMarks.h"
#include "window/Tmainform.h"
#include "window/features/records/RecordWiring.h"
#include "records/RecordKeys.h"
#include "app/SettingDeclarations.h"

namespace sd {

void RecordFeature::declareSettings(SettingsRegistry &registry) const
{
    registry.add(recordKeys());
}

RecordFeature::RecordFeature() = default;
RecordFeature::~RecordFeature() = default;

void RecordFeature::prepare(FeaturePreparation &preparation)
{
    // The hooks filled here run later, at start-up and exit, and check by themselves whether a
    // lifecycle was ever built.
    m_wiring = std::make_unique<RecordWiring>(preparation.station, preparation.examination);
    m_wiring->fillHooks(preparation.startup, preparation.shutdown);
}

void RecordFeature::attach(FeatureContext &context)
{
    // The desktop must be set before the lock pane can open the image folder on a double click.
    m_wiring->setDesktop(context.services.desktop);
    m_wiring->attach(context.window);
    context.provide(m_wiring.get());
    // A form exists only when attach found a data module. Otherwise no controls are added.
    if (TPatientForm *form = m_wiring->form()) {
        ReportControls &controls = context.window.reportControls();
        controls.add(form->reportControls());
        // The doctor pickers also follow the user's rights (RecordWiring::applyUser
        // refreshes them for a new user).
        const TLoginQX &user = context.station.user();
        // The conditions read the user's flag on each refresh, not once here.
        controls.add(form->field(QStringLiteral("jianchadoc")),
                     [&user] { return user.B_ChangeJianChaDocNameOnEditEditReport; });
        controls.add(form->field(QStringLiteral("shenhedoc")),
                     [&user] { return user.B_ChangeSheHeDocNameOnEditEditReport; });
    }
    RecordLifecycle *lifecycle = m_wiring->lifecycle();
    // Without a lifecycle, which needs a data module, nothing else is provided or connected.
    if (!lifecycle)
        return;
    context.provide(lifecycle);
    context.provide<RecordOpener>(lifecycle);

    // A created record takes the room's capture and writing marks as its variant says.
    RecordHooks &hooks = lifecycle->hooks();
    Station &station = context.station;
    StationRoomMarks &marks = context.roomMarks;
    // A mark that cannot be moved is only logged. The record is created anyway.
    hooks.SetCaptureMark = [&marks, &station](qlonglong, const QString &csid) {
        if (const Status moved = marks.current().SetCaptureMark(csid, true); !moved)
            station.log().error(QStringLiteral("采集状态"), moved.error().logText());
    };
    hooks.SetWritingMark = [&marks, &station](qlonglong, const QString &csid) {
        if (const Status moved = marks.current().SetWritingMark(csid, true); !moved)
            station.log().error(QStringLiteral("写报告状态"), moved.error().logText());
    };

    // A user switch: the shown record goes to the new user; then the examining doctor
    // and the doctor pickers follow the new user.
    RecordWiring *wiring = m_wiring.get();
    // The previous user's name and number tell the lifecycle whose shown record is handed over.
    // The result is dropped.
    QObject::connect(&context.events, &StationEvents::userSwitched, lifecycle, [lifecycle](const TLoginQX &previous) {
        (void)lifecycle->handOverShown({previous.name, previous.number});
    });
    QObject::connect(&context.events, &StationEvents::userSettled, wiring, &RecordWiring::applyUser);
}

} // namespace sd
