#include "app/ToolbarRules.h"

#include "app/StartupSettings.h"
#include "app/StationKeys.h"

namespace sd {

ToolbarRules ToolbarRules::decide(const StartupSettings &settings, bool historyExists, bool cardiacExists,
                                  bool obstetricExists)
{
    ToolbarRules rules;
    const StationKeys &keys = stationKeys();
    rules.history = historyExists && settings.value(keys.toolbarHistory);
    rules.cardiac = cardiacExists && settings.value(keys.toolbarCardiac);
    // Kept as stations know it: the obstetric button shows even when its program is missing.
    rules.obstetric = !(obstetricExists && !settings.value(keys.toolbarObstetric));
    rules.measurement = settings.value(keys.toolbarMeasurement);
    rules.exit = settings.value(keys.toolbarExit);
    return rules;
}

} // namespace sd
