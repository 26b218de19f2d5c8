/*
 * Tests IniFile, which parses INI text, edits it in place and writes it back with every untouched
 * line keeping its bytes. parse and load detect the encoding: UTF-8 when the bytes start with a
 * BOM or are valid UTF-8 with non-ASCII text, GBK otherwise. Lookups fold ASCII case in section
 * and key names, trim spaces, and take the first match across repeated blocks of a section.
 * writeString and its integer and boolean forms replace a value in place or insert a line, keeping
 * the file's line endings. They refuse values and names that would alter the document's structure
 * and leave the text unchanged when they do. save and load report failures with error codes whose
 * detail names the file.
 */
#include "core/GbkCodec.h"
#include "core/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

namespace {

// Builds expected bytes with the codec under test, so each row can be written as readable text.
QByteArray gbk(const QString &text)
{
    return GbkCodec::encode(text);
}

} // namespace

class tst_IniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readString_data();
    void readString();
    void readNumbers_data();
    void readNumbers();
    void encoding_data();
    void encoding();
    void write_data();
    void write();
    void writeRefused_data();
    void writeRefused();
    void erase();
    void listing();
    void newFile();
    void loadAndSave();
    void loadErrors();
};

// "<default>" is the fallback passed to readString, so a row expecting it proves the key was not
// found.
void tst_IniFile::readString_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QByteArray basic("[Company]\r\nTitle=Station One\r\nPhone = 010-1234 \r\n");
    QTest::newRow("plain") << basic << "Company" << "Title" << "Station One";
    QTest::newRow("section and key without case") << basic << "COMPANY" << "title" << "Station One";
    QTest::newRow("spaces around key and value trimmed") << basic << "Company" << "phone" << "010-1234";
    QTest::newRow("missing key gives default") << basic << "Company" << "Fax" << "<default>";
    QTest::newRow("missing section gives default") << basic << "Other" << "Title" << "<default>";
    QTest::newRow("equals inside value") << QByteArray("[a]\nurl=http://x/?a=1\n") << "a" << "url" << "http://x/?a=1";
    QTest::newRow("empty value") << QByteArray("[a]\nk=\n") << "a" << "k" << "";
    // Keys are searched in file order and the first match ends the search. A section split into
    // several blocks is searched block by block.
    QTest::newRow("first occurrence wins") << QByteArray("[a]\nk=1\nk=2\n") << "a" << "k" << "1";
    QTest::newRow("second block of section")
        << QByteArray("[a]\nx=1\n[b]\ny=2\n[A]\nk=3\n") << "a" << "k" << "3";
    QTest::newRow("commented key ignored") << QByteArray("[a]\n;k=1\nk=2\n") << "a" << "k" << "2";
    // A key above the first header belongs to no section.
    QTest::newRow("key before any section ignored") << QByteArray("k=1\n[a]\n") << "a" << "k" << "<default>";
    QTest::newRow("no final line break") << QByteArray("[a]\r\nk=last") << "a" << "k" << "last";
    // Spaces are trimmed around the whole header line, inside the brackets, around the key and
    // around the value.
    QTest::newRow("indented header and key") << QByteArray("  [ a ]  \n  k = v\n") << "a" << "k" << "v";
    QTest::newRow("key of next section not taken") << QByteArray("[a]\n[b]\nk=1\n") << "a" << "k" << "<default>";
    QTest::newRow("gbk section and value")
        << gbk(QStringLiteral("[his接口]\r\n姓名=张三\r\n")) << QStringLiteral("HIS接口")
        << QStringLiteral("姓名") << QStringLiteral("张三");
    // Only ASCII letters fold: the profile functions the peers use do the same.
    QTest::newRow("non-ascii case not folded")
        << QByteArray("[\xc3\x84rzte]\nk=1\n") << QStringLiteral("\u00e4rzte") << "k" << "<default>";
}

void tst_IniFile::readString()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const IniFile ini = IniFile::parse(file);
    QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), expected);
}

// readBool turns a number into true unless it is 0 and falls back to its default otherwise. The
// two bool columns therefore differ only in the rows where readInteger also falls back to -7.
void tst_IniFile::readNumbers_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("integer");   // read with default -7
    QTest::addColumn<bool>("boolTrueDefault");
    QTest::addColumn<bool>("boolFalseDefault");
    QTest::newRow("zero is false") << "0" << 0 << false << false;
    QTest::newRow("one is true") << "1" << 1 << true << true;
    QTest::newRow("other number is true") << "2" << 2 << true << true;
    QTest::newRow("negative is true") << "-1" << -1 << true << true;
    QTest::newRow("spaces") << " 42 " << 42 << true << true;
    QTest::newRow("dollar hex") << "$1F" << 31 << true << true;
    QTest::newRow("0x hex") << "0x10" << 16 << true << true;
    // Eight F digits set all 32 bits, which read as -1 in an int.
    QTest::newRow("hex wraps like Delphi") << "$FFFFFFFF" << -1 << true << true;
    QTest::newRow("word is default") << "true" << -7 << true << false;
    QTest::newRow("empty is default") << "" << -7 << true << false;
    QTest::newRow("trailing junk is default") << "12px" << -7 << true << false;
    // The number does not fit in 32 bits, so the default is returned instead of a truncated value.
    QTest::newRow("overflow is default") << "99999999999" << -7 << true << false;
    QTest::newRow("bad hex is default") << "$G1" << -7 << true << false;
}

void tst_IniFile::readNumbers()
{
    QFETCH(QString, value);
    QFETCH(int, integer);
    QFETCH(bool, boolTrueDefault);
    QFETCH(bool, boolFalseDefault);
    const IniFile ini = IniFile::parse(QByteArray("[s]\r\nk=") + value.toUtf8() + "\r\n");
    QCOMPARE(ini.readInteger(QStringLiteral("s"), QStringLiteral("k"), -7), integer);
    QCOMPARE(ini.readBool(QStringLiteral("s"), QStringLiteral("k"), true), boolTrueDefault);
    QCOMPARE(ini.readBool(QStringLiteral("s"), QStringLiteral("k"), false), boolFalseDefault);
}

// A row gives the bytes, the detected encoding, the value of k, and the bytes expected after
// writing k2. An ASCII-only file counts as GBK. A BOM is kept on output. Bytes that are not valid
// UTF-8 are read as GBK.
void tst_IniFile::encoding_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("afterWrite"); // after writing k2=宋

    QTest::newRow("gbk") << gbk(QStringLiteral("[s]\r\nk=超声\r\n")) << int(IniFile::Encoding::Gbk)
                         << QStringLiteral("超声") << gbk(QStringLiteral("[s]\r\nk=超声\r\nk2=宋\r\n"));
    QTest::newRow("ascii is written as gbk") << QByteArray("[s]\r\nk=a\r\n") << int(IniFile::Encoding::Gbk)
                                             << "a" << gbk(QStringLiteral("[s]\r\nk=a\r\nk2=宋\r\n"));
    QTest::newRow("utf-8 without bom")
        << QStringLiteral("[s]\nk=超声\n").toUtf8() << int(IniFile::Encoding::Utf8) << QStringLiteral("超声")
        << QStringLiteral("[s]\nk=超声\nk2=宋\n").toUtf8();
    QTest::newRow("utf-8 bom kept")
        << QByteArray("\xEF\xBB\xBF[s]\r\nk=a\r\n") << int(IniFile::Encoding::Utf8) << "a"
        << QByteArray("\xEF\xBB\xBF") + QStringLiteral("[s]\r\nk=a\r\nk2=宋\r\n").toUtf8();
    QTest::newRow("invalid utf-8 read as gbk")
        << QByteArray("[s]\r\nk=\xb3\xac\xc9\xf9\r\n") << int(IniFile::Encoding::Gbk) << QStringLiteral("超声")
        << gbk(QStringLiteral("[s]\r\nk=超声\r\nk2=宋\r\n"));
}

void tst_IniFile::encoding()
{
    QFETCH(QByteArray, file);
    QFETCH(int, encoding);
    QFETCH(QString, value);
    QFETCH(QByteArray, afterWrite);
    IniFile ini = IniFile::parse(file);
    QCOMPARE(int(ini.encoding()), encoding);
    QCOMPARE(ini.readString(QStringLiteral("s"), QStringLiteral("k")), value);
    // Parsing alone must not change a single byte.
    QCOMPARE(ini.toBytes(), file);
    QVERIFY(ini.writeString(QStringLiteral("s"), QStringLiteral("k2"), QStringLiteral("宋")).ok());
    // The new line uses the file's encoding and the line ending already in use.
    QCOMPARE(ini.toBytes(), afterWrite);
}

void tst_IniFile::write_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray commented("; station branding\r\n[Company]\r\n  TITLE = old ; note\r\n\r\n; next\r\n[Other]\r\nx=1\r\n");
    // The key's spelling and the text around the = sign stay, but everything after = is replaced,
    // so the trailing "; note" goes away.
    QTest::newRow("replace keeps key spelling, spacing and other lines")
        << commented << "company" << "title" << "new"
        << QByteArray("; station branding\r\n[Company]\r\n  TITLE = new\r\n\r\n; next\r\n[Other]\r\nx=1\r\n");
    // The new key goes right after the section's last key line, ahead of the blank line and the
    // comment that come before [Other].
    QTest::newRow("new key after last entry, before blank and comment")
        << commented << "Company" << "Phone" << "123"
        << QByteArray("; station branding\r\n[Company]\r\n  TITLE = old ; note\r\nPhone=123\r\n\r\n; next\r\n[Other]\r\nx=1\r\n");
    QTest::newRow("new key in section without keys")
        << QByteArray("[a]\r\n\r\n[b]\r\n") << "a" << "k" << "v" << QByteArray("[a]\r\nk=v\r\n\r\n[b]\r\n");
    QTest::newRow("new section at end")
        << QByteArray("[a]\r\nx=1\r\n") << "b" << "k" << "v" << QByteArray("[a]\r\nx=1\r\n[b]\r\nk=v\r\n");
    // A CRLF is added before the new line, and the file still ends without a line break.
    QTest::newRow("no final line break kept")
        << QByteArray("[a]\r\nx=1") << "a" << "k" << "v" << QByteArray("[a]\r\nx=1\r\nk=v");
    QTest::newRow("lf file stays lf")
        << QByteArray("[a]\nx=1\n") << "b" << "k" << "v" << QByteArray("[a]\nx=1\n[b]\nk=v\n");
    // Only the edited line changes. It keeps its CRLF, and the LF line after it is left alone.
    QTest::newRow("mixed line ends kept per line")
        << QByteArray("[a]\r\nx=1\ny=2\r\n") << "a" << "x" << "9" << QByteArray("[a]\r\nx=9\ny=2\r\n");
    // A new key goes into the first block of a repeated section, while an existing key is replaced
    // in whichever block holds it.
    QTest::newRow("first block of a repeated section")
        << QByteArray("[a]\nx=1\n[b]\n[a]\ny=2\n") << "a" << "z" << "3"
        << QByteArray("[a]\nx=1\nz=3\n[b]\n[a]\ny=2\n");
    QTest::newRow("key found in second block is replaced there")
        << QByteArray("[a]\nx=1\n[b]\n[a]\ny=2\n") << "A" << "Y" << "5"
        << QByteArray("[a]\nx=1\n[b]\n[a]\ny=5\n");
    QTest::newRow("value trimmed as it would be read")
        << QByteArray("[a]\nx=1\n") << "a" << "x" << "  v  " << QByteArray("[a]\nx=v\n");
    QTest::newRow("undecodable bytes of other lines survive")
        << QByteArray("[a]\r\nname=\xff\xfe\x81\r\nx=1\r\n") << "a" << "x" << "2"
        << QByteArray("[a]\r\nname=\xff\xfe\x81\r\nx=2\r\n");
    // With no existing line to copy from, an empty document gets CRLF line endings.
    QTest::newRow("empty document")
        << QByteArray() << "a" << "k" << "v" << QByteArray("[a]\r\nk=v\r\n");
}

void tst_IniFile::write()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    IniFile ini = IniFile::parse(file);
    const Status status = ini.writeString(section, key, value);
    QVERIFY2(status.ok(), qPrintable(status.ok() ? QString() : status.error().logText()));
    QCOMPARE(ini.toBytes(), expected);
    // Parsing the output again must give back the value, trimmed as readString would trim it.
    QCOMPARE(IniFile::parse(ini.toBytes()).readString(section, key), value.trimmed());
}

void tst_IniFile::writeRefused_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<ErrorCode>("code");
    // A line break in a value would forge a key or a section for the peer that reads it.
    QTest::newRow("line feed in value") << "a" << "k" << "x\n[evil]\nk=1" << ErrorCode::InvalidArgument;
    QTest::newRow("carriage return in value") << "a" << "k" << "x\ry" << ErrorCode::InvalidArgument;
    QTest::newRow("nul in value") << "a" << "k" << QStringLiteral("x") + QChar(0) << ErrorCode::InvalidArgument;
    QTest::newRow("equals in key") << "a" << "k=1" << "v" << ErrorCode::InvalidArgument;
    QTest::newRow("comment key") << "a" << ";k" << "v" << ErrorCode::InvalidArgument;
    QTest::newRow("bracket key") << "a" << "[k" << "v" << ErrorCode::InvalidArgument;
    QTest::newRow("empty key") << "a" << "" << "v" << ErrorCode::InvalidArgument;
    QTest::newRow("bracket in section") << "a]b" << "k" << "v" << ErrorCode::InvalidArgument;
    QTest::newRow("empty section") << "" << "k" << "v" << ErrorCode::InvalidArgument;
    // The file is ASCII and therefore GBK, and the emoji has no GBK form.
    QTest::newRow("not representable in gbk") << "a" << "k" << QStringLiteral("x😀") << ErrorCode::EncodingFailed;
}

void tst_IniFile::writeRefused()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(ErrorCode, code);
    const QByteArray original("[a]\r\nk=old\r\n");
    IniFile ini = IniFile::parse(original);
    const Status status = ini.writeString(section, key, value);
    QVERIFY(!status.ok());
    QCOMPARE(status.error().code, code);
    // A refused write leaves the document byte for byte as it was.
    QCOMPARE(ini.toBytes(), original);
}

// eraseKey removes every match of the key, in any case, from every block of the section: k=1, K=2
// and k=5 all go. Comments, other keys and headers stay, and [b] is untouched. It returns false
// when there is nothing left to remove. eraseSection then removes all blocks of a, with their
// headers, comments and keys.
void tst_IniFile::erase()
{
    IniFile ini = IniFile::parse("[a]\r\nk=1\r\n; keep\r\nK=2\r\nx=3\r\n[b]\r\nk=4\r\n[A]\r\nk=5\r\n");
    QVERIFY(ini.eraseKey(QStringLiteral("A"), QStringLiteral("k")));
    QCOMPARE(ini.toBytes(), QByteArray("[a]\r\n; keep\r\nx=3\r\n[b]\r\nk=4\r\n[A]\r\n"));
    QVERIFY(!ini.hasKey(QStringLiteral("a"), QStringLiteral("k")));
    QVERIFY(!ini.eraseKey(QStringLiteral("a"), QStringLiteral("k")));

    QVERIFY(ini.eraseSection(QStringLiteral("a")));
    QCOMPARE(ini.toBytes(), QByteArray("[b]\r\nk=4\r\n"));
    QVERIFY(!ini.eraseSection(QStringLiteral("a")));
}

// sections() lists each name once, spelled as first seen, and ignores keys placed before any
// header. keys() merges all blocks of a section in order and skips lines starting with ';'. A
// section with no keys still exists and gives an empty list.
void tst_IniFile::listing()
{
    const IniFile ini = IniFile::parse("top=0\n[One]\na=1\nB=2\n; c=3\n[two]\n[ONE]\nb=4\nd=5\n");
    QCOMPARE(ini.sections(), QStringList({"One", "two"}));
    QCOMPARE(ini.keys(QStringLiteral("one")), QStringList({"a", "B", "d"}));
    QCOMPARE(ini.keys(QStringLiteral("two")), QStringList());
    QVERIFY(ini.hasSection(QStringLiteral("TWO")));
    QVERIFY(!ini.hasSection(QStringLiteral("three")));
}

// Loading a path that does not exist succeeds with an empty document bound to that path. save then
// creates the file in GBK with CRLF line endings, and writeBool(true) is stored as 1.
void tst_IniFile::newFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("HisPatient.ini"));
    const Result<IniFile> loaded = IniFile::load(path);
    QVERIFY(loaded.ok());
    IniFile ini = loaded.value();
    QVERIFY(ini.sections().isEmpty());
    QVERIFY(ini.writeString(QStringLiteral("his接口"), QStringLiteral("姓名"), QStringLiteral("张三")).ok());
    QVERIFY(ini.writeBool(QStringLiteral("his接口"), QStringLiteral("ok"), true).ok());
    QVERIFY(ini.save().ok());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), gbk(QStringLiteral("[his接口]\r\n姓名=张三\r\nok=1\r\n")));
}

// writeInteger replaces the value in place, and the comment, the other section and the line
// endings come back unchanged.
void tst_IniFile::loadAndSave()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("boad.gif"));
    const QByteArray original = gbk(QStringLiteral(";品牌\r\n[Company]\r\nTitle=超声工作站\r\n[VideoCard]\r\nOK=0\r\n"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(original);
    }
    Result<IniFile> loaded = IniFile::load(path);
    QVERIFY(loaded.ok());
    IniFile ini = loaded.value();
    QCOMPARE(ini.readString(QStringLiteral("company"), QStringLiteral("title")), QStringLiteral("超声工作站"));
    QCOMPARE(ini.readBool(QStringLiteral("VideoCard"), QStringLiteral("OK"), true), false);
    QVERIFY(ini.writeInteger(QStringLiteral("VideoCard"), QStringLiteral("OK"), 1).ok());
    QVERIFY(ini.save().ok());

    const Result<IniFile> again = IniFile::load(path);
    QVERIFY(again.ok());
    QCOMPARE(again.value().toBytes(),
             gbk(QStringLiteral(";品牌\r\n[Company]\r\nTitle=超声工作站\r\n[VideoCard]\r\nOK=1\r\n")));

    // A document bound to a path whose folders are missing still accepts writes in memory. Only
    // save fails, with FileWriteFailed and the file name in the detail.
    IniFile nowhere(dir.filePath(QStringLiteral("missing/folder/x.ini")));
    QVERIFY(nowhere.writeString(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("v")).ok());
    const Status failed = nowhere.save();
    QVERIFY(!failed.ok());
    QCOMPARE(failed.error().code, ErrorCode::FileWriteFailed);
    QVERIFY(failed.error().detail.contains(QStringLiteral("x.ini")));
}

// Loading a directory fails with FileReadFailed, and the detail contains the path.
void tst_IniFile::loadErrors()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Result<IniFile> folder = IniFile::load(dir.path());
    QVERIFY(!folder.ok());
    QCOMPARE(folder.error().code, ErrorCode::FileReadFailed);
    QVERIFY(folder.error().detail.contains(dir.path()));
}

QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_IniFile.moc"
