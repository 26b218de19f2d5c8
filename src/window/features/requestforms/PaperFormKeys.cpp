/*
 * Returns one shared PaperFormKeys, built on the first call.
 */
#include "window/features/requestforms/PaperFormKeys.h"

namespace sd {

const PaperFormKeys &paperFormKeys()
{
    static const PaperFormKeys keys;
    return keys;
}

} // namespace sd
