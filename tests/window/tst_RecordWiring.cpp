/*
 * Checks the record controls of a main window that is assembled by hand rather than by the whole
 * station. openWindow writes config.xml and a link file into the fixture folder, adds image path
 * rows for two server names, opens the Station and Tdm, and gives the user registration and edit
 * rights. It then creates Tmainform and attaches RecordWiring with a fake desktop opener. init
 * installs a responder that records every message text and answers Ok, and each test runs
 * openWindow and returns at once unless m_ready was set.
 */
#include "support/DatabaseFixture.h"
#include "support/FakePlatform.h"

#include "app/Messages.h"
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "window/FeatureList.h"
#include "window/MainMenus.h"
#include "window/MainStatusBar.h"
#include "window/features/records/RecordWiring.h"
#include "window/RightPanel.h"
#include "window/Tmainform.h"
#include "records/CurrentExamination.h"
#include "records/ExaminationNumbers.h"
#include "records/RecordLifecycle.h"
#include "records/TPatientForm.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace sd;
using test::DatabaseFixture;

namespace {

// The message every rule command is expected to show when the user lacks B_SysSetup.
const QString refusal = QStringLiteral("    您没有权限来执行此操作！");

void doubleClick(QWidget *widget)
{
    // A synthetic left-button double-click at local point (2, 2). sendEvent delivers it at once,
    // so its effect can be checked on the next line.
    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// The record's controls in the main window: the number label's double-click and pop-up
// menu, the number rule in "设置", the lock pane, and a record opened into the window.
class tst_RecordWiring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void numberCommands_data();
    void numberCommands();
    void lockPane_data() { DatabaseFixture::addBackendRows(); }
    void lockPane();
    void openedRecordOfAnotherDoctor_data() { DatabaseFixture::addBackendRows(); }
    void openedRecordOfAnotherDoctor();

private:
    // The station, its data module and a main window with the record wiring attached.
    void openWindow();

    // Recreated in each openWindow and dropped in cleanup, so every test gets a fresh database.
    std::unique_ptr<DatabaseFixture> m_db;
    QTemporaryDir m_roots;
    std::unique_ptr<Station> m_station;
    std::unique_ptr<Tdm> m_dm;
    // Records each desktop request in its journal instead of opening anything, which lockPane
    // compares against.
    test::FakeDesktopOpener m_desktop;
    std::unique_ptr<Tmainform> m_window;
    std::unique_ptr<CurrentExamination> m_examination;
    std::unique_ptr<RecordWiring> m_records;
    QStringList m_shown;
    bool m_ready = false; // openWindow went through (not failed, not skipped)
};

void tst_RecordWiring::init()
{
    m_shown.clear();
    m_ready = false;
    m_desktop.journal.clear();
    // Answers every message with Ok so that no dialog blocks, and keeps the texts in m_shown for
    // comparison.
    Messages::setResponder([this](const Messages::Request &request) {
        m_shown.append(request.text);
        return Messages::Ok;
    });
}

void tst_RecordWiring::cleanup()
{
    Messages::setResponder(nullptr);
    Messages::setLog(nullptr);
    // The wiring is dropped before the window and the examination it was attached to, and the data
    // module before its station and database.
    m_records.reset();
    m_window.reset();
    m_examination.reset();
    m_dm.reset();
    m_station.reset();
    m_db.reset();
}

void tst_RecordWiring::openWindow()
{
    // A failed QVERIFY in this helper returns only from openWindow and leaves m_ready false, which
    // is why each test checks the flag.
    m_db = std::make_unique<DatabaseFixture>();
    SD_OPEN_DATABASE(*m_db, true);
    QFile config(m_db->folder() + QStringLiteral("/config.xml"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The config names main.udl as the main database link, and the next step writes that link
    // file.
    config.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><DataBase MainDBLinkFile=\"main.udl\"/><Application Demo=\"True\"/></config>\n");
    config.close();
    QVERIFY(m_db->writeLinkFile(m_db->folder() + QStringLiteral("/main.udl")).ok());
    // Adds one ServerImagePath row per server name, with its local path inside the temporary
    // directory m_roots.
    for (const QString &name : {QStringLiteral("CSServer1"), QStringLiteral("RecordServer1")}) {
        SqlStatement paths(m_db->connection(), QStringLiteral("paths"),
                           QStringLiteral("INSERT INTO ServerImagePath (ServerName, ImagePath, localImagePath) VALUES (:name, :server, :local)"));
        paths.bindText(QStringLiteral("name"), name)
            .bindText(QStringLiteral("server"), QStringLiteral("\\\\server\\images"))
            .bindText(QStringLiteral("local"), m_roots.filePath(name));
        QVERIFY(paths.exec().ok());
    }
    m_station = std::make_unique<Station>();
    // The feature settings are declared and the data module is set before the station opens the
    // folder.
    declareFeatureSettings(m_station->declarations());
    m_dm = std::make_unique<Tdm>(*m_station);
    m_station->setDataModule(m_dm.get());
    QVERIFY(m_station->open(m_db->folder()).ok());
    QVERIFY(m_dm->create().ok());
    TLoginQX &user = m_station->user();
    user.name = QStringLiteral("张医生");
    user.number = QStringLiteral("7");
    // B_SysSetup is deliberately left for each test to set.
    user.B_DengJi = user.B_EditReport = true;
    MainformServices services;
    m_window = std::make_unique<Tmainform>(*m_station, services);
    QVERIFY(m_window->create().ok());
    m_examination = std::make_unique<CurrentExamination>();
    m_records = std::make_unique<RecordWiring>(*m_station, *m_examination);
    m_records->setDesktop(&m_desktop);
    m_records->attach(*m_window);
    QVERIFY(m_records->lifecycle());
    m_ready = true;
}

void tst_RecordWiring::numberCommands_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("right");
    // The double-click case does not use right. Each rule command runs once without the right,
    // where only the refusal should appear, and once with it.
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        QTest::addRow("%s/label double-click was not wired", b.constData()) << backend << QStringLiteral("double-click") << false;
        QTest::addRow("%s/initialise without the right", b.constData()) << backend << QStringLiteral("N_InitCsno") << false;
        QTest::addRow("%s/initialise was not reachable", b.constData()) << backend << QStringLiteral("N_InitCsno") << true;
        QTest::addRow("%s/rule dialog without the right", b.constData()) << backend << QStringLiteral("N_CsnoRule") << false;
        QTest::addRow("%s/rule dialog was not reachable", b.constData()) << backend << QStringLiteral("N_CsnoRule") << true;
        QTest::addRow("%s/settings menu rule was missing", b.constData()) << backend << QStringLiteral("N_SettingsCsnoRule") << true;
    }
}

void tst_RecordWiring::numberCommands()
{
    QFETCH(QString, command);
    QFETCH(bool, right);
    openWindow();
    if (!m_ready)
        return;
    // Set after the window is built; the test expects the right to be read when the command is
    // triggered.
    m_station->user().B_SysSetup = right;
    TPatientForm *form = m_records->form();
    QLabel *label = form->numberLabel();
    QVERIFY(label);
    // The label's pop-up holds both rule commands.
    auto *popup = form->findChild<QMenu *>(QStringLiteral("CsnoLabelPopup"));
    QVERIFY(popup);
    QStringList captions;
    for (QAction *action : popup->actions())
        captions.append(action->text());
    QCOMPARE(captions, (QStringList{QStringLiteral("初始化超声号"), QStringLiteral("设置超声号生成规则")}));
    QCOMPARE(label->contextMenuPolicy(), Qt::CustomContextMenu);

    if (command == QLatin1String("double-click")) {
        auto *number = qobject_cast<QLineEdit *>(form->field(QStringLiteral("csid")));
        QVERIFY(number->isReadOnly());
        doubleClick(label);
        QVERIFY(!number->isReadOnly());
        doubleClick(label);
        QVERIFY(number->isReadOnly());
        QVERIFY(m_shown.isEmpty());
        return;
    }
    ExaminationNumbers *numbers = m_records->numbers();
    // With the counter at 15, initialising with the right should reset it to 0, and without the
    // right it should stay at 15.
    numbers->rule().counter = 15;
    QAction *action = nullptr;
    // Keeps the last action with this object name if there are several.
    for (QAction *candidate : m_window->findChildren<QAction *>(command))
        action = candidate;
    QVERIFY2(action, qPrintable(command));
    if (command == QLatin1String("N_SettingsCsnoRule"))
        QVERIFY(m_window->menus()->settingsMenu->actions().contains(action));
    bool dialogShown = false;
    // Queued before the trigger, so it runs inside the dialog's modal loop and closes the rule
    // dialog if that dialog is the active modal widget.
    QTimer::singleShot(0, this, [&dialogShown] {
        if (QWidget *dialog = QApplication::activeModalWidget(); dialog && dialog->objectName() == QLatin1String("TCsnoRuleForm")) {
            dialogShown = true;
            dialog->close();
        }
    });
    action->trigger();
    QCOMPARE(m_shown, right ? QStringList() : QStringList{refusal});
    if (command == QLatin1String("N_InitCsno"))
        QCOMPARE(numbers->rule().counter, right ? 0 : 15);
    else
        QCOMPARE(dialogShown, right);
}

void tst_RecordWiring::lockPane()
{
    openWindow();
    if (!m_ready)
        return;
    QLabel *pane = m_window->statusPanes()->lockNotice;
    QVERIFY(!pane->isVisibleTo(m_window.get()));
    // Creating a record locks it for this station, so the pane should appear.
    QVERIFY(m_records->lifecycle()->CreateRecord().ok());
    // This station's lock shows in green.
    QVERIFY(pane->isVisibleTo(m_window.get()));
    QCOMPARE(pane->text(), QStringLiteral("当前病例被本机用户打开，允许修改!"));
    QVERIFY(pane->styleSheet().contains(QStringLiteral("green")));
    // A double-click opens the record's image folder.
    const QString folder = m_records->examination()->imageFolder();
    QVERIFY(!folder.isEmpty());
    doubleClick(pane);
    QCOMPARE(m_desktop.journal, QStringList{QStringLiteral("file ") + folder});
    // Held by another user: red.
    SqlStatement lock(m_dm->mainconnect(), QStringLiteral("lock"),
                      QStringLiteral("UPDATE patient SET lock = 1, DOCuser = '王医生', DOCuserGH = '9' WHERE id = :id"));
    lock.bind(QStringLiteral("id"), m_records->examination()->id());
    QVERIFY(lock.exec().ok());
    QVERIFY(m_records->lifecycle()->IsLockedByOther(m_records->examination()->id()));
    QCOMPARE(pane->text(), QStringLiteral("当前病例被其它用户: 王医生 打开，本机无修改权限!"));
    QVERIFY(pane->styleSheet().contains(QStringLiteral("red")));
}

void tst_RecordWiring::openedRecordOfAnotherDoctor()
{
    openWindow();
    if (!m_ready)
        return;
    // Opens a record first so that OpenRecord below replaces an open record.
    QVERIFY(m_records->lifecycle()->CreateRecord().ok());
    // Inserts a record whose examining doctor, 李医生, differs from the logged-in 张医生, with source 住院
    // and inpatient number Z1.
    SqlStatement insert(m_dm->mainconnect(), QStringLiteral("insert"),
                        QStringLiteral("INSERT INTO patient (csid, name, WorkRoomName, jianchadoc, imagepath, patientsource, zhuyuannum) "
                                       "VALUES ('cs-x', '钱九', 'x', '李医生', '\\cs\\x', '住院', 'Z1')"));
    QVERIFY(insert.exec().ok());
    SqlStatement id(m_dm->mainconnect(), QStringLiteral("id"), QStringLiteral("SELECT id FROM patient WHERE csid = 'cs-x'"));
    QVERIFY(id.exec().ok() && id.next());
    const qlonglong other = id.integer64(QStringLiteral("id"));
    // Ends the read on the connection before other statements run on it.
    id.query().finish();
    TPatientForm *form = m_records->form();
    // Makes the number editable first, so the test can show that opening the record turns it back
    // to read-only.
    doubleClick(form->numberLabel());
    QVERIFY(form->isNumberEditable());
    m_shown.clear();
    QVERIFY(m_records->lifecycle()->OpenRecord(other).ok());
    // The examining-doctor check: the editing tabs are off for another doctor's record.
    QCOMPARE(m_shown, QStringList{QStringLiteral("当前登录用户:张医生与检查医生：李医生不相符!无修改权限!")});
    QTabWidget *tabs = m_window->rightPanel()->tabs;
    QVERIFY(!tabs->isTabEnabled(RightPanel::TemplateTerms));
    QVERIFY(tabs->isTabEnabled(RightPanel::PatientInfo));
    // The number controls as a creation leaves them; the class and number shown.
    QVERIFY(!form->isNumberEditable());
    QVERIFY(!form->field(QStringLiteral("numberClass"))->isEnabled());
    // The class shown is expected to be 住院号, and the number shown Z1, taken from the record's
    // zhuyuannum.
    QCOMPARE(form->values().numberClass, QStringLiteral("住院号"));
    QCOMPARE(form->values().number, QStringLiteral("Z1"));
}

QTEST_MAIN(tst_RecordWiring)
#include "tst_RecordWiring.moc"
