/*
 * File helpers for test fixtures: they locate the source tree, and write or read files, including
 * GBK text and line lists through the program's own codec and loader. When a read fails, the
 * helpers return a visible "<missing>" marker instead of an error, so a failed comparison shows
 * what went wrong.
 */
#include "support/TestData.h"

#include "core/GbkCodec.h"
#include "core/LineListFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace sd::test {

QString sourceDir()
{
    const QString fromEnv = qEnvironmentVariable("SONODESK_SOURCE_DIR");
    // The environment variable wins when it is set and non-empty. Otherwise the compile-time
    // source folder is used.
    return fromEnv.isEmpty() ? QStringLiteral(SONODESK_TEST_SOURCE_DIR) : fromEnv;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // The result of mkpath is not checked. If the folder cannot be made, open fails and the
    // function returns false.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write counts as a failure, as does a failed open.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeGbkFile(const QString &path, const QString &text)
{
    return writeFile(path, GbkCodec::encode(text));
}

QStringList lineListOf(const QString &path)
{
    const Result<LineListFile> list = LineListFile::load(path);
    return list ? list.value().lines() : QStringList{QStringLiteral("<missing>")};
}

} // namespace sd::test
