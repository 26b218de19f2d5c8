/*
 * Tests two login-time checks. RightsGuard decides rights from the boolean flags on TLoginQX that
 * rightFields() maps to each Right, and the test checks both the silent check and the one that
 * shows a message. AuxiliaryPrograms picks helper programs from a config.xml read into
 * StartupSettings, and starts them through a fake supervisor that records each start. init()
 * installs a Messages responder that stores every request and answers Ok, so refusals are counted
 * instead of shown, and cleanup() removes it again.
 */
#include "support/FakePlatform.h"

#include "app/AuxiliaryPrograms.h"
#include "app/Messages.h"
#include "app/RightsGuard.h"
#include "app/RunLog.h"
#include "app/StartupSettings.h"
#include "app/StationKeys.h"
#include "app/TSystemParams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

class tst_RightsGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this before every test function and data row, so m_shown starts empty and the
    // responder is installed each time.
    void init();
    void cleanup() { Messages::setResponder(nullptr); }
    void eachRightGuardsItsOwnField_data();
    void eachRightGuardsItsOwnField();
    void anyOfSeveralRights_data();
    void anyOfSeveralRights();
    void programsAtLogin_data();
    void programsAtLogin();

private:
    // Every message request the guard makes, in order; refusals are counted from here.
    QList<Messages::Request> m_shown;
};

void tst_RightsGuard::init()
{
    m_shown.clear();
    Messages::setResponder([this](const Messages::Request &request) {
        m_shown.append(request);
        return Messages::Ok;
    });
}

void tst_RightsGuard::eachRightGuardsItsOwnField_data()
{
    QTest::addColumn<int>("index");
    // One row per entry in rightFields(), named by its column.
    for (std::size_t i = 0; i < rightFields().size(); ++i)
        QTest::newRow(rightFields()[i].column) << static_cast<int>(i);
}

void tst_RightsGuard::eachRightGuardsItsOwnField()
{
    QFETCH(int, index);
    const RightField &field = rightFields()[static_cast<std::size_t>(index)];
    TLoginQX user;
    // Sets exactly one flag through the table's pointer-to-member. Each other right is expected to
    // be refused, so a default TLoginQX must grant none.
    user.*field.member = true;
    for (const RightField &other : rightFields()) {
        const bool expected = other.right == field.right;
        // allows() only answers. require() also shows one message when it refuses and none when it
        // grants.
        QCOMPARE(RightsGuard::allows(user, other.right), expected);
        m_shown.clear();
        QCOMPARE(RightsGuard::require(user, other.right), expected);
        QCOMPARE(m_shown.size(), expected ? 0 : 1);
        if (!expected) {
            QCOMPARE(m_shown.first().text, QStringLiteral("    您没有权限来执行此操作！"));
            QCOMPARE(m_shown.first().title, QStringLiteral("权限管理"));
        }
    }
    // Each field is named once in the table.
    int named = 0;
    // A column named twice would let one flag grant two rights, which the loop above would not
    // catch.
    for (const RightField &other : rightFields())
        named += QLatin1String(other.column) == QLatin1String(field.column) ? 1 : 0;
    QCOMPARE(named, 1);
}

void tst_RightsGuard::anyOfSeveralRights_data()
{
    QTest::addColumn<bool>("manager");
    QTest::addColumn<bool>("setup");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("neither") << false << false << false;
    QTest::newRow("manager") << true << false << true;
    QTest::newRow("system set-up") << false << true << true;
    QTest::newRow("both") << true << true << true;
}

void tst_RightsGuard::anyOfSeveralRights()
{
    QFETCH(bool, manager);
    QFETCH(bool, setup);
    QFETCH(bool, allowed);
    TLoginQX user;
    user.B_IsManger = manager;
    user.B_SysSetup = setup;
    // An unrelated right that is set must not satisfy requireAny for the two rights asked for.
    user.B_EditReport = true;
    QCOMPARE(RightsGuard::requireAny(user, {Right::IsManger, Right::SysSetup}), allowed);
    // A refusal shows exactly one message, not one per right asked for.
    QCOMPARE(m_shown.size(), allowed ? 0 : 1);
}

void tst_RightsGuard::programsAtLogin_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QStringList>("installed"); // executable files in the station folder
    QTest::addColumn<QStringList>("running");
    QTest::addColumn<QStringList>("started");
    // The path uses a Windows backslash, and the rows below expect it to be started as
    // "tools/netmon".
    const QString netOn = QStringLiteral("<Net B_NetMontor=\"1\" S_NetMontorPath=\"tools\\netmon\"/>");
    // Most rows append this so the file transfer helper (ImgSR) is switched off and does not
    // appear among the starts.
    const QString fileTransferOff = QStringLiteral("<FireTran B_ClosrFireTran=\"1\"/>");
    // With an empty config and an empty folder nothing is started, and the returned count is 0.
    QTest::newRow("nothing installed: every entry skipped") << QString() << QStringList() << QStringList() << QStringList();
    QTest::newRow("file transfer installed: its link starts it, not the login")
        << QString() << QStringList{QStringLiteral("ImgSR")} << QStringList() << QStringList();
    QTest::newRow("file transfer switched off") << fileTransferOff << QStringList{QStringLiteral("ImgSR")}
                                                << QStringList() << QStringList();
    QTest::newRow("network monitor with backslash path")
        << netOn + fileTransferOff << QStringList{QStringLiteral("tools/netmon")} << QStringList()
        << QStringList{QStringLiteral("tools/netmon")};
    QTest::newRow("network monitor already running")
        << netOn + fileTransferOff << QStringList{QStringLiteral("tools/netmon")} << QStringList{QStringLiteral("tools/netmon")}
        << QStringList();
    QTest::newRow("network monitor off") << fileTransferOff << QStringList{QStringLiteral("tools/netmon")} << QStringList()
                                         << QStringList();
    // Switching features on is not enough: helpers whose executables are absent are skipped
    // without error.
    QTest::newRow("dicom companions missing, worklist on")
        << QStringLiteral("<pacs B_StartWorkListMOde=\"1\" opendicom=\"1\"/>") + fileTransferOff << QStringList()
        << QStringList() << QStringList();
    // A "{station}" argument stands for the station folder's absolute path, which the test
    // substitutes when building the expected journal.
    QTest::newRow("dicom receiver installed: started with its station folder")
        << QStringLiteral("<pacs opendicom=\"1\"/>") + fileTransferOff << QStringList{QStringLiteral("DcmTool/SaveFile")}
        << QStringList() << QStringList{QStringLiteral("DcmTool/SaveFile --station {station}")};
    QTest::newRow("worklist service installed and on: started with its station folder")
        << QStringLiteral("<pacs B_StartWorkListMOde=\"1\"/>") + fileTransferOff << QStringList{QStringLiteral("DcmTool/MWL_US")}
        << QStringList() << QStringList{QStringLiteral("DcmTool/MWL_US --station {station}")};
    QTest::newRow("worklist service installed, switched off")
        << fileTransferOff << QStringList{QStringLiteral("DcmTool/MWL_US")} << QStringList() << QStringList();
    QTest::newRow("worklist service already running")
        << QStringLiteral("<pacs B_StartWorkListMOde=\"1\"/>") + fileTransferOff << QStringList{QStringLiteral("DcmTool/MWL_US")}
        << QStringList{QStringLiteral("DcmTool/MWL_US")} << QStringList();
}

void tst_RightsGuard::programsAtLogin()
{
    QFETCH(QString, config);
    QFETCH(QStringList, installed);
    QFETCH(QStringList, running);
    QFETCH(QStringList, started);
    QTemporaryDir dir;
    const QDir folder(dir.path());
    for (const QString &program : installed) {
        // Creates the parent folders first, e.g. "DcmTool" for "DcmTool/SaveFile".
        QVERIFY(folder.mkpath(QFileInfo(folder.filePath(program)).path()));
        QFile file(folder.filePath(program));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A tiny shell script with owner-execute permission, so the file counts as an installed
        // executable.
        file.write("#!/bin/sh\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QFile xml(folder.filePath(QStringLiteral("config.xml")));
    QVERIFY(xml.open(QIODevice::WriteOnly));
    // The row's fragments are wrapped in one <config> root before being loaded.
    xml.write((QStringLiteral("<config>") + config + QStringLiteral("</config>")).toUtf8());
    xml.close();
    TSystemParams params;
    QVERIFY(params.LoadFromFile(xml.fileName()).ok());
    // Settings must be declared in the registry before StartupSettings::read can resolve them from
    // the loaded params.
    SettingsRegistry declarations;
    declareStationSettings(declarations);
    const Result<StartupSettings> settings = StartupSettings::read(params, declarations);
    QVERIFY(settings.ok());

    test::FakeHelperSupervisor supervisor;
    // Absolute paths in the temporary folder, which the fake supervisor reports as running so that
    // startAtLogin skips them.
    for (const QString &program : running)
        supervisor.running.append(folder.filePath(program));
    RunLog log;
    // atLogin turns the settings into candidate programs under the folder. startAtLogin starts
    // them and returns how many it started.
    const int count = AuxiliaryPrograms::startAtLogin(AuxiliaryPrograms::atLogin(settings.value(), dir.path()),
                                                      supervisor, log, dir.path());
    QStringList expected;
    for (const QString &program : started) {
        // "program arguments", where {station} stands for the station folder.
        const QString arguments = program.section(QLatin1Char(' '), 1).replace(QStringLiteral("{station}"), folder.absolutePath());
        expected.append(QStringLiteral("start ") + folder.filePath(program.section(QLatin1Char(' '), 0, 0)) + QLatin1Char(' ')
                        + arguments);
    }
    QCOMPARE(supervisor.journal, expected);
    QCOMPARE(count, started.size());
}

QTEST_GUILESS_MAIN(tst_RightsGuard)
#include "tst_RightsGuard.moc"
