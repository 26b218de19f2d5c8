/*
 * Finds the station's outside programs by fixed places in the station folder. It also decides
 * which of them the settings want started at login and starts those through a HelperSupervisor.
 * atLogin only builds the list from the settings. startAtLogin takes that list and checks each
 * entry before starting it, writing one log line per entry. fileTransferProgram is shared by
 * leftovers and by the tool bar's callers, so both name the same executable.
 */
#include "app/AuxiliaryPrograms.h"

#include "app/RunLog.h"
#include "app/StartupSettings.h"
#include "app/StationKeys.h"
#include "platform/HelperSupervisor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace sd {

QStringList AuxiliaryPrograms::leftovers(const QString &stationFolder)
{
    const QDir folder(stationFolder);
    return {folder.filePath(QStringLiteral("DcmTool/MWL_US")), folder.filePath(QStringLiteral("DcmTool/SaveFile")),
            fileTransferProgram(stationFolder), folder.filePath(QStringLiteral("Client_connection"))};
}

QString AuxiliaryPrograms::fileTransferProgram(const QString &stationFolder)
{
    // The station folder's "ImgSR" wins only when it is an executable file. A missing file or one
    // without execute permission falls back to the program beside this application.
    const QFileInfo inStation(QDir(stationFolder).filePath(QStringLiteral("ImgSR")));
    if (inStation.isFile() && inStation.isExecutable())
        return inStation.filePath();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("sonodesk-imgsr"));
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

QList<AuxiliaryPrograms::LoginProgram> AuxiliaryPrograms::atLogin(const StartupSettings &settings, const QString &stationFolder)
{
    const QDir folder(stationFolder);
    QList<LoginProgram> programs;
    // Each service is added only when its setting is true, so the list order is worklist, DICOM
    // receiver, network monitor, with any of them left out.
    if (settings.value(requestFormKeys().startWorkListMode))
        // The worklist service reads its "MWL_US.ini" and the station's log from there.
        programs.append({QStringLiteral("工作列表服务"), folder.filePath(QStringLiteral("DcmTool/MWL_US")),
                         {QStringLiteral("--station"), folder.absolutePath()}});
    // The file-transfer service is started by its link when a connection is refused.
    if (settings.value(hospitalInterfaceKeys().openDicom))
        // The receiver is told its station: it reads the settings, the database link and
        // the image root from there.
        programs.append({QStringLiteral("DICOM接收"), folder.filePath(QStringLiteral("DcmTool/SaveFile")),
                         {QStringLiteral("--station"), folder.absolutePath()}});
    // The monitor path is read once and trimmed. An empty path skips the monitor even when it is
    // switched on.
    const QString monitor = settings.value(stationKeys().netMonitorPath).trimmed();
    if (settings.value(stationKeys().useNetMonitor) && !monitor.isEmpty()) {
        QString path = monitor;
        // Backslashes are turned into slashes so paths written with Windows separators still
        // resolve. absoluteFilePath leaves an absolute path as it is and puts a relative one under
        // the station folder. For example "tools\\mon" becomes "<station>/tools/mon".
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        programs.append({QStringLiteral("网络监测"), QDir::cleanPath(folder.absoluteFilePath(path)), {}});
    }
    return programs;
}

int AuxiliaryPrograms::startAtLogin(const QList<LoginProgram> &programs, HelperSupervisor &supervisor, RunLog &log,
                                    const QString &stationFolder)
{
    const QString title = QStringLiteral("后台程序");
    int started = 0;
    for (const LoginProgram &entry : programs) {
        const QFileInfo file(entry.program);
        // A program that is missing or not executable is logged as not installed and does not
        // count. The loop goes on with the next entry.
        if (!file.isFile() || !file.isExecutable()) {
            log.add(title, entry.what + QStringLiteral(" 未安装,跳过: ") + entry.program);
            continue;
        }
        // A program already running under the supervisor is not started a second time and is not
        // counted.
        if (supervisor.isRunning(entry.program)) {
            log.add(title, entry.what + QStringLiteral(" 已在运行: ") + entry.program);
            continue;
        }
        // Every helper gets the station folder as the third argument to startHelper. A failure is
        // logged as an error with the status text, and the loop continues.
        const Status status = supervisor.startHelper(entry.program, entry.arguments, stationFolder);
        if (status) {
            log.add(title, entry.what + QStringLiteral(" 已启动: ") + entry.program);
            ++started;
        } else {
            log.error(title, entry.what + QStringLiteral(": ") + status.error().logText());
        }
    }
    return started;
}

} // namespace sd
