/*
 * The one HIS setting group, built on the first call and returned by reference afterwards.
 */
#include "integration/HisKeys.h"

namespace sd {

const HisKeys &hisKeys()
{
    static const HisKeys keys;
    return keys;
}

} // namespace sd
