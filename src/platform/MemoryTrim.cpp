/*
 * Asks glibc's malloc_trim to release free heap memory; without glibc it does nothing and reports
 * false.
 */
#include "platform/MemoryTrim.h"

#include <cstdlib> // defines __GLIBC__

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sd {

bool trimMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
    return true;
#else
    return false;
#endif
}

} // namespace sd
