#include "capture/CaptureSettings.h"

#include "app/TSystemParams.h"

namespace sd {

CaptureSettings CaptureSettings::read(TSystemParams &settings, QStringList *problems)
{
    auto integer = [&](const QString &section, const QString &key, int fallback, int minimum, int maximum) {
        const Result<int> value = settings.ReadInteger(section, key, fallback);
        if (!value.ok()) {
            if (problems)
                problems->append(value.error().logText());
            return fallback;
        }
        if (value.value() < minimum || value.value() > maximum) {
            if (problems)
                problems->append(QStringLiteral("%1 %2 = %3 out of %4..%5, using %6")
                                     .arg(section, key)
                                     .arg(value.value())
                                     .arg(minimum)
                                     .arg(maximum)
                                     .arg(fallback));
            return fallback;
        }
        return value.value();
    };

    CaptureSettings result;
    const int type = integer(QStringLiteral("/config/VideoCard"), QStringLiteral("type"), 0, 0, 5);
    result.cardType = static_cast<CardType>(type);
    result.capacity = integer(QStringLiteral("/config/Capture"), QStringLiteral("capcont"), 40, 1, 100000);
    result.captureBeep = settings.ReadBool(QStringLiteral("/config/Capture"), QStringLiteral("Cap_Beep"), false);
    result.beepUseSpeaker = settings.ReadBool(QStringLiteral("/config/Capture"), QStringLiteral("B_BeepUseSpeaker"), false);
    result.showCapturedTab = settings.ReadBool(QStringLiteral("/config/MainForm"), QStringLiteral("B_AfterCap_ts_capSshow"), false);
    result.useFirstImagesForPrintSlots = settings.ReadBool(QStringLiteral("/config/report"), QStringLiteral("B_useFirstImgToPrintBox"), false);
    result.autoCut = settings.ReadBool(QStringLiteral("/config/PrtImageCut"), QStringLiteral("Autocut"), false);
    result.splitMode = settings.ReadBool(QStringLiteral("/config/WriteReport"), QStringLiteral("B_capRptStatusSplite"), false);
    result.imageCut = ImageCut::read(settings);
    result.captureDelayMs = integer(QStringLiteral("/config/video"), QStringLiteral("ds_iCapDelay"), 800, 0, 60000);
    result.debounceMs = integer(QStringLiteral("/config/Capture"), QStringLiteral("I_CapDebounce"), 300, 0, 10000);
    result.demo = settings.ReadBool(QStringLiteral("/config/Application"), QStringLiteral("Demo"), false);
    result.hoverMagnifier = settings.ReadBool(QStringLiteral("/config/part"), QStringLiteral("B_useImgDongTaiFanda"), false);
    result.useOutImageFolder = settings.ReadBool(QStringLiteral("/config/pacs"), QStringLiteral("B_UseOutImgDir"), false);
    result.footSwitchToBackground = settings.ReadBool(QStringLiteral("/config/Capture"), QStringLiteral("FootSwichHouTai"), false);
    return result;
}

QString demoTestSource()
{
    return QStringLiteral("videotestsrc is-live=true pattern=smpte horizontal-speed=2");
}

Status useDemoTestSource(TSystemParams &settings)
{
    const QString grabber = QStringLiteral("/config/VideoGrabber");
    const QString key = QStringLiteral("S_GstSource");
    if (!settings.ReadString(grabber, key, QString()).trimmed().isEmpty())
        return {};
    settings.WriteString(grabber, key, demoTestSource());
    return settings.Save();
}

} // namespace sd
