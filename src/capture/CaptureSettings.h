#pragma once

#include "capture/CaptureKeys.h"
#include "capture/CardType.h"
#include "capture/ImageCut.h"

#include "core/Result.h"

#include <QStringList>

namespace sd {

class TSystemParams;

// The capture settings (declared in CaptureKeys), read once at start-up from the settings store (the running
// capture path keeps them; the crop dialog and the menus update the copy in memory
// as well as the store).
struct CaptureSettings
{
    CardType cardType = CardType::VT220;
    int capacity = captureKeys().capacity.fallback();
    bool captureBeep = false;
    bool beepUseSpeaker = false;
    bool showCapturedTab = false;
    bool useFirstImagesForPrintSlots = false;
    bool autoCut = false;
    bool splitMode = false;
    ImageCut imageCut;                          // "/config/ImageCut"
    int captureDelayMs = captureKeys().captureDelayMs.fallback();
    int debounceMs = captureKeys().debounceMs.fallback();
    bool demo = false;
    bool hoverMagnifier = false;
    bool useOutImageFolder = false;
    bool footSwitchToBackground = false;

    // Values that could not be used (not a number, out of range) were replaced by
    // their defaults; problems says which, for the run-time log.
    static CaptureSettings read(TSystemParams &settings, QStringList *problems = nullptr);
};

// The test source of the demonstration station: GStreamer's moving colour bars. Only the
// demonstration station ("scripts/run", "sonodesk-admin init-station --demo") is given
// it ("/config/VideoGrabber" "S_GstSource"); a real station uses the chosen device.
QString demoTestSource();
// Sets the demonstration test source unless a source description is stored already, and
// saves config.xml.
Status useDemoTestSource(TSystemParams &settings);

} // namespace sd
