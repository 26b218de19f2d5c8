/*
 * Runs one still capture at a time as a small state machine. begin() applies the one-at-a-time
 * rule and the debounce. start() checks the folder, free disk space and back end, then requests a
 * grab or uses a given frame. onGrabbed() crops the frame and writes the JPEG on the thread pool.
 * onFiled() adds the thumbnail, plays the sound and emits the follow-up signals. A generation
 * number stamped on each job ties its callbacks to the grab that is pending, and every failure
 * path returns the state to Idle.
 */
#include "capture/CaptureController.h"

#include "app/Messages.h"
#include "app/RunLog.h"
#include "capture/CaptureBackend.h"
#include "capture/CaptureBuffer.h"
#include "capture/StillImageWriter.h"
#include "platform/SoundPlayer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStorageInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace sd {

namespace {

const QString failedText = QStringLiteral("采集图像失败!");
const QString captureTitle = QStringLiteral("采集图像");
// A grab waits for a frame newer than the trigger for "ds_iCapDelay" ms; below this
// floor even a healthy 25 Hz source could miss the wait (a stored delay of 0).
constexpr int minimumGrabWaitMs = 200;

} // namespace

// Carries one capture through its asynchronous steps. It is shared by the grab callback and the
// watcher's slot, so it outlives start().
struct CaptureController::Job
{
    QString folder;
    bool toBuffer = false;
    CaptureController::Finish finish = CaptureController::Finish::Full;
    // The frame came with the request (no grab).
    bool given = false;
    QImage image;
    QTime time;
    // Stamped from m_generation when the job enters Grabbing. onGrabbed compares it before using a
    // frame.
    quint64 generation = 0;
};

struct CaptureController::Filed
{
    FiledImage image;
};

CaptureController::CaptureController(const CaptureSettings &settings, CaptureBuffer *buffer, SoundPlayer *sound,
                                     RunLog *log, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_buffer(buffer)
    , m_sound(sound)
    , m_log(log)
{
    // One monotonic timer is shared by all controllers and started by the first constructor.
    // Wall-clock changes do not disturb the debounce.
    static QElapsedTimer monotonic;
    if (!monotonic.isValid())
        monotonic.start();
    m_clock = [] { return monotonic.elapsed(); };
    // Returns -1 when the volume cannot be queried. Both free-space checks treat a negative value
    // as unknown and go on.
    m_freeSpace = [](const QString &folder) {
        QStorageInfo storage(folder);
        return storage.isValid() ? storage.bytesAvailable() : qint64(-1);
    };
}

QString CaptureController::diskFullText(const QString &folder)
{
    // The folder follows on a second line in native separators.
    return QStringLiteral("磁盘空间不足!\r\n") + QDir::toNativeSeparators(folder);
}

CaptureController::~CaptureController() = default;

void CaptureController::setBackend(CaptureBackend *backend)
{
    m_backend = backend;
}

void CaptureController::note(const QString &title, const QString &text, bool warning)
{
    if (!m_log)
        return;
    if (warning)
        m_log->warning(title, text);
    else
        m_log->add(title, text);
}

bool CaptureController::isReady() const
{
    // Applies the same tests as begin() without recording a trigger. For example, with debounce
    // 300 and the last trigger at 1000, the controller is not ready at 1250 and is ready at 1300.
    return m_state == State::Idle && (!m_lastTrigger || m_clock() - *m_lastTrigger >= m_settings.debounceMs);
}

bool CaptureController::begin(const QString &what)
{
    if (m_state != State::Idle) {
        note(QStringLiteral("采集"), QStringLiteral("%1 ignored: a capture is still running").arg(what));
        return false;
    }
    const qint64 now = m_clock();
    // Only accepted triggers move m_lastTrigger, so bounces do not stretch the window. With 300
    // ms, triggers at 0, 200 and 350 are accepted, rejected and accepted.
    if (m_lastTrigger && now - *m_lastTrigger < m_settings.debounceMs) {
        note(QStringLiteral("采集"), QStringLiteral("%1 ignored: %2 ms after the last trigger (debounce %3 ms)")
                                       .arg(what)
                                       .arg(now - *m_lastTrigger)
                                       .arg(m_settings.debounceMs));
        return false;
    }
    m_lastTrigger = now;
    return true;
}

void CaptureController::captureToBuffer(Finish finish)
{
    // begin() runs first, so a capture refused for a full buffer still counts as a trigger for the
    // debounce.
    if (!begin(QStringLiteral("capture")) || !bufferHasRoom())
        return;
    auto job = std::make_shared<Job>();
    job->folder = m_imageFolder;
    job->toBuffer = true;
    job->finish = finish;
    start(job);
}

void CaptureController::captureImageToBuffer(const QImage &image)
{
    if (!begin(QStringLiteral("capture of a given frame")) || !bufferHasRoom())
        return;
    auto job = std::make_shared<Job>();
    job->folder = m_imageFolder;
    job->toBuffer = true;
    job->given = true;
    job->image = image;
    start(job);
}

bool CaptureController::bufferHasRoom()
{
    // A missing buffer goes through fail() and shows the generic failure. A full buffer only
    // warns, with its own message.
    if (!m_buffer) {
        fail(makeError(ErrorCode::InternalError, QStringLiteral("no capture buffer")));
        return false;
    }
    if (m_buffer->isFull()) {
        note(QStringLiteral("采集"), QStringLiteral("buffer full: %1 of %2").arg(m_buffer->count()).arg(m_buffer->capacity()));
        Messages::warning(QStringLiteral("采集缓冲区已满!"), captureTitle);
        return false;
    }
    return true;
}

void CaptureController::captureToDirectory(const QString &folder)
{
    if (!begin(QStringLiteral("capture to ") + folder))
        return;
    auto job = std::make_shared<Job>();
    job->folder = folder;
    start(job);
}

void CaptureController::start(std::shared_ptr<Job> job)
{
    // These early failures happen before the state leaves Idle. fail() leaves it there and emits
    // captureFailed without captureStarted.
    if (job->folder.isEmpty()) {
        fail(makeError(ErrorCode::CaptureFailed, QStringLiteral("no examination folder")));
        return;
    }
    if (!QDir().mkpath(job->folder)) {
        fail(makeError(ErrorCode::FileWriteFailed, QStringLiteral("cannot create ") + job->folder));
        return;
    }
    // Fewer than 32 MiB free refuses the capture, while an unknown value (-1) lets it proceed. The
    // disk-full path reports directly instead of through fail(), so the user sees the folder
    // rather than the generic text.
    if (const qint64 free = m_freeSpace ? m_freeSpace(job->folder) : -1; free >= 0 && free < minimumFreeBytes) {
        note(QStringLiteral("采集"), QStringLiteral("%1: %2 bytes free").arg(job->folder).arg(free), true);
        Q_EMIT captureFailed(makeError(ErrorCode::FileWriteFailed, QStringLiteral("disk full: ") + job->folder));
        Messages::warning(diskFullText(job->folder), captureTitle);
        return;
    }
    // A given frame skips the back end but still enters Grabbing and takes a generation, so it
    // passes onGrabbed's checks like a real grab. A null image therefore emits captureStarted
    // followed by captureFailed.
    if (job->given) {
        m_state = State::Grabbing;
        job->generation = ++m_generation;
        Q_EMIT captureStarted();
        if (job->image.isNull()) {
            fail(makeError(ErrorCode::CaptureFailed, QStringLiteral("no frame to file")));
            return;
        }
        CaptureFrame frame;
        frame.image = std::move(job->image);
        frame.sequence = 1;
        onGrabbed(job, std::move(frame));
        return;
    }
    if (!m_backend || !m_backend->isRunning()) {
        fail(makeError(ErrorCode::CaptureNotReady,
                       m_backend ? m_backend->name() + QStringLiteral(": not running") : QStringLiteral("no capture source")));
        return;
    }
    m_state = State::Grabbing;
    job->generation = ++m_generation;
    Q_EMIT captureStarted();
    // The callback may arrive after the controller is gone. The QPointer turns it into a no-op
    // then.
    QPointer<CaptureController> self(this);
    // A stored delay below the floor is raised to it. For example, a delay of 0 waits 200 ms and
    // 500 waits 500 ms.
    const int waitMs = qMax(m_settings.captureDelayMs, minimumGrabWaitMs);
    m_backend->grab(waitMs, [self, job](Result<CaptureFrame> frame) {
        if (self)
            self->onGrabbed(job, std::move(frame));
    });
}

void CaptureController::onGrabbed(std::shared_ptr<Job> job, Result<CaptureFrame> frame)
{
    // A callback counts only while this job's grab is the pending one. A second delivery for the
    // same job finds the state already Writing or Idle and is dropped.
    if (m_state != State::Grabbing || job->generation != m_generation)
        return;
    if (!frame.ok()) {
        fail(frame.error());
        return;
    }
    m_state = State::Writing;
    // The time is taken when the frame arrives, not when the trigger fired. It falls back to the
    // system clock when the name source gives none.
    job->time = m_names.now ? m_names.now() : QTime::currentTime();
    // The image, crop, folder, time and random generator are copied into the worker lambda, so the
    // worker reads no controller member.
    const QImage image = frame.value().image;
    const QRect crop = m_settings.imageCut.rectFor(image.size());
    const std::function<int()> random = m_names.random;

    struct Outcome
    {
        std::optional<FiledImage> image;
        Error error;
    };
    // The watcher is a child of the controller and deletes itself after delivering. Its finished
    // slot runs on the GUI thread, where onFiled may touch the buffer and show messages.
    auto *watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher, job] {
        const Outcome outcome = watcher->result();
        watcher->deleteLater();
        if (outcome.image)
            onFiled(job, Filed{*outcome.image});
        else
            onFiled(job, outcome.error);
    });
    watcher->setFuture(QtConcurrent::run([image, crop, folder = job->folder, time = job->time, random] {
        Result<FiledImage> filed = writeStillImage(image, crop, folder, time, random);
        return filed.ok() ? Outcome{filed.value(), {}} : Outcome{std::nullopt, filed.error()};
    }));
}

void CaptureController::onFiled(std::shared_ptr<Job> job, Result<Filed> filed)
{
    // Idle is set before any signal or message below, so a trigger raised from those finds the
    // controller free, subject to the debounce.
    m_state = State::Idle;
    if (!filed.ok()) {
        // The disk filled up while the picture was written.
        if (const qint64 free = m_freeSpace ? m_freeSpace(job->folder) : -1; free >= 0 && free < minimumFreeBytes) {
            note(QStringLiteral("采集"), filed.error().logText(), true);
            Q_EMIT captureFailed(filed.error());
            Messages::warning(diskFullText(job->folder), captureTitle);
            return;
        }
        fail(filed.error());
        return;
    }
    const FiledImage &image = filed.value().image;
    note(QStringLiteral("采集"), QStringLiteral("filed %1").arg(image.fileName));
    int index = -1;
    // Directory captures skip the buffer entirely and report index -1 through imageFiled.
    if (job->toBuffer && m_buffer) {
        // The examination may have changed while the frame was written: its thumbnail
        // belongs to the buffer only when that still shows the folder written to.
        if (m_buffer->folder().isEmpty() || QFileInfo(m_buffer->folder()) == QFileInfo(job->folder))
            index = m_buffer->append(image.fileName, image.thumbnail);
        else
            note(QStringLiteral("采集"), QStringLiteral("%1 filed after the examination changed; no thumbnail").arg(image.fileName));
        // The count text is re-emitted even when the thumbnail was skipped for a changed
        // examination.
        Q_EMIT countTextChanged(m_buffer->countText());
    }
    PlayCaptureSound();
    Q_EMIT imageFiled(image.fileName, index);
    // Reduced always requests the captured tab and never a print slot. Full requests the tab only
    // by setting.
    const bool reduced = job->finish == Finish::Reduced;
    if (m_settings.showCapturedTab || reduced)
        Q_EMIT capturedTabRequested();
    if (!reduced && m_settings.useFirstImagesForPrintSlots && m_buffer) {
        // The buffer count after this capture picks the slot: the n-th image for n from 1 to 6
        // asks for slot n. For example, the third image asks for slot 3, and the seventh asks for
        // nothing.
        const int count = m_buffer->count();
        if (count >= 1 && count <= 6)
            Q_EMIT printSlotRequested(count, m_buffer->at(count - 1).fileName, m_settings.autoCut);
    }
}

void CaptureController::fail(const Error &error)
{
    // Idle is set first, so the log entry, signal and message box below all see a controller ready
    // for the next trigger.
    m_state = State::Idle;
    note(QStringLiteral("采集"), error.logText(), true);
    Q_EMIT captureFailed(error);
    // Reported last: the message box runs its own loop, and a trigger meanwhile must
    // find the controller idle.
    Messages::warning(failedText, captureTitle);
}

void CaptureController::PlayCaptureSound()
{
    // Nothing plays without the beep setting or a player.
    if (!m_settings.captureBeep || !m_sound)
        return;
    // In speaker mode, a missing station folder or beep.wav plays nothing; it does not fall back
    // to the tone.
    if (m_settings.beepUseSpeaker) {
        const QString wav = QDir(m_stationFolder).filePath(QStringLiteral("beep.wav"));
        if (!m_stationFolder.isEmpty() && QFileInfo::exists(wav))
            m_sound->playFile(wav, 1250);
        return;
    }
    m_sound->playTone(2080, 250);
}

} // namespace sd
