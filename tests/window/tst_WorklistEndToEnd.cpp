/*
 * Starts a station for each back end row, fills in the shown examination's patient fields and runs
 * the register command, whose modal dialog is driven by a queued lambda. The test then checks the
 * dialog, the window and the stored worklist entry. Next it starts the worklist service executable
 * on a free port against the same station folder and queries it with DCMTK's findscu, expecting
 * exactly one response that carries the examination number and the patient name.
 */
#include "app/Messages.h"
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "app/WorklistServiceSettings.h"
#include "flow/WorklistRepository.h"
#include "records/CurrentExamination.h"
#include "window/CommandRegistry.h"
#include "window/StationAssembly.h"
#include "window/Tmainform.h"
#include "window/features/records/RecordWiring.h"
#include "support/DatabaseFixture.h"
#include "support/FakeStationServices.h"
#include "support/MessageRecorder.h"
#include "support/NewStation.h"
#include "support/StationLogin.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace sd;
using sd::test::DatabaseFixture;

// The whole station: "登记" registers the shown examination for the machines, and the
// worklist service then gives it to a machine that asks (DCMTK's findscu).
class tst_WorklistEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        Messages::setResponder(nullptr);
        Messages::setLog(nullptr);
    }
    void registeredExaminationReachesTheMachine_data() { DatabaseFixture::addBackendRows(); }
    void registeredExaminationReachesTheMachine();
};

void tst_WorklistEndToEnd::registeredExaminationReachesTheMachine()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, false);
    test::NewStation setup;
    const Result<QString> made = setup.make(db);
    QVERIFY2(made.ok(), qPrintable(made ? QString() : made.error().logText()));
    const QString folder = made.value();

    test::MessageRecorder messages{test::MessageRecorder::YesWhenOffered{}};
    test::FakeStationServices fakes;
    Station station;
    StationAssembly assembly(station, fakes.services());
    // The login is answered from a queued callback, so it has to be set up before start opens the
    // dialog.
    test::answerLogin(this, QStringLiteral("m"));
    QVERIFY2(assembly.start(folder), qPrintable(messages.texts.join(QLatin1Char('\n'))));
    Tmainform &window = *assembly.window();
    CurrentExamination &examination = *assembly.records().examination();
    QTRY_VERIFY_WITH_TIMEOUT(examination.isOpen(), 10000);
    // Kept because it must come back later as both the accession number and the patient id.
    const QString csid = examination.csid();
    QVERIFY(!csid.isEmpty());

    // Patient fields are found by the name "patient_cs_" plus the column name.
    auto field = [&window](const char *column) {
        return window.findChild<QWidget *>(QStringLiteral("patient_cs_") + QString::fromLatin1(column));
    };
    qobject_cast<QLineEdit *>(field("name"))->setText(QStringLiteral("张三"));
    qobject_cast<QComboBox *>(field("sex"))->setCurrentText(QStringLiteral("男"));
    qobject_cast<QLineEdit *>(field("age"))->setText(QStringLiteral("35"));
    qobject_cast<QComboBox *>(field("ageunit"))->setCurrentText(QStringLiteral("岁"));
    // An empty PACS patient id is the case in which registration copies the examination number
    // into it, as checked after the command.
    QVERIFY(qobject_cast<QLineEdit *>(field("Ris_PatientId"))->text().isEmpty());

    CommandRegistry &commands = window.commands();
    QAction *reg = commands.action(QStringLiteral("SB_RegToWorkList"));
    QVERIFY(reg);
    QCOMPARE(reg->text(), QStringLiteral("登记"));
    QVERIFY(reg->isEnabled());

    // The window opens modal: its boxes are checked, "登记" pressed, then "退出".
    QString forenameShown;
    int listed = -1;
    bool modifyEnabled = true;
    // Runs inside the modal loop of the dialog opened by the trigger below and writes into locals
    // captured by reference, which are read once trigger returns. The row count is read after the
    // register click, so it counts the new entry.
    QTimer::singleShot(0, this, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("TRegWorkListForm"));
        forenameShown = dialog->findChild<QLineEdit *>(QStringLiteral("ed_Forename"))->text();
        modifyEnabled = dialog->findChild<QPushButton *>(QStringLiteral("btn_Modify"))->isEnabled();
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btn_Reg")), Qt::LeftButton);
        // With no name given, findChild takes the first table in the dialog.
        listed = dialog->findChild<QTableWidget *>()->rowCount();
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btn_Exit")), Qt::LeftButton);
    });
    commands.trigger(QStringLiteral("SB_RegToWorkList"));
    QCOMPARE(forenameShown, QStringLiteral("zhangsan"));
    QVERIFY(!modifyEnabled);
    QCOMPARE(listed, 1);
    // The record without a PACS patient id took its examination number.
    QCOMPARE(qobject_cast<QLineEdit *>(field("Ris_PatientId"))->text(), csid);

    WorklistRepository repository(db.connection());
    // Exactly one stored entry is expected, the one registered above.
    const Result<QList<WorklistEntry>> entries = repository.scheduled({}, {});
    QVERIFY(entries.ok());
    QCOMPARE(entries.value().size(), 1);
    const WorklistEntry entry = entries.value().first();
    QCOMPARE(entry.AccessionNumber, csid);
    QCOMPARE(entry.PatientID, csid);
    QCOMPARE(entry.Surname, QStringLiteral("张三"));
    QCOMPARE(entry.Forename, QStringLiteral("zhangsan"));
    QCOMPARE(entry.Sex, QStringLiteral("M"));
    // The age of 35 years is stored as January 1 of the year 35 years back: in year Y the date is
    // (Y−35)-01-01.
    QCOMPARE(entry.DateOfBirth, QDate(QDate::currentDate().year() - 35, 1, 1).toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(entry.Modality, QStringLiteral("US"));
    QCOMPARE(entry.ExamRoom, station.roomName());
    QCOMPARE(entry.AE_Title, QStringLiteral("ge"));

    // The worklist service of the new station, on a free port, reads the same database.
    const QString findscu = QStandardPaths::findExecutable(QStringLiteral("findscu"));
    QVERIFY2(!findscu.isEmpty(), "DCMTK's findscu (package dcmtk) is missing");
    // Listening on port 0 lets the system choose a free port; the probe closes at the end of the
    // block so the service can bind that port.
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    WorklistServiceSettings service = WorklistServiceSettings::load(folder).value();
    // The station setup wrote the default port; it is replaced by the probed one and saved for the
    // service to read.
    QCOMPARE(service.port, WorklistServiceSettings::defaultPort); // as init-station wrote it
    service.port = port;
    QVERIFY(service.save(folder).ok());
    QProcess worklist;
    worklist.setProcessChannelMode(QProcess::MergedChannels);
    // SONODESK_WORKLIST is a build-time macro holding the path of the service executable.
    worklist.start(QStringLiteral(SONODESK_WORKLIST), {QStringLiteral("--station"), folder});
    QVERIFY(worklist.waitForStarted());
    QByteArray said;
    // Collects output until "listening" appears, the process stops, or 10 s pass with no new
    // output.
    while (!said.contains("listening") && worklist.state() == QProcess::Running && worklist.waitForReadyRead(10000))
        said += worklist.readAll();
    QVERIFY2(said.contains("listening"), said.constData());
    QProcess find;
    find.setProcessChannelMode(QProcess::MergedChannels);
    // -W makes a worklist query to the called AE title given by -aec. The -k keys match on
    // modality US and the station AE title and ask for the accession number and patient name back.
    find.start(findscu, {QStringLiteral("-W"), QStringLiteral("-aec"), service.localAe, QStringLiteral("-k"),
                         QStringLiteral("ScheduledProcedureStepSequence[0].Modality=US"), QStringLiteral("-k"),
                         QStringLiteral("ScheduledProcedureStepSequence[0].ScheduledStationAETitle=ge"), QStringLiteral("-k"),
                         QStringLiteral("AccessionNumber"), QStringLiteral("-k"), QStringLiteral("PatientName"),
                         QStringLiteral("127.0.0.1"), QString::number(port)});
    QVERIFY(find.waitForFinished(60000));
    const QString answer = QString::fromUtf8(find.readAll());
    // The service is stopped before the exit-code check, so a failing comparison does not leave it
    // running.
    worklist.terminate();
    QVERIFY(worklist.waitForFinished(10000));
    QCOMPARE(find.exitCode(), 0);
    // findscu shows each value in brackets, padded to an even length.
    const auto shown = [&answer](const QString &value) {
        // DICOM pads odd-length values with a space, so the pattern accepts one optional space
        // before "]": "[X-1 ]" and "[X1]" both match.
        return answer.contains(QRegularExpression(QStringLiteral("\\[%1 ?\\]").arg(QRegularExpression::escape(value))));
    };
    QVERIFY2(answer.count(QStringLiteral("Find Response:")) == 1, qPrintable(answer));
    QVERIFY2(shown(csid), qPrintable(answer));
    // The name is returned as two person-name groups joined by "=", the romanised one first.
    QVERIFY2(shown(QStringLiteral("zhangsan=张三")), qPrintable(answer));
}

QTEST_MAIN(tst_WorklistEndToEnd)
#include "tst_WorklistEndToEnd.moc"
