/*
 * Runs the whole station, from a fresh database and login to an open examination, and checks the
 * background-capture check box from end to end. Checking the box turns the capture button into
 * "后台采集", shown bold, 14 pt and red. Its first press asks for a name and files the picture under
 * images/<today's date> with a tmpCap row, while the shown examination folder stays empty.
 * Unchecking the box returns the button to the examination capture, and the menu's TB_CapToHouTai
 * command writes into the houtaiCap folder. No message beyond the station's own start-up notes may
 * appear.
 */
#include "app/Messages.h"
#include "app/PasswordHash.h"
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "capture/CaptureBuffer.h"
#include "records/CurrentExamination.h"
#include "support/StationLogin.h"
#include "support/DatabaseFixture.h"
#include "support/FakeStationServices.h"
#include "support/MessageRecorder.h"
#include "support/NewStation.h"
#include "window/CommandRegistry.h"
#include "window/MainMenus.h"
#include "window/StationAssembly.h"
#include "window/Tmainform.h"
#include "window/features/capture/CaptureWiring.h"
#include "window/features/records/RecordWiring.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDirIterator>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace sd;
using sd::test::answerLogin;
using sd::test::DatabaseFixture;

namespace {


// Answers the next name prompt with name and says what it asked.
void answerName(QObject *context, const QString &name, QString *label)
{
    // The zero-delay timer fires once the event loop runs, which happens inside the modal dialog
    // started by the trigger, so this must be queued before the button is triggered.
    QTimer::singleShot(0, context, [=] {
        auto dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        // Inside the lambda, QVERIFY only returns from the lambda; the failure is still recorded.
        QVERIFY(dialog);
        *label = dialog->labelText();
        dialog->setTextValue(name);
        dialog->accept();
    });
}

// Collects every .jpg below folder, descending into subfolders, so date and key folders are
// counted together.
QStringList picturesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

} // namespace

// Background capture in the whole station: the check box turns the capture button into
// "后台采集", whose first press asks for the patient's name and files the picture into
// the new background entry's folder, not into the shown examination.
class tst_BackgroundCaptureEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PasswordHash::useMinimumCostForTests(); }
    // Clears the responder and log installed while the test ran, so no later code reaches objects
    // that have been destroyed.
    void cleanup()
    {
        Messages::setResponder(nullptr);
        Messages::setLog(nullptr);
    }
    // One run per database back end.
    void captureButtonGoesToTheEntry_data() { DatabaseFixture::addBackendRows(); }
    void captureButtonGoesToTheEntry();
};

void tst_BackgroundCaptureEndToEnd::captureButtonGoesToTheEntry()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, false);
    test::NewStation setup;
    // Makes a station folder for this database; on failure the error's log text becomes the
    // failure message.
    const Result<QString> made = setup.make(db);
    QVERIFY2(made.ok(), qPrintable(made ? QString() : made.error().logText()));

    test::MessageRecorder messages{test::MessageRecorder::YesWhenOffered{}};
    test::FakeStationServices fakes;
    Station station;
    StationAssembly assembly(station, fakes.services());
    // Queued before start(), which waits for the login to be answered.
    answerLogin(this, QStringLiteral("m"));
    QVERIFY2(assembly.start(made.value()), qPrintable(messages.texts.join(QLatin1Char('\n'))));
    Tmainform &window = *assembly.window();
    CurrentExamination &examination = *assembly.records().examination();
    // Background capture files away from the shown examination, so an examination must be open
    // before comparing the folders.
    QTRY_VERIFY_WITH_TIMEOUT(examination.isOpen(), 10000);
    const QString examFolder = examination.imageFolder();
    // Kept so that the final comparison only fails on messages raised by the steps below.
    const QStringList startMessages = messages.texts; // the station's own start-up notes
    CommandRegistry &commands = window.commands();
    QAction *button = commands.action(QStringLiteral("TB_CapImage"));
    QCOMPARE(button->text(), QStringLiteral("前台采集"));

    QCheckBox *check = window.menus()->backgroundCaptureCheck;
    QVERIFY(check->isEnabled());
    check->setChecked(true);
    QCOMPARE(button->text(), QStringLiteral("后台采集"));
    QWidget *buttonWidget = window.findChild<QWidget *>(QStringLiteral("TB_CapImage_Button"));
    QVERIFY(buttonWidget);
    QVERIFY(buttonWidget->font().bold());
    QCOMPARE(buttonWidget->font().pointSize(), 14);
    QCOMPARE(buttonWidget->palette().color(QPalette::ButtonText), QColor(Qt::red));
    QVERIFY(button->isEnabled());

    QString asked;
    answerName(this, QStringLiteral("王五"), &asked);
    button->trigger();
    QCOMPARE(asked, QStringLiteral("请输入病人姓名"));
    // Uses the real date, since the whole station runs on its own clock; the background folder is
    // images/yyyy/MM/dd.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    const QString imageRoot = QDir(made.value()).filePath(QStringLiteral("images"));
    QTRY_COMPARE_WITH_TIMEOUT(picturesBelow(QDir(imageRoot).filePath(today)).size(), 1, 5000);
    // The shown examination did not get it.
    QCOMPARE(picturesBelow(examFolder).size(), 0);
    SqlStatement entries(db.connection(), QStringLiteral("entries"),
                         QStringLiteral("SELECT tname, imgCont, WorkRoom, used FROM tmpCap"));
    QVERIFY(entries.exec().ok() && entries.next());
    QCOMPARE(entries.text(QStringLiteral("tname")), QStringLiteral("王五"));
    // QTRY_COMPARE runs the query again until imgCont reaches 1; WorkRoom is then read from that
    // last row and must equal the station's room.
    QTRY_COMPARE(entries.exec().ok() && entries.next() ? entries.integer(QStringLiteral("imgCont")) : -1, 1);
    QCOMPARE(entries.text(QStringLiteral("WorkRoom")), station.roomName());

    // Off again: the button captures into the examination.
    check->setChecked(false);
    QCOMPARE(button->text(), QStringLiteral("前台采集"));
    QVERIFY(!buttonWidget->font().bold());
    QTest::qWait(400); // past the capture's debounce
    button->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(picturesBelow(examFolder).size(), 1, 5000);
    // The background folder still holds exactly the one earlier picture.
    QCOMPARE(picturesBelow(QDir(imageRoot).filePath(today)).size(), 1);

    // "后台采集" of the menu: straight into the cache folder.
    QTest::qWait(400);
    commands.action(QStringLiteral("TB_CapToHouTai"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(picturesBelow(QDir(made.value()).filePath(QStringLiteral("houtaiCap"))).size(), 1, 5000);
    // The cache capture leaves the examination at its one picture.
    QCOMPARE(picturesBelow(examFolder).size(), 1);
    // The whole flow raised no message beyond the start-up notes.
    QCOMPARE(messages.texts, startMessages);
    assembly.closeWindow();
}

QTEST_MAIN(tst_BackgroundCaptureEndToEnd)
#include "tst_BackgroundCaptureEndToEnd.moc"
