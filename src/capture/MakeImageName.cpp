/*
 * Builds capture image names from a time and a random number, and supplies the system clock and
 * global generator (bounded(9999) gives 0..9998).
 */
#include "capture/MakeImageName.h"

#include <QRandomGenerator>

namespace sd {

QString MakeImageName(const QTime &time, int random)
{
    return time.toString(QStringLiteral("HHmmss")) + QString::number(qBound(0, random, 9998));
}

ImageNameSource ImageNameSource::system()
{
    return ImageNameSource{[] { return QTime::currentTime(); },
                           [] { return int(QRandomGenerator::global()->bounded(9999)); }};
}

} // namespace sd
