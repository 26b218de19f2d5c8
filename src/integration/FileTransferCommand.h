#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QString>

namespace sd {

// The fields of one web-status command ("WB^"): a billing state of one examination item
// for the hospital web service.
struct WebStatusFields
{
    QString sourceCode;        // sqdtype: the patient source's code
    QString patientId;         // PATIENTID: Ris_PatientId
    QString formId;            // SQDID: studyid
    QString itemId;            // ITEMID
    QString status;            // SQDSTATUS: "1" confirmed, "0" cancelled
    QString departmentCode;    // DEPTCODE
    QString staffNumber;       // DOCCODE: DocGH
    QString examinationNumber; // UACCNU: csid
    QString databaseName;      // IDBNAME
};

// One command of the file-transfer link, the one reading shared by the station (which
// builds and sends them) and the companion (which parses and carries them out). On the
// wire a command is GBK text followed by "~"; nothing is read back.
//
//   "UP^<" id ">" local "|" server   copy the local folder to the server folder
//   "DW^" server "|" local           copy the server folder to the local folder
//   "FU^" local "|" sub/path         copy the local folder to the FTP server
//   "WB^FUNTAG:1^..."                billing state for the web service
//   "test"                           nothing
//
// Builders refuse (TransferCommandRefused) a field that holds "|", "~" or "^" (it would
// cut the command elsewhere), a control character, or a character GBK has no form for.
struct FileTransferCommand
{
    enum class Kind { Upload, Download, FtpUpload, WebStatus, Test };

    // A command longer than this (encoded, without "~") is refused by the parser and the
    // companion drops the connection that sent it.
    static constexpr int maxLength = 8192;

    Kind kind = Kind::Test;
    qlonglong id = 0;  // Upload: the examination row's id
    QString source;    // Upload, FtpUpload: local folder; Download: server folder
    QString target;    // Upload: server folder; Download: local folder; FtpUpload: sub-path with "/"
    QString webStatus; // WebStatus: the upper-cased text after "WB^"

    static Result<FileTransferCommand> upload(qlonglong id, const QString &localFolder, const QString &serverFolder);
    static Result<FileTransferCommand> download(const QString &serverFolder, const QString &localFolder);
    // imageSubPath in stored form ("\cs\2024\..."): its "\" become "/".
    static Result<FileTransferCommand> ftpUpload(const QString &localFolder, const QString &imageSubPath);
    static Result<FileTransferCommand> webStatusOf(const WebStatusFields &fields);
    static FileTransferCommand test();

    // The command's text without the closing "~".
    QString text() const;
    // GBK bytes with the closing "~".
    QByteArray encoded() const;

    // One command as read from the link, without its "~" (surrounding white space and
    // line ends are dropped). TransferCommandRefused for anything else.
    static Result<FileTransferCommand> parse(const QByteArray &bytes);

    // Whether field may be put into a command.
    static bool acceptsField(const QString &field);
};

} // namespace sd
