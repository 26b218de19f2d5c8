/*
 * Tests ReportFormats, which lists the format files of a station's reportformat folder and checks
 * stored names against it. It also reads and writes the default format in TSystemParams and
 * restores shipped templates, keeping a backup. The tests also cover PrintOptions' switches and
 * font charset storage. FormatStation writes small placeholder files and a config.xml and loads
 * it. stored() reloads config.xml into a fresh TSystemParams, so assertions see what reached the
 * disk, not what is held in memory.
 */
#include "app/TSystemParams.h"
#include "output/PrintKeys.h"
#include "output/PrintOptions.h"
#include "output/ReportFormats.h"

#include "support/TestData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace sd;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // "<missing>" marks an unreadable file, so it never equals expected content, not even empty
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A station folder with reportformat/a4.fr3, a5.fr3, a folder "sub" holding a4.fr3, and
// a file beside the folder that a path must never reach.
struct FormatStation
{
    QTemporaryDir dir;
    TSystemParams settings;

    bool open()
    {
        const QString formats = dir.filePath(QStringLiteral("reportformat"));
        // The chain stops at the first failed write. x.fr3 lies outside reportformat, as the
        // target that path escapes would reach.
        return test::writeFile(QDir(formats).filePath(QStringLiteral("a4.fr3")), "<a4/>")
               && test::writeFile(QDir(formats).filePath(QStringLiteral("a5.fr3")), "<a5/>")
               && test::writeFile(QDir(formats).filePath(QStringLiteral("sub/a4.fr3")), "<sub/>")
               && test::writeFile(dir.filePath(QStringLiteral("x.fr3")), "<outside/>")
               && test::writeFile(dir.filePath(QStringLiteral("config.xml")),
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n  <Print WordPrint=\"False\"/>\n</config>\n")
               && settings.LoadFromFile(dir.filePath(QStringLiteral("config.xml"))).ok();
    }
    QString formatFile(const QString &name) const { return QDir(dir.filePath(QStringLiteral("reportformat"))).filePath(name); }
    // The "<absent>" fallback tells a missing key apart from an empty value.
    QString stored(const QString &key, const QString &fallbackValue = QStringLiteral("<absent>")) const
    {
        TSystemParams again;
        // "<unreadable>" cannot be mistaken for any stored value.
        if (!again.LoadFromFile(dir.filePath(QStringLiteral("config.xml"))))
            return QStringLiteral("<unreadable>");
        return again.ReadString(QStringLiteral("/config/Print"), key, fallbackValue);
    }
};

} // namespace

class tst_ReportFormats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsFilesOnlySorted();
    void storedFormatOfARecord_data();
    void storedFormatOfARecord();
    void defaultFormat();
    void restoreShippedKeepsUserFiles();
    void printSwitches_data();
    void printSwitches();
    void charsetGroupRefusesUnknownCharset();
};

void tst_ReportFormats::listsFilesOnlySorted()
{
    FormatStation station;
    QVERIFY(station.open());
    // names() must be sorted and hold files only: the folder "sub" and the outside x.fr3 are not
    // listed.
    QVERIFY(test::writeFile(station.formatFile(QStringLiteral("病案管理-病人列表.fr3")), "<list/>"));
    const ReportFormats formats(station.dir.path());
    QCOMPARE(formats.names(), (QStringList{QStringLiteral("a4.fr3"), QStringLiteral("a5.fr3"),
                                           QStringLiteral("病案管理-病人列表.fr3")}));
}

void tst_ReportFormats::storedFormatOfARecord_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("refused");
    // pathError is an int so it fits a QTest column; 0 means path() succeeds, and otherwise it
    // holds the expected ErrorCode.
    QTest::addColumn<int>("pathError"); // 0: path() gives the file

    QTest::newRow("a5.fr3 is taken") << QStringLiteral("a5.fr3") << QStringLiteral("a5.fr3") << false << 0;
    // accept() trims the name and takes it, but path() does not trim, so there the padded name is
    // missing.
    QTest::newRow("padded name is trimmed") << QStringLiteral("a5.fr3  ") << QStringLiteral("a5.fr3") << false
                                            << int(ErrorCode::ReportFormatMissing);
    // An empty name quietly gives the fallback with no refusal text, while path() calls it unsafe.
    QTest::newRow("empty takes the default quietly") << QString() << QStringLiteral("a4.fr3") << false
                                                     << int(ErrorCode::ReportFormatUnsafe);
    // Names that escape the folder get the fallback from accept(), a refusal text, and
    // ReportFormatUnsafe from path().
    QTest::newRow("parent folder refused") << QStringLiteral("../x.fr3") << QStringLiteral("a4.fr3") << true
                                           << int(ErrorCode::ReportFormatUnsafe);
    QTest::newRow("windows parent folder refused") << QStringLiteral("..\\x.fr3") << QStringLiteral("a4.fr3") << true
                                                   << int(ErrorCode::ReportFormatUnsafe);
    QTest::newRow("absolute path refused") << QStringLiteral("/etc/passwd") << QStringLiteral("a4.fr3") << true
                                           << int(ErrorCode::ReportFormatUnsafe);
    QTest::newRow("sub folder refused") << QStringLiteral("sub/a4.fr3") << QStringLiteral("a4.fr3") << true
                                        << int(ErrorCode::ReportFormatUnsafe);
    QTest::newRow("drive letter refused") << QStringLiteral("C:a4.fr3") << QStringLiteral("a4.fr3") << true
                                          << int(ErrorCode::ReportFormatUnsafe);
    // "sub" exists but is a folder, so it counts as missing rather than unsafe.
    QTest::newRow("a folder is not a format") << QStringLiteral("sub") << QStringLiteral("a4.fr3") << true
                                              << int(ErrorCode::ReportFormatMissing);
    QTest::newRow("missing file") << QStringLiteral("b5.fr3") << QStringLiteral("a4.fr3") << true
                                  << int(ErrorCode::ReportFormatMissing);
}

void tst_ReportFormats::storedFormatOfARecord()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(bool, refused);
    QFETCH(int, pathError);
    FormatStation station;
    QVERIFY(station.open());
    const ReportFormats formats(station.dir.path());
    QString refusal;
    // accept() returns the name to show, falling back to a4.fr3, and writes refusal only when it
    // rejects the stored name.
    QCOMPARE(formats.accept(stored, QStringLiteral("a4.fr3"), &refusal), shown);
    QCOMPARE(!refusal.isEmpty(), refused);
    const Result<QString> path = formats.path(stored);
    if (pathError == 0) {
        QVERIFY(path.ok());
        QCOMPARE(path.value(), station.formatFile(stored));
    } else {
        QVERIFY(!path.ok());
        QCOMPARE(int(path.error().code), pathError);
    }
}

void tst_ReportFormats::defaultFormat()
{
    FormatStation station;
    QVERIFY(station.open());
    // The seeded config has no DefaultRptFmt, so the default is a4.fr3.
    QCOMPARE(ReportFormats::defaultFormat(station.settings), QStringLiteral("a4.fr3"));
    const ReportFormats formats(station.dir.path());
    QVERIFY(formats.setDefaultFormat(station.settings, QStringLiteral("a5.fr3")).ok());
    // stored() rereads the file, which shows setDefaultFormat wrote to disk.
    QCOMPARE(station.stored(QStringLiteral("DefaultRptFmt")), QStringLiteral("a5.fr3"));
    QCOMPARE(ReportFormats::defaultFormat(station.settings), QStringLiteral("a5.fr3"));
    // A name that is not a format of the folder is not stored.
    QCOMPARE(formats.setDefaultFormat(station.settings, QStringLiteral("../x.fr3")).error().code,
             ErrorCode::ReportFormatUnsafe);
    QCOMPARE(formats.setDefaultFormat(station.settings, QStringLiteral("b5.fr3")).error().code,
             ErrorCode::ReportFormatMissing);
    // Both refused names left the stored a5.fr3 untouched.
    QCOMPARE(station.stored(QStringLiteral("DefaultRptFmt")), QStringLiteral("a5.fr3"));
}

void tst_ReportFormats::restoreShippedKeepsUserFiles()
{
    QTemporaryDir dir;
    const QString formats = dir.filePath(QStringLiteral("reportformat"));
    const QStringList shipped = ReportFormats::shippedNames();
    QVERIFY(shipped.contains(QStringLiteral("a4.fr3")));
    QVERIFY(shipped.contains(QStringLiteral("a5.fr3")));
    const QByteArray shippedA4 = readFile(test::sourceDir() + QStringLiteral("/station/reportformat/a4.fr3"));
    const QByteArray shippedA5 = readFile(test::sourceDir() + QStringLiteral("/station/reportformat/a5.fr3"));
    // a4 edited by the user, a5 deleted, a user's own template beside them.
    QVERIFY(test::writeFile(QDir(formats).filePath(QStringLiteral("a4.fr3")), "<edited/>"));
    QVERIFY(test::writeFile(QDir(formats).filePath(QStringLiteral("mine.fr3")), "<mine/>"));
    // The other shipped files are copied unchanged, so only a4 (edited) and a5 (deleted) differ
    // from what was shipped.
    for (const QString &name : shipped) {
        if (name != QLatin1String("a4.fr3") && name != QLatin1String("a5.fr3"))
            QVERIFY(QFile::copy(test::sourceDir() + QStringLiteral("/station/reportformat/") + name,
                                QDir(formats).filePath(name)));
    }
    const QString backup = dir.filePath(QStringLiteral("reportformat-backup/20240305093000"));
    QStringList restored;
    QVERIFY(ReportFormats(dir.path()).restoreShipped(backup, &restored).ok());
    // restored lists only the files it changed. Unchanged copies and the user's mine.fr3 are not
    // in it.
    QCOMPARE(restored, (QStringList{QStringLiteral("a4.fr3"), QStringLiteral("a5.fr3")}));
    QCOMPARE(readFile(QDir(formats).filePath(QStringLiteral("a4.fr3"))), shippedA4);
    QCOMPARE(readFile(QDir(formats).filePath(QStringLiteral("a5.fr3"))), shippedA5);
    QCOMPARE(readFile(QDir(formats).filePath(QStringLiteral("mine.fr3"))), QByteArray("<mine/>"));
    // The edited a4 was kept in the backup. a5 did not exist, so there was nothing to back up.
    QCOMPARE(readFile(QDir(backup).filePath(QStringLiteral("a4.fr3"))), QByteArray("<edited/>"));
    QVERIFY(!QFileInfo::exists(QDir(backup).filePath(QStringLiteral("a5.fr3"))));
    // Nothing to do the second time.
    restored.clear();
    // The second run finds every shipped file matching and restores nothing.
    QVERIFY(ReportFormats(dir.path()).restoreShipped(backup, &restored).ok());
    QVERIFY(restored.isEmpty());
}

void tst_ReportFormats::printSwitches_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("on");
    QTest::newRow("WordPrint on") << QStringLiteral("WordPrint") << true;
    QTest::newRow("Wysiwyg on") << QStringLiteral("Wysiwyg") << true;
    QTest::newRow("showprintdialog on") << QStringLiteral("showprintdialog") << true;
}

void tst_ReportFormats::printSwitches()
{
    QFETCH(QString, key);
    QFETCH(bool, on);
    FormatStation station;
    QVERIFY(station.open());
    const BoolSetting *setting = nullptr;
    // Each declaration is matched by key. The static_cast relies on these three print keys being
    // BoolSettings.
    for (const SettingDeclaration *declaration : printKeys().declarations()) {
        if (declaration->key() == key)
            setting = static_cast<const BoolSetting *>(declaration);
    }
    QVERIFY(setting);
    QCOMPARE(setting->section(), QStringLiteral("/config/Print"));
    // Reloading into a new TSystemParams and reading PrintOptions from it proves the switch was
    // written to the file.
    QVERIFY(PrintOptions::storeSwitch(station.settings, *setting, on).ok());
    TSystemParams again;
    QVERIFY(again.LoadFromFile(station.dir.filePath(QStringLiteral("config.xml"))).ok());
    const PrintOptions options = PrintOptions::read(again);
    // Picks the PrintOptions field that belongs to the switch under test.
    const bool stored = key == QLatin1String("WordPrint") ? options.wordPrint
                        : key == QLatin1String("Wysiwyg") ? options.wysiwyg
                                                          : options.showPrintDialog;
    QCOMPARE(stored, on);
}

void tst_ReportFormats::charsetGroupRefusesUnknownCharset()
{
    FormatStation station;
    QVERIFY(station.open());
    PrintOptions options = PrintOptions::read(station.settings);
    options.fontCharset = QStringLiteral("GB2312_CHARSET");
    options.fontName = QStringLiteral("黑体");
    options.fontUsed = false;
    options.fontChange = false;
    // One call stores all four font fields, and the booleans are written as "False".
    QVERIFY(options.storeCharset(station.settings).ok());
    QCOMPARE(station.stored(QStringLiteral("font_charset")), QStringLiteral("GB2312_CHARSET"));
    QCOMPARE(station.stored(QStringLiteral("font_fontname")), QStringLiteral("黑体"));
    QCOMPARE(station.stored(QStringLiteral("font_used")), QStringLiteral("False"));
    QCOMPARE(station.stored(QStringLiteral("font_fontChange")), QStringLiteral("False"));
    options.fontCharset = QStringLiteral("GB18030");
    // An unknown charset is refused with InvalidArgument, and the following check shows that the
    // stored charset did not change.
    QCOMPARE(options.storeCharset(station.settings).error().code, ErrorCode::InvalidArgument);
    QCOMPARE(station.stored(QStringLiteral("font_charset")), QStringLiteral("GB2312_CHARSET"));
}

QTEST_GUILESS_MAIN(tst_ReportFormats)
#include "tst_ReportFormats.moc"
