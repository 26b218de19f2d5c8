#include "support/TestData.h"

#include <QtGlobal>

namespace sd::test {

QString sourceDir()
{
    const QString fromEnv = qEnvironmentVariable("SONODESK_SOURCE_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(SONODESK_TEST_SOURCE_DIR) : fromEnv;
}

} // namespace sd::test
