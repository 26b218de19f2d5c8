#pragma once

#include "capture/CaptureBackend.h"
#include "capture/CaptureSettings.h"

#include <memory>

namespace sd {

class CaptureBackendRegistry;
class Station;

// The back end of the configured card type, as the station starts it: demonstration
// mode gives the still picture; any other card type the back end the build registered
// for it (CaptureBackendRegistry). The result is not yet initialised. CaptureNotReady
// names a card type this build does not offer (the station then runs without video, and
// says so once).
Result<std::unique_ptr<CaptureBackend>> createCaptureBackend(const CaptureBackendRegistry &backends,
                                                             const CaptureSettings &settings, Station &station);

} // namespace sd
