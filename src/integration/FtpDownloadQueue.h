#pragma once

#include "core/Result.h"
#include "integration/FtpClient.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

namespace sd {

class RunLog;

// One download of the FTP window: a record's folder.
struct FtpDownloadJob
{
    QString csid;         // the record's number
    QString subPath;      // image sub-path with "/" ("/cs/2024/03/05/x")
    QString localFolder;  // where its files go
};

// The FTP window's job list, worked off in order on a thread of its own (the FTP client
// blocks): each job downloads remote root + sub-path into its local folder (see
// FtpClient::downloadFolder). A failing job is logged and dropped; the next one goes
// on. Create and call on the GUI thread; results come back there by signal.
class FtpDownloadQueue : public QObject
{
    Q_OBJECT

public:
    FtpDownloadQueue(FtpAccount account, RunLog *log, QObject *parent = nullptr);
    ~FtpDownloadQueue() override;

    void append(const FtpDownloadJob &job);
    int pending() const { return m_pending; }

Q_SIGNALS:
    // A job ended (done holds the failure, if any).
    void jobFinished(const sd::FtpDownloadJob &job, bool ok, const QString &detail);
    // A line for the window's list.
    void progressText(const QString &text);

private:
    class Worker;
    QThread m_thread;
    Worker *m_worker = nullptr;
    std::atomic<bool> m_cancel{false};
    int m_pending = 0;
};

} // namespace sd

Q_DECLARE_METATYPE(sd::FtpDownloadJob)
