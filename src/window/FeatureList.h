#pragma once

#include "window/StationFeature.h"

#include <memory>
#include <vector>

namespace sd {

// Every station feature, in the order they are prepared and attached.
std::vector<std::unique_ptr<StationFeature>> stationFeatures();

} // namespace sd
