/*
 * Reads and writes the GStreamer source's stored choices and turns them into a pipeline
 * description. read() takes each index as 0 when it is missing or not a number. write() stores the
 * device by index, name and path, and everything else by index. pipeline() either uses the stored
 * source description as it is, or resolves a device through VideoDeviceChoice, checks its node and
 * asks for the chosen size in that size's format. It then appends the optional deinterlacer and a
 * BGRx tee with two branches: a leaky appsink for frames and a fakesink branch named for
 * recording.
 */
#include "capture/cards/GstSourceSettings.h"

#include "app/TSystemParams.h"
#include "capture/cards/GstSourceSettingGroup.h"
#include "capture/CaptureKeys.h"

namespace sd {

namespace {

// An index that is not a number reads as 0, as a missing one does.
int readIndex(TSystemParams &settings, const IntSetting &setting)
{
    return settings.read(setting).valueOr(0);
}

// A device path goes into the description quoted; only plain device node names are
// accepted, so nothing from the enumerator can add pipeline elements.
bool isPlainDevicePath(const QString &path)
{
    if (!path.startsWith(QLatin1String("/dev/")))
        return false;
    // Only letters, digits, '/', '_', '-' and '.' pass, so quotes, spaces and '!' are rejected.
    // For example, /dev/video0 passes, while /dev/../x passes this loop but fails the '..' check
    // below.
    for (QChar c : path) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('/') || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return false;
    }
    return !path.contains(QLatin1String(".."));
}

} // namespace

GstSourceSettings GstSourceSettings::read(TSystemParams &settings)
{
    const GstSourceSettingGroup &stored = GstSourceSettingGroup::instance();
    GstSourceSettings result;
    // Surrounding whitespace is trimmed, so a blank description means a device is used.
    result.sourceDescription = settings.read(captureKeys().sourceDescription).trimmed();
    result.deviceIndex = readIndex(settings, stored.deviceIndex);
    result.deviceName = settings.read(stored.deviceName);
    result.devicePath = settings.read(stored.devicePath);
    result.inputIndex = readIndex(settings, stored.inputIndex);
    result.sizeIndex = readIndex(settings, stored.sizeIndex);
    result.standardIndex = readIndex(settings, stored.standardIndex);
    result.compressorIndex = readIndex(settings, stored.compressorIndex);
    result.deinterlacing = readIndex(settings, stored.deinterlacing);
    return result;
}

void GstSourceSettings::rememberDevice(TSystemParams &settings, int index, const QString &name, const QString &path)
{
    const GstSourceSettingGroup &stored = GstSourceSettingGroup::instance();
    // Index, name and path are written together, so resolve() later gets all three to find the
    // device by.
    settings.write(stored.deviceIndex, index);
    settings.write(stored.deviceName, name);
    settings.write(stored.devicePath, path);
}

void GstSourceSettings::write(TSystemParams &settings) const
{
    const GstSourceSettingGroup &stored = GstSourceSettingGroup::instance();
    rememberDevice(settings, deviceIndex, deviceName, devicePath);
    settings.write(captureKeys().sourceDescription, sourceDescription);
    settings.write(stored.inputIndex, inputIndex);
    settings.write(stored.sizeIndex, sizeIndex);
    settings.write(stored.standardIndex, standardIndex);
    settings.write(stored.compressorIndex, compressorIndex);
    settings.write(stored.deinterlacing, deinterlacing);
}

QStringList GstSourceSettings::deinterlacingCaptions()
{
    return {QStringLiteral("禁用隔行信号"), QStringLiteral("使用半幅隔行信号"), QStringLiteral("全尺寸隔行信号"),
            QStringLiteral("DScaler逐行信号"), QStringLiteral("AviSynth去交错(必须安装AviSynth)"),
            QStringLiteral("FFDSHOW逐行信号")};
}

QString GstSourceSettings::deinterlaceMethod(int mode)
{
    // The nearest GStreamer methods to the former filters: half-size fields doubled,
    // full-size line interpolation, DScaler's greedy algorithm, motion-adaptive
    // TomsMoComp in place of an AviSynth script, and yadif (ffdshow's deinterlacer).
    switch (mode) {
    case 1:
        return QStringLiteral("scalerbob");
    case 2:
        return QStringLiteral("linear");
    case 3:
        return QStringLiteral("greedyh");
    case 4:
        return QStringLiteral("tomsmocomp");
    case 5:
        return QStringLiteral("yadif");
    // 0 and any unknown mode mean no deinterlacer.
    default:
        return {};
    }
}

Result<QString> GstSourceSettings::pipeline(const QList<VideoDeviceInfo> &devices, QStringList *corrections) const
{
    QString source;
    // A source description replaces the whole device part, with no node check and no size caps.
    if (!sourceDescription.isEmpty()) {
        source = sourceDescription;
    } else {
        const VideoDeviceChoice choice = VideoDeviceChoice::resolve(devices, deviceIndex, deviceName, devicePath,
                                                                    sizeIndex, inputIndex, standardIndex);
        // Corrections are passed on even when no device is found.
        if (corrections)
            corrections->append(choice.corrections);
        if (choice.device < 0)
            return makeError(ErrorCode::CaptureDeviceMissing, QStringLiteral("no video device"));
        // When choice.device is not negative, it is an index into devices.
        const QString path = devices.at(choice.device).path;
        if (!isPlainDevicePath(path))
            return makeError(ErrorCode::CaptureDeviceMissing, QStringLiteral("unusable device path \"%1\"").arg(path));
        source = QStringLiteral("v4l2src device=\"%1\"").arg(path);
        if (choice.size.isValid()) {
            // The caps the device offers the size in: MJPEG-only sizes are decoded here,
            // asking them as raw video would fail to negotiate.
            const bool jpeg = choice.format == VideoDeviceInfo::jpegFormat();
            // For example, a 640x480 size offered only as JPEG gives the JPEG caps with
            // width=640,height=480, followed by jpegdec.
            source += QStringLiteral(" ! %1,width=%2,height=%3")
                          .arg(jpeg ? VideoDeviceInfo::jpegFormat() : VideoDeviceInfo::rawFormat())
                          .arg(choice.size.width())
                          .arg(choice.size.height());
            if (jpeg)
                source += QStringLiteral(" ! jpegdec");
        }
    }
    QString description = source;
    const QString method = deinterlaceMethod(deinterlacing);
    // The deinterlacer gets its own videoconvert in front, so the format can be converted to one
    // it accepts.
    if (!method.isEmpty())
        description += QStringLiteral(" ! videoconvert ! deinterlace method=%1").arg(method);
    // Each branch sits behind a leaky two-buffer queue that drops data when full instead of
    // blocking. The appsink keeps one buffer and drops older ones, and does not sync to the clock.
    description += QStringLiteral(
        " ! videoconvert ! video/x-raw,format=BGRx ! tee name=sd_tee"
        " sd_tee. ! queue leaky=downstream max-size-buffers=2 ! appsink name=sd_frames max-buffers=1 drop=true sync=false"
        " sd_tee. ! queue leaky=downstream max-size-buffers=2 ! fakesink name=sd_record sync=false async=false");
    return description;
}

} // namespace sd
