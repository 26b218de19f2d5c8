#pragma once

#include "core/Result.h"

#include <QString>

namespace sd {

class DbConnection;
struct TLoginQX;

// The print lock: a report printed at least once (PrintedCount > 0; NULL counts as 0)
// freezes the report controls for users with B_DisablReportAfterPrint.
class PrintLock
{
public:
    enum class Target { Main, Preview };

    static bool locks(int printedCount, const TLoginQX &user);
    // Reads the count of the record numbered csid and decides.
    static Result<bool> locked(DbConnection &main, const QString &csid, const TLoginQX &user);
};

} // namespace sd
