/*
 * Wraps one libcurl easy handle for listing, uploading and downloading FTP folder trees. Each
 * operation calls prepare() to reset the handle and set the connection, login and cancel options
 * again. It then sets its own URL and callbacks and calls perform(), which maps curl's result to
 * FtpNotConnected or FtpFailed. urlOf builds an absolute ftp URL from a remote path, and list
 * parses MLSD lines into FtpEntry values and refuses unsafe names. uploadFolder and downloadFolder
 * recurse through the local folder or the listing and stop at the first failing entry or a set
 * cancel flag.
 */
#include "integration/FtpClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

namespace sd {

namespace {

struct CurlDeleter
{
    // Lets the unique_ptr in Handle clean up the easy handle when FtpClient is destroyed.
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
struct FileDeleter
{
    void operator()(FILE *file) const { std::fclose(file); }
};

size_t appendTo(char *data, size_t size, size_t count, void *target)
{
    // Takes all bytes. Returning exactly size * count tells curl everything was accepted; any
    // other value aborts the transfer.
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

size_t writeFile(char *data, size_t size, size_t count, void *file)
{
    // fwrite returns whole items, and multiplying by size gives bytes. A short write makes curl
    // stop the transfer with a write error.
    return std::fwrite(data, size, count, static_cast<FILE *>(file)) * size;
}

size_t readFile(char *data, size_t size, size_t count, void *file)
{
    // Returns the item count from fread; zero at end of file ends the upload.
    return std::fread(data, size, count, static_cast<FILE *>(file));
}

// A nonzero return aborts the transfer, and perform() then reports it as FtpFailed. A null flag
// never cancels.
int checkCancel(void *cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto flag = static_cast<const std::atomic<bool> *>(cancel);
    return flag && flag->load() ? 1 : 0;
}

Error ftpError(const QString &what, const QString &detail)
{
    return makeError(ErrorCode::FtpFailed, what + QStringLiteral(": ") + detail);
}

} // namespace

// The error buffer lives in the same struct as the handle that CURLOPT_ERRORBUFFER points it at,
// so both last equally long.
struct FtpClient::Handle
{
    std::unique_ptr<CURL, CurlDeleter> curl;
    char errorText[CURL_ERROR_SIZE] = {};
};

FtpClient::FtpClient(FtpAccount account)
    : m_account(std::move(account))
    , m_handle(std::make_unique<Handle>())
{
    // curl_global_init runs once per process, on the first construction, before any easy handle is
    // made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_handle->curl.reset(curl_easy_init());
}

FtpClient::~FtpClient() = default;

bool FtpClient::acceptsListedName(const QString &name)
{
    // Example: "", ".", "..", "a/b", "a\b" and names with a tab or newline are refused; "a.jpg"
    // and "..x" are accepted.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

QString FtpClient::remoteFolder(const QString &subPath) const
{
    // Example: rootDir " /data " and subPath "/cs/2024/" give "/data//cs/2024/", which becomes
    // "/data/cs/2024". With rootDir "/" and an empty subPath, "//" becomes "/", which keeps its
    // slash because its size is 1.
    QString path = m_account.rootDir.trimmed() + QLatin1Char('/') + subPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QByteArray FtpClient::urlOf(const QString &remotePath, bool folder) const
{
    // toAce turns an international host name into its ASCII form for the URL.
    QByteArray url = "ftp://" + QUrl::toAce(m_account.host.trimmed()) + ':' + QByteArray::number(m_account.port);
    // "%2F" keeps the path absolute from the server's top rather than the login folder.
    url += "/%2F";
    const QStringList parts = remotePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    url += QStringList(parts).join(QLatin1Char('/')).toUtf8().toPercentEncoding("/");
    // A trailing slash makes curl treat the URL as a folder, which listing needs.
    if (folder)
        url += '/';
    return url;
}

void FtpClient::prepare()
{
    CURL *curl = m_handle->curl.get();
    // Reset clears every option of the previous operation, so all of them are set again here;
    // cached connections stay, so the login is reused.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_handle->errorText);
    // No signals, so timeouts work on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 1L);
    // Asks for TLS and continues in plain text when the server does not offer it.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    // Binary mode, so image bytes are not altered by line-ending conversion.
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    const QByteArray user = m_account.user.trimmed().toUtf8();
    if (!user.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    if (!m_account.legacyPassword.isEmpty()) {
        const QByteArray password = m_account.legacyPassword.trimmed().toUtf8();
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    } else if (!m_account.netrcFile.isEmpty()) {
        const QByteArray netrc = QFile::encodeName(m_account.netrcFile);
        curl_easy_setopt(curl, CURLOPT_NETRC_FILE, netrc.constData());
        // Optional: the netrc file is consulted for the password, and a missing entry does not
        // fail the login by itself.
        curl_easy_setopt(curl, CURLOPT_NETRC, long(CURL_NETRC_OPTIONAL));
    }
    // Progress must be on for the xferinfo callback to run. m_cancel is read here, so setCancel
    // has to come before an operation to take effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &checkCancel);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, m_cancel);
}

Status FtpClient::perform(const QString &what)
{
    // Cleared so a message from an earlier call is not reported.
    m_handle->errorText[0] = 0;
    const CURLcode code = curl_easy_perform(m_handle->curl.get());
    if (code == CURLE_OK)
        return {};
    // The detailed text from the error buffer is preferred over curl's generic message.
    const QString text = m_handle->errorText[0] ? QString::fromLocal8Bit(m_handle->errorText)
                                                : QString::fromLatin1(curl_easy_strerror(code));
    switch (code) {
    // These codes mean the server could not be reached or would not log in, so they map to
    // FtpNotConnected; everything else is FtpFailed.
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_FAILED:
        return makeError(ErrorCode::FtpNotConnected, what + QStringLiteral(": ") + text);
    default:
        return ftpError(what, text);
    }
}

Result<QList<FtpEntry>> FtpClient::list(const QString &remoteFolder)
{
    prepare();
    CURL *curl = m_handle->curl.get();
    const QByteArray url = urlOf(remoteFolder, true);
    QByteArray listing;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // MLSD returns machine-readable lines made of ";"-separated facts, then "; " and the name.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "MLSD");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendTo);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &listing);
    if (Status done = perform(QStringLiteral("MLSD ") + remoteFolder); !done)
        return done.error();
    QList<FtpEntry> entries;
    for (const QByteArray &rawLine : listing.split('\n')) {
        // Server lines end in CRLF, so the carriage return left by the split on "\n" is removed.
        const QByteArray line = rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine;
        // Example: "type=file;size=2048; a b.jpg" gives name "a b.jpg", type "file" and size 2048.
        // Splitting at the first "; " keeps spaces inside names.
        const qsizetype space = line.indexOf("; ");
        if (line.isEmpty() || space < 0)
            continue;
        FtpEntry entry;
        entry.name = QString::fromUtf8(line.mid(space + 2));
        QString type;
        for (const QByteArray &fact : line.left(space).split(';')) {
            const qsizetype equals = fact.indexOf('=');
            // A fact without "=" has equals at -1, so key and value are both the whole fact and
            // match nothing.
            const QByteArray key = fact.left(equals).toLower();
            const QByteArray value = fact.mid(equals + 1);
            if (key == "type")
                type = QString::fromLatin1(value).toLower();
            else if (key == "size")
                entry.size = value.toLongLong();
        }
        // The current and parent entries are dropped before the name check, so they do not fail
        // the listing.
        if (type == QLatin1String("cdir") || type == QLatin1String("pdir") || entry.name == QLatin1String("."))
            continue;
        // One unsafe name fails the whole listing, not just that entry.
        if (!acceptsListedName(entry.name))
            return makeError(ErrorCode::FtpNameRefused, remoteFolder + QStringLiteral(": \"") + entry.name + QLatin1Char('"'));
        entry.folder = type == QLatin1String("dir");
        // Other types, such as links, are left out.
        if (type == QLatin1String("file") || entry.folder)
            entries.append(entry);
    }
    return entries;
}

Status FtpClient::uploadFile(const QString &localFile, const QString &remotePath)
{
    // Opened before prepare(); FileDeleter closes the file on every return path.
    std::unique_ptr<FILE, FileDeleter> file(std::fopen(QFile::encodeName(localFile).constData(), "rb"));
    if (!file)
        return makeError(ErrorCode::FileReadFailed, localFile);
    prepare();
    CURL *curl = m_handle->curl.get();
    const QByteArray url = urlOf(remotePath, false);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // Missing remote folders are created, and the folder change is retried after the create.
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &readFile);
    curl_easy_setopt(curl, CURLOPT_READDATA, file.get());
    // The size is sent ahead from the local file's current length.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(QFileInfo(localFile).size()));
    return perform(QStringLiteral("STOR ") + remotePath);
}

Status FtpClient::uploadFolder(const QString &localFolder, const QString &remoteFolder)
{
    const QFileInfo folder(localFolder);
    if (!folder.isDir())
        return makeError(ErrorCode::TransferFolderMissing, localFolder);
    // Without QDir::Hidden, hidden files and folders are not uploaded.
    const QFileInfoList entries = QDir(localFolder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (m_cancel && m_cancel->load())
            return makeError(ErrorCode::Cancelled, localFolder);
        // Partial copies left by FolderCopy are recognised by their suffix and skipped.
        if (entry.isSymLink() || entry.fileName().endsWith(QLatin1String(".sdpart")))
            continue;
        const QString remote = remoteFolder + QLatin1Char('/') + entry.fileName();
        const Status done = entry.isDir() ? uploadFolder(entry.filePath(), remote) : uploadFile(entry.filePath(), remote);
        // The first failing file stops the whole upload; the remaining entries are not tried.
        if (!done)
            return done;
    }
    return {};
}

Status FtpClient::downloadFile(const QString &remotePath, const QString &localFile, qint64 remoteSize)
{
    const QFileInfo local(localFile);
    const qint64 have = local.exists() ? local.size() : 0;
    // Example: remote size 1000 and local size 400 resume from byte 400. A local size of 1000 or
    // 1200 is left alone. An unknown size (-1) leaves any existing file alone.
    if (local.exists() && (remoteSize < 0 || have >= remoteSize))
        return {};
    // "ab" appends to the partial file; "wb" creates a new one or empties it.
    std::unique_ptr<FILE, FileDeleter> file(std::fopen(QFile::encodeName(localFile).constData(), have > 0 ? "ab" : "wb"));
    if (!file)
        return makeError(ErrorCode::FileWriteFailed, localFile);
    prepare();
    CURL *curl = m_handle->curl.get();
    const QByteArray url = urlOf(remotePath, false);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file.get());
    // Asks the server to start at byte have, so the appended bytes continue the local file.
    if (have > 0)
        curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, curl_off_t(have));
    return perform(QStringLiteral("RETR ") + remotePath);
}

Status FtpClient::downloadFolder(const QString &remoteFolder, const QString &localFolder)
{
    Result<QList<FtpEntry>> entries = list(remoteFolder);
    if (!entries)
        return entries.error();
    // The local folder is made only after a successful listing, so a failed listing creates
    // nothing.
    if (!QDir().mkpath(localFolder))
        return makeError(ErrorCode::FileWriteFailed, localFolder);
    for (const FtpEntry &entry : entries.value()) {
        if (m_cancel && m_cancel->load())
            return makeError(ErrorCode::Cancelled, remoteFolder);
        const QString remote = remoteFolder + QLatin1Char('/') + entry.name;
        // Names were checked by list(), so the path stays inside localFolder.
        const QString local = QDir(localFolder).filePath(entry.name);
        const Status done = entry.folder ? downloadFolder(remote, local) : downloadFile(remote, local, entry.size);
        if (!done)
            return done;
    }
    return {};
}

} // namespace sd
