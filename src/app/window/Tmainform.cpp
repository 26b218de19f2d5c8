/*
 * Keeps the station reference, names the window and sets its starting size.
 */
#include "app/window/Tmainform.h"

#include "app/Station.h"

namespace sd {

Tmainform::Tmainform(Station &station, QWidget *parent)
    : QMainWindow(parent)
    , m_station(station)
{
    setObjectName(QStringLiteral("Tmainform"));
    setWindowTitle(QStringLiteral("sonodesk"));
    resize(1280, 800);
}

} // namespace sd
