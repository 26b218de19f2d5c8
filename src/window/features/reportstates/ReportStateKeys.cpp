/*
 * Returns one shared instance of the settings group, built on first call.
 */
#include "window/features/reportstates/ReportStateKeys.h"

namespace sd {

const ReportStateKeys &reportStateKeys()
{
    static const ReportStateKeys keys;
    return keys;
}

} // namespace sd
