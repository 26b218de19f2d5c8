/*
 * Mounts an SMB share by running gio asynchronously. mount first turns the share path into an smb
 * URL and finds the program on PATH; either failure calls done at once. It then starts "gio mount
 * <url>", owned by this object, and feeds the credentials on standard input. done is called
 * exactly once, from whichever of finished or a failure to start occurs.
 */
#include "platform/GioShareMounter.h"

#include <QProcess>
#include <QStandardPaths>

namespace sd {

GioShareMounter::GioShareMounter(QObject *parent, QString program)
    : QObject(parent)
    , m_program(std::move(program))
{
}

void GioShareMounter::mount(const Request &request, std::function<void(Status)> done)
{
    const QString url = toSmbUrl(request.sharePath);
    if (url.isEmpty()) {
        done(makeError(ErrorCode::InvalidArgument, QStringLiteral("共享路径无效: ") + request.sharePath));
        return;
    }
    // findExecutable searches PATH; a relative m_program such as "gio" is resolved to a full path
    // here.
    const QString program = QStandardPaths::findExecutable(m_program);
    if (program.isEmpty()) {
        done(makeError(ErrorCode::ProcessFailed,
                       m_program + QStringLiteral(" 不可用, 服务器共享目录须由系统挂载: ") + url));
        return;
    }
    auto process = new QProcess(this);
    process->setProcessChannelMode(QProcess::MergedChannels);
    // A crash or a non-zero exit becomes ProcessFailed carrying the URL and gio's merged output.
    connect(process, &QProcess::finished, this, [process, url, done](int code, QProcess::ExitStatus status) {
        const QString output = QString::fromLocal8Bit(process->readAll()).trimmed();
        process->deleteLater();
        if (status != QProcess::NormalExit || code != 0) {
            done(makeError(ErrorCode::ProcessFailed, url + QStringLiteral(": ") + output));
            return;
        }
        done(Status());
    });
    connect(process, &QProcess::errorOccurred, this, [process, url, done](QProcess::ProcessError error) {
        // Only a failure to start is handled here, because in that case finished is never emitted.
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        done(makeError(ErrorCode::ProcessFailed, url + QStringLiteral(": ") + process->errorString()));
    });
    // Writes made right after start are buffered until the process runs; closing the channel gives
    // gio end-of-input after the three answers.
    process->start(program, {QStringLiteral("mount"), url});
    // Answers to gio's questions, in its order: user, domain (empty: the default), password.
    process->write((request.user + QLatin1Char('\n')).toLocal8Bit());
    process->write(QByteArray("\n"));
    process->write((request.password + QLatin1Char('\n')).toLocal8Bit());
    process->closeWriteChannel();
}

} // namespace sd
