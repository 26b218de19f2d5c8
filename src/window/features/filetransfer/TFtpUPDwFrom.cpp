/*
 * Builds the small tool window over an FtpDownloadQueue: a caption label and a message list that
 * starts hidden. The queue's progressText and jobFinished signals append lines to that list, and
 * jobFinished is passed on as this window's own signal. addJob queues a job and brings the window
 * up, and a double-click on the caption label switches between the small and large heights.
 */
#include "window/features/filetransfer/TFtpUPDwFrom.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace sd {

TFtpUPDwFrom::TFtpUPDwFrom(FtpDownloadQueue &queue, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_queue(queue)
{
    setObjectName(QStringLiteral("TFtpUPDwFrom"));
    setWindowTitle(QStringLiteral("Ftp上传下载图像"));
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    captionPanel = new QLabel(QStringLiteral("正在下载图像.....，请稍候......"), this);
    captionPanel->setObjectName(QStringLiteral("Panel1"));
    captionPanel->setAccessibleName(captionPanel->text());
    // The window filters the label's events itself, so eventFilter sees the double-click before
    // the label does.
    captionPanel->installEventFilter(this);
    messages = new QListWidget(this);
    messages->setObjectName(QStringLiteral("lst_msg"));
    messages->setAccessibleName(QStringLiteral("下载记录"));
    messages->hide();
    layout->addWidget(captionPanel);
    layout->addWidget(messages, 1);
    resize(420, smallHeight);
    // The list is the connection's context, so this connection ends when the list is destroyed.
    connect(&m_queue, &FtpDownloadQueue::progressText, messages, [this](const QString &text) { messages->addItem(text); });
    // Every finished job adds one line: its csid, then either the done text or the failure text
    // followed by the queue's detail.
    connect(&m_queue, &FtpDownloadQueue::jobFinished, this, [this](const FtpDownloadJob &job, bool ok, const QString &detail) {
        messages->addItem(job.csid + (ok ? QStringLiteral(" 下载完成") : QStringLiteral(" 下载失败: ") + detail));
        Q_EMIT jobFinished(job, ok);
    });
}

void TFtpUPDwFrom::addJob(const FtpDownloadJob &job)
{
    m_queue.append(job);
    messages->addItem(QStringLiteral("加入下载: ") + job.csid);
    show();
    raise();
}

void TFtpUPDwFrom::toggleSize()
{
    m_small = !m_small;
    messages->setVisible(!m_small);
    // Only the height changes; the width the user set is kept.
    resize(width(), m_small ? smallHeight : largeHeight);
}

bool TFtpUPDwFrom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == captionPanel && event->type() == QEvent::MouseButtonDblClick) {
        toggleSize();
        // Returning true consumes the double-click, so the label never receives it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace sd
