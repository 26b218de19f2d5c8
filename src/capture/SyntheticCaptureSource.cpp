/*
 * Generates test frames on a private std::thread that is paced by a steady clock. startSource
 * clears the quit flag under the wake mutex and starts run(). stopSource sets the flag, wakes the
 * thread and joins it, so the destructor's stop() leaves no thread running. A frame is built
 * without the wake lock, while the stall check and the publication happen together under the
 * publish mutex, which setStalled also takes. The journal has its own mutex because it is meant to
 * be thread-safe.
 */
#include "capture/SyntheticCaptureSource.h"

#include <QMutexLocker>

#include <chrono>
#include <cstring>

namespace sd {

SyntheticCaptureSource::SyntheticCaptureSource(QSize frameSize, int intervalMs, QObject *parent)
    : FrameSlotBackend(parent)
    , m_frameSize(frameSize)
    , m_intervalMs(qMax(intervalMs, 1))
{
}

SyntheticCaptureSource::~SyntheticCaptureSource()
{
    stop();
}

QImage SyntheticCaptureSource::makeFrame(QSize size, quint64 sequence)
{
    QImage image(size, QImage::Format_RGB888);
    if (image.isNull())
        return image;
    const int width = size.width();
    // The bar moves 16 pixels per frame and wraps at the width: at width 768, frame 50 sits at 800
    // mod 768 = 32. The bar is width/16 wide, at least 1 pixel, and is clipped at the right edge.
    const int barLeft = int((sequence * 16) % quint64(qMax(width, 1)));
    const int barWidth = qMax(width / 16, 1);
    for (int y = 0; y < size.height(); ++y) {
        uchar *row = image.scanLine(y);
        // Row y gets the grey value y*255/(height-1), so the top row is 0 and the bottom row is
        // 255. A frame one row high divides by 1 instead of 0.
        std::memset(row, (y * 255) / qMax(size.height() - 1, 1), size_t(width) * 3);
        const int end = qMin(barLeft + barWidth, width);
        for (int x = barLeft; x < end; ++x) {
            row[x * 3] = 255;
            row[x * 3 + 1] = 64;
            row[x * 3 + 2] = 0;
        }
    }
    // The sequence in the first eight pixels' red bytes, marked by a magic byte after.
    uchar *first = image.scanLine(0);
    // Eight sequence bytes, low byte first, fill the red bytes of pixels 0 to 7, and the marker
    // goes into pixel 8. These bytes overwrite the ramp and the bar there, and a frame narrower
    // than nine pixels carries no number.
    if (width >= 9) {
        for (int i = 0; i < 8; ++i)
            first[i * 3] = uchar((sequence >> (8 * i)) & 0xFF);
        first[8 * 3] = 0xA5;
    }
    return image;
}

quint64 SyntheticCaptureSource::sequenceOf(const QImage &image)
{
    // Converting to RGB888 makes the byte offsets match makeFrame's layout. Frames from run()
    // start at 1, so 0 never names a real frame.
    const QImage rgb = image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
    if (rgb.width() < 9 || rgb.height() < 1 || rgb.constScanLine(0)[8 * 3] != 0xA5)
        return 0;
    quint64 sequence = 0;
    for (int i = 0; i < 8; ++i)
        sequence |= quint64(rgb.constScanLine(0)[i * 3]) << (8 * i);
    return sequence;
}

void SyntheticCaptureSource::failInitialise(std::optional<Error> error)
{
    m_initialiseError = std::move(error);
}

QStringList SyntheticCaptureSource::journal() const
{
    QMutexLocker lock(&m_journalMutex);
    return m_journal;
}

Status SyntheticCaptureSource::showSettingsDialog(QWidget *)
{
    note(QStringLiteral("settings"));
    return {};
}

void SyntheticCaptureSource::note(const QString &entry)
{
    QMutexLocker lock(&m_journalMutex);
    m_journal.append(entry);
}

Status SyntheticCaptureSource::startSource()
{
    note(QStringLiteral("initialise"));
    // A set fault returns before the thread starts, but the attempt is still journalled.
    if (m_initialiseError)
        return *m_initialiseError;
    {
        std::lock_guard lock(m_wakeMutex);
        m_quit = false;
    }
    m_thread = std::thread([this] { run(); });
    return {};
}

void SyntheticCaptureSource::stopSource()
{
    // Without a running thread, stop does nothing and writes no journal entry, so repeated stops
    // change nothing.
    if (!m_thread.joinable())
        return;
    note(QStringLiteral("stop"));
    {
        std::lock_guard lock(m_wakeMutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SyntheticCaptureSource::setStalled(bool stalled)
{
    // Taking the publish mutex waits for any publication in progress, so once this returns no
    // earlier frame can still be published.
    std::lock_guard publishing(m_publishMutex);
    m_stalled = stalled;
}

void SyntheticCaptureSource::run()
{
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    std::unique_lock lock(m_wakeMutex);
    while (!m_quit) {
        // Each deadline advances from the previous deadline rather than from now, so the time
        // spent making a frame does not shift the pace. The predicate breaks out at once when quit
        // is set.
        next += std::chrono::milliseconds(m_intervalMs);
        if (m_wake.wait_until(lock, next, [this] { return m_quit; }))
            break;
        if (m_stalled)
            continue;
        // The wake lock is released while the frame is made, so stopSource can set quit meanwhile.
        lock.unlock();
        {
            // The frame number counts the frames made, so a test knows which one it got.
            QImage frame = makeFrame(m_frameSize, m_made + 1);
            std::lock_guard publishing(m_publishMutex);
            // The stall is rechecked under the publish mutex. A stall set while the frame was
            // being made drops that frame, and m_made does not advance, so the next frame reuses
            // the same number.
            if (!m_stalled) {
                ++m_made;
                publishFrame(std::move(frame));
            }
        }
        lock.lock();
    }
}

} // namespace sd
