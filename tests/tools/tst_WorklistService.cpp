/*
 * Tests the modality worklist service program over loopback, plus `WorklistAnswer::wildcardMatch`
 * on its own. Entries are inserted with sp_RetToWorkList, and makeStation writes a station folder
 * whose worklist settings name a free port. RunningService starts the service and waits for it to
 * report listening. find() then runs findscu, which saves each response as a file, and readAnswers
 * parses those files back into Answer records. The query rows check which accession numbers are
 * answered and which attributes return; other slots check that a study UID stays stable across
 * queries and that a settings file without a port makes the service exit with an error.
 */
#include "WorklistAnswer.h"
#include "app/DbProcedures.h"
#include "app/SqlStatement.h"
#include "app/WorklistEntry.h"
#include "app/WorklistServiceSettings.h"
#include "support/DatabaseFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// The AE title makeStation configures; queries that call a different title are refused.
const QString serviceAe = QStringLiteral("SONOMWL");

quint16 freePort()
{
    // Port 0 lets the system choose an unused loopback port; the probe's destructor releases it
    // for the service.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// A station folder with its settings, its link to the test database and MWL_US.ini.
QString makeStation(DatabaseFixture &db, int port)
{
    // Returns the station path, or an empty string as soon as a folder, file or settings save
    // fails.
    const QString station = db.folder() + QStringLiteral("/station");
    if (!QDir().mkpath(station) || !db.writeLinkFile(station + QStringLiteral("/sonodesk.udl")).ok())
        return {};
    QFile config(station + QStringLiteral("/config.xml"));
    if (!config.open(QIODevice::WriteOnly))
        return {};
    config.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config/>\n");
    config.close();
    WorklistServiceSettings settings;
    settings.localAe = serviceAe;
    settings.port = port;
    // The link file is named relative to the station folder that makeStation has just written it
    // into.
    settings.udlPath = QStringLiteral("sonodesk.udl");
    return settings.save(station).ok() ? station : QString();
}

// One worklist response as strings; each field is "<absent>" when the attribute was missing from
// the response file.
struct Answer
{
    QString accession;
    QString patientName;
    QString patientId;
    QString birthDate;
    QString sex;
    QString charset;
    QString studyUid;
    QString modality;
    QString stationAe;
};

QString text(DcmItem &item, const DcmTagKey &tag)
{
    OFString value;
    // A multi-valued element comes back with its values joined by backslashes; a missing tag gives
    // "<absent>" rather than an empty string, so missing and empty values stay distinguishable.
    if (item.findAndGetOFStringArray(tag, value).bad())
        return QStringLiteral("<absent>");
    // Decoded as UTF-8, which covers both ISO_IR 192 answers and plain ASCII ones.
    return QString::fromUtf8(value.c_str());
}

QList<Answer> readAnswers(const QString &folder)
{
    QList<Answer> answers;
    QStringList files;
    // findscu -X names its response files rsp*.dcm.
    QDirIterator it(folder, {QStringLiteral("rsp*.dcm")}, QDir::Files);
    while (it.hasNext())
        files.append(it.next());
    // Sorted so the answers follow the file-name order.
    files.sort();
    for (const QString &file : files) {
        DcmFileFormat format;
        // Unreadable files are skipped, so the list can be shorter than the number of responses.
        if (format.loadFile(file.toLocal8Bit().constData()).bad())
            continue;
        DcmDataset &data = *format.getDataset();
        Answer answer;
        answer.accession = text(data, DCM_AccessionNumber);
        answer.patientName = text(data, DCM_PatientName);
        answer.patientId = text(data, DCM_PatientID);
        answer.birthDate = text(data, DCM_PatientBirthDate);
        answer.sex = text(data, DCM_PatientSex);
        answer.charset = text(data, DCM_SpecificCharacterSet);
        answer.studyUid = text(data, DCM_StudyInstanceUID);
        DcmItem *step = nullptr;
        // Only the first scheduled step is read; when there is none, modality and stationAe stay
        // empty strings, not "<absent>".
        if (data.findAndGetSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0).good() && step) {
            answer.modality = text(*step, DCM_Modality);
            answer.stationAe = text(*step, DCM_ScheduledStationAETitle);
        }
        answers.append(answer);
    }
    return answers;
}

// The service, started on a station and stopped when this goes.
class RunningService
{
public:
    // Collects the service's merged output into said until it prints listening; false when it
    // could not start, exited, or stayed silent for 10 s, with said keeping what it printed for
    // the failure message.
    bool start(const QString &station, QByteArray *said)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(SONODESK_WORKLIST), {QStringLiteral("--station"), station});
        if (!m_process.waitForStarted())
            return false;
        while (!said->contains("listening") && m_process.state() == QProcess::Running && m_process.waitForReadyRead(10000))
            *said += m_process.readAll();
        return said->contains("listening");
    }
    // True only when the service exits within 10 s, normally and with code 0.
    bool stop()
    {
        m_process.terminate();
        return m_process.waitForFinished(10000) && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    // Kills a service that is still running, for example after a failed QVERIFY returned before
    // stop(), so no process outlives the test case.
    ~RunningService()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
};

} // namespace

// sonodesk-worklist on loopback, asked by DCMTK's findscu, on both back ends.
class tst_WorklistService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void wildcards_data();
    void wildcards();
    void query_data();
    void query();
    // Repeats the case once for each database back end.
    void studyUidStaysTheSame_data() { DatabaseFixture::addBackendRows(); }
    void studyUidStaysTheSame();
    void privilegedPortRefused();

private:
    // Runs findscu with keys against port; its exit code, the answers in answers.
    int find(quint16 port, const QString &calledAe, const QStringList &keys, QList<Answer> *answers, QString *output);

    QString m_findscu;
    // Parent of the per-query output folders, deleted together with the test object.
    QTemporaryDir m_scratch;
};

void tst_WorklistService::initTestCase()
{
    m_findscu = QStandardPaths::findExecutable(QStringLiteral("findscu"));
    QVERIFY2(!m_findscu.isEmpty(), "DCMTK's findscu (package dcmtk) is missing");
}

int tst_WorklistService::find(quint16 port, const QString &calledAe, const QStringList &keys, QList<Answer> *answers,
                              QString *output)
{
    // The counter persists across calls, giving folders find1, find2 and so on; a second query in
    // the same test therefore never reads the first query's response files.
    static int run = 0;
    const QString folder = m_scratch.filePath(QStringLiteral("find%1").arg(++run));
    QDir().mkpath(folder);
    // -W uses the worklist model, -X writes each response to a file, and -od puts those files into
    // folder.
    QStringList arguments{QStringLiteral("-W"), QStringLiteral("-X"), QStringLiteral("-od"), folder,
                          QStringLiteral("-aec"), calledAe};
    for (const QString &key : keys)
        arguments << QStringLiteral("-k") << key;
    arguments << QStringLiteral("127.0.0.1") << QString::number(port);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(m_findscu, arguments);
    // On timeout this returns -1 and leaves output and answers untouched.
    if (!process.waitForFinished(60000))
        return -1;
    *output = QString::fromLocal8Bit(process.readAll());
    *answers = readAnswers(folder);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void tst_WorklistService::wildcards_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("exact") << QStringLiteral("ZHANGSAN") << QStringLiteral("ZHANGSAN") << true;
    QTest::newRow("case ignored") << QStringLiteral("zhang*") << QStringLiteral("ZHANGSAN") << true;
    QTest::newRow("star at the end") << QStringLiteral("ZHANG*") << QStringLiteral("ZHANGSAN") << true;
    QTest::newRow("star alone matches empty") << QStringLiteral("*") << QString() << true;
    // For *AN*AN on ZHANGSAN the final AN must end the text, so after the first star settles on
    // the AN at positions 2–3, the second star has to cover GS.
    QTest::newRow("star inside, back-tracking") << QStringLiteral("*AN*AN") << QStringLiteral("ZHANGSAN") << true;
    QTest::newRow("question mark is one character") << QStringLiteral("ZHANGSA?") << QStringLiteral("ZHANGSAN") << true;
    // The ? must consume a character, and ZHANGSAN has none left after its eight letters.
    QTest::newRow("question mark needs a character") << QStringLiteral("ZHANGSAN?") << QStringLiteral("ZHANGSAN") << false;
    QTest::newRow("prefix without star") << QStringLiteral("ZHANG") << QStringLiteral("ZHANGSAN") << false;
    QTest::newRow("chinese") << QStringLiteral("张*") << QStringLiteral("张三") << true;
    QTest::newRow("other name") << QStringLiteral("LI*") << QStringLiteral("ZHANGSAN") << false;
}

void tst_WorklistService::wildcards()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    QCOMPARE(WorklistAnswer::wildcardMatch(pattern, text), matches);
}

void tst_WorklistService::query_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("calledAe");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("accessions"); // answered entries; empty: none
    QTest::addColumn<bool>("refused");           // the association is refused
    // Key path into the first item of the scheduled step sequence.
    const QString step = QStringLiteral("ScheduledProcedureStepSequence[0].");
    const QString day = QStringLiteral("20240310");
    // Return keys without values: they are returned in the answer but filter nothing.
    const QStringList asked{QStringLiteral("PatientName"), QStringLiteral("PatientID"), QStringLiteral("PatientBirthDate"),
                            QStringLiteral("PatientSex"), QStringLiteral("AccessionNumber"), QStringLiteral("StudyInstanceUID"),
                            step + QStringLiteral("ScheduledStationAETitle"), step + QStringLiteral("Modality")};
    for (const QString &backend : DatabaseFixture::backends()) {
        // Zhang is on 2024-03-10 with US and Li on 2024-03-09 with CT, so day plus modality leaves
        // only A1001. The range 20240301-20240311 spans both days, while 20240311 and station AE
        // OTHER (against ge and philips) match neither entry.
        QTest::addRow("%s/the machine's day and modality", qPrintable(backend))
            << backend << serviceAe
            << asked + QStringList{step + QStringLiteral("ScheduledProcedureStepStartDate=") + day, step + QStringLiteral("Modality=US")}
            << QStringList{QStringLiteral("A1001")} << false;
        QTest::addRow("%s/a day range", qPrintable(backend))
            << backend << serviceAe << asked + QStringList{step + QStringLiteral("ScheduledProcedureStepStartDate=20240301-20240311")}
            << QStringList{QStringLiteral("A1001"), QStringLiteral("A1002")} << false;
        QTest::addRow("%s/another day", qPrintable(backend))
            << backend << serviceAe << asked + QStringList{step + QStringLiteral("ScheduledProcedureStepStartDate=20240311")}
            << QStringList() << false;
        QTest::addRow("%s/the entries of another scanner", qPrintable(backend))
            << backend << serviceAe << asked + QStringList{step + QStringLiteral("ScheduledStationAETitle=OTHER")}
            << QStringList() << false;
        // zhang* matches the Forename ZHANGSAN with case ignored, and LISI does not match.
        QTest::addRow("%s/a name in Latin letters", qPrintable(backend))
            << backend << serviceAe << QStringList{QStringLiteral("PatientName=zhang*"), QStringLiteral("AccessionNumber")}
            << QStringList{QStringLiteral("A1001")} << false;
        // A single return key with no filter answers both entries.
        QTest::addRow("%s/every entry", qPrintable(backend))
            << backend << serviceAe << QStringList{QStringLiteral("AccessionNumber")}
            << QStringList{QStringLiteral("A1001"), QStringLiteral("A1002")} << false;
        QTest::addRow("%s/another called AE", qPrintable(backend))
            << backend << QStringLiteral("OTHER") << QStringList{QStringLiteral("AccessionNumber")} << QStringList() << true;
    }
}

void tst_WorklistService::query()
{
    QFETCH(QString, calledAe);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, accessions);
    QFETCH(bool, refused);
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);

    // 张三 registered for this station's scanner "ge", and 李四 a day earlier on another.
    WorklistEntry zhang;
    zhang.AccessionNumber = QStringLiteral("A1001");
    zhang.PatientID = QStringLiteral("P1001");
    zhang.Surname = QStringLiteral("张三");
    zhang.Forename = QStringLiteral("ZHANGSAN");
    zhang.Sex = QStringLiteral("M");
    zhang.DateOfBirth = QStringLiteral("1989-01-01");
    zhang.Modality = QStringLiteral("US");
    zhang.ExamDateAndTime = QDateTime(QDate(2024, 3, 10), QTime(9, 30));
    zhang.ExamRoom = QStringLiteral("超声一室");
    zhang.AE_Title = QStringLiteral("ge");
    const Result<qlonglong> added = DbProcedures::sp_RetToWorkList(db.connection(), zhang);
    QVERIFY2(added.ok(), added.ok() ? "" : qPrintable(added.error().logText()));
    // li starts as a copy of zhang, so it keeps the birth date and exam room and differs only in
    // the fields set below.
    WorklistEntry li = zhang;
    li.AccessionNumber = QStringLiteral("A1002");
    li.PatientID = QStringLiteral("P1002");
    li.Surname = QStringLiteral("李四");
    li.Forename = QStringLiteral("LISI");
    li.Sex = QStringLiteral("F");
    li.Modality = QStringLiteral("CT");
    li.ExamDateAndTime = QDateTime(QDate(2024, 3, 9), QTime(15, 0));
    li.AE_Title = QStringLiteral("philips");
    QVERIFY(DbProcedures::sp_RetToWorkList(db.connection(), li).ok());

    const quint16 port = freePort();
    QVERIFY(port != 0);
    const QString station = makeStation(db, port);
    QVERIFY(!station.isEmpty());
    RunningService service;
    QByteArray said;
    QVERIFY2(service.start(station, &said), said.constData());

    QList<Answer> answers;
    QString output;
    const int found = find(port, calledAe, keys, &answers, &output);
    // The service is stopped before any assertion and must have exited cleanly.
    QVERIFY(service.stop());
    if (refused) {
        QVERIFY2(found != 0, qPrintable(output));
        QVERIFY(answers.isEmpty());
        return;
    }
    QVERIFY2(found == 0, qPrintable(output));
    QStringList answered;
    // Accessions are sorted before comparison, so the order of the answers doesn't matter.
    for (const Answer &answer : std::as_const(answers))
        answered.append(answer.accession);
    answered.sort();
    QCOMPARE(answered, accessions);
    for (const Answer &answer : std::as_const(answers)) {
        if (answer.accession != zhang.AccessionNumber)
            continue;
        // filter matches substrings, so both the return key PatientName and PatientName=zhang*
        // count as asking for the name.
        if (keys.filter(QStringLiteral("PatientName")).isEmpty()) {
            // Only the keys asked for come back, in ASCII.
            QCOMPARE(answer.patientName, QStringLiteral("<absent>"));
            QCOMPARE(answer.charset, QStringLiteral("<absent>"));
            continue;
        }
        // The Latin name, then the Chinese one, in UTF-8.
        QCOMPARE(answer.patientName, QStringLiteral("ZHANGSAN=张三"));
        QCOMPARE(answer.charset, QStringLiteral("ISO_IR 192"));
        // contains needs an exact PatientID entry, which only the asked list has; in the zhang*
        // row the ID must therefore be absent.
        if (keys.contains(QStringLiteral("PatientID"))) {
            QCOMPARE(answer.patientId, zhang.PatientID);
            // The birth date stored as 1989-01-01 returns in the DICOM date form 19890101.
            QCOMPARE(answer.birthDate, QStringLiteral("19890101"));
            QCOMPARE(answer.sex, QStringLiteral("M"));
            QCOMPARE(answer.modality, QStringLiteral("US"));
            // The entry's AE_Title returns as the scheduled station AE title.
            QCOMPARE(answer.stationAe, QStringLiteral("ge"));
            QVERIFY(!answer.studyUid.isEmpty());
        } else {
            // Only the keys asked for come back.
            QCOMPARE(answer.patientId, QStringLiteral("<absent>"));
        }
    }
}

void tst_WorklistService::studyUidStaysTheSame()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    WorklistEntry entry;
    entry.AccessionNumber = QStringLiteral("A2001");
    entry.Surname = QStringLiteral("王五");
    entry.Forename = QStringLiteral("WANGWU");
    entry.Modality = QStringLiteral("US");
    entry.ExamDateAndTime = QDateTime(QDate(2024, 3, 10), QTime(9, 30));
    const Result<qlonglong> eid = DbProcedures::sp_RetToWorkList(db.connection(), entry);
    QVERIFY(eid.ok());
    const quint16 port = freePort();
    const QString station = makeStation(db, port);
    QVERIFY(!station.isEmpty());
    RunningService service;
    QByteArray said;
    QVERIFY2(service.start(station, &said), said.constData());
    QList<Answer> first;
    QList<Answer> second;
    QString output;
    const QStringList keys{QStringLiteral("AccessionNumber"), QStringLiteral("StudyInstanceUID")};
    // Two separate findscu runs against the same running service.
    QVERIFY2(find(port, serviceAe, keys, &first, &output) == 0, qPrintable(output));
    QVERIFY2(find(port, serviceAe, keys, &second, &output) == 0, qPrintable(output));
    QVERIFY(service.stop());
    QCOMPARE(first.size(), 1);
    QCOMPARE(second.size(), 1);
    QVERIFY(first.first().studyUid.startsWith(QStringLiteral("1.")));
    // The UID must be identical in both answers and equal to ExamsScheduled.StudyUID for the eid
    // returned at insertion.
    QCOMPARE(second.first().studyUid, first.first().studyUid);
    SqlStatement stored(db.connection(), QStringLiteral("stored"), QStringLiteral("SELECT StudyUID FROM ExamsScheduled WHERE eid = :eid"));
    stored.bind(QStringLiteral("eid"), eid.value());
    QVERIFY(stored.exec().ok() && stored.next());
    QCOMPARE(stored.text(QStringLiteral("StudyUID")), first.first().studyUid);
}

void tst_WorklistService::privilegedPortRefused()
{
    QTemporaryDir dir;
    // This station gets only config.xml and the settings file, with no database link.
    const QString station = dir.path();
    QFile config(station + QStringLiteral("/config.xml"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config/>\n");
    config.close();
    // A settings file without "Port": the service's old default, 1000.
    QVERIFY(QDir().mkpath(station + QStringLiteral("/DcmTool")));
    QFile ini(WorklistServiceSettings::filePath(station));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[MWL_US]\r\nLocalAE=AE\r\n");
    ini.close();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(SONODESK_WORKLIST), {QStringLiteral("--station"), station});
    // The service must exit on its own within 30 s, and with code 1.
    QVERIFY(process.waitForFinished(30000));
    const QString said = QString::fromUtf8(process.readAll());
    QCOMPARE(process.exitCode(), 1);
    // The message must name the rejected port 1000 and the 1024 limit below which ports are
    // privileged.
    QVERIFY2(said.contains(QStringLiteral("端口 1000 不可用")) && said.contains(QStringLiteral("1024")), qPrintable(said));
    // The same line is in the station's log, where the administrator looks.
    QString logged;
    // Every file under cslog is read and concatenated, so the log's file names and folder layout
    // don't matter.
    QDirIterator logs(station + QStringLiteral("/cslog"), QDir::Files, QDirIterator::Subdirectories);
    while (logs.hasNext()) {
        QFile file(logs.next());
        if (file.open(QIODevice::ReadOnly))
            logged += QString::fromUtf8(file.readAll());
    }
    QVERIFY2(logged.contains(QStringLiteral("端口 1000 不可用")), qPrintable(logged));
}

QTEST_GUILESS_MAIN(tst_WorklistService)
#include "tst_WorklistService.moc"
