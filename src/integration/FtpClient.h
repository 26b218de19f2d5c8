#pragma once

#include "core/Result.h"

#include <QList>
#include <QString>

#include <atomic>
#include <memory>

namespace sd {

// Where the FTP server is and who logs in. The password is not kept here: it comes
// from an owner-only netrc file (netrcFile) matched by host and user, or, for a legacy
// plain value, from legacyPassword (the caller has logged the warning).
struct FtpAccount
{
    QString host;
    int port = 21;
    QString user;
    QString netrcFile;
    QString legacyPassword;
    QString rootDir = QStringLiteral("/"); // the folder that matches the server root
};

struct FtpEntry
{
    QString name; // a plain name, checked (no separators, not "." or "..")
    bool folder = false;
    qint64 size = -1; // -1 when the server did not say
};

// An FTP client on libcurl: passive mode, binary transfers, FTPS when the server offers
// it (explicit TLS tried, plain otherwise). Names go to the server in UTF-8. Blocking:
// use it on a worker thread, one thread at a time; cancel stops between blocks.
class FtpClient
{
public:
    explicit FtpClient(FtpAccount account);
    ~FtpClient();
    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    void setCancel(const std::atomic<bool> *cancel) { m_cancel = cancel; }

    // The remote folder for sub-path ("/cs/2024/03/05/x"): the root + the sub-path, "//"
    // collapsed.
    QString remoteFolder(const QString &subPath) const;

    // The entries of remote folder (a path from the server's top). A name from the
    // listing holding "/" or "\" or being ".." is refused (FtpNameRefused) and the listing
    // fails: it could lead a download out of the local folder.
    Result<QList<FtpEntry>> list(const QString &remoteFolder);
    // Uploads a local folder recursively into remoteFolder (made when missing).
    Status uploadFolder(const QString &localFolder, const QString &remoteFolder);
    // Downloads remoteFolder recursively into localFolder: a file missing locally is
    // fetched; one shorter locally than on the server is resumed from its length; one of
    // the same or a greater length is left alone.
    Status downloadFolder(const QString &remoteFolder, const QString &localFolder);

    // Whether name is accepted from a listing.
    static bool acceptsListedName(const QString &name);

private:
    struct Handle;
    QByteArray urlOf(const QString &remotePath, bool folder) const;
    Status perform(const QString &what);
    void prepare();
    Status uploadFile(const QString &localFile, const QString &remotePath);
    Status downloadFile(const QString &remotePath, const QString &localFile, qint64 remoteSize);

    FtpAccount m_account;
    std::unique_ptr<Handle> m_handle;
    const std::atomic<bool> *m_cancel = nullptr;
};

} // namespace sd
