#pragma once

#include "capture/cards/VideoDeviceChoice.h"
#include "core/Result.h"

#include <QString>
#include <QStringList>

namespace sd {

class TSystemParams;

// What the GStreamer back end reads from the settings store, through the declarations
// of GstSourceSettingGroup (the keys below are the stored ones).
struct GstSourceSettings
{
    // "/config/VideoGrabber" "S_GstSource": a GStreamer source description used instead
    // of a device ("videotestsrc is-live=true pattern=smpte", a file or network source,
    // optionally with caps: "videotestsrc ! video/x-raw,width=768,height=576"). Written
    // by the station's administrator like every other setting; empty: the chosen device.
    QString sourceDescription;
    int deviceIndex = 0;      // "/config/video" "ds_VideoSourceIndex"
    QString deviceName;       // "/config/VideoGrabber" "VideoSourceName"
    QString devicePath;       // "/config/VideoGrabber" "VideoSourcePath" ("/dev/video0")
    int inputIndex = 0;       // "/config/video" "ds_VideoInputIndex"
    int sizeIndex = 0;        // "/config/video" "ds_VideoSizeIndex"
    int standardIndex = 0;    // "/config/video" "ds_videoStandardIndex"
    int compressorIndex = 0;  // "/config/video" "ds_videocompressIndex" (recording)
    int deinterlacing = 0;    // "/config/video" "dvsg_video_deinterlacing", 0..5

    static GstSourceSettings read(TSystemParams &settings);
    // Stores the chosen device's name and node beside its index, so that the device is
    // found again when the order of devices changes, and told apart from an identical
    // one.
    static void rememberDevice(TSystemParams &settings, int index, const QString &name, const QString &path);
    // Writes every choice above in memory (the caller saves): the device as
    // rememberDevice does, the source description (empty: the chosen device) and the
    // indexes.
    void write(TSystemParams &settings) const;

    // The deinterlacing captions of the settings dialog, index 0..5.
    static QStringList deinterlacingCaptions();
    // The GStreamer deinterlace method for a mode; empty for 0 (off) and unknown modes.
    static QString deinterlaceMethod(int mode);

    // The whole pipeline: source (description or v4l2src of the chosen device), caps
    // for the chosen size in its format (MJPEG sizes decoded by jpegdec), deinterlacing, conversion to BGRx and a tee with the frame
    // branch (appsink "sd_frames") and the recording branch (fakesink "sd_record" until
    // a recorder takes it). CaptureDeviceMissing when neither a description nor a
    // device is there.
    Result<QString> pipeline(const QList<VideoDeviceInfo> &devices, QStringList *corrections) const;
};

} // namespace sd
