/*
 * Finds the station folder, fills it from the ":/station" resources, and opens its config.xml and
 * log. resolveFolder() picks the path, initFolder() seeds it, and open() sets m_folder.
 * filePath(), logFolder() and the link-file getters all resolve against m_folder, so they rely on
 * open() having run.
 */
#include "app/Station.h"

#include "app/StationKeys.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace sd {

namespace {

const QString templateRoot = QStringLiteral(":/station");

} // namespace

Station::Station()
{
    declareStationSettings(m_declarations);
}

QString Station::resolveFolder(const QString &argument)
{
    // The order is: an explicit argument, then the SONODESK_STATION variable, then a folder under
    // the home directory.
    if (!argument.isEmpty())
        return QFileInfo(argument).absoluteFilePath();
    const QString fromEnv = qEnvironmentVariable("SONODESK_STATION");
    if (!fromEnv.isEmpty())
        return QFileInfo(fromEnv).absoluteFilePath();
    return QDir::homePath() + QStringLiteral("/.local/share/sonodesk/station");
}

Status Station::initFolder(const QString &folder, QStringList *created)
{
    QDir target(folder);
    if (!target.mkpath(QStringLiteral(".")))
        return makeError(ErrorCode::FileWriteFailed, folder);
    for (const QString &sub : {QStringLiteral("sql"), QStringLiteral("cslog"), QStringLiteral("reportformat"),
                               QStringLiteral("resource"), QStringLiteral("backimage")}) {
        if (!target.mkpath(sub))
            return makeError(ErrorCode::FileWriteFailed, target.filePath(sub));
    }
    QDirIterator it(templateRoot, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The path below the resource root, without the separating slash: ":/station/sql/x"
        // becomes "sql/x".
        const QString relative = source.mid(templateRoot.size() + 1);
        const QString destination = target.filePath(relative);
        // Files already present are kept, so running this again never overwrites the user's edits.
        if (QFileInfo::exists(destination))
            continue;
        if (!target.mkpath(QFileInfo(relative).path()))
            return makeError(ErrorCode::FileWriteFailed, destination);
        if (!QFile::copy(source, destination))
            return makeError(ErrorCode::FileWriteFailed, destination);
        // Resources are read-only; the station's copies are the user's to edit.
        QFile::setPermissions(destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // Only files copied by this call are reported.
        if (created)
            created->append(relative);
    }
    return {};
}

Status Station::open(const QString &folder)
{
    // Made absolute so that later relative paths do not depend on the working directory.
    m_folder = QFileInfo(folder).absoluteFilePath();
    Status loaded = m_settings.LoadFromFile(filePath(QStringLiteral("config.xml")));
    if (loaded) {
        // Every section path starts at `config`: under another root each read would give
        // its default and each write would be refused, so the station would run on
        // built-in values (another room, maybe another database).
        const QString root = QString::fromUtf8(m_settings.GetXMLDocument().document_element().name());
        // An empty root name is let through; only a named root other than config is refused.
        if (!root.isEmpty() && root != QLatin1String("config"))
            loaded = makeError(ErrorCode::ConfigRootMismatch,
                               QStringLiteral("已经有一个根元素%1了，不能再加一个不同的根%2").arg(root, QStringLiteral("config")));
    }
    if (!loaded) {
        // Nothing is created in a folder that is not a station; the log stays in memory.
        if (loaded.error().code != ErrorCode::ConfigMissing)
            m_log.open(filePath(QStringLiteral("cslog")));
        return loaded;
    }
    // The folder for the statements' inspection files.
    QDir().mkpath(filePath(QStringLiteral("sql")));
    m_log.open(logFolder());
    return {};
}

QString Station::filePath(const QString &relative) const
{
    return QDir(m_folder).filePath(relative);
}

QString Station::logFolder()
{
    const QString configured = m_settings.read(stationKeys().logFolder);
    if (configured.isEmpty())
        return filePath(QStringLiteral("cslog"));
    // A relative configured folder is resolved inside the station folder; an absolute one is kept
    // as it is.
    return QDir(m_folder).absoluteFilePath(configured);
}

QString Station::mainLinkFile()
{
    const TextSetting &link = stationKeys().mainDbLinkFile;
    const QString configured = m_settings.read(link);
    // An empty setting uses the declaration's fallback, resolved the same way as a configured
    // path.
    return QDir(m_folder).absoluteFilePath(configured.isEmpty() ? link.fallback() : configured);
}

QString Station::templateLinkFile() const
{
    return filePath(QStringLiteral("model.udl"));
}

} // namespace sd

namespace sd {

QString Station::roomName()
{
    return m_settings.read(stationKeys().workRoomName);
}

} // namespace sd
