#pragma once

namespace sd {

// Capture into the shown examination, as triggers outside the capture feature (foot
// switch, hot keys, hand controller) use it. Provided by the capture feature. GUI thread.
class ShownExaminationCapture
{
public:
    virtual ~ShownExaminationCapture() = default;
    // An examination is shown and capture is joined to it.
    virtual bool isRecordOpen() const = 0;
    // A capture would start now (none is running).
    virtual bool isCaptureReady() const = 0;
    // Captures into the shown examination's buffer with the reduced finish ("已采图像"
    // to the front, no print-image box), under the checks of the capture button (a
    // record open, not held by another station; the user is told).
    virtual void captureReduced() = 0;
};

} // namespace sd
