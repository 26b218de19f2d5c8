/*
 * Drives SANE scanners: it lists devices, reads the modes and resolutions a device offers, and
 * scans one page into a QImage. Every entry point takes one process-wide mutex and initialises
 * SANE on first use. It then opens the device through a handle that cancels and closes it when the
 * handle goes out of scope. For a scan it sets mode and resolution before reading frames. scanPage
 * does the blocking work; scan runs it on a worker thread and posts progress and the result back
 * to the object's thread through queued calls. Cancellation is an atomic flag that the read loop
 * checks before each block.
 */
#include "flow/SaneScanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QMetaObject>

#include <cstring>
#include <mutex>
#include <vector>

namespace sd {

namespace {

// SANE is initialised once and its calls run one at a time.
std::mutex &saneMutex()
{
    // A function-local static, so every SaneScanner and every static entry point share this one
    // mutex.
    static std::mutex mutex;
    return mutex;
}

Status saneReady()
{
    // The lambda runs only on the first call, so a failed sane_init is cached and every later call
    // reports the same error without retrying.
    static SANE_Status initialised = [] {
        SANE_Int version = 0;
        return sane_init(&version, nullptr);
    }();
    if (initialised != SANE_STATUS_GOOD)
        return makeError(ErrorCode::ScannerFailed, QStringLiteral("sane_init: ") + QString::fromUtf8(sane_strstatus(initialised)));
    return {};
}

Error saneError(const QString &what, SANE_Status status)
{
    // A cancelled read becomes ErrorCode::Cancelled, which lets a caller tell a stopped scan from
    // a device failure; every other status is ScannerFailed.
    const ErrorCode code = status == SANE_STATUS_CANCELLED ? ErrorCode::Cancelled : ErrorCode::ScannerFailed;
    return makeError(code, what + QStringLiteral(": ") + QString::fromUtf8(sane_strstatus(status)));
}

struct HandleCloser
{
    // sane_cancel comes before sane_close so a frame still in progress, for example after an early
    // error return in scanPage, is stopped before the handle is released.
    void operator()(void *handle) const
    {
        sane_cancel(static_cast<SANE_Handle>(handle));
        sane_close(static_cast<SANE_Handle>(handle));
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

Result<Handle> openDevice(const QString &device)
{
    // A blank or whitespace-only name is refused here without calling sane_open.
    if (device.trimmed().isEmpty())
        return makeError(ErrorCode::ScannerMissing, QStringLiteral("no scanner chosen"));
    SANE_Handle raw = nullptr;
    const QByteArray name = device.toUtf8();
    const SANE_Status opened = sane_open(name.constData(), &raw);
    if (opened != SANE_STATUS_GOOD) {
        Error error = saneError(QStringLiteral("sane_open ") + device, opened);
        // SANE_STATUS_INVAL from sane_open is reported as a missing scanner rather than a generic
        // failure.
        if (opened == SANE_STATUS_INVAL)
            error.code = ErrorCode::ScannerMissing;
        return error;
    }
    return Handle(raw);
}

// Returns the index of the active option with this name, or -1 when it is absent, inactive or the
// option count cannot be read; callers test index > 0.
int findOption(SANE_Handle handle, const char *name)
{
    // Option 0 holds the number of options, itself included, so the search starts at 1 and stops
    // before count.
    SANE_Int count = 0;
    if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *option = sane_get_option_descriptor(handle, i);
        if (option && option->name && std::strcmp(option->name, name) == 0 && SANE_OPTION_IS_ACTIVE(option->cap))
            return i;
    }
    return -1;
}

Status setOptions(SANE_Handle handle, const ScanOptions &options)
{
    // Each option is set only when the caller asked for it and the device has it, active and of
    // the expected type; otherwise it is skipped without error.
    if (!options.mode.isEmpty()) {
        const int index = findOption(handle, SANE_NAME_SCAN_MODE);
        const SANE_Option_Descriptor *option = index > 0 ? sane_get_option_descriptor(handle, index) : nullptr;
        if (option && option->type == SANE_TYPE_STRING) {
            // A SANE string option's size includes the terminator. The buffer is that size, at
            // least 1, and strncpy copies at most size - 1 bytes, so a longer mode is cut short
            // but still terminated. For example, size 10 and "Color" give "Color" followed by five
            // zero bytes.
            std::vector<char> value(size_t(std::max<SANE_Int>(option->size, 1)), '\0');
            const QByteArray mode = options.mode.toUtf8();
            std::strncpy(value.data(), mode.constData(), value.size() - 1);
            const SANE_Status set = sane_control_option(handle, index, SANE_ACTION_SET_VALUE, value.data(), nullptr);
            if (set != SANE_STATUS_GOOD)
                return saneError(QStringLiteral("mode ") + options.mode, set);
        }
    }
    if (options.resolution > 0) {
        const int index = findOption(handle, SANE_NAME_SCAN_RESOLUTION);
        const SANE_Option_Descriptor *option = index > 0 ? sane_get_option_descriptor(handle, index) : nullptr;
        if (option && (option->type == SANE_TYPE_INT || option->type == SANE_TYPE_FIXED)) {
            const bool fixed = option->type == SANE_TYPE_FIXED;
            // SANE_TYPE_FIXED stores the value as a fixed-point word, so requests and offered
            // values are converted both ways according to the option's type.
            auto word = [fixed](double dpi) { return fixed ? SANE_Word(SANE_FIX(dpi)) : SANE_Word(dpi); };
            auto dpiOf = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
            // The nearest resolution the device offers (a default asked of every device
            // need not be one of its own).
            double dpi = options.resolution;
            if (option->constraint_type == SANE_CONSTRAINT_RANGE) {
                // A range clamps the request. For example, a range of 75..600 turns a request for
                // 1200 into 600.
                dpi = qBound(dpiOf(option->constraint.range->min), dpi, dpiOf(option->constraint.range->max));
            } else if (option->constraint_type == SANE_CONSTRAINT_WORD_LIST && option->constraint.word_list[0] > 0) {
                double best = dpiOf(option->constraint.word_list[1]);
                for (int i = 1; i <= option->constraint.word_list[0]; ++i) {
                    const double offered = dpiOf(option->constraint.word_list[i]);
                    // The strict comparison keeps the earlier of two equally close values. For
                    // example, the list 100, 200, 300 turns a request for 150 into 100.
                    if (qAbs(offered - dpi) < qAbs(best - dpi))
                        best = offered;
                }
                dpi = best;
            }
            // The chosen value is converted back to the option's word type and set with no info
            // pointer, so any adjustment the back end reports is not read.
            SANE_Word value = word(dpi);
            const SANE_Status set = sane_control_option(handle, index, SANE_ACTION_SET_VALUE, &value, nullptr);
            if (set != SANE_STATUS_GOOD)
                return saneError(QStringLiteral("resolution %1").arg(options.resolution), set);
        }
    }
    return {};
}

// One sample of a line at x of channel (0 for gray) as 8 bits.
uchar sample(const uchar *line, const SANE_Parameters &parameters, int x, int channels, int channel)
{
    // Samples are reduced to 8 bits; 1-bit frames ignore channels and channel.
    switch (parameters.depth) {
    case 1: // lineart: a set bit is black
        // Pixel x sits in byte x / 8, most significant bit first. For example, x = 10 reads byte 1
        // with mask 0x20.
        return (line[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
    case 16: {
        quint16 value = 0;
        std::memcpy(&value, line + 2 * (x * channels + channel), 2); // host byte order
        // Keeping the high byte maps 0x1234 to 0x12.
        return uchar(value >> 8);
    }
    default:
        return line[x * channels + channel];
    }
}

} // namespace

QString ScannerDevice::label() const
{
    const QString maker = (vendor + QLatin1Char(' ') + model).trimmed();
    // Falls back to the bare device name when vendor and model are both empty; otherwise it gives
    // "vendor model (name)".
    return maker.isEmpty() ? name : maker + QStringLiteral(" (") + name + QLatin1Char(')');
}

SaneScanner::SaneScanner(QObject *parent)
    : QObject(parent)
{
}

SaneScanner::~SaneScanner()
{
    // Cancels and joins the worker so the thread never outlives the object that it captures.
    stop();
}

Result<QList<ScannerDevice>> SaneScanner::devices()
{
    std::lock_guard<std::mutex> lock(saneMutex());
    if (Status ready = saneReady(); !ready)
        return ready.error();
    const SANE_Device **list = nullptr;
    // SANE_FALSE asks for remote devices as well as local ones, which is why this can block. The
    // returned list belongs to SANE, so its strings are copied into QStrings below while the lock
    // is held.
    const SANE_Status listed = sane_get_devices(&list, SANE_FALSE);
    if (listed != SANE_STATUS_GOOD)
        return saneError(QStringLiteral("sane_get_devices"), listed);
    QList<ScannerDevice> devices;
    for (int i = 0; list && list[i]; ++i) {
        ScannerDevice device;
        device.name = QString::fromUtf8(list[i]->name);
        device.vendor = QString::fromUtf8(list[i]->vendor);
        device.model = QString::fromUtf8(list[i]->model);
        device.type = QString::fromUtf8(list[i]->type);
        devices.append(device);
    }
    return devices;
}

Result<SaneScanner::Choices> SaneScanner::choices(const QString &device)
{
    std::lock_guard<std::mutex> lock(saneMutex());
    if (Status ready = saneReady(); !ready)
        return ready.error();
    // The device is opened only to read its option descriptors and is closed when handle goes out
    // of scope on every return path.
    Result<Handle> handle = openDevice(device);
    if (!handle)
        return handle.error();
    SANE_Handle h = handle.value().get();
    Choices choices;
    const int modeIndex = findOption(h, SANE_NAME_SCAN_MODE);
    if (const SANE_Option_Descriptor *mode = modeIndex > 0 ? sane_get_option_descriptor(h, modeIndex) : nullptr) {
        if (mode->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
            // The SANE string list ends at a null pointer.
            for (int i = 0; mode->constraint.string_list[i]; ++i)
                choices.modes.append(QString::fromUtf8(mode->constraint.string_list[i]));
        }
    }
    const int resolutionIndex = findOption(h, SANE_NAME_SCAN_RESOLUTION);
    if (const SANE_Option_Descriptor *resolution = resolutionIndex > 0 ? sane_get_option_descriptor(h, resolutionIndex)
                                                                      : nullptr) {
        const bool fixed = resolution->type == SANE_TYPE_FIXED;
        auto dpi = [fixed](SANE_Word word) { return fixed ? int(SANE_UNFIX(word)) : int(word); };
        if (resolution->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
            for (int i = 1; i <= resolution->constraint.word_list[0]; ++i)
                choices.resolutions.append(dpi(resolution->constraint.word_list[i]));
        } else if (resolution->constraint_type == SANE_CONSTRAINT_RANGE) {
            const int low = dpi(resolution->constraint.range->min);
            const int high = dpi(resolution->constraint.range->max);
            // A range is offered as the common values inside it. For example, a range of 100..400
            // yields 100, 150, 200 and 300.
            for (int value : {75, 100, 150, 200, 300, 600}) {
                if (value >= low && value <= high)
                    choices.resolutions.append(value);
            }
            // When no common value fits, as with a range of 50..60, the range's minimum is offered
            // alone so the list is not empty.
            if (choices.resolutions.isEmpty())
                choices.resolutions.append(low);
        }
    }
    return choices;
}

Result<QImage> SaneScanner::scanPage(const QString &device, const ScanOptions &options, const std::atomic_bool &cancelled,
                                     const std::function<void(int)> &progress)
{
    // The lock is held for the whole page, so any other SANE call in the process, including
    // devices() and choices() from the GUI thread, waits until this scan ends. Because lock is
    // declared before handle, the device is closed while the lock is still held.
    std::lock_guard<std::mutex> lock(saneMutex());
    if (Status ready = saneReady(); !ready)
        return ready.error();
    Result<Handle> handle = openDevice(device);
    if (!handle)
        return handle.error();
    SANE_Handle h = handle.value().get();
    if (Status set = setOptions(h, options); !set)
        return set.error();

    QImage page;
    int lastPercent = -1;
    // Each pass reads one frame. Gray and RGB frames end the page at once; three-pass colour loops
    // until the device marks the last frame.
    for (;;) {
        const SANE_Status started = sane_start(h);
        if (started != SANE_STATUS_GOOD)
            return saneError(QStringLiteral("sane_start ") + device, started);
        SANE_Parameters parameters{};
        const SANE_Status described = sane_get_parameters(h, &parameters);
        if (described != SANE_STATUS_GOOD)
            return saneError(QStringLiteral("sane_get_parameters"), described);
        // Only 1, 8 and 16 bits per sample are decoded by sample().
        if (parameters.bytes_per_line <= 0 || parameters.pixels_per_line <= 0
            || (parameters.depth != 1 && parameters.depth != 8 && parameters.depth != 16))
            return makeError(ErrorCode::ScannerFailed, QStringLiteral("unsupported frame: depth %1, %2 bytes per line")
                                                           .arg(parameters.depth)
                                                           .arg(parameters.bytes_per_line));
        // SANE reports lines as zero or negative when the height is not known in advance; then
        // there is no total, and no progress is reported while reading.
        const qint64 expected = parameters.lines > 0 ? qint64(parameters.lines) * parameters.bytes_per_line : 0;
        QByteArray data;
        if (expected > 0)
            data.reserve(expected);
        std::vector<SANE_Byte> block(64 * 1024);
        for (;;) {
            // Cancellation is checked before every 64 KiB read. After sane_cancel the next read
            // fails with SANE_STATUS_CANCELLED, which saneError turns into ErrorCode::Cancelled.
            if (cancelled)
                sane_cancel(h); // the next read answers SANE_STATUS_CANCELLED
            SANE_Int length = 0;
            const SANE_Status read = sane_read(h, block.data(), SANE_Int(block.size()), &length);
            if (read == SANE_STATUS_EOF)
                break;
            if (read != SANE_STATUS_GOOD)
                return saneError(QStringLiteral("sane_read"), read);
            data.append(reinterpret_cast<const char *>(block.data()), length);
            if (progress && expected > 0) {
                // The percentage is capped at 100 if the device sends more than announced and is
                // reported only when it changes. For example, 250,000 of 1,000,000 expected bytes
                // gives 25.
                const int percent = int(qMin<qint64>(100, data.size() * 100 / expected));
                if (percent != lastPercent) {
                    lastPercent = percent;
                    progress(percent);
                }
            }
        }
        // A trailing partial line is dropped. For example, 10,050 bytes at 100 bytes per line give
        // 100 lines.
        const int lines = int(data.size() / parameters.bytes_per_line);
        if (lines <= 0)
            return makeError(ErrorCode::ScannerFailed, QStringLiteral("the scanner delivered no lines"));
        const int width = parameters.pixels_per_line;
        const bool rgb = parameters.format == SANE_FRAME_RGB;
        const bool gray = parameters.format == SANE_FRAME_GRAY;
        const int channels = rgb ? 3 : 1;
        if (gray || rgb) {
            page = QImage(width, lines, rgb ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
            for (int y = 0; y < lines; ++y) {
                // Each source line starts at a multiple of bytes_per_line, and each output row is
                // taken from scanLine, so padding on either side does not shift the pixels.
                const uchar *line = reinterpret_cast<const uchar *>(data.constData()) + qint64(y) * parameters.bytes_per_line;
                uchar *out = page.scanLine(y);
                for (int x = 0; x < width; ++x) {
                    for (int c = 0; c < channels; ++c)
                        out[x * channels + c] = sample(line, parameters, x, channels, c);
                }
            }
        } else {
            // Three-pass colour: one frame per channel into one picture.
            const int channel = parameters.format == SANE_FRAME_RED ? 0 : parameters.format == SANE_FRAME_GREEN ? 1 : 2;
            if (page.isNull() || page.format() != QImage::Format_RGB888)
                page = QImage(width, lines, QImage::Format_RGB888);
            page.fill(Qt::black);
            // Rows and columns are limited to the smaller of frame and picture, so a frame of a
            // different size cannot write past the image.
            for (int y = 0; y < qMin(lines, page.height()); ++y) {
                const uchar *line = reinterpret_cast<const uchar *>(data.constData()) + qint64(y) * parameters.bytes_per_line;
                uchar *out = page.scanLine(y);
                for (int x = 0; x < qMin(width, page.width()); ++x)
                    out[x * 3 + channel] = sample(line, parameters, x, 1, 0);
            }
        }
        if (parameters.last_frame)
            break;
    }
    // Ensures listeners see a final 100 even when the size was unknown or the last read rounded
    // below it.
    if (progress && lastPercent != 100)
        progress(100);
    return page;
}

bool SaneScanner::scan(const QString &device, const ScanOptions &options)
{
    // busy() is true from the start below until the worker is about to exit.
    if (busy())
        return false;
    // A finished worker whose queued join has not run yet is joined here, because assigning to a
    // joinable std::thread would terminate the program.
    if (m_worker.joinable())
        m_worker.join();
    // The flags are reset before the thread starts so that busy() is true as soon as scan returns.
    m_cancelled = false;
    m_done = false;
    // device and options are captured by value, so the worker does not depend on the caller's
    // arguments staying alive.
    m_worker = std::thread([this, device, options] {
        auto report = [this](int percent) {
            // Progress is posted to this object's thread, so the progress signal is emitted there
            // and never on the worker.
            QMetaObject::invokeMethod(this, [this, percent] { Q_EMIT progress(percent); }, Qt::QueuedConnection);
        };
        Result<QImage> page = scanPage(device, options, m_cancelled, report);
        // A page completed after cancel() was requested is still reported as Cancelled.
        if (m_cancelled && page.ok())
            page = makeError(ErrorCode::Cancelled, QStringLiteral("scan cancelled"));
        QMetaObject::invokeMethod(
            this,
            [this, page] {
                // The queued call runs on this object's thread and joins the worker there. The
                // worker only has to store m_done and exit, so the wait is brief.
                if (m_worker.joinable())
                    m_worker.join();
                Q_EMIT finished(page);
            },
            Qt::QueuedConnection);
        // Stored after the result is posted, so busy() stays true until the worker's last step.
        m_done = true;
    });
    return true;
}

void SaneScanner::cancel()
{
    // Only raises the flag; the worker stops at its next read, and finished still arrives with the
    // Cancelled error.
    m_cancelled = true;
}

void SaneScanner::stop()
{
    m_cancelled = true;
    // A second call, or a call with no worker, finds nothing joinable and returns.
    if (m_worker.joinable())
        m_worker.join();
}

} // namespace sd
