#include "app/ToolbarRules.h"

#include "app/StartupSettings.h"

namespace sd {

ToolbarRules ToolbarRules::decide(const StartupSettings &settings, bool historyExists, bool cardiacExists,
                                  bool obstetricExists)
{
    ToolbarRules rules;
    rules.history = historyExists && settings.toolbarHistory;
    rules.cardiac = cardiacExists && settings.toolbarCardiac;
    // Kept as stations know it: the obstetric button shows even when its program is missing.
    rules.obstetric = !(obstetricExists && !settings.toolbarObstetric);
    rules.measurement = settings.toolbarMeasurement;
    rules.exit = settings.toolbarExit;
    return rules;
}

} // namespace sd
