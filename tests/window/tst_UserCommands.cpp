/*
 * Tests the login flow and the UserCommands actions against an sqlite DatabaseFixture that init
 * seeds with two users: user 1 with password "m", and user 2 with password "b",
 * B_DisablReportAfterPrint and second password "boss". init installs a Messages responder that
 * records every message text and answers Ok, writes config.xml and its link file, and builds
 * Station, Tdm and UserRepository; cleanup destroys them in a set order. Modal dialogs are
 * answered by answerNextDialog, which has to be called before the action that opens the dialog.
 * The last test joins the record and user features as the station does and checks the record-based
 * refusal of a user switch.
 */
#include "support/DatabaseFixture.h"
#include "support/FakePlatform.h"

#include "app/Messages.h"
#include "app/PasswordHash.h"
#include "app/Station.h"
#include "app/TLoginForm.h"
#include "app/Tdm.h"
#include "app/UserRepository.h"
#include "window/FeatureList.h"
#include "window/CommandRegistry.h"
#include "window/MainMenus.h"
#include "window/MainStatusBar.h"
#include "window/MainToolBar.h"
#include "window/StationLogin.h"
#include "window/StationStartup.h"
#include "window/Tmainform.h"
#include "window/features/users/UserCommands.h"
#include "app/SqlStatement.h"
#include "window/StationEvents.h"
#include "window/StationRoomMarks.h"
#include "window/StationFeature.h"
#include "window/features/records/RecordFeature.h"
#include "window/features/users/UsersFeature.h"
#include "window/features/records/RecordWiring.h"
#include "records/CurrentExamination.h"
#include "records/RecordLifecycle.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace sd;
using test::DatabaseFixture;

namespace {

// Types into the modal dialog that opens next and presses its button.
void answerNextDialog(QObject *context, const QString &number, const QString &password, const char *button,
                      const char *passwordEdit = "Edit_Password")
{
    // The zero timer fires once the dialog's own modal event loop runs, which is why callers queue
    // it before triggering; if no modal widget is active it does nothing.
    QTimer::singleShot(0, context, [=] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        // The number is set only when the combo box exists and a number was given; the
        // second-password dialog passes an empty number.
        if (auto numbers = dialog->findChild<QComboBox *>(QStringLiteral("ComboBox_UserNumber")); numbers && !number.isEmpty())
            numbers->setCurrentText(number);
        dialog->findChild<QLineEdit *>(QLatin1String(passwordEdit))->setText(password);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
        // A refused attempt leaves the dialog open: close it.
        if (QApplication::activeModalWidget() == dialog)
            dialog->close();
    });
}

} // namespace

class tst_UserCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PasswordHash::useMinimumCostForTests(); }
    void init();
    void cleanup();
    void selfRegistrationSetting_data();
    void selfRegistrationSetting();
    void startupLogsInAndShowsUser_data();
    void startupLogsInAndShowsUser();
    void getManagerRightEnablesSave_data();
    void getManagerRightEnablesSave();
    void switchUserAndRights();
    void printedRecordOfAnotherDoctorRefusesSwitch();

private:
    void writeStation();

    // Held by unique_ptr so init can build a fresh set for each test and cleanup can destroy them
    // in a chosen order.
    std::unique_ptr<DatabaseFixture> m_db;
    std::unique_ptr<Station> m_station;
    std::unique_ptr<Tdm> m_dm;
    std::unique_ptr<UserRepository> m_users;
    test::FakeHelperSupervisor m_supervisor;
    test::FakeIpcHub m_hub;
    test::FakeDesktopOpener m_desktop;
    test::FakeShareMounter m_mounter;
    std::unique_ptr<Tmainform> m_window;
    // Texts of every box the responder answered, compared exactly by the tests.
    QStringList m_shown;
};

void tst_UserCommands::writeStation()
{
    QFile config(m_db->folder() + QStringLiteral("/config.xml"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The config names main.udl as the main database link file, which writeLinkFile then creates
    // next to it.
    config.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><DataBase MainDBLinkFile=\"main.udl\"/><Application Demo=\"True\"/></config>\n");
    config.close();
    QVERIFY(m_db->writeLinkFile(m_db->folder() + QStringLiteral("/main.udl")).ok());
}

void tst_UserCommands::init()
{
    m_shown.clear();
    // Every box is answered Ok and its text recorded, so no test blocks on a modal message box.
    Messages::setResponder([this](const Messages::Request &request) {
        m_shown.append(request.text);
        return Messages::Ok;
    });
    m_db = std::make_unique<DatabaseFixture>();
    QVERIFY(m_db->open(QStringLiteral("sqlite")).ok());
    UserRepository users(m_db->connection());
    // valueOr(false) makes the check fail both when adding errors and when it reports false.
    QVERIFY(users.addUser({1, QStringLiteral("管理员"), QStringLiteral("m"), QString(), true}).valueOr(false));
    QVERIFY(users.addUser({2, QStringLiteral("张三"), QStringLiteral("b"), QString(), false}).valueOr(false));
    TLoginQX rights;
    // User 2's rights and second password, used by getManagerRightEnablesSave.
    rights.B_DisablReportAfterPrint = true;
    QVERIFY(users.setRights(QStringLiteral("2"), rights).ok());
    QVERIFY(users.changeSecondPassword(QStringLiteral("2"), QStringLiteral("boss")).ok());
    writeStation();
    m_station = std::make_unique<Station>();
    // Feature settings are declared on the station before Tdm is built and before any test opens
    // the station.
    declareFeatureSettings(m_station->declarations());
    m_dm = std::make_unique<Tdm>(*m_station);
    m_station->setDataModule(m_dm.get());
    // Built on Tdm's main connection, not the fixture connection used for seeding above.
    m_users = std::make_unique<UserRepository>(m_dm->mainconnect());
    // Cleared so startupLogsInAndShowsUser's check of the last journal entry sees only this test's
    // entries.
    m_supervisor.journal.clear();
}

void tst_UserCommands::cleanup()
{
    Messages::setResponder(nullptr);
    Messages::setLog(nullptr);
    // The window goes first, then users, Tdm, station and finally the database fixture.
    m_window.reset();
    m_users.reset();
    m_dm.reset();
    m_station.reset();
    m_db.reset();
}

void tst_UserCommands::selfRegistrationSetting_data()
{
    QTest::addColumn<QByteArray>("competence");
    QTest::addColumn<bool>("offered");
    // An empty competence writes a config with no Competence element; the register button is then
    // visible and enabled.
    QTest::newRow("default: offered") << QByteArray() << true;
    // Before: anyone at the login window could make an account and browse the records.
    QTest::newRow("site turned it off") << QByteArray("<Competence B_AllowSelfRegister=\"False\"/>") << false;
}

void tst_UserCommands::selfRegistrationSetting()
{
    QFETCH(QByteArray, competence);
    QFETCH(bool, offered);
    QFile config(m_db->folder() + QStringLiteral("/config.xml"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The config is rewritten here with the row's Competence element, replacing the one init
    // wrote.
    config.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><DataBase MainDBLinkFile=\"main.udl\"/>" + competence
                 + "</config>\n");
    config.close();
    QVERIFY(m_station->open(m_db->folder()).ok());
    StationLogin login(*m_station, *m_users, &m_supervisor);
    login.createLoginWindow();
    QVERIFY(login.form());
    // The form is shown so isVisible reports the button's own state; a hidden parent would make it
    // false either way.
    login.form()->show();
    auto *registerButton = login.form()->findChild<QPushButton *>(QStringLiteral("Button_Register"));
    QVERIFY(registerButton);
    QCOMPARE(registerButton->isVisible(), offered);
    QCOMPARE(registerButton->isEnabled(), offered);
    login.form()->hide();
}

void tst_UserCommands::startupLogsInAndShowsUser_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("loggedIn");
    QTest::newRow("manager logs in") << QStringLiteral("m") << true;
    QTest::newRow("wrong password, then the window is closed") << QStringLiteral("x") << false;
}

void tst_UserCommands::startupLogsInAndShowsUser()
{
    QFETCH(QString, password);
    QFETCH(bool, loggedIn);
    MainformServices services;
    services.ipcHub = &m_hub;
    services.supervisor = &m_supervisor;
    services.desktop = &m_desktop;
    services.shareMounter = &m_mounter;
    StationLogin login(*m_station, *m_users, &m_supervisor);
    StartupSteps steps;
    steps.openDatabase = [this] { return m_dm->create(); };
    steps.createLoginWindow = [&] { login.createLoginWindow(); };
    bool loginShown = false;
    // Two zero timers are queued in order: the first records that a TLoginForm is the modal
    // widget, the second answers it as user 1 with the row's password.
    steps.login = [&] {
        QTimer::singleShot(0, this, [&] {
            loginShown = qobject_cast<TLoginForm *>(QApplication::activeModalWidget()) != nullptr;
        });
        answerNextDialog(this, QStringLiteral("1"), password, "Button_Ok");
        return login.login();
    };
    StationStartup startup(*m_station, services, steps);
    StationStartup::Outcome outcome = startup.run(m_db->folder());
    QVERIFY(loginShown);
    QCOMPARE(outcome.window != nullptr, loggedIn);
    if (!loggedIn) {
        // A wrong password gives exactly this message, leaves the user number at "-1" and ends the
        // supervised programs.
        QCOMPARE(m_shown, QStringList{QStringLiteral("密码错误，请重新输入!")});
        QCOMPARE(m_station->user().number, QStringLiteral("-1"));
        // "退出" ends the programs that run beside the station.
        QVERIFY(!m_supervisor.journal.isEmpty() && m_supervisor.journal.last().startsWith(QLatin1String("end ")));
        return;
    }
    m_window = std::move(outcome.window);
    QCOMPARE(m_station->user().number, QStringLiteral("1"));
    QVERIFY(m_station->user().B_SysSetup);
    // The status bar shows the logged-in user's name.
    QCOMPARE(m_window->statusPanes()->user->text(), QStringLiteral("〖用户〗: 管理员"));
}

void tst_UserCommands::getManagerRightEnablesSave_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("right second password") << QStringLiteral("boss") << true;
    QTest::newRow("wrong second password") << QStringLiteral("bos") << false;
    QTest::newRow("empty second password") << QString() << false;
}

void tst_UserCommands::getManagerRightEnablesSave()
{
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    QVERIFY(m_station->open(m_db->folder()).ok());
    QVERIFY(m_dm->create().ok());
    // User 2 is loaded without edit rights, so TB_Save starts disabled.
    m_station->user() = m_users->LoadUserRights(QStringLiteral("2")).value();
    QVERIFY(!m_station->user().editNow);
    MainformServices services;
    services.supervisor = &m_supervisor;
    m_window = std::make_unique<Tmainform>(*m_station, services);
    QVERIFY(m_window->create().ok());
    auto commands = new UserCommands(*m_window, *m_station, *m_users);
    QCOMPARE(commands->authoriseAction()->text(), QStringLiteral("获取管理权限"));
    QVERIFY(m_window->menus()->operationMenu->actions().contains(commands->authoriseAction()));
    QVERIFY(!m_window->commands().action(QStringLiteral("TB_Save"))->isEnabled());
    // The second password is typed into Edit_SecondPassword with no user number.
    answerNextDialog(this, QString(), typed, "Button_Ok", "Edit_SecondPassword");
    commands->authoriseAction()->trigger();
    // Only "boss" enables TB_Save and editNow; a prefix or an empty password leaves both off.
    QCOMPARE(m_window->commands().action(QStringLiteral("TB_Save"))->isEnabled(), enabled);
    QCOMPARE(m_station->user().editNow, enabled);
}

void tst_UserCommands::switchUserAndRights()
{
    QVERIFY(m_station->open(m_db->folder()).ok());
    QVERIFY(m_dm->create().ok());
    m_station->user() = m_users->LoadUserRights(QStringLiteral("1")).value();
    MainformServices services;
    m_window = std::make_unique<Tmainform>(*m_station, services);
    QVERIFY(m_window->create().ok());
    int settingsOpened = 0;
    QString handedTo;
    // The settings feature offers "系统设置" and opens its window on the request.
    m_window->commands().declare(QStringLiteral("N_SystemSettings"), QStringLiteral("系统设置"), Rules::always());
    auto commands = new UserCommands(*m_window, *m_station, *m_users);
    connect(commands, &UserCommands::systemSettingsRequested, this, [&] { ++settingsOpened; });
    // handedTo reads the station's user when userChanged is emitted, showing the user has already
    // switched by then.
    connect(commands, &UserCommands::userChanged, this, [&](const TLoginQX &) { handedTo = m_station->user().name; });
    QVERIFY(m_window->commands().action(QStringLiteral("TB_SwitchUser"))->isEnabled());
    // User 1 has user management visible; after switching to user 2 it is hidden.
    QVERIFY(commands->userManagementAction()->isVisible());
    // As user 1 the request goes through and the counter reaches 1.
    m_window->commands().action(QStringLiteral("N_SystemSettings"))->trigger();
    QCOMPARE(settingsOpened, 1);

    answerNextDialog(this, QStringLiteral("2"), QStringLiteral("b"), "Button_Switch");
    m_window->commands().action(QStringLiteral("TB_SwitchUser"))->trigger();
    QCOMPARE(m_station->user().number, QStringLiteral("2"));
    QCOMPARE(handedTo, QStringLiteral("张三"));
    QCOMPARE(m_window->statusPanes()->user->text(), QStringLiteral("〖用户〗: 张三"));
    QVERIFY(!commands->userManagementAction()->isVisible());

    // Without B_SysSetup "系统设置" is refused by the guard.
    m_shown.clear();
    m_window->commands().action(QStringLiteral("N_SystemSettings"))->trigger();
    QCOMPARE(settingsOpened, 1);
    QCOMPARE(m_shown, QStringList{QStringLiteral("    您没有权限来执行此操作！")});
}

void tst_UserCommands::printedRecordOfAnotherDoctorRefusesSwitch()
{
    QTemporaryDir roots;
    // Each server name gets a ServerImagePath row whose local path is a folder inside the
    // temporary dir.
    for (const QString &name : {QStringLiteral("CSServer1"), QStringLiteral("RecordServer1")}) {
        SqlStatement paths(m_db->connection(), QStringLiteral("paths"),
                           QStringLiteral("INSERT INTO ServerImagePath (ServerName, ImagePath, localImagePath) "
                                          "VALUES (:name, :server, :local)"));
        {
            paths.bindText(QStringLiteral("name"), name)
                .bindText(QStringLiteral("server"), QStringLiteral("\\\\server\\images"))
                .bindText(QStringLiteral("local"), roots.filePath(name));
            QVERIFY(paths.exec().ok());
        }
    }
    QVERIFY(m_station->open(m_db->folder()).ok());
    QVERIFY(m_dm->create().ok());
    m_station->user() = m_users->LoadUserRights(QStringLiteral("1")).value();
    // B_DengJi is set on the loaded user before the features attach.
    m_station->user().B_DengJi = true;
    // The record and user features as the station joins them.
    CurrentExamination examination;
    StationEvents events;
    StartupSteps steps;
    ShutdownSteps shutdown;
    CaptureHooks captureHooks;
    RecordFeature recordFeature;
    UsersFeature usersFeature;
    StationRoomMarks roomMarks(*m_station, *m_dm);
    WindowPhases phases;
    // prepare runs before the window is created and attach after create succeeds; the order here
    // follows that.
    FeaturePreparation preparation{*m_station, *m_dm, examination, roomMarks, steps, shutdown, captureHooks, phases};
    recordFeature.prepare(preparation);
    MainformServices services;
    m_window = std::make_unique<Tmainform>(*m_station, services);
    QVERIFY(m_window->create().ok());
    FeatureContext context(*m_station, *m_dm, *m_window, services, *m_users, examination, events, roomMarks);
    recordFeature.attach(context);
    usersFeature.attach(context);
    QVERIFY(context.find<RecordWiring>());
    RecordWiring &records = *context.find<RecordWiring>();
    QVERIFY(records.lifecycle());

    // The manager's record is printed.
    const Result<qlonglong> printed = records.lifecycle()->CreateRecord();
    QVERIFY2(printed.ok(), printed.ok() ? "" : qPrintable(printed.error().logText()));
    SqlStatement report(m_dm->mainconnect(), QStringLiteral("report"),
                        QStringLiteral("UPDATE patient SET ReportState = 1, DocGH = '1' WHERE id = :id"));
    report.bind(QStringLiteral("id"), printed.value());
    QVERIFY(report.exec().ok());

    const QString refused =
        QStringLiteral("   当前记录的已打印，且检查医生与要切换的医生不一致！\r\n\r\n请返回后，新建病例后，再切换！！！");
    m_shown.clear();
    answerNextDialog(this, QStringLiteral("2"), QStringLiteral("b"), "Button_Switch");
    m_window->commands().action(QStringLiteral("TB_SwitchUser"))->trigger();
    // Switching to user 2 while that printed record is shown is refused with this message and user
    // 1 stays.
    QCOMPARE(m_shown, QStringList{refused});
    QCOMPARE(m_station->user().number, QStringLiteral("1"));

    // After a new record the switch succeeds and the shown record goes to the new user.
    m_shown.clear();
    // A new record becomes the shown one, and the same switch then succeeds.
    const Result<qlonglong> fresh = records.lifecycle()->CreateRecord();
    QVERIFY(fresh.ok());
    answerNextDialog(this, QStringLiteral("2"), QStringLiteral("b"), "Button_Switch");
    m_window->commands().action(QStringLiteral("TB_SwitchUser"))->trigger();
    QVERIFY2(!m_shown.contains(refused), qPrintable(m_shown.join(QLatin1Char('|'))));
    QCOMPARE(m_station->user().number, QStringLiteral("2"));
    const QString select = QStringLiteral("SELECT lock, DOCuser, DOCuserGH FROM patient WHERE id = :id");
    SqlStatement row(m_dm->mainconnect(), QStringLiteral("row"), select);
    row.bind(QStringLiteral("id"), fresh.value());
    QVERIFY(row.exec().ok() && row.next());
    // The new record is unlocked and its doctor fields and the form's jianchadoc name user 2.
    QVERIFY(!row.bit(QStringLiteral("lock")));
    QCOMPARE(row.text(QStringLiteral("DOCuser")).trimmed(), QStringLiteral("张三"));
    QCOMPARE(row.text(QStringLiteral("DOCuserGH")).trimmed(), QStringLiteral("2"));
    QCOMPARE(records.form()->values().jianchadoc, QStringLiteral("张三"));
    // The printed record, no longer shown, is not handed over.
    SqlStatement first(m_dm->mainconnect(), QStringLiteral("first"), select);
    first.bind(QStringLiteral("id"), printed.value());
    QVERIFY(first.exec().ok() && first.next());
    // The printed record keeps a doctor number other than 2.
    QVERIFY(first.text(QStringLiteral("DOCuserGH")).trimmed() != QStringLiteral("2"));
    // The window is destroyed here, while the examination, the features and the temporary dir it
    // used still exist.
    m_window.reset();
}

QTEST_MAIN(tst_UserCommands)
#include "tst_UserCommands.moc"
