#pragma once

#include "integration/FtpDownloadQueue.h"

#include <QWidget>

class QLabel;
class QListWidget;

namespace sd {

// "Ftp上传下载图像": the FTP download window over an FtpDownloadQueue. Small (35 pixels,
// "正在下载图像.....，请稍候......") while it only shows that work goes on; a
// double-click on the caption panel toggles the full size (436 pixels, with the list of
// what happened) and whether the window closes itself once the shown record's job is
// done. A thin form: the queue does the work on its own thread.
class TFtpUPDwFrom : public QWidget
{
    Q_OBJECT

public:
    static constexpr int smallHeight = 35;
    static constexpr int largeHeight = 436;

    TFtpUPDwFrom(FtpDownloadQueue &queue, QWidget *parent = nullptr);

    // Appends a job and shows the window (small).
    void addJob(const FtpDownloadJob &job);
    bool isSmall() const { return m_small; }
    void toggleSize();

    QLabel *captionPanel = nullptr;
    QListWidget *messages = nullptr;

Q_SIGNALS:
    // A job ended; the feature reloads the shown record's images when it is that one.
    void jobFinished(const sd::FtpDownloadJob &job, bool ok);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FtpDownloadQueue &m_queue;
    bool m_small = true;
};

} // namespace sd
