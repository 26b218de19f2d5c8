/*
 * Logs a full sqlite station in as user 1, then runs the TB_SwitchUser command to become user 2,
 * and checks that the window follows the new user. The checks cover the examining doctor shown,
 * the enabled state of both doctor pickers taken from user 2's rights, and a run-log entry
 * requesting user 2's input method. Both the login and the switch open modal dialogs that block
 * the calling code, so answerNextDialog queues the answer before the call that opens the dialog.
 */
#include "app/DbSchema.h"
#include "app/Messages.h"
#include "app/PasswordHash.h"
#include "app/RunLog.h"
#include "app/Station.h"
#include "app/UserRepository.h"
#include "window/CommandRegistry.h"
#include "window/MainMenus.h"
#include "window/features/records/RecordWiring.h"
#include "window/StationAssembly.h"
#include "window/Tmainform.h"
#include "capture/SyntheticCaptureSource.h"
#include "records/CurrentExamination.h"
#include "support/MessageRecorder.h"
#include "support/NewStation.h"
#include "support/DatabaseFixture.h"
#include "support/FakeStationServices.h"
#include "support/FakePlatform.h"
#include "support/FakeSoundPlayer.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// Types into the modal dialog that opens next and presses its button.
void answerNextDialog(QObject *context, const QString &number, const QString &password, const char *button)
{
    // Zero-delay shot bound to context, so it runs inside the next modal dialog's event loop and
    // is dropped if context is destroyed first. The number box is filled only if the dialog has
    // one, and the button name chooses between OK on login and Switch on the switch dialog.
    QTimer::singleShot(0, context, [=] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        if (auto numbers = dialog->findChild<QComboBox *>(QStringLiteral("ComboBox_UserNumber")))
            numbers->setCurrentText(number);
        dialog->findChild<QLineEdit *>(QStringLiteral("Edit_Password"))->setText(password);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
    });
}

} // namespace

// "切换用户" in the whole station: after the switch the window follows the new user.
class tst_SwitchUserSteps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PasswordHash::useMinimumCostForTests(); }
    void cleanup()
    {
        Messages::setResponder(nullptr);
        Messages::setLog(nullptr);
    }
    void windowFollowsNewUser_data();
    void windowFollowsNewUser();
};

void tst_SwitchUserSteps::windowFollowsNewUser_data()
{
    // Both change-doctor rights are set together, to false in one row and to true in the other.
    QTest::addColumn<bool>("examiningRight");
    QTest::addColumn<bool>("reviewingRight");
    // Before: the examining doctor stayed the previous user, the pickers kept the
    // previous user's rights and the input method was not applied again.
    QTest::newRow("new user may change neither doctor") << false << false;
    QTest::newRow("new user may change both doctors") << true << true;
}

void tst_SwitchUserSteps::windowFollowsNewUser()
{
    QFETCH(bool, examiningRight);
    QFETCH(bool, reviewingRight);
    DatabaseFixture db;
    QVERIFY(db.open(QStringLiteral("sqlite"), false).ok());
    test::NewStation setup;
    // User 2 is 张三 with password "b"; the switch dialog below answers with these.
    setup.users.append({2, QStringLiteral("张三"), QStringLiteral("b"), false});
    const Result<QString> made = setup.make(db);
    QVERIFY2(made.ok(), qPrintable(made ? QString() : made.error().logText()));
    const QString folder = made.value();
    UserRepository users(db.connection());
    // Registration and report editing are granted, and only the two change-doctor rights vary per
    // row, so the pickers' enabled state shows which user's rights are in force.
    TLoginQX rights;
    rights.B_DengJi = true;
    rights.B_EditReport = true;
    rights.B_ChangeJianChaDocNameOnEditEditReport = examiningRight;
    rights.B_ChangeSheHeDocNameOnEditEditReport = reviewingRight;
    QVERIFY(users.setRights(QStringLiteral("2"), rights).ok());
    // valueOr(false) turns a failed write into a failed check.
    QVERIFY(users.setInputMethod(QStringLiteral("2"), QStringLiteral("fcitx")).valueOr(false));

    test::MessageRecorder messages{test::MessageRecorder::YesWhenOffered{}};
    QStringList &shown = messages.texts;
    test::FakeStationServices fakes;
    MainformServices services = fakes.services();
    Station station;
    StationAssembly assembly(station, services);
    // Quit requests are ignored, so the station's end does not stop the test process.
    assembly.setQuit([](int) {});
    // Queued before start() because start() blocks in the modal login dialog; it signs in user 1
    // with "m".
    answerNextDialog(&assembly.records(), QStringLiteral("1"), QStringLiteral("m"), "Button_Ok");
    QVERIFY2(assembly.start(folder), qPrintable(shown.join(QLatin1Char('\n'))));
    Tmainform &window = *assembly.window();
    QTRY_VERIFY_WITH_TIMEOUT(assembly.records().examination()->isOpen(), 10000);
    auto *examining = window.findChild<QComboBox *>(QStringLiteral("patient_cs_jianchadoc"));
    auto *reviewing = window.findChild<QComboBox *>(QStringLiteral("patient_cs_shenhedoc"));
    QVERIFY(examining && reviewing);
    // Under user 1 the examining doctor shows 管理员; after the switch it must change.
    QCOMPARE(examining->currentText(), QStringLiteral("管理员"));

    // Queued before trigger() because the switch dialog opens synchronously inside the action.
    answerNextDialog(&assembly.records(), QStringLiteral("2"), QStringLiteral("b"), "Button_Switch");
    window.commands().action(QStringLiteral("TB_SwitchUser"))->trigger();
    // The switch has finished by the time trigger() returns, so user, picker text and picker
    // states are read at once.
    QCOMPARE(station.user().number, QStringLiteral("2"));
    QCOMPARE(examining->currentText(), QStringLiteral("张三"));
    QCOMPARE(examining->isEnabled(), examiningRight);
    QCOMPARE(reviewing->isEnabled(), reviewingRight);
    bool inputMethodApplied = false;
    // Passes if any run-log entry contains the request for "fcitx", the input method stored for
    // user 2.
    for (const RunLog::Entry &entry : station.log().entries())
        inputMethodApplied = inputMethodApplied || entry.description.contains(QStringLiteral("请求输入法 \"fcitx\""));
    QVERIFY(inputMethodApplied);
    // Ends the station explicitly so it is not left running when the test returns.
    assembly.endAtOnce(ShutdownSequence::EndReason::SessionEnd);
}

QTEST_MAIN(tst_SwitchUserSteps)
#include "tst_SwitchUserSteps.moc"
