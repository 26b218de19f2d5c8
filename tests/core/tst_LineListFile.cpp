/*
 * Checks that LineListFile reads a list file as GBK or UTF-8 (with or without a BOM), splits it on
 * CRLF or LF, and writes it back in the same encoding. Each case writes raw bytes into a fresh
 * QTemporaryDir, runs LineListFile::load, then compares lines() and encoding() or the bytes that
 * save() produced. Failures come back as a Result or Status with an ErrorCode: a missing file
 * gives FileNotFound, and a character GBK cannot hold gives EncodingFailed.
 */
#include "core/GbkCodec.h"
#include "core/LineListFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

class tst_LineListFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsEncodingsAndLineEnds_data();
    void readsEncodingsAndLineEnds();
    void savesInTheEncodingItWasReadIn_data();
    void savesInTheEncodingItWasReadIn();
    void missingFileIsFileNotFound();
    void gbkListRefusesCharactersGbkCannotHold();
};

void tst_LineListFile::readsEncodingsAndLineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("encoding");
    const QStringList two{QStringLiteral("结合临床"), QStringLiteral("建议复查")};
    // The enum is carried through the data table as a plain int, so both sides of the later
    // comparison are converted the same way.
    const int gbk = int(LineListFile::Encoding::Gbk);
    const int utf8 = int(LineListFile::Encoding::Utf8);
    QTest::newRow("gbk crlf") << GbkCodec::encode(QStringLiteral("结合临床\r\n建议复查\r\n")) << two << gbk;
    QTest::newRow("gbk without last line end") << GbkCodec::encode(QStringLiteral("结合临床\r\n建议复查")) << two << gbk;
    QTest::newRow("utf8 lf") << QStringLiteral("结合临床\n建议复查\n").toUtf8() << two << utf8;
    // The three BOM bytes are prepended in front of UTF-8 text; load must report Utf8 and must not
    // leave the BOM in the first line.
    QTest::newRow("utf8 bom") << QByteArray("\xEF\xBB\xBF") + QStringLiteral("结合临床\r\n建议复查\r\n").toUtf8() << two
                              << utf8;
    // An empty line between two others stays as an empty entry, while the final line end adds
    // none: three line ends give three entries. Pure ASCII bytes are reported as Gbk.
    QTest::newRow("empty lines inside are entries")
        << QByteArray("a\r\n\r\nb\r\n") << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")} << gbk;
    // No bytes at all give no lines and report Gbk.
    QTest::newRow("empty file") << QByteArray() << QStringList() << gbk;
    // A lone CRLF is one empty entry, not zero entries, unlike the empty file above.
    QTest::newRow("one line end is one empty entry") << QByteArray("\r\n") << QStringList{QString()} << gbk;
}

void tst_LineListFile::readsEncodingsAndLineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(int, encoding);
    QTemporaryDir folder;
    // The Chinese file name also covers loading from a path with non-ASCII characters.
    const QString path = folder.filePath(QStringLiteral("建议.lst"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const Result<LineListFile> list = LineListFile::load(path);
    QVERIFY(list.ok());
    QCOMPARE(list.value().lines(), lines);
    QCOMPARE(int(list.value().encoding()), encoding);
}

void tst_LineListFile::savesInTheEncodingItWasReadIn_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("gbk stays gbk, crlf") << GbkCodec::encode(QStringLiteral("肝\r\n"))
                                         << GbkCodec::encode(QStringLiteral("肝\r\n胆\r\n"));
    QTest::newRow("utf8 stays utf8, lf") << QStringLiteral("肝\n").toUtf8() << QStringLiteral("肝\n胆\n").toUtf8();
    // The original has no line end at all, yet the saved file keeps the BOM and ends each line
    // with CRLF.
    QTest::newRow("bom kept") << QByteArray("\xEF\xBB\xBF") + QStringLiteral("肝").toUtf8()
                              << QByteArray("\xEF\xBB\xBF") + QStringLiteral("肝\r\n胆\r\n").toUtf8();
}

void tst_LineListFile::savesInTheEncodingItWasReadIn()
{
    QFETCH(QByteArray, original);
    QFETCH(QByteArray, expected);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("list.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(original);
    file.close();
    Result<LineListFile> list = LineListFile::load(path);
    QVERIFY(list.ok());
    // One line is appended, so the saved bytes must hold both the original line and the new one in
    // the original encoding.
    list.value().setLines(list.value().lines() << QStringLiteral("胆"));
    QVERIFY(list.value().save().ok());
    // The file was closed after writing and is reopened here to read exactly what save() wrote.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
}

void tst_LineListFile::missingFileIsFileNotFound()
{
    QTemporaryDir folder;
    const Result<LineListFile> list = LineListFile::load(folder.filePath(QStringLiteral("none.lst")));
    QVERIFY(!list.ok());
    QCOMPARE(list.error().code, ErrorCode::FileNotFound);
}

void tst_LineListFile::gbkListRefusesCharactersGbkCannotHold()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("list.txt"));
    // The list is built from a path only and no file exists yet, so it uses its default encoding,
    // which this case expects to be GBK.
    LineListFile list(path);
    // U+1F600 lies outside GBK, so encoding the second line must fail even though the first line
    // would encode.
    list.setLines({QStringLiteral("肝"), QStringLiteral("\U0001F600")});
    const Status saved = list.save();
    QVERIFY(!saved.ok());
    QCOMPARE(saved.error().code, ErrorCode::EncodingFailed);
    QVERIFY(!QFile::exists(path)); // nothing half-written
}

QTEST_GUILESS_MAIN(tst_LineListFile)
#include "tst_LineListFile.moc"
