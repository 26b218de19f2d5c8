#pragma once

#include <QString>
#include <QStringList>

namespace sd {

// The outside programs of a station, by their place in the station folder.
namespace AuxiliaryPrograms {

// The programs ended at start-up and at exit: the worklist and DICOM receiving programs
// ("DcmTool/MWL_US", "DcmTool/SaveFile"), the file-transfer service ("ImgSR") and
// "Client_connection". Full paths inside stationFolder.
QStringList leftovers(const QString &stationFolder);

// The examination programs of the tool bar: "HistoryPatient", "XinZangCS", "CanKeCS".
QString historyProgram(const QString &stationFolder);
QString cardiacProgram(const QString &stationFolder);
QString obstetricProgram(const QString &stationFolder);

} // namespace AuxiliaryPrograms

} // namespace sd
