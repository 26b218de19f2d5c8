#include "app/AuxiliaryPrograms.h"

#include <QDir>

namespace sd {

QStringList AuxiliaryPrograms::leftovers(const QString &stationFolder)
{
    const QDir folder(stationFolder);
    return {folder.filePath(QStringLiteral("DcmTool/MWL_US")), folder.filePath(QStringLiteral("DcmTool/SaveFile")),
            folder.filePath(QStringLiteral("ImgSR")), folder.filePath(QStringLiteral("Client_connection"))};
}

QString AuxiliaryPrograms::historyProgram(const QString &stationFolder)
{
    return QDir(stationFolder).filePath(QStringLiteral("HistoryPatient"));
}

QString AuxiliaryPrograms::cardiacProgram(const QString &stationFolder)
{
    return QDir(stationFolder).filePath(QStringLiteral("XinZangCS"));
}

QString AuxiliaryPrograms::obstetricProgram(const QString &stationFolder)
{
    return QDir(stationFolder).filePath(QStringLiteral("CanKeCS"));
}

} // namespace sd
