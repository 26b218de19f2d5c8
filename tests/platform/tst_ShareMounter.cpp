/*
 * Tests mounting of the image share: ShareMounter::toSmbUrl turns a UNC path into an smb URL or an
 * empty string, and GioShareMounter runs a gio-style program to mount it, reporting through a
 * callback. A shell script stands in for the program, so the test can read back the exact
 * arguments it received and what it was given on standard input.
 */
#include "platform/GioShareMounter.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

class tst_ShareMounter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void smbUrl_data()
    {
        QTest::addColumn<QString>("share");
        QTest::addColumn<QString>("url");
        QTest::newRow("UNC share") << QStringLiteral("\\\\server\\images") << QStringLiteral("smb://server/images");
        QTest::newRow("UNC with folder and doubled separators")
            << QStringLiteral("\\\\10.0.0.5\\cs\\\\2024\\") << QStringLiteral("smb://10.0.0.5/cs/2024");
        QTest::newRow("smb url kept") << QStringLiteral("smb://host/share") << QStringLiteral("smb://host/share");
        QTest::newRow("server without share") << QStringLiteral("\\\\server") << QString();
        QTest::newRow("local path") << QStringLiteral("d:\\images") << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void smbUrl()
    {
        QFETCH(QString, share);
        QFETCH(QString, url);
        QCOMPARE(ShareMounter::toSmbUrl(share), url);
    }

    void passwordGoesThroughStandardInputOnly()
    {
        QTemporaryDir dir;
        const QString record = dir.filePath(QStringLiteral("record"));
        // Stands in for gio: writes its arguments and what it reads from standard input.
        const QString program = dir.filePath(QStringLiteral("fake-gio"));
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The first line of the record holds the arguments; everything read from standard input is
        // appended after it.
        script.write(QStringLiteral("#!/bin/sh\necho \"args:$*\" > '%1'\ncat >> '%1'\n").arg(record).toUtf8());
        script.close();
        // The script only has to be readable and executable by its owner.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);

        GioShareMounter mounter(nullptr, program);
        bool finished = false;
        // result starts as an error, so the test cannot pass if the callback never sets it.
        Status result = makeError(ErrorCode::InternalError);
        mounter.mount({QStringLiteral("\\\\server\\images"), QStringLiteral("doctor"), QStringLiteral("s3cret pw")},
                      [&](Status status) {
                          finished = true;
                          result = status;
                      });
        QTRY_VERIFY(finished);
        QVERIFY(result.ok());
        QFile written(record);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'));
        // Standard input must carry the user name, an empty line and the password on separate
        // lines, while the arguments hold only the mount command and URL; arguments of a running
        // process can be read by other processes, standard input cannot.
        QCOMPARE(lines.value(0), QStringLiteral("args:mount smb://server/images"));
        QCOMPARE(lines.value(1), QStringLiteral("doctor"));
        QCOMPARE(lines.value(2), QString());
        QCOMPARE(lines.value(3), QStringLiteral("s3cret pw"));
    }

    // A program that cannot be started must call back before mount returns, since result is
    // checked without waiting, with a detail saying the system must mount the share.
    void missingProgramSaysTheSystemMustMount()
    {
        GioShareMounter mounter(nullptr, QStringLiteral("sonodesk-no-such-gio"));
        Status result;
        mounter.mount({QStringLiteral("\\\\server\\images"), QString(), QStringLiteral("pw")},
                      [&](Status status) { result = status; });
        QVERIFY(!result.ok());
        QVERIFY(result.error().detail.contains(QStringLiteral("须由系统挂载")));
        // The detail must not contain the password.
        QVERIFY(!result.error().detail.contains(QStringLiteral("pw")));
    }
};

QTEST_GUILESS_MAIN(tst_ShareMounter)
#include "tst_ShareMounter.moc"
