#pragma once

namespace sd {

// Returns freed heap memory to the operating system (malloc_trim(0) with glibc). Elsewhere
// it does nothing and returns false.
bool trimMemory();

} // namespace sd
