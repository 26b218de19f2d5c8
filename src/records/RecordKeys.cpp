/*
 * Returns the one shared RecordKeys, built on first call.
 */
#include "records/RecordKeys.h"

namespace sd {

const RecordKeys &recordKeys()
{
    static const RecordKeys keys;
    return keys;
}

} // namespace sd
