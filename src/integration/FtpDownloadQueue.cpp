/*
 * Runs FTP folder downloads one at a time on a dedicated QThread. append raises a pending count
 * and queues Worker::run onto that thread. The worker's finished signal comes back through a
 * queued connection, lowers the count and is emitted again as jobFinished. The destructor sets the
 * shared cancel flag, which the client polls between entries and during transfers, then quits and
 * joins the thread. The worker is deleted by deleteLater when the thread finishes.
 */
#include "integration/FtpDownloadQueue.h"

#include "app/RunLog.h"

#include <QDir>

namespace sd {

// Lives on the queue's thread; holds the client (its connection is reused from job to job).
class FtpDownloadQueue::Worker : public QObject
{
    Q_OBJECT

public:
    Worker(FtpAccount account, RunLog *log, const std::atomic<bool> *cancel)
        : m_client(std::move(account))
        , m_log(log)
    {
        m_client.setCancel(cancel);
    }

    void run(const FtpDownloadJob &job)
    {
        // The job's sub-path is joined to the account's root folder to give the server path.
        const QString remote = m_client.remoteFolder(job.subPath);
        Q_EMIT progressText(QStringLiteral("下载 ") + job.csid + QStringLiteral(": ") + remote);
        if (m_log)
            m_log->add(QStringLiteral("FTP"), QStringLiteral("连接服务器"));
        const Status done = m_client.downloadFolder(remote, job.localFolder);
        if (!done && m_log) {
            // Without a connection the job is dropped; any other failure inside it too.
            const QString what = done.error().code == ErrorCode::FtpNotConnected ? QStringLiteral("ftp没有连接，放弃下载: ")
                                                                                  : QStringLiteral("Ftp_DwonDir内部异常: ");
            m_log->error(QStringLiteral("FTP"), what + done.error().logText());
        }
        // detail is empty on success and carries the error detail otherwise.
        Q_EMIT finished(job, done.ok(), done ? QString() : done.error().detail);
    }

Q_SIGNALS:
    void finished(const sd::FtpDownloadJob &job, bool ok, const QString &detail);
    void progressText(const QString &text);

private:
    FtpClient m_client;
    RunLog *m_log = nullptr;
};

FtpDownloadQueue::FtpDownloadQueue(FtpAccount account, RunLog *log, QObject *parent)
    : QObject(parent)
{
    // Registration lets the job travel through queued signal connections.
    qRegisterMetaType<sd::FtpDownloadJob>();
    m_thread.setObjectName(QStringLiteral("FtpDownloadQueue"));
    // Created without a parent so moveToThread can move it. The pointer to m_cancel is shared with
    // the client.
    m_worker = new Worker(std::move(account), log, &m_cancel);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &Worker::finished, this, [this](const FtpDownloadJob &job, bool ok, const QString &detail) {
        // m_pending changes only on this object's thread, because both here and append() run
        // there.
        --m_pending;
        Q_EMIT jobFinished(job, ok, detail);
    }, Qt::QueuedConnection);
    connect(m_worker, &Worker::progressText, this, &FtpDownloadQueue::progressText, Qt::QueuedConnection);
    m_thread.start();
}

FtpDownloadQueue::~FtpDownloadQueue()
{
    // The flag is set before quit so a running download stops at its next check; the event loop
    // ends only after the current run returns.
    m_cancel = true;
    m_thread.quit();
    m_thread.wait();
}

void FtpDownloadQueue::append(const FtpDownloadJob &job)
{
    ++m_pending;
    // The job is captured by value. One thread handles the queued calls in order, so jobs run in
    // the order they were appended.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, job] { worker->run(job); }, Qt::QueuedConnection);
}

} // namespace sd

#include "FtpDownloadQueue.moc"
