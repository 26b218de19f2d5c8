/*
 * Keeps a TCP link to the file-transfer companion alive and delivers commands over it, keeping
 * them in an outbox file while the link is down. A QTimer calls attempt() every
 * reconnectMilliseconds, and attempt() connects only while the link is not stopped and the socket
 * is unconnected. onConnected clears the outage flag and flushes the outbox; onError aborts the
 * socket and may raise connectFailed and serviceRestartDue. send writes at once when connected and
 * nothing waits ahead of it, otherwise it appends to the outbox. The socket's dynamic property
 * "outboxInFlight" is the state shared by flushOutbox, send, onError and the bytesWritten handler,
 * which deletes the outbox file once the socket buffer is empty.
 */
#include "integration/FileTransferLink.h"

#include "app/RunLog.h"
#include "core/GbkCodec.h"

#include <QFile>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTimer>

namespace sd {

namespace {

// Source name passed to RunLog::add for every message logged through log().
const QString title = QStringLiteral("ClientSocket_File");

// Outbox entries are commands with their "~", which no field may hold.
QList<QByteArray> entriesOf(const QByteArray &bytes)
{
    QList<QByteArray> entries;
    // Empty pieces are skipped, such as the one after a final "~" or between "~~". Example: "a~b~"
    // splits into "a", "b" and "", which gives "a~" and "b~". A last piece without "~" still gets
    // one appended.
    for (const QByteArray &part : bytes.split('~')) {
        if (!part.isEmpty())
            entries.append(part + '~');
    }
    return entries;
}

} // namespace

const QString &FileTransferLink::blankRefusal()
{
    // Built once on first call and returned by reference, so every caller gets the same string
    // object.
    static const QString text = QStringLiteral("发送内容为空，抛弃！");
    return text;
}

FileTransferLink::FileTransferLink(Config config, RunLog *log, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_log(log)
    , m_socket(new QTcpSocket(this))
    , m_timer(new QTimer(this))
{
    m_socket->setObjectName(QStringLiteral("ClientSocket_File"));
    m_timer->setObjectName(QStringLiteral("Timer_FileTran"));
    // The timer repeats, so attempt() runs at every tick until stop(); attempt() itself ignores
    // ticks while a connection is open or opening.
    m_timer->setInterval(m_config.reconnectMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &FileTransferLink::attempt);
    connect(m_socket, &QTcpSocket::connected, this, &FileTransferLink::onConnected);
    connect(m_socket, &QTcpSocket::disconnected, this, &FileTransferLink::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &FileTransferLink::onError);
    // Runs only after flushOutbox has set the flag. Commands that send() writes after the flush
    // share the same socket buffer, so the outbox file is deleted only once those bytes have left
    // as well.
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_socket->bytesToWrite() == 0 && m_socket->property("outboxInFlight").toBool()) {
            m_socket->setProperty("outboxInFlight", false);
            QFile::remove(m_config.outboxFile);
        }
    });
}

FileTransferLink::~FileTransferLink() = default;

void FileTransferLink::log(const QString &text)
{
    if (m_log)
        m_log->add(title, text);
}

void FileTransferLink::setPane(const QString &text)
{
    // The pane's text and hint are always the same string.
    Q_EMIT paneChanged(text, text);
}

void FileTransferLink::start()
{
    // No connection is tried here; the first attempt waits one full interval.
    m_stopped = false;
    m_timer->start();
}

void FileTransferLink::stop()
{
    m_stopped = true;
    m_timer->stop();
    if (m_log)
        m_log->add(QStringLiteral("关闭socket"), QStringLiteral("ClientSocket_File.Active:=False"));
    // abort drops unwritten bytes and closes at once. m_stopped is set first, so attempt() returns
    // even if it is called again.
    m_socket->abort();
}

void FileTransferLink::reconnect()
{
    // abort first, so the socket is in UnconnectedState, which attempt() requires. Clearing
    // m_stopped lets a stopped link connect again, but the timer is not restarted here.
    m_socket->abort();
    m_stopped = false;
    attempt();
}

bool FileTransferLink::isConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void FileTransferLink::attempt()
{
    // Opening an open (or opening) connection does nothing.
    if (m_stopped || m_socket->state() != QAbstractSocket::UnconnectedState)
        return;
    setPane(QStringLiteral("连接到文件传输模块中...."));
    log(QStringLiteral("Connectting:连接到文件传输模块中.."));
    // Asynchronous: the outcome arrives later as connected or errorOccurred.
    m_socket->connectToHost(m_config.host, m_config.port);
}

void FileTransferLink::onConnected()
{
    // Ends the outage, so the next failure raises connectFailed again.
    m_outage = false;
    setPane(QStringLiteral("已连接到文件传输模块 "));
    log(QStringLiteral("Connect:连接到文件传输模块"));
    flushOutbox();
}

void FileTransferLink::onDisconnected()
{
    setPane(QStringLiteral("已断开到文件传输模块 "));
    log(QStringLiteral("DisConnect:已断开连接到文件传输模块"));
}

void FileTransferLink::onError()
{
    const QAbstractSocket::SocketError error = m_socket->error();
    log(QStringLiteral("OnError:连接到文件传输模失败 (") + m_socket->errorString() + QLatin1Char(')'));
    // Refused means nothing listens and remote-closed means the companion dropped the link; both
    // ask for a restart. Other errors, such as a timeout, only count as a failure to connect.
    const bool restart = error == QAbstractSocket::ConnectionRefusedError || error == QAbstractSocket::RemoteHostClosedError;
    // Whatever was in flight when the link broke is not known to have arrived; the
    // outbox file stays until every byte of it has been written.
    m_socket->setProperty("outboxInFlight", false);
    // Returns the socket to UnconnectedState so the next timer tick can try again.
    m_socket->abort();
    // A dropped connection is no failure to connect: the companion is restarted and the
    // next attempt tells, once, if it fails.
    if (!m_outage && error != QAbstractSocket::RemoteHostClosedError) {
        m_outage = true;
        Q_EMIT connectFailed();
    }
    if (restart)
        Q_EMIT serviceRestartDue();
}

void FileTransferLink::keep(const QByteArray &bytes)
{
    QFile outbox(m_config.outboxFile);
    // Append mode keeps earlier entries ahead of this one. A failed open, a short write or a
    // failed flush is only logged, and send() goes on as if the command were kept.
    if (!outbox.open(QIODevice::Append) || outbox.write(bytes) != bytes.size() || !outbox.flush())
        log(QStringLiteral("outbox ") + m_config.outboxFile + QStringLiteral(" not written: ") + outbox.errorString());
}

int FileTransferLink::waiting() const
{
    QFile outbox(m_config.outboxFile);
    // A missing or unreadable outbox counts as zero commands.
    if (!outbox.open(QIODevice::ReadOnly))
        return 0;
    return int(entriesOf(outbox.readAll()).size());
}

void FileTransferLink::flushOutbox()
{
    QFile outbox(m_config.outboxFile);
    if (!outbox.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = outbox.readAll();
    outbox.close();
    // An empty file is removed so that send() finds no outbox and writes directly.
    if (bytes.isEmpty()) {
        QFile::remove(m_config.outboxFile);
        return;
    }
    const QList<QByteArray> entries = entriesOf(bytes);
    log(QStringLiteral("发送待发命令 %1 条").arg(entries.size()));
    // Set before the writes so the bytesWritten handler removes the file once the socket buffer
    // drains. While the flag is set, send() writes new commands straight after these.
    m_socket->setProperty("outboxInFlight", true);
    for (const QByteArray &entry : entries)
        write(entry);
}

void FileTransferLink::write(const QByteArray &bytes)
{
    m_socket->write(bytes);
    m_socket->flush();
    // chopped(1) removes the trailing "~" before decoding, so the signal carries only the command
    // text. Every entry from entriesOf ends in that separator.
    Q_EMIT commandSent(GbkCodec::decode(bytes.chopped(1)));
}

void FileTransferLink::send(const FileTransferCommand &command)
{
    const QByteArray bytes = command.encoded();
    // Behind a waiting outbox a new command waits too, so the order holds; once the
    // outbox is on its way, new commands follow it on the socket.
    const bool inFlight = m_socket->property("outboxInFlight").toBool();
    // Example: the link is connected and an outbox file exists from an earlier failed flush, with
    // no flag set. The command falls through, is appended, and the whole file is sent again in
    // order.
    if (isConnected() && (inFlight || !QFile::exists(m_config.outboxFile))) {
        write(bytes);
        return;
    }
    log(QStringLiteral("文件传输模块未连接,命令待发: ") + command.text());
    keep(bytes);
    // When connected but an outbox was waiting, the file now ends with this command and all of it
    // goes out in order.
    if (isConnected())
        flushOutbox();
}

Status FileTransferLink::sendText(const QString &text)
{
    if (text.trimmed().isEmpty())
        return makeError(ErrorCode::TransferCommandRefused, blankRefusal());
    // The text is GBK-encoded before parsing, and a parse error is returned to the caller
    // unchanged.
    Result<FileTransferCommand> parsed = FileTransferCommand::parse(GbkCodec::encode(text));
    if (!parsed)
        return parsed.error();
    send(parsed.value());
    // Success is returned even when the command was only kept in the outbox.
    return {};
}

} // namespace sd
