#include "capture/cards/VideoDeviceChoice.h"

namespace sd {

namespace {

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

} // namespace

VideoDeviceChoice VideoDeviceChoice::resolve(const QList<VideoDeviceInfo> &devices, int deviceIndex,
                                             const QString &deviceName, int sizeIndex, int inputIndex,
                                             int standardIndex)
{
    VideoDeviceChoice choice;
    if (devices.isEmpty()) {
        choice.corrections.append(QStringLiteral("no video device present"));
        return choice;
    }
    int byName = -1;
    if (!deviceName.isEmpty()) {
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
    const VideoDeviceInfo &device = devices.at(choice.device);
    const int size = clampIndex(sizeIndex, device.sizes.size(), QStringLiteral("size"), choice.corrections);
    if (size >= 0)
        choice.size = device.sizes.at(size);
    choice.input = qMax(0, clampIndex(inputIndex, device.inputs.size(), QStringLiteral("input"), choice.corrections));
    choice.standard = clampIndex(standardIndex, device.standards.size(), QStringLiteral("standard"), choice.corrections);
    return choice;
}

} // namespace sd
