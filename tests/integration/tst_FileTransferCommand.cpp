/*
 * Checks the commands sent to the file-transfer companion. Each builder's text is checked, then
 * that text's wire form, which is GBK bytes ending in "~". The tests then cover the field values
 * every builder must refuse, and which byte strings parse accepts or refuses. Builders and parse
 * return Result values. The refusals must carry ErrorCode::TransferCommandRefused, so the caller
 * can tell a bad command from other failures.
 */
#include "core/GbkCodec.h"
#include "integration/FileTransferCommand.h"

#include <QtTest>

using namespace sd;

class tst_FileTransferCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtText_data();
    void builtText();
    void refusedFields_data();
    void refusedFields();
    void parse_data();
    void parse();
    void parseRefuses_data();
    void parseRefuses();
};

void tst_FileTransferCommand::builtText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // A builder that fails stops the lambda before a row is added. QVERIFY2 returns only from the
    // lambda, but the _data function is still marked failed.
    auto add = [](const char *tag, const Result<FileTransferCommand> &command, const QString &expected) {
        QVERIFY2(command.ok(), tag);
        QTest::newRow(tag) << command.value().text() << expected;
    };
    // The record id sits in angle brackets right after "UP^", with the local and server folders
    // after it, split by "|".
    add("upload keeps the angle brackets", FileTransferCommand::upload(42, QStringLiteral("/data/local/cs/2024/03/05/1"),
                                                                       QStringLiteral("/mnt/server/cs/2024/03/05/1")),
        QStringLiteral("UP^<42>/data/local/cs/2024/03/05/1|/mnt/server/cs/2024/03/05/1"));
    add("download: server first", FileTransferCommand::download(QStringLiteral("/mnt/server/a"), QStringLiteral("/data/local/a")),
        QStringLiteral("DW^/mnt/server/a|/data/local/a"));
    add("ftp: backslashes of the sub-path become slashes",
        FileTransferCommand::ftpUpload(QStringLiteral("/data/local/cs/2024/1"), QStringLiteral("\\cs\\2024\\1")),
        QStringLiteral("FU^/data/local/cs/2024/1|/cs/2024/1"));
    WebStatusFields fields{QStringLiteral("z"), QStringLiteral("p1"), QStringLiteral("sq9"), QStringLiteral("it3"),
                           QStringLiteral("1"), QStringLiteral("d01"), QStringLiteral("gh7"), QStringLiteral("cs001"),
                           QStringLiteral("hisdb")};
    // Every field is upper-cased along with its key, for example "hisdb" to "HISDB" and "cs001" to
    // "CS001". FUNTAG:1 is always put first.
    add("web status upper-cased as a whole", FileTransferCommand::webStatusOf(fields),
        QStringLiteral("WB^FUNTAG:1^SQDTYPE:Z^PATIENTID:P1^SQDID:SQ9^ITEMID:IT3^SQDSTATUS:1^DEPTCODE:D01^DOCCODE:GH7^UACCNU:CS001^IDBNAME:HISDB"));
    // The test command is the bare word "test", with no "^" and no fields.
    QTest::newRow("test") << FileTransferCommand::test().text() << QStringLiteral("test");
}

void tst_FileTransferCommand::builtText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
    // On the wire: GBK with the closing "~".
    Result<FileTransferCommand> again = FileTransferCommand::parse(GbkCodec::encode(text));
    QVERIFY(again.ok());
    QCOMPARE(again.value().encoded(), GbkCodec::encode(expected) + '~');
}

// Each row holds one value that would break the command's syntax or cannot be written in GBK. An
// empty folder is refused as well.
void tst_FileTransferCommand::refusedFields_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("server");
    QTest::newRow("bar would split the pair") << QStringLiteral("/data/a|b") << QStringLiteral("/srv/a");
    QTest::newRow("tilde would end the command") << QStringLiteral("/data/a~") << QStringLiteral("/srv/a");
    QTest::newRow("caret would start a field") << QStringLiteral("/data/a") << QStringLiteral("/srv/^a");
    QTest::newRow("line end") << QStringLiteral("/data/a\nb") << QStringLiteral("/srv/a");
    QTest::newRow("no GBK form") << QStringLiteral("/data/\U0001F600") << QStringLiteral("/srv/a");
    QTest::newRow("empty folder") << QString() << QStringLiteral("/srv/a");
}

void tst_FileTransferCommand::refusedFields()
{
    QFETCH(QString, local);
    QFETCH(QString, server);
    // The same bad value must be refused by all four builders, not only by upload.
    const Result<FileTransferCommand> up = FileTransferCommand::upload(1, local, server);
    QVERIFY(!up.ok());
    QCOMPARE(up.error().code, ErrorCode::TransferCommandRefused);
    QVERIFY(!FileTransferCommand::download(server, local).ok());
    QVERIFY(!FileTransferCommand::ftpUpload(local, server).ok());
    WebStatusFields fields;
    // In the empty-folder row the patient id gets a caret instead. In the other rows, joining both
    // folders puts the bad character into the patient id.
    fields.patientId = local.isEmpty() ? QStringLiteral("a^b") : local + server;
    QVERIFY(!FileTransferCommand::webStatusOf(fields).ok());
}

void tst_FileTransferCommand::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qlonglong>("id");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::newRow("upload") << QByteArray("UP^<7>/l/a|/s/a") << int(FileTransferCommand::Kind::Upload) << 7LL
                            << QStringLiteral("/l/a") << QStringLiteral("/s/a");
    // The bytes are GBK and come back as the Chinese folder names.
    QTest::newRow("upload in GBK") << GbkCodec::encode(QStringLiteral("UP^<8>/l/超声|/s/超声")) << int(FileTransferCommand::Kind::Upload)
                                   << 8LL << QStringLiteral("/l/超声") << QStringLiteral("/s/超声");
    // A leading line end before the command is skipped. Non-upload kinds report id 0.
    QTest::newRow("download with line end") << QByteArray("\r\nDW^/s/a|/l/a") << int(FileTransferCommand::Kind::Download) << 0LL
                                            << QStringLiteral("/s/a") << QStringLiteral("/l/a");
    QTest::newRow("ftp") << QByteArray("FU^/l/a|/cs/1") << int(FileTransferCommand::Kind::FtpUpload) << 0LL
                         << QStringLiteral("/l/a") << QStringLiteral("/cs/1");
    // A web status command parses with an empty source and target; its fields are not split into
    // folders.
    QTest::newRow("web status") << QByteArray("WB^FUNTAG:1^X:Y") << int(FileTransferCommand::Kind::WebStatus) << 0LL << QString()
                                << QString();
    QTest::newRow("test") << QByteArray("test") << int(FileTransferCommand::Kind::Test) << 0LL << QString() << QString();
}

void tst_FileTransferCommand::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(qlonglong, id);
    QFETCH(QString, source);
    QFETCH(QString, target);
    const Result<FileTransferCommand> parsed = FileTransferCommand::parse(bytes);
    // error() is read only when the parse failed; on success the message is empty.
    QVERIFY2(parsed.ok(), parsed.ok() ? "" : qPrintable(parsed.error().logText()));
    QCOMPARE(int(parsed.value().kind), kind);
    QCOMPARE(parsed.value().id, id);
    QCOMPARE(parsed.value().source, source);
    QCOMPARE(parsed.value().target, target);
}

void tst_FileTransferCommand::parseRefuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("unknown") << QByteArray("RM^/l/a|/s/a");
    // An upload's id must be a non-negative number in angle brackets.
    QTest::newRow("upload without brackets") << QByteArray("UP^7/l/a|/s/a");
    QTest::newRow("upload with a negative id") << QByteArray("UP^<-7>/l/a|/s/a");
    QTest::newRow("upload with a word id") << QByteArray("UP^<x>/l/a|/s/a");
    // Download and FTP commands need exactly two non-empty folders, and a caret may not appear
    // inside one.
    QTest::newRow("three folders") << QByteArray("DW^/a|/b|/c");
    QTest::newRow("one folder") << QByteArray("DW^/a");
    QTest::newRow("empty second folder") << QByteArray("FU^/a|");
    QTest::newRow("caret inside a folder") << QByteArray("DW^/a^b|/c");
    QTest::newRow("not GBK") << QByteArray("DW^/a\xff|/c");
    // maxLength letters plus the prefix and second folder go past the limit.
    QTest::newRow("too long") << QByteArray("DW^/") + QByteArray(FileTransferCommand::maxLength, 'a') + "|/b";
    QTest::newRow("blank") << QByteArray("   ");
}

void tst_FileTransferCommand::parseRefuses()
{
    QFETCH(QByteArray, bytes);
    const Result<FileTransferCommand> parsed = FileTransferCommand::parse(bytes);
    QVERIFY(!parsed.ok());
    QCOMPARE(parsed.error().code, ErrorCode::TransferCommandRefused);
}

QTEST_GUILESS_MAIN(tst_FileTransferCommand)
#include "tst_FileTransferCommand.moc"
