#pragma once

#include "app/RunLog.h"
#include "app/TLoginQX.h"
#include "app/TSystemParams.h"
#include "core/Result.h"

#include <QString>
#include <QStringList>

namespace sd {

class Tdm;

// What every feature of the station is given: the station folder (the writable folder
// that holds config.xml, backimage/, reportformat/, resource/, sql/ and the working
// files), the settings store and the run-time log. Lives for the whole run; used on
// the GUI thread (the log alone may be used from any thread).
class Station
{
public:
    // Declares the station's own settings.
    Station();
    Station(const Station &) = delete;
    Station &operator=(const Station &) = delete;

    // --station DIR, else $SONODESK_STATION, else ~/.local/share/sonodesk/station.
    static QString resolveFolder(const QString &argument);

    // Copies the default station contents into folder; a file that exists is never
    // overwritten. created lists the files written (relative names).
    static Status initFolder(const QString &folder, QStringList *created = nullptr);

    // Loads folder/config.xml, then opens the run-time log in the log folder. A folder
    // without config.xml is left untouched (the log then keeps its entries in memory).
    Status open(const QString &folder);

    QString folder() const { return m_folder; }
    // A file or folder inside the station folder.
    QString filePath(const QString &relative) const;
    // The log folder: "/config/Log" "Folder", default <station>/cslog.
    QString logFolder();
    // The main database's link file: "/config/DataBase" "MainDBLinkFile" (default
    // "sonodesk.udl"), a relative name resolved against the station folder.
    QString mainLinkFile();
    // The template database's link file "model.udl" in the station folder.
    QString templateLinkFile() const;

    TSystemParams &settings() { return m_settings; }
    // The declarations of every setting the build has: the station's own, and each
    // feature's (added while the feature is prepared).
    SettingsRegistry &declarations() { return m_declarations; }
    RunLog &log() { return m_log; }
    // The data module (database connections); set once at start-up, null before.
    Tdm *dm() const { return m_dm; }
    void setDataModule(Tdm *dm) { m_dm = dm; }
    // The station's room: "/config/WorkRoom" "WorkRoomName", default "超声一室".
    QString roomName();

    // The logged-in user (empty until login; replaced at login and at switching).
    TLoginQX &user() { return m_user; }

private:
    QString m_folder;
    TSystemParams m_settings;
    SettingsRegistry m_declarations;
    RunLog m_log;
    TLoginQX m_user;
    Tdm *m_dm = nullptr;
};

} // namespace sd
