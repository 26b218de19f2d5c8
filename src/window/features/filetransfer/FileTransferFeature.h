#pragma once

#include "window/StationFeature.h"

#include <QPointer>
#include <QStringList>

class QWidget;

namespace sd {

class FileTransfer;
class FileTransferLink;
class FtpDownloadQueue;
class ServerFolderCopy;
class TFtpUPDwFrom;

// Server image storage and the file-transfer companion: the link to "sonodesk-imgsr"
// (reconnect timer, status pane, restart of the companion when it refuses or drops the
// connection), the uploads of a saved and of a printed record, "上传当前病人信息到PACS",
// "调用ImgSr上传报告确费装态及报告人", the copy of the server folder when a record is
// opened, and the FTP download window ("打开Ftp下载窗口"). It provides FileTransfer
// (commands to the companion) and ServerFolderCopy to the features after it.
class FileTransferFeature final : public StationFeature
{
public:
    FileTransferFeature();
    ~FileTransferFeature() override;

    QString name() const override { return QStringLiteral("文件传输"); }
    void attach(FeatureContext &context) override;
    void windowClosing() override;

    // The companion's command line for a station (roots, journal, port, FTP account).
    static QStringList companionArguments(FeatureContext &context);

private:
    // Ends a running companion and starts it again (the link was refused or dropped).
    void restartCompanion();
    // Starts the companion unless it runs.
    void startCompanion();
    void uploadToPacs();
    void sendItemStatus();
    void openFtpWindow();
    void copyOnOpening(qlonglong id, const QString &imageSubPath, const QString &imageFolder);

    FeatureContext *m_context = nullptr;
    QPointer<FileTransferLink> m_link;
    QPointer<FileTransfer> m_transfer;
    QPointer<ServerFolderCopy> m_serverCopy;
    QPointer<FtpDownloadQueue> m_ftpQueue;
    QPointer<TFtpUPDwFrom> m_ftpWindow;
    bool m_serviceOff = false;
    bool m_missingLogged = false; // "未安装" is logged once, not at every refused attempt
};

} // namespace sd
