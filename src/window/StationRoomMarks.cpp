/*
 * Keeps one RoomMarks on the main connection, made on the first current() call, and on every call
 * gives it the station's room name and the data module's local and server image roots again.
 */
#include "window/StationRoomMarks.h"

#include "app/Station.h"
#include "app/Tdm.h"

namespace sd {

StationRoomMarks::StationRoomMarks(Station &station, Tdm &dm)
    : m_station(station)
    , m_dm(dm)
{
}

StationRoomMarks::~StationRoomMarks() = default;

RoomMarks &StationRoomMarks::current()
{
    // Not made in the constructor: the assembly builds this object before the database is opened
    // in start-up step 5.
    if (!m_marks)
        m_marks = std::make_unique<RoomMarks>(m_dm.mainconnect(), m_station.roomName(), m_dm.savePath().localImagePath);
    m_marks->setRoomName(m_station.roomName());
    m_marks->setLocalImageRoot(m_dm.savePath().localImagePath);
    m_marks->setServerImageRoot(m_dm.savePath().serverImagePath);
    return *m_marks;
}

} // namespace sd
