#pragma once

#include <QString>
#include <QTime>

#include <functional>

namespace sd {

// The name part of a captured image: the time as "hhmmss" followed by a random number
// 0..9998 without leading zeros; 15:30:12 with 4711 gives "1530124711" (the file is
// then "c1530124711.jpg"). Other stations and peers parse these names, so the form
// stays; uniqueness is the file creation's business (UniqueFileName), not the name's.
QString MakeImageName(const QTime &time, int random);

// The clock and random source a capture draws names from; tests replace both.
struct ImageNameSource
{
    std::function<QTime()> now;
    std::function<int()> random; // 0..9998; called from the capture's worker thread

    static ImageNameSource system();
};

} // namespace sd
