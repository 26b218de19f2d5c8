/*
 * Checks TSystemParams, a settings store held as a pugixml tree and addressed by a slash-separated
 * element path plus an attribute name. Each test builds its own TSystemParams in one of three
 * ways: empty, from text with LoadFromText, or from a file with LoadFromFile. It then reads and
 * writes through the Read*, WriteString, ForceNode and node-text calls. Results are checked
 * through the returned values and, where the element itself matters, on the raw tree from
 * GetXMLDocument. File tests work inside a QTemporaryDir. The last test checks that Save keeps
 * every byte of the file's text except the one changed attribute value.
 */
#include "app/TSystemParams.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

class tst_TSystemParams : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readBool_data();
    void readBool();
    void readInteger_data();
    void readInteger();
    void forceNodeCreatesPath();
    void missingSectionIsCreatedInMemory();
    void writeTwiceKeepsOneAttribute();
    void rootMismatch();
    void getAndSetNodeText();
    void missingFile();
    void malformedFileNamesLine();
    void saveChangesExactlyOneAttribute();
};

// True and false match in any letter case. Numeric text is true when non-zero, so "-5" gives true.
// Any other text, including an empty value, gives the default, which the two "yes" rows show for
// both defaults.
void tst_TSystemParams::readBool_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");
    QTest::newRow("True") << "True" << false << true;
    QTest::newRow("false any case") << "fALSE" << true << false;
    QTest::newRow("one") << "1" << false << true;
    QTest::newRow("zero") << "0" << true << false;
    QTest::newRow("minus five") << "-5" << false << true;
    QTest::newRow("yes gives default true") << "yes" << true << true;
    QTest::newRow("yes gives default false") << "yes" << false << false;
    QTest::newRow("empty gives default") << "" << true << true;
}

void tst_TSystemParams::readBool()
{
    QFETCH(QString, stored);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);
    TSystemParams params;
    // No document has been loaded, yet the written value can still be read back, so the write
    // itself supplies the config element and its Capture child.
    params.WriteString("/config/Capture", "flag", stored);
    QCOMPARE(params.ReadBool("/config/Capture", "flag", defaultValue), expected);
}

// A value may have a leading blank, a sign, or a "$" or "0x" hex prefix. "$FFFFFFFF" comes back as
// -1 because its 32-bit pattern is read as a signed int. "99999999999" does not fit an int and is
// an error rather than a truncated number. Trailing text such as "12px" makes the whole value an
// error.
void tst_TSystemParams::readInteger_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("expected");
    QTest::newRow("decimal") << "40" << true << 40;
    QTest::newRow("negative") << "-12" << true << -12;
    QTest::newRow("leading blank") << " 7" << true << 7;
    QTest::newRow("dollar hex") << "$FF" << true << 255;
    QTest::newRow("colour pattern") << "$FFFFFFFF" << true << -1;
    QTest::newRow("0x hex") << "0x10" << true << 16;
    QTest::newRow("word is an error") << "abc" << false << 0;
    QTest::newRow("trailing text is an error") << "12px" << false << 0;
    QTest::newRow("empty is an error") << "" << false << 0;
    QTest::newRow("too large") << "99999999999" << false << 0;
}

void tst_TSystemParams::readInteger()
{
    QFETCH(QString, stored);
    QFETCH(bool, ok);
    QFETCH(int, expected);
    TSystemParams params;
    params.WriteString("/config/Capture", "capcont", stored);
    // On a bad stored value the Result carries the error, not the default 99, and its detail names
    // both the path and the key.
    const Result<int> value = params.ReadInteger("/config/Capture", "capcont", 99);
    QCOMPARE(value.ok(), ok);
    if (ok) {
        QCOMPARE(value.value(), expected);
    } else {
        QCOMPARE(value.error().code, ErrorCode::ConfigNotInteger);
        QVERIFY(value.error().detail.contains("/config/Capture"));
        QVERIFY(value.error().detail.contains("capcont"));
    }
    // A missing key reads as its default.
    QCOMPARE(params.ReadInteger("/config/Capture", "absent", 99).value(), 99);
}

// The write must add toolbar under the existing MainForm element instead of building a second
// config or MainForm branch.
void tst_TSystemParams::forceNodeCreatesPath()
{
    TSystemParams params;
    QVERIFY(params.LoadFromText("<config><MainForm a=\"1\"/></config>").ok());
    params.WriteString("/config/MainForm/toolbar", "x", "yes");
    QCOMPARE(params.ReadString("/config/MainForm/toolbar", "x", "none"), QString("yes"));
    // Checked on the document itself, so the element is known to exist in the tree and not only
    // through ReadString.
    const pugi::xml_node toolbar = params.GetXMLDocument().child("config").child("MainForm").child("toolbar");
    QVERIFY(toolbar);
    QCOMPARE(QString(toolbar.attribute("x").value()), QString("yes"));
    // Without the leading "/" the same element is addressed.
    QCOMPARE(params.ReadString("config/MainForm/toolbar", "x", "none"), QString("yes"));
}

// Reading a section that is absent returns the default and leaves the element in the in-memory
// document. Path elements may be non-ASCII.
void tst_TSystemParams::missingSectionIsCreatedInMemory()
{
    TSystemParams params;
    QVERIFY(params.LoadFromText("<config/>").ok());
    QCOMPARE(params.ReadBool("/config/叫号系统", "B_useJH", true), true);
    QVERIFY(params.GetXMLDocument().child("config").child("叫号系统"));
}

// A second write to the same key replaces the attribute's value; the loop below counts every
// attribute of A to prove no duplicate was appended.
void tst_TSystemParams::writeTwiceKeepsOneAttribute()
{
    TSystemParams params;
    params.WriteString("/config/A", "k", "1");
    params.WriteString("/config/A", "k", "2");
    const pugi::xml_node a = params.GetXMLDocument().child("config").child("A");
    int count = 0;
    for (pugi::xml_attribute attribute = a.first_attribute(); attribute; attribute = attribute.next_attribute())
        ++count;
    QCOMPARE(count, 1);
    QCOMPARE(params.ReadString("/config/A", "k", ""), QString("2"));
}

// A path's first element must match the document's root. ForceNode refuses rather than adding a
// second root, and the detail names both roots, settings and config.
void tst_TSystemParams::rootMismatch()
{
    TSystemParams params;
    QVERIFY(params.LoadFromText("<settings/>").ok());
    const Result<pugi::xml_node> node = params.ForceNode("/config/Capture");
    QVERIFY(!node.ok());
    QCOMPARE(node.error().code, ErrorCode::ConfigRootMismatch);
    QCOMPARE(node.error().detail, QString("已经有一个根元素settings了，不能再加一个不同的根config"));
}

// GetNodeText falls back to the default both for a missing element and for a path it cannot use,
// such as "/config/[bad". SetNodeText creates New and Leaf on the way.
void tst_TSystemParams::getAndSetNodeText()
{
    TSystemParams params;
    QVERIFY(params.LoadFromText("<config><Note>hello</Note></config>").ok());
    QCOMPARE(params.GetNodeText("/config/Note", "d"), QString("hello"));
    QCOMPARE(params.GetNodeText("/config/Missing", "d"), QString("d"));
    QCOMPARE(params.GetNodeText("/config/[bad", "d"), QString("d"));
    QVERIFY(params.SetNodeText("/config/New/Leaf", "text").ok());
    QCOMPARE(params.GetNodeText("/config/New/Leaf", "d"), QString("text"));
}

// The folder exists but the file does not. The error detail starts with the full path that was
// tried.
void tst_TSystemParams::missingFile()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("config.xml");
    TSystemParams params;
    const Status status = params.LoadFromFile(name);
    QVERIFY(!status.ok());
    QCOMPARE(status.error().code, ErrorCode::ConfigMissing);
    QCOMPARE(status.error().detail, name + " 文件没有找到,加载xml失败");
}

void tst_TSystemParams::malformedFileNamesLine()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("config.xml");
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<config>\n  <A k=\"1\">\n</config>\n");
    file.close();
    TSystemParams params;
    const Status status = params.LoadFromFile(name);
    QVERIFY(!status.ok());
    QCOMPARE(status.error().code, ErrorCode::ConfigMalformed);
    QVERIFY2(status.error().detail.contains(name), qPrintable(status.error().detail));
    QVERIFY2(status.error().detail.contains("第 4 行"), qPrintable(status.error().detail));
}

// The file carries a declaration, comments, CRLF line endings, an escaped &amp;, attributes the
// code never reads, and nested elements. After one write and Save, all of these must come back
// unchanged. WorkRoom and Workroom differ only in letter case and are separate elements; the paths
// keep them apart, so only Workroom changes.
void tst_TSystemParams::saveChangesExactlyOneAttribute()
{
    const QByteArray original =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<!-- station settings -->\r\n"
        "<config>\r\n"
        "  <WorkRoom WorkRoomName=\"超声一室\" other=\"x\"/>\r\n"
        "  <!-- department -->\r\n"
        "  <Workroom WorkRoomClass=\"超声一科\"/>\r\n"
        "  <叫号系统 B_useJH=\"False\" port=\"8192\" unknown=\"keep &amp; me\"/>\r\n"
        "  <Capture capcont=\"40\">\r\n"
        "    <Inner a=\"1\"/>\r\n"
        "  </Capture>\r\n"
        "</config>\r\n";
    QTemporaryDir dir;
    const QString name = dir.filePath("config.xml");
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(original);
    file.close();

    TSystemParams params;
    QVERIFY(params.LoadFromFile(name).ok());
    QCOMPARE(params.ReadString("/config/WorkRoom", "WorkRoomName", ""), QString("超声一室"));
    QCOMPARE(params.ReadString("/config/Workroom", "WorkRoomClass", ""), QString("超声一科"));
    params.WriteString("/config/Workroom", "WorkRoomClass", "超声二科");
    QVERIFY(params.Save().ok());

    // The same QFile is reopened after close to read what Save wrote to the path.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    QByteArray expected = original;
    expected.replace("WorkRoomClass=\"超声一科\"", "WorkRoomClass=\"超声二科\"");
    QCOMPARE(QString::fromUtf8(saved), QString::fromUtf8(expected));
}

QTEST_GUILESS_MAIN(tst_TSystemParams)
#include "tst_TSystemParams.moc"
