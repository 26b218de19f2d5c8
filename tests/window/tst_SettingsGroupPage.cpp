/*
 * Tests the settings page built from one key group: one field per declaration with its caption,
 * masked password fields, spin box ranges taken from the declaration, and the load and store round
 * trip through TSystemParams. The round trip keeps elements the page does not own and writes its
 * own sections as stations spell them. A stored integer that cannot be read makes load fail with
 * ConfigNotInteger while the field shows the default.
 */
#include "app/StationKeys.h"
#include "app/TSystemParams.h"
#include "capture/CaptureKeys.h"
#include "window/SettingsGroupPage.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

class tst_SettingsGroupPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A page lists a group's settings with their captions; passwords are masked.
    void pageShowsTheDeclarations()
    {
        const FileTransferKeys &keys = fileTransferKeys();
        SettingsGroupPage page(keys);
        QCOMPARE(page.accessibleName(), keys.caption());
        // The display name of any declaration without a field becomes the failure message.
        for (const SettingDeclaration *declaration : keys.declarations())
            QVERIFY2(page.field(*declaration), qPrintable(declaration->displayName()));
        auto *password = qobject_cast<QLineEdit *>(page.field(keys.ftpPassword));
        QVERIFY(password);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(qobject_cast<QLineEdit *>(page.field(keys.ftpServer))->echoMode(), QLineEdit::Normal);
        QCOMPARE(page.field(keys.useFtp)->accessibleName(), keys.useFtp.caption());
        // Integers keep to their declared range.
        SettingsGroupPage capture(captureKeys());
        auto *capacity = qobject_cast<QSpinBox *>(capture.field(captureKeys().capacity));
        QVERIFY(capacity);
        QCOMPARE(capacity->minimum(), 1);
        // The capacity spin box takes the declaration's range, 1 to 100000.
        QCOMPARE(capacity->maximum(), 100000);
    }

    // What a page stores, a fresh start reads; the file keeps what the page does not own.
    void storeThenLoad()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("config.xml"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // The file holds an unrelated Other element and port 2121, to check that load reads
            // the port and that store keeps the foreign element.
            out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><Other keep=\"1\"/>"
                      "<FileTrans RftpInfo_port=\"2121\"/></config>\n");
        }
        const FileTransferKeys &keys = fileTransferKeys();
        TSystemParams params;
        QVERIFY(params.LoadFromFile(file).ok());
        SettingsGroupPage page(keys);
        QVERIFY(page.load(params).ok());
        QCOMPARE(qobject_cast<QSpinBox *>(page.field(keys.ftpPort))->value(), 2121);
        // useUncDownFile is absent from the file, so the checked box shows its default.
        QCOMPARE(qobject_cast<QCheckBox *>(page.field(keys.useUncDownFile))->isChecked(), true);
        qobject_cast<QLineEdit *>(page.field(keys.ftpServer))->setText(QStringLiteral("10.0.0.5"));
        qobject_cast<QCheckBox *>(page.field(keys.useFtp))->setChecked(true);
        QVERIFY(page.store(params).ok());

        TSystemParams again;
        QVERIFY(again.LoadFromFile(file).ok());
        QCOMPARE(again.read(keys.ftpServer), QStringLiteral("10.0.0.5"));
        QCOMPARE(again.read(keys.useFtp), true);
        QCOMPARE(again.read(keys.ftpPort).value(), 2121);
        QCOMPARE(again.ReadString(QStringLiteral("/config/Other"), QStringLiteral("keep"), {}), QStringLiteral("1"));
        // "config/FireTran" is written where the stations keep it.
        QCOMPARE(again.ReadString(QStringLiteral("/config/FireTran"), QStringLiteral("B_ClosrFireTran"), {}),
                 QStringLiteral("False"));
    }

    // A stored integer that is not one shows the default and is named.
    void unreadableIntegerIsNamed()
    {
        TSystemParams params;
        QVERIFY(params.LoadFromText(QStringLiteral("<config><FileTrans RftpInfo_port=\"ftp\"/></config>")).ok());
        SettingsGroupPage page(fileTransferKeys());
        const Status loaded = page.load(params);
        QVERIFY(!loaded.ok());
        QCOMPARE(loaded.error().code, ErrorCode::ConfigNotInteger);
        QVERIFY(loaded.error().detail.contains(QStringLiteral("RftpInfo_port")));
        // load fails but still fills the port field with the default 21.
        QCOMPARE(qobject_cast<QSpinBox *>(page.field(fileTransferKeys().ftpPort))->value(), 21);
    }
};

QTEST_MAIN(tst_SettingsGroupPage)
#include "tst_SettingsGroupPage.moc"
