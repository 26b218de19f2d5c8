#include "window/features/users/UsersFeature.h"

#include "app/Station.h"
#include "records/RecordLifecycle.h"
#include "window/StationEvents.h"
#include "window/features/users/UserCommands.h"

namespace sd {

void UsersFeature::attach(FeatureContext &context)
{
    UserCommands::Hooks hooks;
    Station &station = context.station;
    RecordLifecycle *lifecycle = context.find<RecordLifecycle>();
    // The switch window asks whether the shown record's report is out and who saved it.
    hooks.shownRecord = [&station, lifecycle] {
        UserAccounts::ShownRecord shown;
        if (!lifecycle)
            return shown;
        const Result<ReportMark> mark = lifecycle->shownReportMark();
        if (!mark) {
            // Unknown state: treated as reported by someone else, so the switch is refused
            // rather than a printed record changing hands unchecked.
            station.log().error(QStringLiteral("切换用户"), mark.error().logText());
            shown.reported = true;
            shown.docGH = QStringLiteral("?");
            return shown;
        }
        shown.reported = mark.value().reported;
        shown.docGH = mark.value().savedByNumber;
        return shown;
    };
    StationEvents *events = &context.events;
    hooks.userSwitched = [events](const TLoginQX &previous, const TLoginQX &) { Q_EMIT events->userSwitched(previous); };
    auto *commands = new UserCommands(context.window, station, context.users, std::move(hooks));
    QObject::connect(commands, &UserCommands::userSwitched, events, [events] { Q_EMIT events->userSettled(); });
    context.provide(commands);
}

} // namespace sd
