/*
 * Drives one station through a whole examination (login, new record, edit, save, print, opening a
 * record another station holds, user switch, exit) and after each step compares a text dump of the
 * main window with a stored file for that stage. caption, line, named and dump turn the window's
 * object tree into sorted lines, and matchesExpectation compares them with
 * tests/window/widgetdump/<stage>.txt or rewrites that file. SD_COMPARE_DUMP joins the two into
 * one test check. answerNextDialog queues a zero-delay timer, so a modal dialog opened by the next
 * call is answered from inside its own event loop. The test runs once for each database back end
 * row.
 */
#include "app/DbSchema.h"
#include "app/Messages.h"
#include "app/PasswordHash.h"
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "app/UserRepository.h"
#include "window/features/printing/PrintWiring.h"
#include "window/features/records/RecordWiring.h"
#include "window/StationAssembly.h"
#include "window/Tmainform.h"
#include "capture/SyntheticCaptureSource.h"
#include "output/Trepform.h"
#include "records/CurrentExamination.h"
#include "records/RecordLifecycle.h"
#include "report/TemplateDemoData.h"
#include "support/MessageRecorder.h"
#include "support/NewStation.h"
#include "support/DatabaseFixture.h"
#include "support/FakeStationServices.h"
#include "support/FakePlatform.h"
#include "support/FakeSoundPlayer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// The station's widgets as a user sees them: one line per named widget and action of the
// main window, "class name "caption" visible enabled", sorted. Digits are folded to "#"
// (numbers, dates, times and counts differ from run to run); the contents of text
// editors are left out, their captions are not.
QString caption(const QObject *object)
{
    // The first matching type decides which text is the caption, so the order of these checks
    // matters for widgets that match more than one.
    if (auto action = qobject_cast<const QAction *>(object))
        return action->text();
    if (auto button = qobject_cast<const QAbstractButton *>(object))
        return button->text();
    if (auto label = qobject_cast<const QLabel *>(object))
        return label->text();
    if (auto group = qobject_cast<const QGroupBox *>(object))
        return group->title();
    if (auto menu = qobject_cast<const QMenu *>(object))
        return menu->title();
    if (auto dock = qobject_cast<const QDockWidget *>(object))
        return dock->windowTitle();
    // Tab texts are joined with "|", and disabled tabs get "(off)": tabs "A" and "B" with B
    // disabled give "A|B(off)".
    if (auto tabs = qobject_cast<const QTabWidget *>(object)) {
        QStringList texts;
        for (int index = 0; index < tabs->count(); ++index)
            texts.append(tabs->tabText(index) + (tabs->isTabEnabled(index) ? QString() : QStringLiteral("(off)")));
        return texts.join(QLatin1Char('|'));
    }
    // Only top-level widgets fall back to their window title; any other object gets an empty
    // caption and dumps as "".
    if (object->isWidgetType() && static_cast<const QWidget *>(object)->isWindow())
        return static_cast<const QWidget *>(object)->windowTitle();
    return {};
}

QString line(const QObject *object, bool visible, bool enabled)
{
    // Static, so the expression is built once and shared by every call.
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    QString text = caption(object);
    // Each run of digits becomes a single "#": "Record 12 of 345" dumps as "Record # of #".
    text.replace(digits, QStringLiteral("#"));
    // Newlines are escaped so each object stays on one line of the dump file, which is later split
    // on '\n'.
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    // Gives, for example, QLabel label_x "Name" visible enabled, with the class name taken from
    // the meta-object.
    return QStringLiteral("%1 %2 \"%3\" %4 %5")
        .arg(QString::fromLatin1(object->metaObject()->className()), object->objectName(), text,
             visible ? QStringLiteral("visible") : QStringLiteral("hidden"),
             enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"));
}

bool named(const QObject *object)
{
    // Unnamed objects and Qt's internal "qt_" children are left out, so only the application's
    // named controls are compared.
    return !object->objectName().isEmpty() && !object->objectName().startsWith(QLatin1String("qt_"));
}

QStringList dump(QWidget *window)
{
    QStringList lines;
    // findChildren returns only descendants, so the window itself is added on its own.
    if (named(window))
        lines.append(line(window, window->isVisible(), window->isEnabled()));
    for (const QWidget *widget : window->findChildren<QWidget *>())
        if (named(widget))
            lines.append(line(widget, widget->isVisible(), widget->isEnabled()));
    // Actions are not widgets, so a second search collects them.
    for (const QAction *action : window->findChildren<QAction *>())
        if (named(action))
            lines.append(line(action, action->isVisible(), action->isEnabled()));
    // Sorting makes the dump independent of the order of creation; duplicate lines are kept.
    lines.sort();
    return lines;
}

QString expectationPath(const QString &stage)
{
    // If SONODESK_SOURCE_DIR is unset, the path begins at "/tests/window/...", which then usually
    // fails as a missing expectation.
    return qEnvironmentVariable("SONODESK_SOURCE_DIR") + QStringLiteral("/tests/window/widgetdump/") + stage
           + QStringLiteral(".txt");
}

// Compares the dump with the stored expectation; with SONODESK_WRITE_WIDGET_DUMP set the
// expectation is written instead (after a deliberate change, say why in the commit).
bool matchesExpectation(const QString &stage, const QStringList &lines, QString *difference)
{
    QFile file(expectationPath(stage));
    // In write mode the comparison is skipped and the check passes as soon as the file has been
    // written.
    if (qEnvironmentVariableIsSet("SONODESK_WRITE_WIDGET_DUMP")) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *difference = QStringLiteral("cannot write ") + file.fileName();
            return false;
        }
        // The lines are written with one trailing newline, which SkipEmptyParts drops again on
        // reading.
        file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *difference = QStringLiteral("no expectation ") + file.fileName();
        return false;
    }
    // SkipEmptyParts also ignores blank lines, so they never count as missing.
    QStringList expected = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList missing, extra;
    // Lines are compared by membership only, not by count or order: a line that appears twice on
    // one side and once on the other is not reported.
    for (const QString &entry : expected)
        if (!lines.contains(entry))
            missing.append(QStringLiteral("- ") + entry);
    for (const QString &entry : lines)
        if (!expected.contains(entry))
            extra.append(QStringLiteral("+ ") + entry);
    *difference = QStringLiteral("stage %1:\n").arg(stage) + (missing + extra).join(QLatin1Char('\n'));
    // The difference text is filled even when the dumps match; QVERIFY2 shows it only on failure.
    return missing.isEmpty() && extra.isEmpty();
}

// The do/while(false) wrapper makes the macro a single statement. Because QVERIFY2 returns from
// the enclosing function on failure, the macro has to be used in the test slot itself.
#define SD_COMPARE_DUMP(stage, window)                                                     \
    do {                                                                                   \
        QString difference;                                                                \
        QVERIFY2(matchesExpectation(QStringLiteral(stage), dump(window), &difference),     \
                 qPrintable(difference));                                                  \
    } while (false)

// Answers the next modal dialog: a user number and password, then a button.
void answerNextDialog(QObject *context, const QString &number, const QString &password, const char *button)
{
    // A zero-delay timer fires only once control is back in an event loop, here the modal loop of
    // the dialog the caller opens next. The values are captured by copy because the lambda runs
    // after this function has returned.
    QTimer::singleShot(0, context, [=] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        // The user number box is optional, so dialogs that only ask for a password can be answered
        // too.
        if (auto numbers = dialog->findChild<QComboBox *>(QStringLiteral("ComboBox_UserNumber")))
            numbers->setCurrentText(number);
        dialog->findChild<QLineEdit *>(QStringLiteral("Edit_Password"))->setText(password);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
        // If the click left the dialog open (for example after a refused password), it is closed
        // so the test does not wait in the modal loop forever.
        if (QApplication::activeModalWidget() == dialog)
            dialog->close();
    });
}

QAction *command(QWidget *window, const char *name)
{
    // Returns null when no action has that name; the callers below dereference the result at once.
    return window->findChild<QAction *>(QLatin1String(name));
}

} // namespace

// The station's window after each step of an examination, held against a stored dump:
// which controls exist, their captions, and which are shown and enabled. The same
// expectation holds on both back ends.
class tst_WidgetDump : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Makes password hashing cheap so that logins in the test run fast.
    void initTestCase() { PasswordHash::useMinimumCostForTests(); }
    void cleanup()
    {
        // Clears the global Messages responder and log after each row, so nothing set up during
        // one row stays in force for the next.
        Messages::setResponder(nullptr);
        Messages::setLog(nullptr);
    }
    // One row per database back end, so examinationSteps runs once for each.
    void examinationSteps_data() { DatabaseFixture::addBackendRows(); }
    void examinationSteps();
};

void tst_WidgetDump::examinationSteps()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, false);
    test::NewStation setup;
    setup.templates = true;
    // The second user, number 2 with password "b", is the one switched to at stage 7.
    setup.users.append({2, QStringLiteral("张三"), QStringLiteral("b"), false});
    const Result<QString> made = setup.make(db);
    QVERIFY2(made.ok(), qPrintable(made ? QString() : made.error().logText()));
    const QString folder = made.value();

    // Every text the station shows goes into shown, which is joined into the failure message of
    // the checks below.
    test::MessageRecorder messages{test::MessageRecorder::YesWhenOffered{}};
    QStringList &shown = messages.texts;

    test::FakeStationServices fakes;
    MainformServices services = fakes.services();

    Station station;
    StationAssembly assembly(station, services);
    // The login dialog opens inside start, so its answer has to be queued beforehand.
    answerNextDialog(this, QStringLiteral("1"), QStringLiteral("m"), "Button_Ok");
    QVERIFY2(assembly.start(folder), qPrintable(shown.join(QLatin1Char('\n'))));
    Tmainform &window = *assembly.window();
    SD_COMPARE_DUMP("1-started", &window);

    CurrentExamination &examination = *assembly.records().examination();
    // The examination opens after start has returned; QTRY keeps spinning the event loop until it
    // is open or the 10 s run out.
    QTRY_VERIFY_WITH_TIMEOUT(examination.isOpen(), 10000);
    // Stage 2 is dumped only after the capture action has become enabled, so the dump never
    // catches a half-updated window.
    QTRY_VERIFY_WITH_TIMEOUT(command(&window, "TB_CapImage")->isEnabled(), 5000);
    SD_COMPARE_DUMP("2-created", &window);

    auto *name = window.findChild<QLineEdit *>(QStringLiteral("patient_cs_name"));
    QVERIFY(name);
    name->setFocus();
    name->selectAll();
    // The name arrives as an input-method commit, the way composed CJK text reaches a line edit,
    // rather than through setText.
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("李四光"));
    QApplication::sendEvent(name, &typed);
    QTest::keyClick(name, Qt::Key_Return);
    QVERIFY(examination.unsaved());
    SD_COMPARE_DUMP("3-edited", &window);

    // trigger runs the save synchronously, so the unsaved flag can be checked right away.
    command(&window, "TB_Save")->trigger();
    QVERIFY2(!examination.unsaved(), qPrintable(shown.join(QLatin1Char('\n'))));
    SD_COMPARE_DUMP("4-saved", &window);

    const QString pdf = db.folder() + QStringLiteral("/printed.pdf");
    // Printing is sent to a PDF in the fixture folder instead of a real printer.
    assembly.printing()->hooks().printerFactory = [pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    };
    command(&window, "TB_PrintPreview")->trigger();
    QTRY_VERIFY2(assembly.printing()->preview() && assembly.printing()->preview()->isVisible(),
                 qPrintable(shown.join(QLatin1Char('\n'))));
    auto *print = assembly.printing()->preview()->findChild<QAbstractButton *>(QStringLiteral("TB_Print"));
    QVERIFY(print);
    // "打印后新建病例" (on by default) opens "新病例" once the print is done; it is
    // cancelled here, which keeps the printed record shown.
    bool newCaseShown = false;
    // The new-case dialog opens while the print click is being handled and runs its own modal
    // loop, so a 20 ms timer looks for it and rejects it from inside that loop.
    QTimer newCaseWatch;
    QObject::connect(&newCaseWatch, &QTimer::timeout, &newCaseWatch, [&newCaseShown] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            dialog && dialog->objectName() == QLatin1String("TNewCaseForm")) {
            newCaseShown = true;
            dialog->reject();
        }
    });
    newCaseWatch.start(20);
    QTest::mouseClick(print, Qt::LeftButton);
    // The preview closes by itself once the print is done.
    QTRY_VERIFY2(!assembly.printing()->preview(), qPrintable(shown.join(QLatin1Char('\n'))));
    QTRY_VERIFY(newCaseShown);
    newCaseWatch.stop();
    SD_COMPARE_DUMP("5-printed", &window);

    // A record of this room that another station holds open.
    SqlStatement insert(db.connection(), QStringLiteral("lockedElsewhere"),
                        QStringLiteral("INSERT INTO patient (csid, name, WorkRoomName, imagepath, lock, DOCuser, baogaoriqi) "
                                       "VALUES (:csid, :name, :room, :path, 1, :holder, :date)"));
    // The room bound is the station's configured room (or the default name), so the record belongs
    // to this station's room; lock 1 with a holder marks it as held elsewhere.
    insert.bind(QStringLiteral("csid"), QStringLiteral("X-1"))
        .bind(QStringLiteral("name"), QStringLiteral("王五"))
        .bind(QStringLiteral("room"), station.settings().ReadString(QStringLiteral("/config/WorkRoom"), QStringLiteral("WorkRoomName"), QStringLiteral("超声一室")))
        .bind(QStringLiteral("path"), QStringLiteral("\\cs\\x1"))
        .bind(QStringLiteral("holder"), QStringLiteral("李医生"))
        .bind(QStringLiteral("date"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    QVERIFY(insert.exec().ok());
    SqlStatement id(db.connection(), QStringLiteral("lockedId"), QStringLiteral("SELECT id FROM patient WHERE csid = 'X-1'"));
    QVERIFY(id.exec().ok() && id.next());
    // The inserted row is opened by its id; the examination must then report the lock as held by
    // another station.
    QVERIFY(assembly.records().lifecycle()->OpenRecord(id.integer64(QStringLiteral("id"))).ok());
    QTRY_COMPARE(examination.lock(), RecordLock::ByOther);
    SD_COMPARE_DUMP("6-lockedByOther", &window);

    answerNextDialog(this, QStringLiteral("2"), QStringLiteral("b"), "Button_Switch");
    // The dialog answered just above opens inside this trigger.
    command(&window, "TB_SwitchUser")->trigger();
    QTRY_COMPARE(station.user().number, QStringLiteral("2"));
    SD_COMPARE_DUMP("7-userSwitched", &window);

    shown.clear();
    command(&window, "TB_Exit")->trigger();
    // Exit hides the window first; closeWindow then tears it down.
    QTRY_VERIFY(!window.isVisible());
    assembly.closeWindow();
}

// QTEST_MAIN creates the QApplication that the widgets and dialogs need.
QTEST_MAIN(tst_WidgetDump)
#include "tst_WidgetDump.moc"
