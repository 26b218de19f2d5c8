/*
 * Builds the in-memory capture settings from the settings store, and stores a GStreamer test
 * source for the demonstration station. Integers go through a checked read that falls back to each
 * setting's default and can record a problem line; booleans are taken as read.
 */
#include "capture/CaptureSettings.h"

#include "app/StationKeys.h"
#include "app/TSystemParams.h"
#include "capture/CaptureKeys.h"

namespace sd {

CaptureSettings CaptureSettings::read(TSystemParams &settings, QStringList *problems)
{
    // A value that is not a number, or out of its range, is reported and the default
    // used: capture still starts.
    auto integer = [&](const IntSetting &setting) {
        // A failed read yields its error text plus the fallback. For example, a stored capacity of
        // 0, below the range 1..100000, is reported and 40 is used.
        const Result<int> value = settings.read(setting);
        if (!value.ok()) {
            if (problems)
                problems->append(value.error().logText() + QStringLiteral(", using %1").arg(setting.fallback()));
            return setting.fallback();
        }
        return value.value();
    };

    const CaptureKeys &keys = captureKeys();
    CaptureSettings result;
    // The cast does not check the enum itself; the setting's range 0..5 keeps the value among
    // CardType's enumerators.
    result.cardType = static_cast<CardType>(integer(keys.cardType));
    result.capacity = integer(keys.capacity);
    result.captureBeep = settings.read(keys.captureBeep);
    result.beepUseSpeaker = settings.read(keys.beepUseSpeaker);
    result.showCapturedTab = settings.read(keys.showCapturedTab);
    result.useFirstImagesForPrintSlots = settings.read(keys.useFirstImagesForPrintSlots);
    result.autoCut = settings.read(keys.printImageAutoCut);
    result.splitMode = settings.read(keys.splitMode);
    result.imageCut = ImageCut::read(settings);
    result.captureDelayMs = integer(keys.captureDelayMs);
    result.debounceMs = integer(keys.debounceMs);
    result.demo = settings.read(stationKeys().demo);
    result.hoverMagnifier = settings.read(keys.hoverMagnifier);
    result.useOutImageFolder = settings.read(stationKeys().useOutImageDir);
    result.footSwitchToBackground = settings.read(keys.footSwitchToBackground);
    return result;
}

QString demoTestSource()
{
    return QStringLiteral("videotestsrc is-live=true pattern=smpte horizontal-speed=2");
}

Status useDemoTestSource(TSystemParams &settings)
{
    const TextSetting &source = captureKeys().sourceDescription;
    // A stored non-blank description wins, so a station's own source is never overwritten and
    // nothing is saved.
    if (!settings.read(source).trimmed().isEmpty())
        return {};
    // The save runs only after a successful write.
    if (Status written = settings.write(source, demoTestSource()); !written)
        return written;
    return settings.Save();
}

} // namespace sd
