/*
 * Writes a minimal config.xml and loads it into settings, then creates reportformat/a4.fr3 with a
 * placeholder body, returning at the first failure.
 */
#include "support/RecordStationFiles.h"

#include <QDir>
#include <QFile>

namespace sd::test {

Status writeRecordStationFiles(const QString &folder, TSystemParams &settings)
{
    const QString config = QDir(folder).filePath(QStringLiteral("config.xml"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(ErrorCode::FileWriteFailed, config);
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config/>\n");
    // Closed before loading so the written bytes are flushed to the file LoadFromFile reads.
    file.close();
    if (Status loaded = settings.LoadFromFile(config); !loaded)
        return loaded;
    // A folder mkpath could not make shows up as the open failure below.
    QDir(folder).mkpath(QStringLiteral("reportformat"));
    QFile format(QDir(folder).filePath(QStringLiteral("reportformat/a4.fr3")));
    if (!format.open(QIODevice::WriteOnly))
        return makeError(ErrorCode::FileWriteFailed, format.fileName());
    format.write("<TfrxReport/>");
    return {};
}

} // namespace sd::test
