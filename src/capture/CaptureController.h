#pragma once

#include "capture/CaptureFrame.h"
#include "capture/CaptureSettings.h"
#include "capture/MakeImageName.h"
#include "core/Result.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace sd {

class CaptureBackend;
class CaptureBuffer;
class RunLog;
class SoundPlayer;

// The still capture from trigger to thumbnail, for every trigger (button, hot key,
// foot switch, hand controller, today's list). One capture runs at a time: a trigger
// that arrives while one is running is ignored and logged, and so is one that comes
// within "I_CapDebounce" ms (default 300) of the last accepted trigger, so a bouncing
// pedal or a double click gives one picture. Before a grab the folder's disk must have
// room for a picture; otherwise "磁盘空间不足" names the folder and nothing is grabbed. Nothing waits in a nested
// event loop: a capture is a small state machine (grab requested -> frame in hand ->
// file written on a worker -> thumbnail in the buffer) whose only wait is the back
// end's grab time-out.
//
// A capture files an image only when it has a new frame: a failed, timed-out or
// stale grab writes nothing, adds no thumbnail and says "采集图像失败!". The file
// name is drawn with MakeImageName and claimed with O_EXCL; a clash draws a new name
// and never overwrites.
//
// Threads: GUI thread. The JPEG encoding and file write run on the thread pool and
// come back through a watcher owned by the controller. Ownership: the caller owns the
// back end, buffer, sound player and log and keeps them alive while the controller
// lives (the back end is observed through a QPointer).
class CaptureController : public QObject
{
    Q_OBJECT

public:
    enum class State { Idle, Grabbing, Writing };

    CaptureController(const CaptureSettings &settings, CaptureBuffer *buffer, SoundPlayer *sound,
                      RunLog *log, QObject *parent = nullptr);
    ~CaptureController() override;

    void setBackend(CaptureBackend *backend);
    CaptureBackend *backend() const { return m_backend; }
    // The current examination's image folder (native path), given by the record side;
    // empty while no examination is open. The buffer is rebuilt by the caller.
    void setImageFolder(const QString &folder) { m_imageFolder = folder; }
    QString imageFolder() const { return m_imageFolder; }
    // The station folder, for beep.wav.
    void setStationFolder(const QString &folder) { m_stationFolder = folder; }
    void setNameSource(ImageNameSource source) { m_names = std::move(source); }
    // The monotonic clock of the debounce, in milliseconds (tests step it).
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // The free bytes on the disk of a folder (tests fake a full disk).
    void setFreeSpaceProbe(std::function<qint64(const QString &)> probe) { m_freeSpace = std::move(probe); }
    // Below this many free bytes nothing is filed.
    static constexpr qint64 minimumFreeBytes = 32 * 1024 * 1024;
    static QString diskFullText(const QString &folder);
    CaptureSettings &settings() { return m_settings; }

    State state() const { return m_state; }
    bool isBusy() const { return m_state != State::Idle; }
    // A trigger now would be accepted: idle, and the debounce since the last accepted
    // trigger has passed.
    bool isReady() const;

    // How a capture into the buffer ends. Full: the capture button's, with the
    // "B_AfterCap_ts_capSshow" tab and the "B_useFirstImgToPrintBox" print-image boxes.
    // Reduced: the hand controller's, which always brings "已采图像" to the front and
    // never fills a print-image box.
    enum class Finish { Full, Reduced };

    // The foreground capture into the current examination and its buffer
    // (`createcapimagebox`). "采集缓冲区已满!" when the buffer is full.
    void captureToBuffer(Finish finish = Finish::Full);
    // The same with a frame the caller already has instead of a grab (a still from a
    // played recording): cropped, named, filed and counted alike. A null image files
    // nothing and says "采集图像失败!".
    void captureImageToBuffer(const QImage &image);
    // One capture into folder without touching the buffer (`CapImgTodir`): the split
    // capture mode and the today's list "采集". The folder is created when missing.
    void captureToDirectory(const QString &folder);

    // The sound after a capture (`PlayCaptureSound`), by "Cap_Beep" and
    // "B_BeepUseSpeaker": beep.wav of the station folder for 1250 ms, else a 2080 Hz
    // tone for 250 ms.
    void PlayCaptureSound();

Q_SIGNALS:
    // A capture has been accepted and its grab requested.
    void captureStarted();
    // A capture filed fileName; bufferIndex is its thumbnail, or -1 for a directory
    // capture. Emitted after the thumbnail is in the buffer.
    void imageFiled(const QString &fileName, int bufferIndex);
    // A capture ended without filing anything (the message has been shown).
    void captureFailed(const sd::Error &error);
    // "B_AfterCap_ts_capSshow": bring the tab "已采图像" to the front.
    void capturedTabRequested();
    // "B_useFirstImgToPrintBox": report slot `slot` (1..6) receives the picture of
    // fileName; autoCut asks the slot to crop it ("/config/PrtImageCut" "Autocut").
    void printSlotRequested(int slot, const QString &fileName, bool autoCut);
    // The status bar's count text changed ("共 n 幅").
    void countTextChanged(const QString &text);

private:
    struct Job;
    struct Filed;

    bool begin(const QString &what);
    // The buffer takes another picture; otherwise says why not.
    bool bufferHasRoom();
    void start(std::shared_ptr<Job> job);
    void onGrabbed(std::shared_ptr<Job> job, Result<CaptureFrame> frame);
    void onFiled(std::shared_ptr<Job> job, Result<Filed> filed);
    void fail(const Error &error);
    void note(const QString &title, const QString &text, bool warning = false);

    CaptureSettings m_settings;
    QPointer<CaptureBackend> m_backend;
    CaptureBuffer *m_buffer;
    SoundPlayer *m_sound;
    RunLog *m_log;
    QString m_imageFolder;
    QString m_stationFolder;
    ImageNameSource m_names = ImageNameSource::system();
    std::function<qint64()> m_clock;
    std::function<qint64(const QString &)> m_freeSpace;
    std::optional<qint64> m_lastTrigger;
    State m_state = State::Idle;
    quint64 m_generation = 0;
};

} // namespace sd
