#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sd::test {

// Folder of the source tree (for fixtures kept under tests/), from the environment
// CTest sets, else the folder the test was built from.
QString sourceDir();

// Writes bytes to path, making its folder first; false when that fails.
bool writeFile(const QString &path, const QByteArray &bytes);
// The bytes of a file, or "<missing>" when it cannot be read.
QByteArray readFile(const QString &path);
// Text written in GBK, as the stations' list and phrase files are.
bool writeGbkFile(const QString &path, const QString &text);
// The entries of a line-list file, or {"<missing>"} when it cannot be read.
QStringList lineListOf(const QString &path);

} // namespace sd::test
