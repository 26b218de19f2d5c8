#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace sd {

class HelperSupervisor;
class RunLog;
class StartupSettings;

// The outside programs of a station, by their place in the station folder.
namespace AuxiliaryPrograms {

// The programs ended at start-up and at exit: the worklist and DICOM receiving programs
// ("DcmTool/MWL_US", "DcmTool/SaveFile"), the file-transfer service
// (fileTransferProgram) and "Client_connection". Full paths.
QStringList leftovers(const QString &stationFolder);

// The file-transfer companion: "ImgSR" in the station folder when it is an executable
// there, else "sonodesk-imgsr" beside the station's own program.
QString fileTransferProgram(const QString &stationFolder);

// The examination programs of the tool bar: "HistoryPatient", "XinZangCS", "CanKeCS".
QString historyProgram(const QString &stationFolder);
QString cardiacProgram(const QString &stationFolder);
QString obstetricProgram(const QString &stationFolder);

// One program started with the login window.
struct LoginProgram
{
    QString what;    // for the log ("网络监测")
    QString program; // full path
    QStringList arguments;
};

// The programs the settings ask to start at login, in order: the worklist service
// ("DcmTool/MWL_US", "/config/pacs" "B_StartWorkListMOde", given "--station" and the
// station folder; sonodesk-worklist is installed there), the DICOM receiver
// ("DcmTool/SaveFile", "/config/pacs" "opendicom", given "--station" and the station
// folder; sonodesk-dicomrecv is installed there) and the network monitor
// ("/config/Net" "S_NetMontorPath" when "B_NetMontor"; a relative path lies in the
// station folder).
QList<LoginProgram> atLogin(const StartupSettings &settings, const QString &stationFolder);

// Starts each program that is an executable file and is not running yet; the others
// are skipped with a log line. Returns how many were started.
int startAtLogin(const QList<LoginProgram> &programs, HelperSupervisor &supervisor, RunLog &log,
                 const QString &stationFolder);

} // namespace AuxiliaryPrograms

} // namespace sd
