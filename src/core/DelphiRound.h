#pragma once

#include <QtGlobal>

#include <cmath>
#include <limits>

namespace sd {

// Rounding as the stored layouts and reports were computed by the earlier stations
// (Delphi's Round): to the nearest integer, and an exact half to the even neighbour
// (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -1.5 -> -2). std::lround would round halves away from
// zero and std::rint follows the current FPU mode; neither matches. Values outside the
// target range are clamped and NaN gives 0, where Delphi would raise: sizes computed from
// outside data must not bring the station down.
namespace DelphiRoundDetail {

inline double roundHalfEven(double value)
{
    const double nearest = std::round(value); // halves away from zero
    if (std::fabs(value - std::trunc(value)) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return nearest;
}

template<typename Int>
Int clampedRound(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = roundHalfEven(value);
    if (rounded <= double(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    if (rounded >= double(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(rounded);
}

} // namespace DelphiRoundDetail

inline int delphiRound(double value)
{
    return DelphiRoundDetail::clampedRound<int>(value);
}

inline qint64 delphiRound64(double value)
{
    return DelphiRoundDetail::clampedRound<qint64>(value);
}

} // namespace sd
