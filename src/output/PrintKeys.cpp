/*
 * Builds the key set once, on first use, and returns that same instance each time.
 */
#include "output/PrintKeys.h"

namespace sd {

const PrintKeys &printKeys()
{
    static const PrintKeys keys;
    return keys;
}

} // namespace sd
