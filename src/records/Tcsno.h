#pragma once

#include <QString>

namespace sd {

// The examination number rule: prefix, separator, date format (legacy date tokens) and
// the running counter, kept under "/config/超声号" (前缀, 分隔符, 日期格式, NO).
struct Tcsno
{
    QString prefix = QStringLiteral("cs");
    QString separator = QStringLiteral("-");
    QString dateFormat = QStringLiteral("yyyy-mm-dd");
    int counter = 0;
};

} // namespace sd
