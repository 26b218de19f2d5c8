#pragma once

#include "capture/VideoRecording.h"

#include <QTimer>

#include <memory>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

namespace sd {

// A recording branch on a running live pipeline: a new pad of its tee "sd_tee" feeds
// queue, conversion, encoder, muxer and file ("sd_recording" bin). ".avi" files get
// MPEG-4 Visual (avenc_mpeg4) in AVI, ".wmv" files WMV2 (avenc_wmv2) in ASF.
//
// The branch rewrites the frames' times to start at 0 and drops the frames of a pause,
// so the file plays as long as the recording ran. Finishing blocks nothing upstream:
// once the tee's pad is idle it is unlinked and end-of-stream goes into the branch alone,
// so the preview never stops; the file is complete when end-of-stream reaches the file
// sink (the muxer has then written its index).
//
// Threads: GUI thread, except branchMessage (GStreamer's bus thread). Frames' progress
// is read by a short timer on the GUI thread, so no GStreamer thread ever touches this
// object. Lifetime: the owner of the pipeline keeps it running until the recording is
// finished; the destructor finishes an unfinished recording (bounded wait).
class GstVideoRecorder final : public VideoRecording
{
    Q_OBJECT

public:
    // pipeline: a playing pipeline with a tee named "sd_tee" (not owned; a reference is
    // held while recording).
    static Result<std::shared_ptr<GstVideoRecorder>> start(GstElement *pipeline, const QString &fileName,
                                                           const RecordingOptions &options);
    ~GstVideoRecorder() override;

    void setPaused(bool paused) override;
    bool isPaused() const override;
    void finish(int timeoutMs) override;
    Status finishNow(int timeoutMs) override;

    // The element description of the branch for fileName's extension (without the file
    // location, which is set as a property); empty for an extension it does not write.
    static QString branchDescription(const QString &fileName, const RecordingOptions &options);
    // The same from raw video to the file (conversion, encoder, muxer and the file sink
    // "sd_rec_file"), without the queue.
    static QString encoderDescription(const QString &fileName, const RecordingOptions &options);
    // The frames the rate element of such a description in bin repeated so far.
    static quint64 repeatedFrames(GstElement *bin);
    quint64 framesRepeated() const override { return m_framesRepeated; }
    // Bus thread: true when message comes from inside a recording branch (an error there
    // ends the recording, not the live source). Errors are handed to the branch shared
    // state; the caller drops the message.
    static bool isBranchMessage(GstMessage *message);
    static void branchMessage(GstMessage *message);

    struct Branch;

private:
    explicit GstVideoRecorder(std::shared_ptr<Branch> branch);
    void poll();
    // Unlinks the branch from the tee and sends end-of-stream into it.
    void endStream();
    // Removes the branch from the pipeline and reports the result.
    void tearDown(const Status &status);

    std::shared_ptr<Branch> m_branch;
    QTimer m_poll;
    QTimer m_deadline;
    bool m_ending = false;
    quint64 m_framesRepeated = 0;
};

} // namespace sd
