/*
 * Tests GbkCodec's encode, decode and canEncode. Each round-trip row pairs a string with its
 * expected GBK bytes, which must convert both ways. Undecodable input becomes U+FFFD and decoding
 * goes on at the next valid sequence. A character with no GBK form makes canEncode false and is
 * written as '?'.
 */
#include "core/GbkCodec.h"

#include <QTest>

using namespace sd;

class tst_GbkCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void invalidBytes_data();
    void invalidBytes();
    void unencodable();
};

void tst_GbkCodec::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("gbk");
    QTest::newRow("ascii") << QStringLiteral("abc 123") << QByteArray("abc 123");
    QTest::newRow("songti") << QStringLiteral("宋体") << QByteArray("\xcb\xce\xcc\xe5");
    QTest::newRow("mixed") << QStringLiteral("cs-超声") << QByteArray("cs-\xb3\xac\xc9\xf9");
    QTest::newRow("empty") << QString() << QByteArray();
}

void tst_GbkCodec::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, gbk);
    QCOMPARE(GbkCodec::encode(text), gbk);
    QCOMPARE(GbkCodec::decode(gbk), text);
    QVERIFY(GbkCodec::canEncode(text));
}

void tst_GbkCodec::invalidBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // A lead byte with no trail byte after it, at the end of the input, becomes a single U+FFFD.
    // Each of the two 0xFF bytes becomes one U+FFFD of its own, and "ok" follows unharmed.
    QTest::newRow("lone lead at end") << QByteArray("ab\xcb") << QStringLiteral("ab\uFFFD");
    QTest::newRow("bad trail then text") << QByteArray("\xff\xffok") << QStringLiteral("\uFFFD\uFFFDok");
    // 0x80 decodes to a character of its own, so it does not take the two bytes after it, which
    // still form one character.
    QTest::newRow("valid after invalid") << QByteArray("\x80\xcb\xce") << QStringLiteral("€宋");
}

void tst_GbkCodec::invalidBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(GbkCodec::decode(bytes), text);
}

void tst_GbkCodec::unencodable()
{
    // The emoji is two UTF-16 units but becomes a single '?'.
    const QString text = QStringLiteral("a😀b");
    QVERIFY(!GbkCodec::canEncode(text));
    QCOMPARE(GbkCodec::encode(text), QByteArray("a?b"));
}

QTEST_GUILESS_MAIN(tst_GbkCodec)
#include "tst_GbkCodec.moc"
