/*
 * Checks the user dialogs and the account rules behind them: login, password change, registration,
 * switching user, edit authorisation, the user manager page and who may grant rights. Before each
 * test, init opens a fresh SQLite DatabaseFixture and seeds three users through UserRepository:
 * numbers 1 to 3, the first two sharing one name, and only user 2 given print rights. It also
 * installs a Messages responder that records every shown text in m_shown and answers with m_answer
 * when that button is offered. Forms are driven by finding child widgets by object name and typing
 * or clicking. Text prompts are replaced through setPrompt with lambdas that return scripted
 * answers. cleanup removes the responder before dropping the repository and then the fixture.
 */
#include "support/DatabaseFixture.h"

#include "app/AuthoriseEdit.h"
#include "app/Messages.h"
#include "app/PasswordHash.h"
#include "app/RunLog.h"
#include "app/SqlStatement.h"
#include "app/TLoginForm.h"
#include "app/TRegisterForm.h"
#include "app/TSwitchUserForm.h"
#include "app/TUserManagerPage.h"
#include "app/UserRepository.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace sd;
using test::DatabaseFixture;

namespace {

// When no button has this object name, the check fails with the name as its message; otherwise the
// button gets a left click.
void click(QWidget *form, const char *name)
{
    auto button = form->findChild<QPushButton *>(QLatin1String(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// findChild searches all descendants by object name and returns nullptr when none matches.
QLineEdit *edit(QWidget *form, const char *name)
{
    return form->findChild<QLineEdit *>(QLatin1String(name));
}

QComboBox *combo(QWidget *form, const char *name)
{
    return form->findChild<QComboBox *>(QLatin1String(name));
}

} // namespace

class tst_UserForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Lowers PasswordHash's cost once, before any test, since init hashes three passwords for
    // every test.
    void initTestCase() { PasswordHash::useMinimumCostForTests(); }
    void init();
    void cleanup();
    void loginBySameNameDifferentNumber_data();
    void loginBySameNameDifferentNumber();
    void pickersFollowEachOther();
    void passwordChange_data();
    void passwordChange();
    void registerForm();
    void switchUser_data();
    void switchUser();
    void authoriseEdit_data();
    void authoriseEdit();
    void userManagerPage();
    void managerResetsPassword_data();
    void managerResetsPassword();
    void onlyManagerGrantsManager_data();
    void onlyManagerGrantsManager();

private:
    // Recreated by init for each test; m_users runs on this fixture's connection, so cleanup
    // resets it first.
    std::unique_ptr<DatabaseFixture> m_fixture;
    std::unique_ptr<UserRepository> m_users;
    // Every message text the responder received, in the order shown.
    QStringList m_shown;
    // The button the responder returns when a request offers it; otherwise the request's default
    // button is returned.
    Messages::Button m_answer = Messages::Ok;
};

void tst_UserForms::init()
{
    m_fixture = std::make_unique<DatabaseFixture>();
    QVERIFY(m_fixture->open(QStringLiteral("sqlite")).ok());
    m_users = std::make_unique<UserRepository>(m_fixture->connection());
    // Two doctors of the same name: the number decides.
    QVERIFY(m_users->addUser({1, QStringLiteral("张三"), QStringLiteral("a"), QString(), false}).valueOr(false));
    QVERIFY(m_users->addUser({2, QStringLiteral("张三"), QStringLiteral("b"), QString(), false}).valueOr(false));
    QVERIFY(m_users->addUser({3, QStringLiteral("李四"), QStringLiteral("c"), QString(), false}).valueOr(false));
    TLoginQX rights;
    rights.B_PrinttoPaper = true;
    // User 2 gets print rights only, so the login test can check that rights arrive with the
    // chosen user.
    QVERIFY(m_users->setRights(QStringLiteral("2"), rights).ok());
    m_shown.clear();
    m_answer = Messages::Ok;
    Messages::setResponder([this](const Messages::Request &request) {
        m_shown.append(request.text);
        // For example, with m_answer set to Yes, a Yes/No question returns Yes, while an Ok-only
        // message returns its default.
        return request.buttons.testFlag(m_answer) ? m_answer : request.defaultButton;
    });
}

void tst_UserForms::cleanup()
{
    Messages::setResponder(nullptr);
    m_users.reset();
    m_fixture.reset();
}

// Index 1 of the names picker is the second user of that name, number 2. Password "a" belongs to
// number 1, so it must be refused: the check goes by number, not by name.
void tst_UserForms::loginBySameNameDifferentNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("first row's password refused") << QStringLiteral("a") << false;
    QTest::newRow("chosen number's password") << QStringLiteral("b") << true;
}

void tst_UserForms::loginBySameNameDifferentNumber()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    TLoginForm form(*m_users, QStringLiteral("/nonexistent/logo.jpg"));
    form.show();
    QCOMPARE(combo(&form, "ComboBox_UserName")->count(), 3);
    combo(&form, "ComboBox_UserName")->setCurrentIndex(1);
    QCOMPARE(combo(&form, "ComboBox_UserName")->currentText(), QStringLiteral("张三"));
    QCOMPARE(combo(&form, "ComboBox_UserNumber")->currentText(), QStringLiteral("2"));
    edit(&form, "Edit_Password")->setText(typed);
    click(&form, "Button_Ok");
    QCOMPARE(form.result() == QDialog::Accepted, accepted);
    QCOMPARE(form.user().has_value(), accepted);
    if (!accepted) {
        // A refusal shows one message and leaves the form open for another try.
        QCOMPARE(m_shown, QStringList{QStringLiteral("密码错误，请重新输入!")});
        QVERIFY(form.isVisible());
        return;
    }
    QCOMPARE(form.user()->number, QStringLiteral("2"));
    QVERIFY(form.user()->B_PrinttoPaper);
    // After a successful login the password edit is cleared.
    QVERIFY(edit(&form, "Edit_Password")->text().isEmpty());
}

// Starts on the first user. Setting a number moves the name picker to that user's name, and
// picking a name moves the number picker back to that user's number.
void tst_UserForms::pickersFollowEachOther()
{
    TLoginForm form(*m_users, QString());
    form.show();
    QComboBox *names = combo(&form, "ComboBox_UserName");
    QComboBox *numbers = combo(&form, "ComboBox_UserNumber");
    QCOMPARE(names->currentText(), QStringLiteral("张三"));
    QCOMPARE(numbers->currentText(), QStringLiteral("1"));
    numbers->setCurrentText(QStringLiteral("3"));
    QCOMPARE(names->currentText(), QStringLiteral("李四"));
    names->setCurrentIndex(0);
    QCOMPARE(numbers->currentText(), QStringLiteral("1"));
    // Enter in the password edit is "确定".
    edit(&form, "Edit_Password")->setText(QStringLiteral("a"));
    QTest::keyClick(edit(&form, "Edit_Password"), Qt::Key_Return);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.user()->number, QStringLiteral("1"));
}

// Answers are used in order, one per password prompt. "x'y;--" must be stored and checked exactly
// as typed. In "second asked twice", n1 becomes the new password; the first empty second password
// is refused and asked for again, and "boss" is accepted. In "second empty twice", two empty
// answers end the attempt and no second password is stored.
void tst_UserForms::passwordChange_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("answers"); // prompt answers in order
    QTest::addColumn<bool>("secondToo");      // answer Yes to "需要修改管理密码吗?"
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("newPassword"); // empty: unchanged
    QTest::addColumn<QString>("secondPassword");
    QTest::newRow("wrong current password") << QStringLiteral("x") << QStringList() << false
                                            << QStringList{QStringLiteral("请先输入正的用户和密码后再点修密码")} << QString() << QString();
    QTest::newRow("empty new password") << QStringLiteral("a") << QStringList{QString()} << false
                                        << QStringList{QStringLiteral("输入内容为空,请重新点修改密码")} << QString() << QString();
    QTest::newRow("new password, no second")
        << QStringLiteral("a") << QStringList{QStringLiteral("x'y;--")} << false
        << QStringList{QStringLiteral("密码修改成功!"), QStringLiteral("需要修改管理密码吗?     !")} << QStringLiteral("x'y;--") << QString();
    QTest::newRow("second asked twice")
        << QStringLiteral("a") << QStringList{QStringLiteral("n1"), QString(), QStringLiteral("boss")} << true
        << QStringList{QStringLiteral("密码修改成功!"), QStringLiteral("需要修改管理密码吗?     !"), QStringLiteral("管理密码为空!,请重新输入"),
                       QStringLiteral("管理密码设置成功!")}
        << QStringLiteral("n1") << QStringLiteral("boss");
    QTest::newRow("second empty twice")
        << QStringLiteral("a") << QStringList{QStringLiteral("n2"), QString(), QString()} << true
        << QStringList{QStringLiteral("密码修改成功!"), QStringLiteral("需要修改管理密码吗?     !"), QStringLiteral("管理密码为空!,请重新输入"),
                       QStringLiteral("管理密码为空!")}
        << QStringLiteral("n2") << QString();
}

void tst_UserForms::passwordChange()
{
    QFETCH(QString, current);
    QFETCH(QStringList, answers);
    QFETCH(bool, secondToo);
    QFETCH(QStringList, messages);
    QFETCH(QString, newPassword);
    QFETCH(QString, secondPassword);
    // The responder's answer to the question whether the management password should also be
    // changed.
    m_answer = secondToo ? Messages::Yes : Messages::No;
    TLoginForm form(*m_users, QString());
    QStringList asked;
    // Records each prompt title. A prompt that is not a password prompt, or one asked after the
    // script runs out, is answered as cancelled.
    form.setPrompt([&](const QString &title, const QString &, bool password) -> std::optional<QString> {
        asked.append(title);
        if (!password || answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    });
    form.show();
    edit(&form, "Edit_Password")->setText(current);
    click(&form, "Button_ChangePassword");
    QCOMPARE(m_shown, messages);
    // Every scripted answer must have been used, and the form stays open after the change.
    QVERIFY(answers.isEmpty());
    QVERIFY(form.isVisible());
    // When no new password is expected, the old password "a" must still authenticate.
    QCOMPARE(m_users->authenticate(QStringLiteral("1"), newPassword.isEmpty() ? QStringLiteral("a") : newPassword).valueOr(false), true);
    if (!newPassword.isEmpty())
        QVERIFY(!asked.isEmpty() && asked.first() == QStringLiteral("修改用户密码   _"));
    // hasSecondPassword reflects whether a second password was stored.
    QCOMPARE(m_users->LoadUserRights(QStringLiteral("1")).value().hasSecondPassword, !secondPassword.isEmpty());
    if (!secondPassword.isEmpty())
        QCOMPARE(m_users->verifySecondPassword(QStringLiteral("1"), secondPassword).valueOr(false), true);
}

// Number 3 is taken, so the first attempt shows one message and keeps the form open. Number 4 then
// registers a user with none of the listed rights.
void tst_UserForms::registerForm()
{
    UserAccounts accounts(*m_users);
    TRegisterForm form(accounts);
    form.show();
    edit(&form, "Edit_Number")->setText(QStringLiteral("3"));
    edit(&form, "Edit_Name")->setText(QStringLiteral("王五"));
    edit(&form, "Edit_Password")->setText(QStringLiteral("p"));
    edit(&form, "Edit_PasswordAgain")->setText(QStringLiteral("p"));
    click(&form, "Button_Register");
    QCOMPARE(m_shown, QStringList{QStringLiteral("工号已存在请重新输入!\r\n")});
    QVERIFY(form.isVisible());
    edit(&form, "Edit_Number")->setText(QStringLiteral("4"));
    click(&form, "Button_Register");
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(m_shown.last(), QStringLiteral("注册成功，请退出程序后重新登录!!\r\n"));
    const TLoginQX user = m_users->LoadUserRights(QStringLiteral("4")).value();
    QCOMPARE(user.name, QStringLiteral("王五"));
    QVERIFY(!user.B_EditReport && !user.B_DengJi && !user.B_SysSetup && !user.B_IsManger);
}

// docGH is the doctor number saved on the current record. On a reported record the switch is
// allowed only when docGH is the new user's number, 3. An empty docGH counts as the current user
// and is refused as well. A wrong password gives the login's wrong-password message and no switch.
void tst_UserForms::switchUser_data()
{
    QTest::addColumn<bool>("reported");
    QTest::addColumn<QString>("docGH");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("switched");
    QTest::addColumn<QString>("message");
    const QString refused = QStringLiteral("   当前记录的已打印，且检查医生与要切换的医生不一致！\r\n\r\n请返回后，新建病例后，再切换！！！");
    QTest::newRow("no reported record") << false << QString() << QStringLiteral("c") << true << QString();
    QTest::newRow("reported record of the current user") << true << QString() << QStringLiteral("c") << false << refused;
    QTest::newRow("reported record saved by another") << true << QStringLiteral("1") << QStringLiteral("c") << false << refused;
    QTest::newRow("reported record saved by the new user") << true << QStringLiteral("3") << QStringLiteral("c") << true << QString();
    QTest::newRow("wrong password") << false << QString() << QStringLiteral("a") << false << QStringLiteral("密码错误，请重新输入!");
}

void tst_UserForms::switchUser()
{
    QFETCH(bool, reported);
    QFETCH(QString, docGH);
    QFETCH(QString, password);
    QFETCH(bool, switched);
    QFETCH(QString, message);
    const TLoginQX current = m_users->LoadUserRights(QStringLiteral("1")).value();
    // The current user is number 1; the pair describes the current record.
    TSwitchUserForm form(*m_users, current, {reported, docGH});
    QCOMPARE(form.windowTitle(), QStringLiteral("切换用户"));
    form.show();
    combo(&form, "ComboBox_UserNumber")->setCurrentText(QStringLiteral("3"));
    QCOMPARE(combo(&form, "ComboBox_UserName")->currentText(), QStringLiteral("李四"));
    edit(&form, "Edit_Password")->setText(password);
    click(&form, "Button_Switch");
    QCOMPARE(form.user().has_value(), switched);
    QCOMPARE(m_shown, message.isEmpty() ? QStringList() : QStringList{message});
    if (switched)
        QCOMPARE(form.user()->name, QStringLiteral("李四"));
}

// Closing the dialog after typing the right password still authorises. Without a stored second
// password even an empty entry is refused, and the login password never counts.
void tst_UserForms::authoriseEdit_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("closeInsteadOfOk");
    QTest::addColumn<bool>("authorised");
    QTest::newRow("right second password") << QStringLiteral("boss") << QStringLiteral("boss") << false << true;
    QTest::newRow("right, dialog closed") << QStringLiteral("boss") << QStringLiteral("boss") << true << true;
    QTest::newRow("wrong") << QStringLiteral("boss") << QStringLiteral("bos") << false << false;
    QTest::newRow("empty typed") << QStringLiteral("boss") << QString() << false << false;
    QTest::newRow("no second password set") << QString() << QString() << false << false;
    QTest::newRow("login password is not the second") << QStringLiteral("boss") << QStringLiteral("a") << false << false;
}

void tst_UserForms::authoriseEdit()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, closeInsteadOfOk);
    QFETCH(bool, authorised);
    if (!stored.isEmpty())
        QVERIFY(m_users->changeSecondPassword(QStringLiteral("1"), stored).ok());
    const TLoginQX user = m_users->LoadUserRights(QStringLiteral("1")).value();
    bool seen = false;
    // AuthoriseEdit opens a modal dialog and blocks. This zero-delay timer runs inside that
    // dialog's event loop, fills in the second password, then confirms or closes. If no modal form
    // is active, seen stays false and the test fails.
    QTimer::singleShot(0, this, [&] {
        auto form = qobject_cast<TAuthoriseForm *>(QApplication::activeModalWidget());
        if (!form)
            return;
        seen = form->windowTitle() == QStringLiteral("报告修改授权")
               && form->findChild<QWidget *>(QStringLiteral("Label_UserNumber")) != nullptr;
        edit(form, "Edit_SecondPassword")->setText(typed);
        if (closeInsteadOfOk)
            form->close();
        else
            click(form, "Button_Ok");
    });
    QCOMPARE(AuthoriseEdit(*m_users, user), authorised);
    QVERIFY(seen);
}

// The acting user starts with no rights.
void tst_UserForms::userManagerPage()
{
    TLoginQX actor; // no rights yet
    TUserManagerPage page(*m_users, actor);
    // One scripted answer: the current password of user 1, given to the "密码验证" prompt that Modify
    // asks.
    QStringList prompts = {QStringLiteral("a")};
    page.setPrompt([&](const QString &title, const QString &, bool) -> std::optional<QString> {
        if (title != QStringLiteral("密码验证") || prompts.isEmpty())
            return std::nullopt;
        return prompts.takeFirst();
    });
    page.show();
    auto grid = page.findChild<QTableWidget *>(QStringLiteral("Grid_Users"));
    QCOMPARE(grid->rowCount(), 3);
    // The grid must neither show a password column nor any stored hash text.
    for (int column = 0; column < grid->columnCount(); ++column)
        QVERIFY(grid->horizontalHeaderItem(column)->text() != QStringLiteral("密码"));
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column)
            QVERIFY(!grid->item(row, column)->text().startsWith(QLatin1String("$argon2")));
    }

    // "添加" with a taken number.
    edit(&page, "Edit_Number")->setText(QStringLiteral("3"));
    edit(&page, "Edit_Name")->setText(QStringLiteral("X"));
    edit(&page, "Edit_Password")->setText(QStringLiteral("p"));
    click(&page, "Button_Add");
    QCOMPARE(m_shown, QStringList{QStringLiteral("该用户已存在!")});

    // "修改" of user 1 after the current password.
    grid->selectRow(0);
    QCOMPARE(edit(&page, "Edit_Number")->text(), QStringLiteral("1"));
    edit(&page, "Edit_Name")->setText(QStringLiteral("张三丰"));
    edit(&page, "Edit_Password")->setText(QStringLiteral("neu"));
    click(&page, "Button_Modify");
    QVERIFY(prompts.isEmpty());
    QCOMPARE(m_users->LoadUserRights(QStringLiteral("1")).value().name, QStringLiteral("张三丰"));
    QCOMPARE(m_users->authenticate(QStringLiteral("1"), QStringLiteral("neu")).valueOr(false), true);

    // Granting rights needs B_IsManger or B_SysSetup.
    grid->selectRow(2);
    QCOMPARE(edit(&page, "Edit_Number")->text(), QStringLiteral("3"));
    // The page reads actor at click time: the first save is refused, and setting B_SysSetup on the
    // local object is enough for the second one.
    page.findChild<QCheckBox *>(QStringLiteral("B_EditReport"))->setChecked(true);
    m_shown.clear();
    click(&page, "Button_SaveRights");
    QCOMPARE(m_shown, QStringList{QStringLiteral("    您没有权限来执行此操作！")});
    QVERIFY(!m_users->LoadUserRights(QStringLiteral("3")).value().B_EditReport);
    actor.B_SysSetup = true;
    click(&page, "Button_SaveRights");
    QVERIFY(m_users->LoadUserRights(QStringLiteral("3")).value().B_EditReport);
}

void tst_UserForms::managerResetsPassword_data()
{
    QTest::addColumn<bool>("manager");
    QTest::addColumn<bool>("reset");
    // Before: "修改" always asked for the old password, which an empty legacy password
    // can never give: the user was locked out for good.
    QTest::newRow("manager: no old password asked") << true << true;
    QTest::newRow("system set-up only: old password still asked") << false << false;
}

// User 4 is inserted straight into csdoctor with an empty password, as an older station stores it.
// valueOr(true) makes an error fail the check, so the line asserts that authenticate actually
// returned false.
void tst_UserForms::managerResetsPassword()
{
    QFETCH(bool, manager);
    QFETCH(bool, reset);
    // A user from an older station with an empty password.
    SqlStatement legacy(m_fixture->connection(), QStringLiteral("legacy"),
                        QStringLiteral("INSERT INTO csdoctor (工号, 姓名, 密码, Bdisplay) VALUES (4, '王五', '', 1)"));
    QVERIFY(legacy.exec().ok());
    QCOMPARE(m_users->authenticate(QStringLiteral("4"), QString()).valueOr(true), false);

    TLoginQX actor;
    actor.number = QStringLiteral("9");
    actor.B_SysSetup = true;
    actor.B_IsManger = manager;
    RunLog log;
    TUserManagerPage page(*m_users, actor);
    page.setLog(&log);
    QStringList asked;
    // Every prompt is answered with an empty string, the legacy password itself, which is still
    // refused with the mismatch message.
    page.setPrompt([&](const QString &title, const QString &, bool) -> std::optional<QString> {
        asked.append(title);
        return QString();
    });
    page.show();
    auto grid = page.findChild<QTableWidget *>(QStringLiteral("Grid_Users"));
    // The row is found by exact match on the text "4".
    const QList<QTableWidgetItem *> found = grid->findItems(QStringLiteral("4"), Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    grid->selectRow(found.first()->row());
    edit(&page, "Edit_Password")->setText(QStringLiteral("neu4"));
    click(&page, "Button_Modify");
    QCOMPARE(m_users->authenticate(QStringLiteral("4"), QStringLiteral("neu4")).valueOr(false), reset);
    // A manager resets the password without being asked for the old one. Without manager rights
    // the prompt appears and nothing changes.
    QCOMPARE(asked.isEmpty(), reset);
    if (!reset) {
        QCOMPARE(m_shown, QStringList{QStringLiteral("旧密码与新码不一致,请重新输入")});
        return;
    }
    bool logged = false;
    // No log entry may contain the new password, and one "用户管理" entry must name both the actor, 9,
    // and the target, 4.
    for (const RunLog::Entry &entry : log.entries()) {
        QVERIFY(!entry.description.contains(QStringLiteral("neu4")));
        logged = logged || (entry.title == QStringLiteral("用户管理") && entry.description.contains(QStringLiteral("9"))
                            && entry.description.contains(QStringLiteral("4")));
    }
    QVERIFY(logged);
}

// The actor is user 3 with B_SysSetup. Only an actor with B_IsManger may change B_IsManger on
// anyone, in either direction. A refused grant writes nothing, not even B_EditReport.
void tst_UserForms::onlyManagerGrantsManager_data()
{
    QTest::addColumn<bool>("actorManager");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("targetWasManager");
    QTest::addColumn<bool>("grantManager");
    QTest::addColumn<bool>("allowed");
    // Before: B_SysSetup alone could write B_IsManger, to himself as well.
    QTest::newRow("system set-up makes himself manager: refused") << false << "3" << false << true << false;
    QTest::newRow("system set-up takes a manager's right away: refused") << false << "2" << true << false << false;
    QTest::newRow("system set-up grants working rights: allowed") << false << "2" << false << false << true;
    QTest::newRow("manager makes a manager: allowed") << true << "2" << false << true << true;
}

void tst_UserForms::onlyManagerGrantsManager()
{
    QFETCH(bool, actorManager);
    QFETCH(QString, target);
    QFETCH(bool, targetWasManager);
    QFETCH(bool, grantManager);
    QFETCH(bool, allowed);
    TLoginQX before;
    before.B_IsManger = targetWasManager;
    // The target starts with only the given manager flag.
    QVERIFY(m_users->setRights(target, before).ok());
    TLoginQX actor;
    actor.number = QStringLiteral("3");
    actor.B_SysSetup = true;
    actor.B_IsManger = actorManager;
    UserAccounts accounts(*m_users);
    TLoginQX rights;
    rights.B_EditReport = true;
    rights.B_IsManger = grantManager;
    QCOMPARE(accounts.grantRights(actor, target, rights), allowed);
    const TLoginQX stored = m_users->LoadUserRights(target).value();
    // A refused grant leaves the manager flag as it was; an allowed one stores the requested
    // value.
    QCOMPARE(stored.B_IsManger, allowed ? grantManager : targetWasManager);
    QCOMPARE(stored.B_EditReport, allowed);
    QCOMPARE(m_shown, allowed ? QStringList() : QStringList{QStringLiteral("    您没有权限来执行此操作！")});
}

QTEST_MAIN(tst_UserForms)
#include "tst_UserForms.moc"
