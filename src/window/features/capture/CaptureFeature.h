#pragma once

#include "capture/CaptureTarget.h"
#include "core/Result.h"
#include "records/RoomMarks.h"
#include "window/StationFeature.h"
#include "window/StationRoomMarks.h"

#include <memory>

namespace sd {

class CaptureBackendRegistry;
class CaptureWiring;

// Capture as the station uses it: the back end set up in creation step 19 (the window
// creates CaptureWiring with the hooks filled here), the shown examination's image
// folder and strip, the captured images counted and deleted by the record's save, a
// capture as an edit of the shown record, split capture into the room's capture target,
// and today's list "采集" into a listed record's folder.
class CaptureFeature : public StationFeature
{
public:
    CaptureFeature();
    ~CaptureFeature() override;

    QString name() const override { return QStringLiteral("采集"); }
    void declareSettings(SettingsRegistry &registry) const override;
    void prepare(FeaturePreparation &preparation) override;
    void attach(FeatureContext &context) override;

    // The split-capture target of a room mark: its folder is RoomMarks::captureFolder's
    // (UnsafePath for a stored path that leaves the image root; an unmarked room gives
    // an empty target).
    static Result<CaptureTarget> captureTargetOf(const RoomMarks &marks, const TcurrentCapPatientInfo &marked);

private:
    RoomMarks &marks() { return m_marks->current(); }
    // Today's list "采集": one capture into csid's image folder without opening it.
    void captureInto(FeatureContext &context, CaptureWiring &capture, const QString &csid);

    StationRoomMarks *m_marks = nullptr;
    std::unique_ptr<CaptureBackendRegistry> m_backends; // filled in prepare; outlives the wiring
    std::unique_ptr<CaptureWiring> m_wiring; // from creation step 19 until the window goes
};

} // namespace sd
