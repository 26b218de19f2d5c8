/*
 * Decides the print lock: locked reads the printed count through ReportStateRepository, passes a
 * read error on unchanged and otherwise applies locks.
 */
#include "output/PrintLock.h"

#include "app/TLoginQX.h"
#include "output/ReportStateRepository.h"

namespace sd {

bool PrintLock::locks(int printedCount, const TLoginQX &user)
{
    return printedCount > 0 && user.B_DisablReportAfterPrint;
}

Result<bool> PrintLock::locked(DbConnection &main, const QString &csid, const TLoginQX &user)
{
    const Result<int> count = ReportStateRepository(main).printedCount(csid);
    if (!count)
        return count.error();
    return locks(count.value(), user);
}

} // namespace sd
