#pragma once

#include "capture/CardType.h"
#include "capture/ImageCut.h"

#include "core/Result.h"

#include <QStringList>

namespace sd {

class TSystemParams;

// The capture settings, read once at start-up from the settings store (the running
// capture path keeps them; the crop dialog and the menus update the copy in memory
// as well as the store).
struct CaptureSettings
{
    CardType cardType = CardType::VT220;        // "/config/VideoCard" "type"
    int capacity = 40;                          // "/config/Capture" "capcont"
    bool captureBeep = false;                   // "/config/Capture" "Cap_Beep"
    bool beepUseSpeaker = false;                // "/config/Capture" "B_BeepUseSpeaker"
    bool showCapturedTab = false;               // "/config/MainForm" "B_AfterCap_ts_capSshow"
    bool useFirstImagesForPrintSlots = false;   // "/config/report" "B_useFirstImgToPrintBox"
    bool autoCut = false;                       // "/config/PrtImageCut" "Autocut"
    bool splitMode = false;                     // "/config/WriteReport" "B_capRptStatusSplite"
    ImageCut imageCut;                          // "/config/ImageCut"
    int captureDelayMs = 800;                   // "/config/video" "ds_iCapDelay"
    int debounceMs = 300;                       // "/config/Capture" "I_CapDebounce"
    bool demo = false;                          // "/config/Application" "Demo"
    bool hoverMagnifier = false;                // "/config/part" "B_useImgDongTaiFanda"
    bool useOutImageFolder = false;             // "/config/pacs" "B_UseOutImgDir"
    bool footSwitchToBackground = false;        // "/config/Capture" "FootSwichHouTai"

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
