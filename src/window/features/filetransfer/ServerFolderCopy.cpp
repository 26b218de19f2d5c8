/*
 * Copies a record's server image folder onto its local folder behind a window-modal progress
 * dialog. The local folder is made first. A missing server folder is then reported, by message box
 * or log line depending on tellMissing, and an empty report is returned. Otherwise the copy goes
 * to FolderCopy::copy with two callbacks that drive the dialog, and the outcome is logged.
 */
#include "window/features/filetransfer/ServerFolderCopy.h"

#include "app/Messages.h"
#include "app/RunLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

namespace sd {

namespace {

const QString title = QStringLiteral("服务器图像复制");

} // namespace

ServerFolderCopy::ServerFolderCopy(RunLog *log, QWidget *window, QObject *parent)
    : QObject(parent)
    , m_log(log)
    , m_window(window)
{
}

QString ServerFolderCopy::missingText(const QString &serverFolder, const QString &localFolder)
{
    return QStringLiteral("图像目录:") + serverFolder + QStringLiteral("不存在,系统将从本地目录:") + localFolder
           + QStringLiteral("加载图像文件!");
}

Result<FolderCopyReport> ServerFolderCopy::run(const QString &serverFolder, const QString &localFolder, bool tellMissing)
{
    // Made before the server folder is checked, so the local folder exists on both paths,
    // including the one that returns early.
    QDir().mkpath(localFolder);
    if (!QFileInfo(serverFolder).isDir()) {
        if (tellMissing)
            Messages::information(missingText(serverFolder, localFolder), QStringLiteral("提示"), m_window);
        else if (m_log)
            m_log->add(title, missingText(serverFolder, localFolder));
        // A default report stands for "nothing copied"; it is returned as success, not as an
        // error.
        return FolderCopyReport{};
    }
    // A null cancel text, together with setCancelButton(nullptr) below, leaves the user no way to
    // stop the copy; minimum duration 0 shows the dialog at once.
    QProgressDialog progress(QStringLiteral("正在从服务器复制图像,请稍候......"), QString(), 0, 1, m_window);
    progress.setObjectName(QStringLiteral("TCopyProgressForm"));
    progress.setWindowTitle(QStringLiteral("复制图像"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setCancelButton(nullptr);
    progress.show();
    FolderCopyOptions options;
    options.existing = FolderCopyOptions::Existing::Keep;
    options.fileStarted = [&progress](const QString &file, qint64 size) {
        progress.setLabelText(QFileInfo(file).fileName());
        // Worked example: a file of 3.5 blocks gets the range 0..5 (3 + 2). An empty file still
        // gets 0..2, so the range is never empty.
        progress.setRange(0, int(size / FolderCopy::blockBytes) + 2);
        progress.setValue(0);
        // Excluding user input lets the dialog repaint between files while clicks and keys wait
        // until the copy ends.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    options.progressed = [&progress](qint64) {
        // Clamped to the maximum, so more progress calls than the range allows leave the bar full
        // rather than out of range.
        progress.setValue(std::min(progress.value() + 1, progress.maximum()));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    Result<FolderCopyReport> copied = FolderCopy::copy(serverFolder, localFolder, options);
    progress.close();
    // Without a log the result is only returned. With one, a failure logs its error text and a
    // success logs the new and kept counts, plus the failed names when there are any.
    if (m_log) {
        if (!copied)
            m_log->error(title, copied.error().logText());
        else
            m_log->add(title, QStringLiteral("%1 -> %2: %3 new, %4 kept%5")
                                  .arg(serverFolder, localFolder)
                                  .arg(copied.value().copied)
                                  .arg(copied.value().kept)
                                  .arg(copied.value().failures.isEmpty() ? QString()
                                                                         : QStringLiteral("; failed: ") + copied.value().failures.join(QStringLiteral("; "))));
    }
    return copied;
}

} // namespace sd
