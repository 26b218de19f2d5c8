#pragma once

#include "core/Result.h"

#include <QObject>
#include <QString>
#include <QTime>

namespace sd {

// How a recording is written. The container and codec follow the file's extension:
// ".avi" is MPEG-4 Visual in AVI at bitrateKbps, ".wmv" is WMV2 in ASF.
struct RecordingOptions
{
    int bitrateKbps = 4000;
};

// One running recording of the live video into one file, made by
// CaptureBackend::startRecording. The preview goes on while it runs.
//
// Threads: GUI thread; the signals come on it. Ownership: the caller owns it; it must
// be finished (finishNow, or finish and its finished signal) before the back end stops,
// and a back end that stops first finishes it itself.
class VideoRecording : public QObject
{
    Q_OBJECT

public:
    explicit VideoRecording(QObject *parent = nullptr) : QObject(parent) {}
    ~VideoRecording() override = default;

    QString fileName() const { return m_fileName; }
    // True once the first frame went into the file.
    bool isWriting() const { return m_writing; }
    bool isFinished() const { return m_finished; }

    // A paused recording drops the live frames; the file continues without a gap when
    // the recording goes on.
    virtual void setPaused(bool paused) = 0;
    virtual bool isPaused() const = 0;
    // Ends the file without blocking: end-of-stream into the recording only, finished
    // once the file is complete, or with FileWriteFailed after timeoutMs; never from
    // inside this call.
    virtual void finish(int timeoutMs) = 0;
    // The same, waiting here at most timeoutMs (exit, another record, the source stops).
    virtual Status finishNow(int timeoutMs) = 0;
    // Once finished: the frames lost on the way to the file (the encoder fell behind, the
    // source skipped some) and made up by repeating the one before, so the file still
    // plays as long as the recording ran. 0 when not counted.
    virtual quint64 framesRepeated() const { return 0; }

Q_SIGNALS:
    // The first frame went into the file.
    void writing();
    // The file is complete (ok) or the recording failed and ended (disk full, the
    // source went away, no end within the wait). Emitted once.
    void finished(const sd::Status &status);

protected:
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    void markWriting()
    {
        if (m_writing || m_finished)
            return;
        m_writing = true;
        Q_EMIT writing();
    }
    void markFinished(const Status &status)
    {
        if (m_finished)
            return;
        m_finished = true;
        Q_EMIT finished(status);
    }

private:
    QString m_fileName;
    bool m_writing = false;
    bool m_finished = false;
};

namespace RecordingFiles {

// The extension of card type's recordings: ".wmv" for 0, 4 and 5, ".avi" otherwise.
QString extensionFor(int cardType);
// started as "hhmmss" + extension; attempt n > 0 adds "_n" ("090507_1.avi").
QString fileName(const QTime &started, const QString &extension, int attempt);
// Claims the first free name of started in folder (never overwriting a file there);
// FileNotFound when folder is empty or does not exist.
Result<QString> claim(const QString &folder, const QTime &started, int cardType);

} // namespace RecordingFiles

} // namespace sd
