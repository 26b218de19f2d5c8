/*
 * Tests LoadCompanyInfo and companyHomePage. A missing identity file gives the built-in texts and
 * switches B_ShowOK on. An existing GBK-encoded file gives its values, with absent text keys empty
 * and absent switches on. A freshly initialised station folder names sonodesk. The home page is
 * opened only for http and https addresses: the scheme is lower-cased, a bare host gets http, and
 * everything else gives an empty URL.
 */
#include "app/CompanyInfo.h"
#include "app/Station.h"
#include "core/GbkCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

class tst_CompanyInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingFileGivesDefaults();
    void gbkFileWithAbsentKeys();
    void stationDefaultIdentity();
    void homePageOnlyWebAddresses_data();
    void homePageOnlyWebAddresses();
};

void tst_CompanyInfo::missingFileGivesDefaults()
{
    QTemporaryDir dir;
    Company_Info info;
    // Starting from false shows that the loader itself turns the switch on when there is no file.
    info.B_ShowOK = false;
    LoadCompanyInfo(dir.path(), info);
    QCOMPARE(info.AppName, QString("医学影像归像管理系统〖超声医学学影像工作站"));
    QCOMPARE(info.MainFormCaption, QString("〖超声医学影像工作站〗"));
    QCOMPARE(info.Company_name, QString("XX科技有限公司"));
    QCOMPARE(info.Company_JianCheng, QString("医学影像"));
    QCOMPARE(info.Comany_WebUrl, QString(" "));
    QCOMPARE(info.Company_Tel, QString());
    QVERIFY(info.B_ShowOK);
}

void tst_CompanyInfo::gbkFileWithAbsentKeys()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("backimage"));
    QFile file(companyInfoFile(dir.path()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The text is encoded to GBK with CRLF line ends, so the Chinese caption only reads back if
    // the loader decodes GBK. B_ShowVT133=2 shows that a nonzero value other than 1 counts as on.
    file.write(GbkCodec::encode("[config]\r\nMainFormCaption=超声工作站\r\nComany_WebUrl=http://example.test\r\n"
                                "[VideoCard]\r\nB_ShowOK=0\r\nB_ShowVT133=2\r\n"));
    file.close();
    Company_Info info;
    LoadCompanyInfo(dir.path(), info);
    QCOMPARE(info.MainFormCaption, QString("超声工作站"));
    QCOMPARE(info.Comany_WebUrl, QString("http://example.test"));
    QCOMPARE(info.AppName, QString()); // absent in an existing file: empty, not the default
    QVERIFY(!info.B_ShowOK);
    // The value 2 reads as on, while 0 for B_ShowOK reads as off.
    QVERIFY(info.B_ShowVT133);
    QVERIFY(info.B_ShowSdk3000); // absent switch: offered
}

void tst_CompanyInfo::stationDefaultIdentity()
{
    QTemporaryDir dir;
    QVERIFY(Station::initFolder(dir.path()).ok());
    Company_Info info;
    LoadCompanyInfo(dir.path(), info);
    QVERIFY2(info.MainFormCaption.contains("sonodesk"), qPrintable(info.MainFormCaption));
    QCOMPARE(info.Company_JianCheng, QString("sonodesk"));
}

void tst_CompanyInfo::homePageOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("opened");
    QTest::newRow("https") << "https://www.example.com/a?b=1" << "https://www.example.com/a?b=1";
    QTest::newRow("http upper-case scheme") << "HTTP://example.com" << "http://example.com";
    // The surrounding blanks are trimmed before the scheme is added.
    QTest::newRow("bare host is http") << " www.example.com " << "http://www.example.com";
    QTest::newRow("empty") << "" << "";
    // Before: whatever the identity file held was handed to the desktop to open.
    QTest::newRow("file path refused") << "/usr/bin/xterm" << "";
    QTest::newRow("file URL refused") << "file:///etc/passwd" << "";
    QTest::newRow("javascript refused") << "javascript:alert(1)" << "";
    QTest::newRow("other scheme refused") << "smb://server/share" << "";
    QTest::newRow("relative path refused") << "./run.sh" << "";
}

void tst_CompanyInfo::homePageOnlyWebAddresses()
{
    QFETCH(QString, stored);
    QFETCH(QString, opened);
    Company_Info info;
    info.Comany_WebUrl = stored;
    // A refused or empty address yields an empty QUrl, whose string is empty, so all refused rows
    // compare with "".
    QCOMPARE(companyHomePage(info).toString(), opened);
}

QTEST_GUILESS_MAIN(tst_CompanyInfo)
#include "tst_CompanyInfo.moc"
