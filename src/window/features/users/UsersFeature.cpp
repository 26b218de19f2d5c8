/*
 * Builds the UserCommands object, passes it the record lifecycle if any, and forwards a switch to
 * StationEvents: userChanged becomes userSwitched with the previous user, and userSwitched becomes
 * userSettled without the name.
 */
#include "window/features/users/UsersFeature.h"

#include "records/RecordLifecycle.h"
#include "window/StationEvents.h"
#include "window/features/users/UserCommands.h"

namespace sd {

void UsersFeature::attach(FeatureContext &context)
{
    auto *commands = new UserCommands(context.window, context.station, context.users);
    commands->setRecordLifecycle(context.find<RecordLifecycle>());
    StationEvents *events = &context.events;
    QObject::connect(commands, &UserCommands::userChanged, events, &StationEvents::userSwitched);
    QObject::connect(commands, &UserCommands::userSwitched, events, [events] { Q_EMIT events->userSettled(); });
    context.provide(commands);
}

} // namespace sd
