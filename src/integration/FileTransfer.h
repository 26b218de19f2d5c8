#pragma once

#include "app/TSavePath.h"
#include "core/Result.h"
#include "core/RootMap.h"
#include "integration/FileTransferCommand.h"
#include "records/CurrentExamination.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace sd {

class DbConnection;
class FileTransferLink;
class RunLog;

// What the station asks of its file-transfer companion, by occasion: the uploads of an
// examination (images, recordings, FTP), the upload of any folder (background cache),
// and the billing states for the web service. Builds each command from the storage
// roots (`ServerImagePath`, mapped by the RootMap) and a record's sub-paths, and sends
// it through the link. A command that cannot be built (a folder outside the roots, a
// field holding "|", "~" or "^") is refused and logged; nothing else is sent in its
// place. Widget-free; GUI thread. The file-transfer feature provides it to the
// features that trigger transfers.
class FileTransfer : public QObject
{
    Q_OBJECT

public:
    struct Config
    {
        TSavePath roots;
        RootMap rootMap;
        bool useFtp = false; // "B_userFtp": every examination upload also goes by FTP
    };

    FileTransfer(Config config, FileTransferLink &link, DbConnection *connection, RunLog *log, QObject *parent = nullptr);

    const Config &config() const { return m_config; }
    FileTransferLink &link() { return m_link; }

    // The local and server folders of a stored sub-path ("\cs\2024\...").
    Result<QString> localImageFolder(const QString &imageSubPath) const;
    Result<QString> serverImageFolder(const QString &imageSubPath) const;
    Result<QString> localVideoFolder(const QString &videoSubPath) const;
    Result<QString> serverVideoFolder(const QString &videoSubPath) const;

    // "UP^" for the images, "UP^" for the recordings (when the record has a video
    // sub-path and the recording roots are set), and "FU^" when useFtp and withFtp.
    // Returns the commands sent, or the first refusal.
    Result<QStringList> uploadExamination(qlonglong id, const QString &imageSubPath, const QString &videoSubPath, bool withFtp);
    // "UP^" for one folder pair.
    Status uploadFolder(qlonglong id, const QString &localFolder, const QString &serverFolder);
    // One "WB^" per item of the examination (or only itemId's) from
    // `v_patient_ItemStatus`, with status. Returns the status texts sent.
    Result<QStringList> sendItemStatus(const QString &examinationNumber, const QString &status, const QString &itemId = {});

    // The shown examination (not owned; may be null): the occasions below are about it.
    void setExamination(CurrentExamination *examination) { m_examination = examination; }
    // Printing the shown record: "WB^" status "1" for each of its items, then its
    // uploads with FTP. Returns the commands sent.
    QStringList printUploads();
    // A named record was saved: its image and recording uploads (no FTP, no status).
    QStringList savedUploads(qlonglong id);
    // "UP^" for a folder given by its stored sub-path under the image roots (a
    // background cache entry).
    Status uploadImageSubPath(qlonglong id, const QString &imageSubPath);
    // "DW^" for a folder given by its stored sub-path: the server folder copied down to
    // the local one (a found record's images fetched again).
    Status downloadImageSubPath(const QString &imageSubPath);

Q_SIGNALS:
    // A command was refused before sending (logged already).
    void refused(const QString &detail);

private:
    Status send(const Result<FileTransferCommand> &command);

    Config m_config;
    FileTransferLink &m_link;
    DbConnection *m_connection = nullptr;
    RunLog *m_log = nullptr;
    QPointer<CurrentExamination> m_examination;
};

} // namespace sd
