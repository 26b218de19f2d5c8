#pragma once

#include "app/StationSteps.h"
#include "window/CaptureHooks.h"
#include "window/WindowPhases.h"

namespace sd {

class DesktopOpener;
class HelperSupervisor;
class IpcHub;
class ShareMounter;

// The operating-system services and feature hooks the main window works with. The
// station passes the real ones (StationStartup); tests pass fakes. Not owned by the
// window; they outlive it.
struct MainformServices
{
    IpcHub *ipcHub = nullptr;
    HelperSupervisor *supervisor = nullptr;
    DesktopOpener *desktop = nullptr;
    ShareMounter *shareMounter = nullptr;
    ShutdownSteps shutdown;
    CaptureHooks capture;
    // What features run at the window's creation, show and destruction steps.
    WindowPhases phases;
};

} // namespace sd
