/*
 * Builds, prints and parses the text commands of the file-transfer link. Builders check their
 * fields with acceptsField and fill a FileTransferCommand. text() renders it by kind from the tag
 * constants, and encoded() adds GBK encoding and the closing ~. parse reverses text() and applies
 * the same field check, so a parsed command obeys the builders' rules.
 */
#include "integration/FileTransferCommand.h"

#include "core/GbkCodec.h"

namespace sd {

namespace {

// The upload tag includes the opening < of the id, so text() and parse both treat UP^< as one
// prefix.
const QString uploadTag = QStringLiteral("UP^<");
const QString downloadTag = QStringLiteral("DW^");
const QString ftpTag = QStringLiteral("FU^");
const QString webTag = QStringLiteral("WB^");
const QString testText = QStringLiteral("test");

Error refused(const QString &detail)
{
    return makeError(ErrorCode::TransferCommandRefused, detail);
}

// Returns on the first rejected field in order, quoting its text in the detail.
Status checkFields(std::initializer_list<QString> fields)
{
    for (const QString &field : fields) {
        if (!FileTransferCommand::acceptsField(field))
            return refused(QStringLiteral("field \"%1\" holds a separator, a control character or a character without GBK form").arg(field));
    }
    return {};
}

// Both halves of "a|b", each non-empty.
bool splitPair(const QString &rest, QString &first, QString &second)
{
    // Exactly one bar is allowed: a|b|c and ab are refused, and so are |b and a|, since each half
    // must be non-empty.
    const qsizetype bar = rest.indexOf(QLatin1Char('|'));
    if (bar < 0 || rest.indexOf(QLatin1Char('|'), bar + 1) >= 0)
        return false;
    first = rest.left(bar);
    second = rest.mid(bar + 1);
    return !first.isEmpty() && !second.isEmpty();
}

} // namespace

bool FileTransferCommand::acceptsField(const QString &field)
{
    for (const QChar c : field) {
        // Characters below 0x20 and 0x7F are rejected along with the three separators, and only
        // then is GBK encodability checked.
        if (c == QLatin1Char('|') || c == QLatin1Char('~') || c == QLatin1Char('^') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return GbkCodec::canEncode(field);
}

Result<FileTransferCommand> FileTransferCommand::upload(qlonglong id, const QString &localFolder, const QString &serverFolder)
{
    // Emptiness is checked before the field rules. The id is taken as given.
    if (localFolder.isEmpty() || serverFolder.isEmpty())
        return refused(QStringLiteral("UP: empty folder"));
    if (Status ok = checkFields({localFolder, serverFolder}); !ok)
        return ok.error();
    FileTransferCommand command;
    command.kind = Kind::Upload;
    command.id = id;
    command.source = localFolder;
    command.target = serverFolder;
    return command;
}

Result<FileTransferCommand> FileTransferCommand::download(const QString &serverFolder, const QString &localFolder)
{
    // Arguments come server first, the same order as in the DW^ text.
    if (localFolder.isEmpty() || serverFolder.isEmpty())
        return refused(QStringLiteral("DW: empty folder"));
    if (Status ok = checkFields({serverFolder, localFolder}); !ok)
        return ok.error();
    FileTransferCommand command;
    command.kind = Kind::Download;
    command.source = serverFolder;
    command.target = localFolder;
    return command;
}

Result<FileTransferCommand> FileTransferCommand::ftpUpload(const QString &localFolder, const QString &imageSubPath)
{
    QString remote = imageSubPath;
    // Backslashes become slashes before the checks, so \cs\2024\03 is checked and sent as
    // /cs/2024/03.
    remote.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (localFolder.isEmpty() || remote.isEmpty())
        return refused(QStringLiteral("FU: empty folder"));
    if (Status ok = checkFields({localFolder, remote}); !ok)
        return ok.error();
    FileTransferCommand command;
    command.kind = Kind::FtpUpload;
    command.source = localFolder;
    command.target = remote;
    return command;
}

Result<FileTransferCommand> FileTransferCommand::webStatusOf(const WebStatusFields &f)
{
    // Every field is checked before joining, so a separator inside one cannot shift the key:value
    // pairs.
    if (Status ok = checkFields({f.sourceCode, f.patientId, f.formId, f.itemId, f.status, f.departmentCode,
                                 f.staffNumber, f.examinationNumber, f.databaseName});
        !ok)
        return ok.error();
    const QString text = QStringLiteral("FUNTAG:1^sqdtype:") + f.sourceCode + QStringLiteral("^PATIENTID:") + f.patientId
                         + QStringLiteral("^SQDID:") + f.formId + QStringLiteral("^ITEMID:") + f.itemId
                         + QStringLiteral("^SQDSTATUS:") + f.status + QStringLiteral("^DEPTCODE:") + f.departmentCode
                         + QStringLiteral("^DOCCODE:") + f.staffNumber + QStringLiteral("^UACCNU:") + f.examinationNumber
                         + QStringLiteral("^IDBNAME:") + f.databaseName;
    FileTransferCommand command;
    command.kind = Kind::WebStatus;
    // The whole text is upper-cased, field values included: sqdtype is sent as SQDTYPE, and a
    // lower-case id or database name changes case.
    command.webStatus = text.toUpper();
    return command;
}

FileTransferCommand FileTransferCommand::test()
{
    // A default command is of the Test kind with no fields, and text() prints it as test.
    return FileTransferCommand{};
}

QString FileTransferCommand::text() const
{
    switch (kind) {
    case Kind::Upload:
        // Example: id 42 with C:\img\a and \\srv\img\a gives UP^<42>C:\img\a|\\srv\img\a.
        return uploadTag + QString::number(id) + QLatin1Char('>') + source + QLatin1Char('|') + target;
    case Kind::Download:
        return downloadTag + source + QLatin1Char('|') + target;
    case Kind::FtpUpload:
        return ftpTag + source + QLatin1Char('|') + target;
    case Kind::WebStatus:
        return webTag + webStatus;
    case Kind::Test:
        break;
    }
    return testText;
}

QByteArray FileTransferCommand::encoded() const
{
    return GbkCodec::encode(text()) + '~';
}

Result<FileTransferCommand> FileTransferCommand::parse(const QByteArray &bytes)
{
    // Size is judged on the raw bytes before decoding, so an oversized command is never decoded.
    if (bytes.size() > maxLength)
        return refused(QStringLiteral("command of %1 bytes").arg(bytes.size()));
    const QString text = GbkCodec::decode(bytes).trimmed();
    // A decoded text containing U+FFFD is refused as bytes that are not GBK.
    if (text.contains(QChar(0xfffd)))
        return refused(QStringLiteral("not GBK text"));
    FileTransferCommand command;
    QString first;
    QString second;
    if (text.startsWith(uploadTag)) {
        const qsizetype close = text.indexOf(QLatin1Char('>'), uploadTag.size());
        if (close < 0)
            return refused(QStringLiteral("UP without \">\""));
        bool number = false;
        const QString idText = text.mid(uploadTag.size(), close - uploadTag.size());
        command.id = idText.toLongLong(&number);
        // The id text must start with a digit, so -5 or +5 is refused even though toLongLong would
        // accept it. An empty id, or one that overflows qlonglong, fails too.
        if (!number || idText.isEmpty() || !idText.at(0).isDigit())
            return refused(QStringLiteral("UP id \"%1\"").arg(idText));
        if (!splitPair(text.mid(close + 1), first, second))
            return refused(QStringLiteral("UP folders"));
        command.kind = Kind::Upload;
    } else if (text.startsWith(downloadTag)) {
        if (!splitPair(text.mid(downloadTag.size()), first, second))
            return refused(QStringLiteral("DW folders"));
        command.kind = Kind::Download;
    } else if (text.startsWith(ftpTag)) {
        if (!splitPair(text.mid(ftpTag.size()), first, second))
            return refused(QStringLiteral("FU folders"));
        command.kind = Kind::FtpUpload;
    } else if (text.startsWith(webTag)) {
        command.kind = Kind::WebStatus;
        // The WB text is kept as received, not upper-cased, and only | or ~ refuses it. It returns
        // before the field check below.
        command.webStatus = text.mid(webTag.size());
        if (command.webStatus.contains(QLatin1Char('|')) || command.webStatus.contains(QLatin1Char('~')))
            return refused(QStringLiteral("WB text"));
        return command;
    } else if (text == testText) {
        return command;
    } else {
        // The detail quotes at most the first 16 characters of the unknown text.
        return refused(QStringLiteral("unknown command \"%1\"").arg(text.left(16)));
    }
    // Both halves pass the same check as the builders' fields, so a ^ or a non-GBK character in a
    // folder is refused.
    for (const QString &field : {first, second}) {
        if (!acceptsField(field))
            return refused(QStringLiteral("field \"%1\"").arg(field));
    }
    command.source = first;
    command.target = second;
    return command;
}

} // namespace sd
