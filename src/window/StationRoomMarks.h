#pragma once

#include "records/RoomMarks.h"

#include <memory>

namespace sd {

class Station;
class Tdm;

// The room's capture and writing marks as the station's features share them: one
// RoomMarks on the main connection, made when first used (the data module is open by
// then) and given the station's room and image roots again on each use, as the settings
// may change them. Owned by the station assembly.
class StationRoomMarks
{
public:
    StationRoomMarks(Station &station, Tdm &dm);
    ~StationRoomMarks();

    RoomMarks &current();

private:
    Station &m_station;
    Tdm &m_dm;
    std::unique_ptr<RoomMarks> m_marks;
};

} // namespace sd
