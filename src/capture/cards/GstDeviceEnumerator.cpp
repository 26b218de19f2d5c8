/*
 * Lists video capture devices and installed encoders through GStreamer, returning empty lists when
 * GStreamer cannot be initialised. devices() runs a device monitor filtered to video sources. For
 * each device it takes the display name, the first path property it finds, and every caps
 * structure that carries a width and a height, kept as a size with its media type. It then asks
 * V4L2 for the inputs and standards of /dev/video nodes and sorts the result by path.
 * compressors() only checks which encoder factories are registered.
 */
#include "capture/cards/GstDeviceEnumerator.h"

#include "capture/V4l2Device.h"
#include "capture/cards/GstCaptureSource.h"

#include <gst/gst.h>

namespace sd {

QList<VideoDeviceInfo> GstDeviceEnumerator::devices()
{
    QList<VideoDeviceInfo> result;
    if (!GstCaptureSource::ensureGstreamer().ok())
        return result;
    GstDeviceMonitor *monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    // A monitor that fails to start yields no devices, and it is released before returning.
    if (!gst_device_monitor_start(monitor)) {
        gst_object_unref(monitor);
        return result;
    }
    GList *list = gst_device_monitor_get_devices(monitor);
    for (GList *item = list; item; item = item->next) {
        GstDevice *device = GST_DEVICE(item->data);
        VideoDeviceInfo info;
        gchar *name = gst_device_get_display_name(device);
        info.name = QString::fromUtf8(name);
        g_free(name);
        if (GstStructure *properties = gst_device_get_properties(device)) {
            // Device providers name the node under different keys, and the first key present wins.
            // A device with none of them keeps an empty path and gets no V4L2 inputs or standards.
            for (const char *key : {"device.path", "api.v4l2.path", "object.path"}) {
                if (const gchar *path = gst_structure_get_string(properties, key)) {
                    info.path = QString::fromUtf8(path);
                    break;
                }
            }
            gst_structure_free(properties);
        }
        if (GstCaps *caps = gst_device_get_caps(device)) {
            for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
                const GstStructure *structure = gst_caps_get_structure(caps, i);
                int width = 0;
                int height = 0;
                // Structures whose width or height is a range, or missing, fail the integer reads
                // and are skipped. The structure name goes with the size, so the pipeline can
                // later ask for that size in the same form.
                if (gst_structure_get_int(structure, "width", &width) && gst_structure_get_int(structure, "height", &height))
                    info.addSize(QSize(width, height), QString::fromUtf8(gst_structure_get_name(structure)));
            }
            gst_caps_unref(caps);
        }
        if (info.path.startsWith(QLatin1String("/dev/video"))) {
            info.inputs = V4l2Device::inputs(info.path);
            info.standards = V4l2Device::standards(info.path);
        }
        result.append(info);
    }
    // The list owns a reference to each device, and g_list_free_full drops them all together with
    // the list.
    g_list_free_full(list, gst_object_unref);
    gst_device_monitor_stop(monitor);
    gst_object_unref(monitor);
    sortByPath(result);
    return result;
}

QStringList GstDeviceEnumerator::compressors()
{
    QStringList result;
    if (!GstCaptureSource::ensureGstreamer().ok())
        return result;
    // A factory that is found means the element can be made. The reference from
    // gst_element_factory_find is released at once.
    for (const char *element : {"x264enc", "vp8enc", "theoraenc", "jpegenc"}) {
        if (GstElementFactory *factory = gst_element_factory_find(element)) {
            result.append(QString::fromLatin1(element));
            gst_object_unref(factory);
        }
    }
    return result;
}

} // namespace sd
