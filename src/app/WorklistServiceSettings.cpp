/*
 * Reads, checks and writes the worklist service's ini settings in the station folder, and resolves
 * the database link file the service opens. load starts from a default-built struct, so keys
 * absent from the file keep their defaults. save checks the values before touching the disk,
 * creates the folder, reloads the file and writes the three keys onto it, so other lines survive.
 * All keys live in one section.
 */
#include "app/WorklistServiceSettings.h"

#include "core/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace sd {

namespace {

const QString section = QStringLiteral("MWL_US");

} // namespace

QString WorklistServiceSettings::filePath(const QString &stationFolder)
{
    return QDir(stationFolder).filePath(QStringLiteral("DcmTool/MWL_US.ini"));
}

Result<WorklistServiceSettings> WorklistServiceSettings::load(const QString &stationFolder)
{
    const Result<IniFile> file = IniFile::load(filePath(stationFolder));
    if (!file)
        return file.error();
    WorklistServiceSettings settings;
    // Passing the struct's own value as fallback keeps "AE" when LocalAE is absent.
    settings.localAe = file.value().readString(section, QStringLiteral("LocalAE"), settings.localAe);
    settings.port = file.value().readInteger(section, QStringLiteral("Port"), missingPort);
    settings.udlPath = file.value().readString(section, QStringLiteral("UDL_Path"));
    return settings;
}

Status WorklistServiceSettings::save(const QString &stationFolder) const
{
    // Checks run before any disk access, so an invalid value leaves the file as it was.
    if (port < 1 || port > 65535)
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("MWL_US.ini: Port %1 is not 1..65535").arg(port));
    if (const QString problem = aeTitleProblem(localAe); !problem.isEmpty())
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("MWL_US.ini: LocalAE: ") + problem);
    const QString path = filePath(stationFolder);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return makeError(ErrorCode::FileWriteFailed, QFileInfo(path).absolutePath());
    Result<IniFile> file = IniFile::load(path);
    if (!file)
        return file.error();
    IniFile ini = file.value();
    // Each write runs only if the previous one succeeded; on any failure the function returns
    // before save(), so nothing reaches the disk.
    Status written = ini.writeString(section, QStringLiteral("LocalAE"), localAe.trimmed());
    if (written)
        written = ini.writeInteger(section, QStringLiteral("Port"), port);
    if (written)
        written = ini.writeString(section, QStringLiteral("UDL_Path"), udlPath.trimmed());
    if (!written)
        return written;
    return ini.save();
}

QString WorklistServiceSettings::linkFile(const QString &stationFolder) const
{
    QString path = udlPath.trimmed();
    if (path.isEmpty())
        path = QStringLiteral("DcmTool/Connect_Local.udl");
    // absoluteFilePath joins a relative path to the station folder and keeps an absolute one;
    // cleanPath folds "..": folder "/st" and "..\x.udl" give "/x.udl".
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(QDir(stationFolder).absoluteFilePath(path));
}

QString WorklistServiceSettings::aeTitleProblem(const QString &aeTitle)
{
    const QString title = aeTitle.trimmed();
    if (title.isEmpty())
        return QStringLiteral("AE title is empty");
    // The length counts the trimmed title, so surrounding blanks are not charged; save also stores
    // the trimmed form.
    if (title.size() > 16)
        return QStringLiteral("AE title \"%1\" is longer than 16 characters").arg(title);
    for (const QChar c : title) {
        // 0x20..0x7E is printable ASCII with space allowed; the backslash is the only printable
        // character refused.
        if (c.unicode() < 0x20 || c.unicode() > 0x7E || c == QLatin1Char('\\'))
            return QStringLiteral("AE title \"%1\" has a character other than printable ASCII without \"\\\"").arg(title);
    }
    return {};
}

} // namespace sd
