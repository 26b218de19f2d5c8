/*
 * Applies stored device settings to the devices present. sortByPath fixes the list order, and
 * addSize builds each device's sizes with their media types. resolve picks one device by path,
 * name or index, then clamps the size, input and standard indexes against that device, noting each
 * change in corrections.
 */
#include "capture/cards/VideoDeviceChoice.h"

#include <algorithm>
#include <utility>

namespace sd {

namespace {

// Returns index unchanged when it lies in 0..count-1, and returns -1 only when count is zero or
// less. Otherwise it clamps to the nearer end and records the change: index 7 with count 3 gives 2
// and "size index 7 out of 0..2, using 2".
int clampIndex(int index, qsizetype count, const QString &what, QStringList &corrections)
{
    if (count <= 0)
        return -1;
    if (index >= 0 && index < count)
        return index;
    const int clamped = index < 0 ? 0 : int(count - 1);
    corrections.append(QStringLiteral("%1 index %2 out of 0..%3, using %4").arg(what).arg(index).arg(count - 1).arg(clamped));
    return clamped;
}

// "/dev/video10" -> ("/dev/video", 10): the node number compared as a number.
std::pair<QString, qlonglong> pathKey(const QString &path)
{
    // Walks back over the trailing digits. A path with none gets number -1, so it sorts before the
    // numbered nodes of the same prefix.
    qsizetype digits = path.size();
    while (digits > 0 && path.at(digits - 1).isDigit())
        --digits;
    bool ok = false;
    const qlonglong number = path.mid(digits).toLongLong(&ok);
    return {path.left(digits), ok ? number : -1};
}

} // namespace

void VideoDeviceInfo::addSize(QSize size, const QString &format)
{
    if (format != rawFormat() && format != jpegFormat())
        return;
    // Sizes added earlier without a format entry count as raw, so the list is padded first to stay
    // aligned index by index with sizes.
    while (sizeFormats.size() < sizes.size())
        sizeFormats.append(rawFormat());
    const qsizetype at = sizes.indexOf(size);
    if (at < 0) {
        sizes.append(size);
        sizeFormats.append(format);
    } else if (format == rawFormat()) {
        sizeFormats[at] = rawFormat();
    }
}

void sortByPath(QList<VideoDeviceInfo> &devices)
{
    // Pairs compare the prefix, then the number. stable_sort keeps the enumerator's order among
    // equal keys.
    std::stable_sort(devices.begin(), devices.end(), [](const VideoDeviceInfo &a, const VideoDeviceInfo &b) {
        return pathKey(a.path) < pathKey(b.path);
    });
}

VideoDeviceChoice VideoDeviceChoice::resolve(const QList<VideoDeviceInfo> &devices, int deviceIndex,
                                             const QString &deviceName, const QString &devicePath, int sizeIndex,
                                             int inputIndex, int standardIndex)
{
    VideoDeviceChoice choice;
    if (devices.isEmpty()) {
        choice.corrections.append(QStringLiteral("no video device present"));
        return choice;
    }
    int byName = -1;
    // A path match counts only when the stored name agrees or none is stored.
    if (!devicePath.isEmpty()) {
        for (int i = 0; i < devices.size() && byName < 0; ++i) {
            if (devices.at(i).path == devicePath && (deviceName.isEmpty() || devices.at(i).name == deviceName))
                byName = i;
        }
    }
    // Of several devices of the stored name, the one at the stored index.
    if (byName < 0 && !deviceName.isEmpty() && deviceIndex >= 0 && deviceIndex < devices.size()
        && devices.at(deviceIndex).name == deviceName)
        byName = deviceIndex;
    if (byName < 0 && !deviceName.isEmpty()) {
        for (int i = 0; i < devices.size() && byName < 0; ++i) {
            if (devices.at(i).name == deviceName)
                byName = i;
        }
    }
    if (byName >= 0) {
        if (byName != deviceIndex)
            choice.corrections.append(QStringLiteral("device \"%1\" found at index %2 (stored %3)").arg(deviceName).arg(byName).arg(deviceIndex));
        choice.device = byName;
    } else {
        choice.device = clampIndex(deviceIndex, devices.size(), QStringLiteral("device"), choice.corrections);
    }
    // With a non-empty list clampIndex cannot return -1, so choice.device is a valid index here.
    const VideoDeviceInfo &device = devices.at(choice.device);
    const int size = clampIndex(sizeIndex, device.sizes.size(), QStringLiteral("size"), choice.corrections);
    if (size >= 0) {
        choice.size = device.sizes.at(size);
        choice.format = device.formatOf(size);
    }
    // No listed inputs means one implicit input, so -1 becomes 0. standard stays -1 when none are
    // offered.
    choice.input = qMax(0, clampIndex(inputIndex, device.inputs.size(), QStringLiteral("input"), choice.corrections));
    choice.standard = clampIndex(standardIndex, device.standards.size(), QStringLiteral("standard"), choice.corrections);
    return choice;
}

} // namespace sd
