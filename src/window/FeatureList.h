#pragma once

#include "window/StationFeature.h"

#include <memory>
#include <vector>

namespace sd {

// Every station feature, in the order they are prepared and attached.
std::vector<std::unique_ptr<StationFeature>> stationFeatures();

// Adds every feature's settings to registry, as the station's assembly does before the
// start-up (for tools and tests that make a window without the assembly).
void declareFeatureSettings(SettingsRegistry &registry);

} // namespace sd
