/*
 * A single QueueWindowKeys, built on first call and shared by every caller.
 */
#include "flow/QueueWindowKeys.h"

namespace sd {

const QueueWindowKeys &queueWindowKeys()
{
    static const QueueWindowKeys keys;
    return keys;
}

} // namespace sd
