#pragma once

#include "app/TSystemParams.h"
#include "core/Result.h"

#include <QString>

namespace sd::test {

// The files a record test's station folder needs: an empty config.xml loaded into
// settings, and reportformat/a4.fr3 (the default report format the save checks for).
Status writeRecordStationFiles(const QString &folder, TSystemParams &settings);

} // namespace sd::test
