#include "app/DbSchema.h"
#include "app/PasswordHash.h"
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "app/UserRepository.h"
#include "support/DatabaseFixture.h"

#include <QProcess>
#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

// sonodesk-admin as an administrator runs it, against a station folder and its database.
class tst_AdminTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setPassword_data();
    void setPassword();
};

void tst_AdminTool::setPassword_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("canLogIn");
    for (const QString &backend : DatabaseFixture::backends()) {
        // Before: nothing could give a user with an empty legacy password a new one.
        QTest::addRow("%s/legacy empty password replaced", qPrintable(backend)) << backend << "4" << QByteArray("neu4\n") << 0 << true;
        QTest::addRow("%s/unknown number", qPrintable(backend)) << backend << "5" << QByteArray("neu4\n") << 1 << false;
        QTest::addRow("%s/empty password refused", qPrintable(backend)) << backend << "4" << QByteArray("\n") << 2 << false;
    }
}

void tst_AdminTool::setPassword()
{
    QFETCH(QString, number);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(bool, canLogIn);
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    const QString folder = db.folder() + QStringLiteral("/station");
    QVERIFY(Station::initFolder(folder).ok());
    QVERIFY(db.writeLinkFile(folder + QStringLiteral("/sonodesk.udl")).ok());
    SqlStatement legacy(db.connection(), QStringLiteral("legacy"),
                        QStringLiteral("INSERT INTO csdoctor (工号, 姓名, 密码, Bdisplay) VALUES (4, '王五', '', 1)"));
    QVERIFY(legacy.exec().ok());

    QProcess admin;
    admin.start(QStringLiteral(SONODESK_ADMIN), {QStringLiteral("set-password"), QStringLiteral("--station"), folder,
                                                  QStringLiteral("--number"), number});
    QVERIFY(admin.waitForStarted());
    admin.write(input);
    admin.closeWriteChannel();
    QVERIFY(admin.waitForFinished(30000));
    const QByteArray output = admin.readAllStandardOutput() + admin.readAllStandardError();
    QVERIFY2(admin.exitCode() == exitCode, output.constData());
    // The password appears nowhere in what the tool printed.
    QVERIFY(!output.contains("neu4"));
    UserRepository users(db.connection());
    QCOMPARE(users.authenticate(QStringLiteral("4"), QStringLiteral("neu4")).valueOr(false), canLogIn);
}

QTEST_GUILESS_MAIN(tst_AdminTool)
#include "tst_AdminTool.moc"
