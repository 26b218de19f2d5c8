#pragma once

#include <QString>

namespace sd::test {

// Folder of the source tree (for fixtures kept under tests/), from the environment
// CTest sets, else the folder the test was built from.
QString sourceDir();

} // namespace sd::test
