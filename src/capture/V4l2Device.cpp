/*
 * Opens a V4L2 device node and talks to it through ioctl calls. The free functions list and select
 * video inputs and analog standards, and each one opens the node only for its own call through the
 * Node guard. V4l2VideoControls instead keeps one descriptor open for its whole lifetime and maps
 * each property number to a value control and an optional automatic-mode control. Every request
 * goes through xioctl, so a call interrupted by a signal is retried. A node that cannot be opened,
 * or a control that cannot be queried, gives an empty list or an unsupported state; a refused
 * selection or write returns an error built from errno.
 */
#include "capture/V4l2Device.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace sd {

namespace {

// ioctl retried on EINTR, as the V4L2 documentation asks.
int xioctl(int fd, unsigned long request, void *argument)
{
    int result;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result;
}

// One open device node for the duration of a call.
class Node
{
public:
    explicit Node(const QString &path)
    {
        // Only paths under /dev/ are opened; any other path leaves the descriptor at -1, which
        // every caller answers with an empty result. O_CLOEXEC keeps the descriptor out of
        // processes started with exec.
        if (path.startsWith(QLatin1String("/dev/")))
            m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    ~Node()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copying is deleted so that the descriptor is closed exactly once, by the one guard that
    // opened it.
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

// V4L2 name fields are fixed-size byte arrays that need not be NUL-terminated when full; strnlen
// caps the length at the array size, so the conversion never reads past the array.
QString text(const __u8 *name, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(name), int(strnlen(reinterpret_cast<const char *>(name), size)));
}

// Must run right after the failing call, before anything else can overwrite errno; the message
// reads like "/dev/video0: input 2: " followed by the system's reason.
Error systemError(const QString &what)
{
    return makeError(ErrorCode::VideoControlFailed, what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
}

struct ControlIds
{
    __u32 value = 0;
    // An id of 0 makes queryControl return false without an ioctl, so such properties report no
    // automatic mode.
    __u32 automatic = 0; // 0: none
};

ControlIds controlIds(int property)
{
    switch (property) {
    case VideoControls::Brightness:
        return {V4L2_CID_BRIGHTNESS, V4L2_CID_AUTOBRIGHTNESS};
    case VideoControls::Contrast:
        return {V4L2_CID_CONTRAST, 0};
    case VideoControls::Hue:
        return {V4L2_CID_HUE, V4L2_CID_HUE_AUTO};
    case VideoControls::Saturation:
        return {V4L2_CID_SATURATION, 0};
    case VideoControls::Sharpness:
        return {V4L2_CID_SHARPNESS, 0};
    case VideoControls::Gamma:
        return {V4L2_CID_GAMMA, 0};
    case VideoControls::WhiteBalance:
        return {V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CID_AUTO_WHITE_BALANCE};
    case VideoControls::Gain:
        return {V4L2_CID_GAIN, V4L2_CID_AUTOGAIN};
    default:
        // Unknown numbers (6, 8 and anything outside the enum) get both ids 0, so query reports
        // them unsupported and set fails with "not offered".
        return {};
    }
}

bool queryControl(int fd, __u32 id, v4l2_queryctrl &out)
{
    std::memset(&out, 0, sizeof out);
    out.id = id;
    // A control that the driver lists but flags as disabled counts as absent.
    return id != 0 && xioctl(fd, VIDIOC_QUERYCTRL, &out) == 0 && !(out.flags & V4L2_CTRL_FLAG_DISABLED);
}

bool getControl(int fd, __u32 id, int &value)
{
    v4l2_control control{};
    control.id = id;
    if (xioctl(fd, VIDIOC_G_CTRL, &control) != 0)
        return false;
    value = control.value;
    return true;
}

bool setControl(int fd, __u32 id, int value)
{
    v4l2_control control{};
    control.id = id;
    control.value = value;
    return xioctl(fd, VIDIOC_S_CTRL, &control) == 0;
}

} // namespace

QStringList V4l2Device::inputs(const QString &path)
{
    QStringList result;
    Node node(path);
    if (node.fd() < 0)
        return result;
    // The list ends at the first index the driver rejects; the cap of 64 bounds the loop for a
    // driver that never refuses.
    for (__u32 index = 0; index < 64; ++index) {
        v4l2_input input{};
        input.index = index;
        if (xioctl(node.fd(), VIDIOC_ENUMINPUT, &input) != 0)
            break;
        result.append(text(input.name, sizeof input.name));
    }
    return result;
}

QStringList V4l2Device::standards(const QString &path)
{
    QStringList result;
    Node node(path);
    if (node.fd() < 0)
        return result;
    for (__u32 index = 0; index < 128; ++index) {
        v4l2_standard standard{};
        standard.index = index;
        if (xioctl(node.fd(), VIDIOC_ENUMSTD, &standard) != 0)
            break;
        result.append(text(standard.name, sizeof standard.name));
    }
    return result;
}

Status V4l2Device::selectInput(const QString &path, int index)
{
    // With one input or none there is nothing to choose, so the call succeeds without selecting;
    // the enumeration opens the node once before the guard below opens it again.
    if (inputs(path).size() <= 1 || index < 0)
        return {};
    Node node(path);
    int value = index;
    if (node.fd() < 0 || xioctl(node.fd(), VIDIOC_S_INPUT, &value) != 0)
        return systemError(QStringLiteral("%1: input %2").arg(path).arg(index));
    return {};
}

Status V4l2Device::selectStandard(const QString &path, int index)
{
    Node node(path);
    if (node.fd() < 0 || index < 0)
        return {};
    v4l2_standard standard{};
    standard.index = __u32(index);
    // The index becomes the standard's id by enumerating it. An index past the end, or a device
    // with no standards, counts as nothing to select.
    if (xioctl(node.fd(), VIDIOC_ENUMSTD, &standard) != 0)
        return {}; // no standards: a digital source
    v4l2_std_id id = standard.id;
    if (xioctl(node.fd(), VIDIOC_S_STD, &id) != 0)
        return systemError(QStringLiteral("%1: standard %2").arg(path).arg(index));
    return {};
}

V4l2VideoControls::V4l2VideoControls(const QString &path)
    : m_path(path)
{
    if (path.startsWith(QLatin1String("/dev/")))
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

V4l2VideoControls::~V4l2VideoControls()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

VideoControlState V4l2VideoControls::query(int property)
{
    VideoControlState state;
    const ControlIds ids = controlIds(property);
    v4l2_queryctrl info;
    if (m_fd < 0 || !queryControl(m_fd, ids.value, info))
        return state;
    state.supported = true;
    state.minimum = info.minimum;
    state.maximum = info.maximum;
    state.step = int(info.step);
    state.defaultValue = info.default_value;
    state.value = info.default_value;
    // If reading the current value fails, value keeps the default, so the dialog still shows a
    // position inside the range.
    getControl(m_fd, ids.value, state.value);
    v4l2_queryctrl autoInfo;
    // For contrast, saturation, sharpness and gamma the automatic id is 0, so autoSupported stays
    // false.
    if (queryControl(m_fd, ids.automatic, autoInfo)) {
        state.autoSupported = true;
        int automatic = 0;
        if (getControl(m_fd, ids.automatic, automatic))
            state.automatic = automatic != 0;
    }
    return state;
}

Status V4l2VideoControls::set(int property, bool automatic, int value, bool resetToDefault)
{
    const ControlIds ids = controlIds(property);
    v4l2_queryctrl info;
    if (m_fd < 0 || !queryControl(m_fd, ids.value, info))
        return makeError(ErrorCode::VideoControlFailed, QStringLiteral("%1: control %2 not offered").arg(m_path).arg(property));
    v4l2_queryctrl autoInfo;
    // The automatic mode is written first, both when switching it on and when switching it off, so
    // that a manual value below is written only after automatic has been turned off.
    if (queryControl(m_fd, ids.automatic, autoInfo) && !setControl(m_fd, ids.automatic, automatic ? 1 : 0))
        return systemError(QStringLiteral("%1: automatic mode of control %2").arg(m_path).arg(property));
    // With automatic on, the manual value is left alone. A property without an automatic companion
    // falls through and still gets its value written.
    if (automatic && ids.automatic != 0)
        return {};
    // Example: with a range of 0..255, a value of 300 writes 255; resetToDefault ignores value and
    // writes the driver's default_value.
    const int target = resetToDefault ? info.default_value : qBound(info.minimum, value, info.maximum);
    if (!setControl(m_fd, ids.value, target))
        return systemError(QStringLiteral("%1: control %2 = %3").arg(m_path).arg(property).arg(target));
    return {};
}

} // namespace sd
