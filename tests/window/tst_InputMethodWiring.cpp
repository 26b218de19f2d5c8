/*
 * Tests the input-method feature four ways: applying a named input method to a window's text-entry
 * controls, storing a user's default in csdoctor by user number, the selection form's buttons
 * driven through its Hooks, and the menu command gated by the B_SysSetup right. Each case builds
 * its own window, Station and UserRepository, so no state carries between rows. The database case
 * runs once per backend row that DatabaseFixture adds. Messages are captured by MessageRecorder
 * and never shown.
 */
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "app/TImeSelectForm.h"
#include "app/UserRepository.h"
#include "window/features/inputmethod/InputMethodWiring.h"
#include "support/DatabaseFixture.h"
#include "support/MessageRecorder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace sd;
using sd::test::DatabaseFixture;
using sd::test::MessageRecorder;

namespace {

// Uses the same number for 工号 and displayIndex and sets Bdisplay to 1. It returns only whether the
// insert ran, so callers can wrap it in QVERIFY.
bool insertUser(DbConnection &connection, int number, const QString &name)
{
    SqlStatement statement(connection, QStringLiteral("user"),
                           QStringLiteral("INSERT INTO csdoctor (工号, 姓名, Bdisplay, displayIndex) VALUES (:n, :name, 1, :n)"));
    statement.bind(QStringLiteral("n"), number);
    statement.bindText(QStringLiteral("name"), name);
    return statement.exec().ok();
}

QString storedInputMethod(DbConnection &connection, int number)
{
    SqlStatement statement(connection, QStringLiteral("ime"), QStringLiteral("SELECT 输入法 AS v FROM csdoctor WHERE 工号 = :n"));
    statement.bind(QStringLiteral("n"), number);
    if (!statement.exec() || !statement.next())
        return QStringLiteral("<none>");
    return statement.text(QStringLiteral("v"));
}

// A window with the kinds of text-entry controls the station has, and one that is not.
struct EntryWindow
{
    QWidget window;
    QLineEdit *line = new QLineEdit(&window);
    QLineEdit *password = new QLineEdit(&window);
    QPlainTextEdit *memo = new QPlainTextEdit(&window);
    QComboBox *editableCombo = new QComboBox(&window);
    // Has no line edit, so it is the control in the window that is not a text entry.
    QComboBox *fixedCombo = new QComboBox(&window);

    // Each control starts in the state the wiring must undo: the line is Latin-only, and the memo
    // and the editable combo's line edit have input methods switched off. Password echo mode gives
    // the password field Qt's hidden-text hint, which must survive.
    EntryWindow()
    {
        line->setInputMethodHints(Qt::ImhLatinOnly);
        password->setEchoMode(QLineEdit::Password);
        memo->setAttribute(Qt::WA_InputMethodEnabled, false);
        editableCombo->setEditable(true);
        editableCombo->lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
};

} // namespace

class tst_InputMethodWiring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void applyOpensTextEntries_data();
    void applyOpensTextEntries();
    void defaultStoredByUserNumber_data();
    void defaultStoredByUserNumber();
    void formButtons_data();
    void formButtons();
    void menuNeedsSystemSetupRight_data();
    void menuNeedsSystemSetupRight();
};

void tst_InputMethodWiring::applyOpensTextEntries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("applied");
    // Only a non-blank name applies. Empty and whitespace-only names leave every control as the
    // constructor built it.
    QTest::newRow("a name") << QStringLiteral("fcitx5") << true;
    QTest::newRow("empty name does nothing") << QString() << false;
    QTest::newRow("blank name does nothing") << QStringLiteral("  ") << false;
}

void tst_InputMethodWiring::applyOpensTextEntries()
{
    QFETCH(QString, name);
    QFETCH(bool, applied);
    EntryWindow entries;
    RunLog log;
    InputMethodWiring::ApplyInputMethod(&entries.window, name, log);
    // With a name, the attributes switched off in EntryWindow are back on. Without one, they stay
    // off, which equals applied being false.
    QCOMPARE(entries.memo->testAttribute(Qt::WA_InputMethodEnabled), applied);
    QCOMPARE(entries.editableCombo->lineEdit()->testAttribute(Qt::WA_InputMethodEnabled), applied);
    // The user opens and closes the input method: no Latin-only hint remains.
    QCOMPARE(bool(entries.line->inputMethodHints() & Qt::ImhLatinOnly), !applied);
    // Password fields keep their hidden-text hints.
    QVERIFY(entries.password->inputMethodHints() & Qt::ImhHiddenText);
}

void tst_InputMethodWiring::defaultStoredByUserNumber_data()
{
    DatabaseFixture::addBackendRows();
}

void tst_InputMethodWiring::defaultStoredByUserNumber()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    // Two users of the same name: only the logged-in user's row changes.
    QVERIFY(insertUser(db, 7, QStringLiteral("张医生")));
    QVERIFY(insertUser(db, 8, QStringLiteral("张医生")));
    // The wiring works on the logged-in user's number "7" as text; the row holds the integer 7.
    UserRepository users(db);
    Station station;
    station.user().number = QStringLiteral("7");
    station.user().name = QStringLiteral("张医生");
    EntryWindow entries;
    InputMethodWiring wiring(station, users, &entries.window);

    // Row 8 has the same 姓名 but stays empty, which shows the update is keyed by 工号, not by name.
    QVERIFY(wiring.storeDefault(QStringLiteral("fcitx5")).ok());
    QCOMPARE(storedInputMethod(db, 7), QStringLiteral("fcitx5"));
    QVERIFY(storedInputMethod(db, 8).isEmpty());
    const Result<QString> read = users.inputMethodOf(QStringLiteral("7"));
    QVERIFY(read.ok());
    QCOMPARE(read.value(), QStringLiteral("fcitx5"));

    // At start-up the stored name is applied to the window.
    wiring.applyUserInputMethod();
    QVERIFY(entries.memo->testAttribute(Qt::WA_InputMethodEnabled));

    // A user number without a row is reported, not taken as stored.
    station.user().number = QStringLiteral("99");
    // Number 99 has no row. The store reports DbNotFound instead of succeeding on zero updated
    // rows.
    const Status missing = wiring.storeDefault(QStringLiteral("ibus"));
    QVERIFY(!missing.ok());
    QCOMPARE(missing.error().code, ErrorCode::DbNotFound);
}

void tst_InputMethodWiring::formButtons_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("switched");
    const QStringList two{QStringLiteral("ibus"), QStringLiteral("fcitx5")};
    // With two installed names, "ibus", the first, is what gets stored or switched, so the form
    // starts with the first item chosen. With an empty list, set-default reports 没有选择输入法! and
    // switch does nothing silently.
    QTest::newRow("set default") << two << QStringLiteral("btnSetDefault") << QStringList{QStringLiteral("输入法设置成功!")}
                                 << QStringLiteral("ibus") << QString();
    QTest::newRow("set default without a choice") << QStringList() << QStringLiteral("btnSetDefault")
                                                  << QStringList{QStringLiteral("没有选择输入法!")} << QString() << QString();
    QTest::newRow("switch") << two << QStringLiteral("btnSwitch") << QStringList() << QString() << QStringLiteral("ibus");
    QTest::newRow("switch without a choice") << QStringList() << QStringLiteral("btnSwitch") << QStringList() << QString()
                                             << QString();
}

void tst_InputMethodWiring::formButtons()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, button);
    QFETCH(QStringList, messages);
    QFETCH(QString, stored);
    QFETCH(QString, switched);
    QString storedName;
    QString switchedName;
    // The hooks replace the system: a fixed installed list, and switch and store callbacks that
    // only record the name. A default Status is a success.
    TImeSelectForm::Hooks hooks;
    hooks.installed = [installed] { return installed; };
    hooks.switchTo = [&switchedName](const QString &name) { switchedName = name; };
    hooks.storeDefault = [&storedName](const QString &name) {
        storedName = name;
        return Status();
    };
    TImeSelectForm form(std::move(hooks));
    QCOMPARE(form.windowTitle(), QStringLiteral("输入法设置"));
    form.show();
    auto *list = form.findChild<QListWidget *>(QStringLiteral("ImeList"));
    QVERIFY(list);
    QCOMPARE(list->count(), installed.size());
    MessageRecorder recorder;
    auto *pushButton = form.findChild<QPushButton *>(button);
    QVERIFY(pushButton);
    pushButton->click();
    QCOMPARE(recorder.texts, messages);
    QCOMPARE(storedName, stored);
    QCOMPARE(switchedName, switched);
    // Only a switch closes the form, after a delay, so QTRY_VERIFY polls until it is hidden.
    if (!switched.isEmpty())
        QTRY_VERIFY(!form.isVisible()); // closes after its short pause
}

void tst_InputMethodWiring::menuNeedsSystemSetupRight_data()
{
    QTest::addColumn<bool>("right");
    QTest::newRow("with B_SysSetup") << true;
    QTest::newRow("without") << false;
}

void tst_InputMethodWiring::menuNeedsSystemSetupRight()
{
    QFETCH(bool, right);
    // Never opened: the menu path must not touch the database in either row.
    DbConnection unused;
    UserRepository users(unused);
    Station station;
    station.user().B_SysSetup = right;
    QWidget window;
    InputMethodWiring wiring(station, users, &window);
    wiring.setCatalog([] { return QStringList{QStringLiteral("ibus")}; });
    QStringList shown;
    // The runner stands in for showing the form. It fills the list itself and records the current
    // item, so the check is the preselected "ibus".
    wiring.setWindowRunner([&shown](QWidget *form) {
        auto *list = form->findChild<QListWidget *>(QStringLiteral("ImeList"));
        static_cast<TImeSelectForm *>(form)->fillList();
        shown.append(list->currentItem() ? list->currentItem()->text() : QString());
    });
    MessageRecorder recorder;
    wiring.menuCommand();
    // Without the right, no form is run. The refusal text keeps its leading spaces, and its title
    // is 权限管理.
    if (right) {
        QCOMPARE(shown, QStringList{QStringLiteral("ibus")});
        QVERIFY(recorder.texts.isEmpty());
    } else {
        QVERIFY(shown.isEmpty());
        QCOMPARE(recorder.texts, QStringList{QStringLiteral("    您没有权限来执行此操作！")});
        QCOMPARE(recorder.requests.first().title, QStringLiteral("权限管理"));
    }
}

QTEST_MAIN(tst_InputMethodWiring)
#include "tst_InputMethodWiring.moc"
