/*
 * Creates the today-list wiring under the window, then provides its controller and hands it a
 * RecordOpener if an earlier feature provided one.
 */
#include "window/features/todaylist/TodayListFeature.h"

#include "records/RecordOpener.h"
#include "records/TodayListController.h"
#include "window/features/todaylist/TodayListWiring.h"

namespace sd {

void TodayListFeature::attach(FeatureContext &context)
{
    m_wiring = new TodayListWiring(context.station, context.window);
    TodayListController *controller = m_wiring->controller();
    // A missing data module leaves the controller null, and then nothing is provided.
    if (!controller)
        return;
    context.provide(controller);
    if (RecordOpener *opener = context.find<RecordOpener>())
        controller->setOpener(opener);
}

} // namespace sd
