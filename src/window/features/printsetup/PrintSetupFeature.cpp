/*
 * Creates the title and format set-up, joins it to the record lifecycle when one exists, and
 * provides it both as itself and as the ReportChoice that printing reads.
 */
#include "window/features/printsetup/PrintSetupFeature.h"

#include "records/RecordLifecycle.h"
#include "window/features/printsetup/PrintSetupWiring.h"

#include <QMenu>

namespace sd {

void PrintSetupFeature::attach(FeatureContext &context)
{
    auto *printSetup = new PrintSetupWiring(context.window, context.station, context.services.desktop);
    if (RecordLifecycle *lifecycle = context.find<RecordLifecycle>())
        printSetup->joinRecord(*lifecycle);
    context.provide(printSetup);
    context.provide<ReportChoice>(printSetup);
}

} // namespace sd
