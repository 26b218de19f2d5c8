#pragma once

#include "window/MainformServices.h"
#include "capture/SyntheticCaptureSource.h"
#include "support/FakePlatform.h"
#include "support/FakeSoundPlayer.h"

#include <QSize>

#include <memory>

namespace sd::test {

// The platform services of a whole station under test: fake hub, helper supervisor,
// desktop, share mounter and sound, and a synthetic 768x576 capture source. Lives as
// long as the StationAssembly that takes services().
struct FakeStationServices
{
    FakeIpcHub hub;
    FakeHelperSupervisor supervisor;
    FakeDesktopOpener desktop;
    FakeShareMounter mounter;
    FakeSoundPlayer sound;

    MainformServices services()
    {
        MainformServices result;
        result.ipcHub = &hub;
        result.supervisor = &supervisor;
        result.desktop = &desktop;
        result.shareMounter = &mounter;
        result.capture.sound = &sound;
        result.capture.createBackend = [] {
            return std::unique_ptr<CaptureBackend>(std::make_unique<SyntheticCaptureSource>(QSize(768, 576), 25));
        };
        return result;
    }
};

} // namespace sd::test
