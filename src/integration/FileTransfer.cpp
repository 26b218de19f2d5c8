/*
 * Turns a record's stored sub-paths into local and server folders through the configured roots and
 * RootMap, builds transfer commands from them and hands each one to the link. Every command passes
 * through send, which logs a refusal, emits refused and sends nothing. The occasion methods then
 * decide whether one refusal stops the rest. printUploads and savedUploads work on the examination
 * set by setExamination and return empty without it.
 */
#include "integration/FileTransfer.h"

#include "app/RunLog.h"
#include "integration/FileTransferLink.h"
#include "integration/WebStatusRepository.h"
#include "records/CurrentExamination.h"

namespace sd {

namespace {

const QString title = QStringLiteral("文件传输");

// A blank root or sub-path is refused here. Otherwise the root is trimmed, the sub-path is passed
// as given, and the result is whatever RootMap::folderUnder returns.
Result<QString> folderOf(const RootMap &map, const QString &root, const QString &subPath)
{
    if (root.trimmed().isEmpty() || subPath.trimmed().isEmpty())
        return makeError(ErrorCode::TransferPathRefused, QStringLiteral("empty root or sub-path"));
    return map.folderUnder(root.trimmed(), subPath);
}

} // namespace

FileTransfer::FileTransfer(Config config, FileTransferLink &link, DbConnection *connection, RunLog *log, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_link(link)
    , m_connection(connection)
    , m_log(log)
{
}

Result<QString> FileTransfer::localImageFolder(const QString &imageSubPath) const
{
    return folderOf(m_config.rootMap, m_config.roots.localImagePath, imageSubPath);
}

Result<QString> FileTransfer::serverImageFolder(const QString &imageSubPath) const
{
    return folderOf(m_config.rootMap, m_config.roots.serverImagePath, imageSubPath);
}

Result<QString> FileTransfer::localVideoFolder(const QString &videoSubPath) const
{
    return folderOf(m_config.rootMap, m_config.roots.localVideoPath, videoSubPath);
}

Result<QString> FileTransfer::serverVideoFolder(const QString &videoSubPath) const
{
    return folderOf(m_config.rootMap, m_config.roots.serverVideoPath, videoSubPath);
}

Status FileTransfer::send(const Result<FileTransferCommand> &command)
{
    // A builder error is logged under the transfer title, reported through refused with its
    // detail, and returned. The link never sees it.
    if (!command) {
        if (m_log)
            m_log->error(title, command.error().logText());
        Q_EMIT refused(command.error().detail);
        return command.error();
    }
    m_link.send(command.value());
    return {};
}

Status FileTransfer::uploadFolder(qlonglong id, const QString &localFolder, const QString &serverFolder)
{
    return send(FileTransferCommand::upload(id, localFolder, serverFolder));
}

Result<QStringList> FileTransfer::uploadExamination(qlonglong id, const QString &imageSubPath, const QString &videoSubPath,
                                                    bool withFtp)
{
    QStringList sent;
    const Result<QString> local = localImageFolder(imageSubPath);
    const Result<QString> server = serverImageFolder(imageSubPath);
    // The image pair is required. If either folder fails, the error is logged with the id and
    // returned before any command is built, so nothing is sent.
    if (!local || !server) {
        const Error error = !local ? local.error() : server.error();
        if (m_log)
            m_log->error(title, QStringLiteral("id=%1 ").arg(id) + error.logText());
        return error;
    }
    const Result<FileTransferCommand> images = FileTransferCommand::upload(id, local.value(), server.value());
    // A refused image command also ends the call, and send has already logged it. Recordings and
    // FTP are tried only after the images went out.
    if (Status done = send(images); !done)
        return done.error();
    sent.append(images.value().text());
    // Recordings are optional. A blank video sub-path or a blank recording root skips them, and a
    // failure there is only logged, not returned.
    if (!videoSubPath.trimmed().isEmpty() && !m_config.roots.localVideoPath.trimmed().isEmpty()
        && !m_config.roots.serverVideoPath.trimmed().isEmpty()) {
        const Result<QString> localVideo = localVideoFolder(videoSubPath);
        const Result<QString> serverVideo = serverVideoFolder(videoSubPath);
        if (localVideo && serverVideo) {
            const Result<FileTransferCommand> videos = FileTransferCommand::upload(id, localVideo.value(), serverVideo.value());
            if (send(videos))
                sent.append(videos.value().text());
        } else if (m_log) {
            m_log->error(title, QStringLiteral("id=%1 video: ").arg(id) + (!localVideo ? localVideo.error() : serverVideo.error()).logText());
        }
    }
    if (withFtp && m_config.useFtp) {
        // FTP reuses the local image folder with the stored sub-path. A refusal leaves it out of
        // the returned list without failing the call.
        const Result<FileTransferCommand> ftp = FileTransferCommand::ftpUpload(local.value(), imageSubPath);
        if (send(ftp))
            sent.append(ftp.value().text());
    }
    return sent;
}

Result<QStringList> FileTransfer::sendItemStatus(const QString &examinationNumber, const QString &status, const QString &itemId)
{
    // Without a connection nothing is queried or logged, and the error names the view.
    if (!m_connection)
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("v_patient_ItemStatus"));
    Result<QList<WebStatusFields>> rows = WebStatusRepository(*m_connection).itemStatus(examinationNumber, status, itemId);
    if (!rows) {
        if (m_log)
            m_log->error(title, rows.error().logText());
        return rows.error();
    }
    QStringList sent;
    for (const WebStatusFields &fields : rows.value()) {
        const Result<FileTransferCommand> command = FileTransferCommand::webStatusOf(fields);
        // A refused row is skipped (send has already logged it) and the remaining rows are still
        // sent.
        if (!send(command))
            continue;
        if (m_log)
            m_log->add(QStringLiteral("Call_WebServicesReturnReportState_MudpSendMessage:"), command.value().text());
        sent.append(command.value().text());
    }
    return sent;
}

QStringList FileTransfer::printUploads()
{
    QStringList sent;
    // The QPointer clears itself if the examination object is destroyed. A missing or closed
    // examination sends nothing.
    if (!m_examination || !m_examination->isOpen())
        return sent;
    // The status goes first, then the uploads. A failure in either only leaves its texts out of
    // the returned list.
    if (Result<QStringList> status = sendItemStatus(m_examination->csid(), QStringLiteral("1")); status)
        sent += status.value();
    const TSavePath &paths = m_examination->paths();
    if (Result<QStringList> uploads = uploadExamination(m_examination->id(), paths.imageSubPath, paths.videoSubPath, true); uploads)
        sent += uploads.value();
    return sent;
}

QStringList FileTransfer::savedUploads(qlonglong id)
{
    // Only a save of the shown record triggers uploads, and any error collapses to an empty list.
    if (!m_examination || m_examination->id() != id)
        return {};
    const TSavePath &paths = m_examination->paths();
    return uploadExamination(id, paths.imageSubPath, paths.videoSubPath, false).valueOr({});
}

Status FileTransfer::uploadImageSubPath(qlonglong id, const QString &imageSubPath)
{
    const Result<QString> local = localImageFolder(imageSubPath);
    // Folder errors are returned here without logging or the refused signal. Only a refused
    // command goes through send.
    if (!local)
        return local.error();
    const Result<QString> server = serverImageFolder(imageSubPath);
    if (!server)
        return server.error();
    return uploadFolder(id, local.value(), server.value());
}

Status FileTransfer::downloadImageSubPath(const QString &imageSubPath)
{
    const Result<QString> local = localImageFolder(imageSubPath);
    if (!local)
        return local.error();
    const Result<QString> server = serverImageFolder(imageSubPath);
    if (!server)
        return server.error();
    // The server folder is the source and the local one the target, the reverse of uploadFolder.
    return send(FileTransferCommand::download(server.value(), local.value()));
}

} // namespace sd
