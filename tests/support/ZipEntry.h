#pragma once

#include <QByteArray>
#include <QString>

namespace sd::test {

// One member of a zip file (an .xlsx workbook is one), unpacked: stored or deflated
// members, found through the central directory. Null when the file, the member or its
// data cannot be read.
QByteArray zipEntry(const QString &file, const QString &member);

} // namespace sd::test
