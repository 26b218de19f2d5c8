/*
 * Holds the one shared background-capture settings group, built on first use.
 */
#include "window/features/bgcapture/BackgroundCaptureKeys.h"

namespace sd {

const BackgroundCaptureKeys &backgroundCaptureKeys()
{
    static const BackgroundCaptureKeys keys;
    return keys;
}

} // namespace sd
