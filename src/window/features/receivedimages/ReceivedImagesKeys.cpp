/*
 * Hands out one shared ReceivedImagesKeys, built on first use and kept for the program's life.
 */
#include "window/features/receivedimages/ReceivedImagesKeys.h"

namespace sd {

const ReceivedImagesKeys &receivedImagesKeys()
{
    static const ReceivedImagesKeys keys;
    return keys;
}

} // namespace sd
