#pragma once

#include "window/UserCommands.h"
#include "capture/CaptureTarget.h"
#include "records/RoomMarks.h"

#include <QObject>

#include <memory>

namespace sd {

struct CaptureHooks;
class RecordWiring;
class Station;
class Tdm;
class Tmainform;
class TodayListWiring;

// Joins features that each came with hooks for the others: the open examination's
// folder for capture, the captured images for the record's save and open, the room
// marks for record creation and split capture, today's list opening, saving and
// capturing into records, the user switch handing over the shown record.
class FeatureLinks : public QObject
{
    Q_OBJECT

public:
    FeatureLinks(Station &station, Tdm &dm, RecordWiring &records, QObject *parent = nullptr);
    ~FeatureLinks() override;

    // Before start-up: what capture asks of the record and the room marks.
    void fillCaptureHooks(CaptureHooks &hooks);
    // Switching the user: the shown record's report mark, and its hand-over.
    UserCommands::Hooks userHooks();
    // After start-up, with the window and today's list in place.
    void attach(Tmainform &window, TodayListWiring &todayList);

    // The split-capture target of a room mark: its folder is RoomMarks::captureFolder's
    // (UnsafePath for a stored path that leaves the image root; an unmarked room gives
    // an empty target).
    static Result<CaptureTarget> captureTargetOf(const RoomMarks &marks, const TcurrentCapPatientInfo &marked);

private:
    RoomMarks &marks();
    // Today's list "采集": one capture into csid's image folder without opening it.
    void captureInto(Tmainform &window, const QString &csid);

    Station &m_station;
    Tdm &m_dm;
    RecordWiring &m_records;
    std::unique_ptr<RoomMarks> m_marks;
    bool m_captureFollowPending = false;
};

} // namespace sd
