#pragma once

#include "capture/CaptureTarget.h"
#include "core/Result.h"

#include <QString>

#include <functional>
#include <memory>

namespace sd {

class CaptureBackend;
class DesktopOpener;
class SoundPlayer;

// What the capture wiring needs of features that come on other branches. Each hook may
// be empty: the feature is then absent (no record open, no capture target, no lock).
struct CaptureHooks
{
    // The record lifecycle: the open examination's full image folder (native path). An
    // error or an empty text while no examination is open; capture is then disabled.
    // The lifecycle calls CaptureWiring::onRecordChanged() whenever the record changes.
    std::function<Result<QString>()> examinationFolder;
    // The number of the examination shown (`patient_cs_id`).
    std::function<QString()> shownExaminationNumber;
    // The room marks: the capture target of split capture (`ReadCaptureTarget`).
    std::function<Result<CaptureTarget>()> readCaptureTarget;
    // The record-lock test: the shown record is opened by another user.
    std::function<bool()> recordLockedByOther;
    // Tests and tools: the back end to use instead of the configured card type's.
    std::function<std::unique_ptr<CaptureBackend>()> createBackend;
    // The capture sound (not owned); empty: the player the build's back ends offer
    // (CaptureBackendRegistry::createSoundPlayer).
    SoundPlayer *sound = nullptr;
    // Opens the examination's folder ("打开当前病人文件夹"; not owned). The window
    // fills it with its own when empty.
    DesktopOpener *desktop = nullptr;
};

} // namespace sd
