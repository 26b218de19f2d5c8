#include "app/DbSchema.h"
#include "app/Messages.h"
#include "app/PasswordHash.h"
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "app/UserRepository.h"
#include "window/CommandRegistry.h"
#include "window/MainToolBar.h"
#include "window/features/records/RecordWiring.h"
#include "window/features/printing/PrintWiring.h"
#include "window/StationAssembly.h"
#include "window/Tmainform.h"
#include "window/features/capture/CaptureWiring.h"
#include "capture/CaptureController.h"
#include "capture/SyntheticCaptureSource.h"
#include "output/Trepform.h"
#include "capture/ThumbnailStrip.h"
#include "records/CurrentExamination.h"
#include "report/ReportEditor.h"
#include "report/TemplateDemoData.h"
#include "support/StationLogin.h"
#include "support/CommandListener.h"
#include "support/MessageRecorder.h"
#include "support/NewStation.h"
#include "support/DatabaseFixture.h"
#include "support/FakeStationServices.h"
#include "support/FakePlatform.h"
#include "support/FakeSoundPlayer.h"
#include "support/PdfText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

using namespace sd;
using sd::test::answerLogin;
using sd::test::DatabaseFixture;

namespace {

const QString patientName = QStringLiteral("李四光");

// Answers the login window once it is up: user 1 with password.

QStringList filesIn(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

// The end of the station's run-time log, for failure messages.
QString logTail(const QString &stationFolder)
{
    QString text;
    QDirIterator it(stationFolder + QStringLiteral("/cslog"), QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll()).right(2000);
    }
    return text;
}

} // namespace

// One examination through the whole station, as a sonographer does it: a new station
// folder and database, log in, the first record, the patient's name, three captures
// sent to the print slots, a template written into the findings, save, print, exit.
class tst_ExaminationEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PasswordHash::useMinimumCostForTests(); }
    void cleanup()
    {
        Messages::setResponder(nullptr);
        Messages::setLog(nullptr);
    }
    void oneExamination_data() { DatabaseFixture::addBackendRows(); }
    void oneExamination();
};

void tst_ExaminationEndToEnd::oneExamination()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, false);

    // A new station: the shipped folder, its links pointing at the test database, the
    // schema with the demonstration data (templates, server paths), one manager.
    test::NewStation setup;
    setup.templates = true;
    // The file-transfer companion's stand-in hears what the save and the print send.
    test::CommandListener companion;
    setup.fileTransferPort = companion.port();
    const Result<QString> made = setup.make(db);
    QVERIFY2(made.ok(), qPrintable(made ? QString() : made.error().logText()));
    const QString folder = made.value();

    test::MessageRecorder messages{test::MessageRecorder::YesWhenOffered{}};
    QStringList &shown = messages.texts;

    test::FakeStationServices fakes;
    MainformServices services = fakes.services();

    Station station;
    StationAssembly assembly(station, services);
    answerLogin(this, QStringLiteral("m"));
    QVERIFY2(assembly.start(folder), qPrintable(shown.join(QLatin1Char('\n'))));
    Tmainform &window = *assembly.window();
    QCOMPARE(station.user().number, QStringLiteral("1"));

    // The first record comes by itself a few seconds after the window is shown.
    CurrentExamination &examination = *assembly.records().examination();
    QTRY_VERIFY_WITH_TIMEOUT(examination.isOpen(), 10000);
    const qlonglong id = examination.id();
    const QString csid = examination.csid();
    const QString imageFolder = examination.imageFolder();
    QVERIFY(!imageFolder.isEmpty());

    // The patient's name, typed and left.
    auto *name = window.findChild<QLineEdit *>(QStringLiteral("patient_cs_name"));
    QVERIFY(name);
    name->setFocus();
    name->selectAll();
    // Chinese text arrives from the input method as a committed string.
    QInputMethodEvent typed;
    typed.setCommitString(patientName);
    QApplication::sendEvent(name, &typed);
    QCOMPARE(name->text(), patientName);
    QTest::keyClick(name, Qt::Key_Return);

    // Three captures, each filed as a JPEG and shown as a thumbnail before the next.
    auto *strip = window.findChild<ThumbnailStrip *>(QStringLiteral("Image_Box"));
    QVERIFY(strip);
    const auto thumbnailAt = [strip](int index) -> QWidget * {
        for (QWidget *child : strip->widget()->findChildren<QWidget *>())
            if (child->property("sdThumbnailIndex").isValid() && child->property("sdThumbnailIndex").toInt() == index)
                return child;
        return nullptr;
    };
    // The test presses faster than a person: the debounce of double presses is off.
    assembly.find<CaptureWiring>()->controller()->settings().debounceMs = 0;
    for (int count = 1; count <= 4; ++count) {
        QTRY_VERIFY_WITH_TIMEOUT(window.commands().action(QStringLiteral("TB_CapImage"))->isEnabled(), 5000);
        window.commands().action(QStringLiteral("TB_CapImage"))->trigger();
        (void)QTest::qWaitFor([&] { return thumbnailAt(count - 1) || !shown.isEmpty(); }, 10000);
        if (filesIn(imageFolder, QStringLiteral("c*.jpg")).size() != count)
            qInfo().noquote() << logTail(folder);
        QCOMPARE(shown, QStringList());
        QCOMPARE(filesIn(imageFolder, QStringLiteral("c*.jpg")).size(), qsizetype(count));
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('\n'))));
    }

    // The fourth is deleted through the strip's menu: marked now, removed by the save.
    {
        QTRY_VERIFY(thumbnailAt(3));
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10), thumbnailAt(3)->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(thumbnailAt(3), &menuEvent);
        strip->menu()->findChild<QAction *>(QStringLiteral("N8"))->trigger();
        strip->menu()->close();
        QVERIFY(thumbnailAt(3)->toolTip().contains(QStringLiteral("已删除")));
    }

    // Each thumbnail to its print slot through the strip's menu.
    for (int slot = 1; slot <= 3; ++slot) {
        QTRY_VERIFY(thumbnailAt(slot - 1));
        QWidget *thumbnail = thumbnailAt(slot - 1);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10), thumbnail->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(thumbnail, &menuEvent);
        QCOMPARE(strip->selectedIndex(), slot - 1);
        QAction *send = nullptr;
        for (QAction *action : strip->menu()->findChildren<QAction *>())
            if (action->text() == QStringLiteral("打印图片盒[&%1]").arg(slot))
                send = action;
        QVERIFY(send);
        send->trigger();
        strip->menu()->close();
    }

    // A template from the tree into the findings.
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("TreeView_mod"));
    QVERIFY(tree);
    QTRY_VERIFY_WITH_TIMEOUT(!tree->findItems(QStringLiteral("肝脏"), Qt::MatchExactly).isEmpty(), 5000);
    tree->setCurrentItem(tree->findItems(QStringLiteral("肝脏"), Qt::MatchExactly).first()); // loads its templates
    QTRY_VERIFY(!tree->findItems(QStringLiteral("肝脏正常"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    QTreeWidgetItem *liver = tree->findItems(QStringLiteral("肝脏正常"), Qt::MatchExactly | Qt::MatchRecursive).first();
    emit tree->itemDoubleClicked(liver, 0);
    auto *findings = window.findChild<ReportEditor *>(QStringLiteral("r_t"));
    QVERIFY(findings);
    QTRY_VERIFY(findings->toPlainText().contains(QStringLiteral("肝脏大小正常")));

    // Save.
    shown.clear();
    QVERIFY(window.commands().action(QStringLiteral("TB_Save"))->isEnabled());
    QVERIFY(examination.unsaved());
    window.commands().action(QStringLiteral("TB_Save"))->trigger();
    QVERIFY2(!examination.unsaved(), qPrintable(shown.join(QLatin1Char('\n')) + logTail(folder)));
    // The saved, named record goes to the server: its images, then its recordings.
    const QString serverImages = folder + QStringLiteral("/server/images") + imageFolder.mid((folder + QStringLiteral("/images")).size());
    const QString videoFolder = examination.videoFolder();
    const QString serverVideos = folder + QStringLiteral("/server/videos") + videoFolder.mid((folder + QStringLiteral("/videos")).size());
    const QStringList uploads{QStringLiteral("UP^<%1>").arg(id) + imageFolder + QLatin1Char('|') + serverImages,
                              QStringLiteral("UP^<%1>").arg(id) + videoFolder + QLatin1Char('|') + serverVideos};
    QTRY_COMPARE_WITH_TIMEOUT(companion.commands(), uploads, 15000);
    companion.clear();
    {
        // One billing item of the examination for the print's status line.
        SqlStatement item(db.connection(), QStringLiteral("item"),
                          QStringLiteral("INSERT INTO v_patient_ItemStatus (studyid, Itemid, accnu, Ris_PatientId, patientsource, "
                                         "deptcode, DocGH, iDBName) VALUES ('sq1', 'it1', :accnu, 'p1', '住院', 'd1', 'g1', 'his')"));
        item.bindText(QStringLiteral("accnu"), csid);
        QVERIFY(item.exec().ok());
    }

    {
        SqlStatement row(db.connection(), QStringLiteral("row"),
                         QStringLiteral("SELECT name, csid, jinchasuojian, rtf_suoJian, rep_format, ExFiedInt1 FROM patient WHERE id = :id"));
        row.bind(QStringLiteral("id"), id);
        QVERIFY(row.exec().ok());
        QVERIFY(row.next());
        QCOMPARE(row.text(QStringLiteral("name")), patientName);
        QCOMPARE(row.text(QStringLiteral("csid")), csid);
        QVERIFY(row.text(QStringLiteral("jinchasuojian")).contains(QStringLiteral("肝脏大小正常")));
        QVERIFY(row.text(QStringLiteral("rtf_suoJian")).startsWith(QStringLiteral("{\\rtf1")));
        QCOMPARE(row.text(QStringLiteral("rep_format")), QStringLiteral("a4.fr3"));
        // The count of what stays: the deleted fourth picture is not counted.
        QCOMPARE(row.integer(QStringLiteral("ExFiedInt1")), 3);
    }
    QCOMPARE(filesIn(imageFolder, QStringLiteral("c*.jpg")).size(), qsizetype(3));

    // A split capture into the room's capture target (this record holds the capture
    // mark): the capture panel of today's list shows the target's new count.
    {
        auto *count = window.findChild<QLabel *>(QStringLiteral("lbl_CapImgCount"));
        QVERIFY(count);
        const QStringList kept = filesIn(imageFolder, QStringLiteral("c*.jpg"));
        QVERIFY(QFile::copy(QDir(imageFolder).filePath(kept.first()), QDir(imageFolder).filePath(QStringLiteral("c2359599998.jpg"))));
        Q_EMIT assembly.find<CaptureWiring>()->captureTargetCaptured(CaptureTarget{csid, patientName, QString(), imageFolder, 4});
        QCOMPARE(count->text(), QStringLiteral("4"));
    }
    QCOMPARE(filesIn(imageFolder, QStringLiteral("rpt*.jpg")),
             (QStringList{QStringLiteral("rpt1.jpg"), QStringLiteral("rpt2.jpg"), QStringLiteral("rpt3.jpg")}));

    // Print: "打印预览" shows the report; its "打印" prints (to a PDF file here), files
    // the report picture and marks the report printed.
    const QString pdf = db.folder() + QStringLiteral("/printed.pdf");
    assembly.printing()->hooks().printerFactory = [pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    };
    shown.clear();
    QVERIFY(window.commands().action(QStringLiteral("TB_PrintPreview"))->isEnabled());
    window.commands().action(QStringLiteral("TB_PrintPreview"))->trigger();
    QTRY_VERIFY2(assembly.printing()->preview() && assembly.printing()->preview()->isVisible(),
                 qPrintable(shown.join(QLatin1Char('\n'))));
    auto *print = assembly.printing()->preview()->findChild<QAbstractButton *>(QStringLiteral("TB_Print"));
    QVERIFY(print);
    QVERIFY(print->isEnabled());
    // "打印后新建病例" (on by default) opens "新病例" once the print is done; it is
    // cancelled here, which keeps the printed record shown.
    bool newCaseShown = false;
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
    QTRY_VERIFY2(!assembly.printing()->preview(), qPrintable(shown.join(QLatin1Char('\n'))));
    QTRY_VERIFY(newCaseShown);
    newCaseWatch.stop();
    QVERIFY2(QFileInfo(pdf).size() > 0, qPrintable(shown.join(QLatin1Char('\n'))));
    QVERIFY(QFileInfo::exists(QDir(imageFolder).filePath(QStringLiteral("PrtFmt.jpg"))));
    // The preview saves the record (its uploads); the print sends the item's status, then
    // the uploads again (after the report picture, which they carry).
    QTRY_COMPARE(companion.commands(),
                 uploads + QStringList{QStringLiteral("WB^FUNTAG:1^SQDTYPE:Z^PATIENTID:P1^SQDID:SQ1^ITEMID:IT1^SQDSTATUS:1^DEPTCODE:D1^DOCCODE:G1^UACCNU:")
                                 + csid.toUpper() + QStringLiteral("^IDBNAME:HIS")}
                     + uploads);
    {
        SqlStatement row(db.connection(), QStringLiteral("printed"),
                         QStringLiteral("SELECT PrintedCount, ReportState, DoubleCheck FROM patient WHERE id = :id"));
        row.bind(QStringLiteral("id"), id);
        QVERIFY(row.exec().ok());
        QVERIFY(row.next());
        QCOMPARE(row.integer(QStringLiteral("PrintedCount")), 1);
        QCOMPARE(row.integer(QStringLiteral("ReportState")), 1);
        QCOMPARE(row.integer(QStringLiteral("DoubleCheck")), 0);
    }
    // The PDF's text layer is what was printed, character for character: the patient,
    // the whole examination number, the findings and the hospital's title (pdftotext
    // comes with poppler-utils, which the test command installs). It lost the number's
    // digits and gave radicals for 示, 女, 大 ... before.
    const QString text = test::pdfText(pdf);
    const QString numberLabel = QStringLiteral("超声号：") + csid;
    for (const QString &expected : {patientName, numberLabel, QStringLiteral("肝脏大小正常"), QStringLiteral("肝脏未见明显异常"),
                                    QStringLiteral("超声检查报告单"), QStringLiteral("sonodesk 演示医院")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
    for (const QChar c : text)
        QVERIFY2(c.unicode() < 0x2E80 || c.unicode() > 0x2FDF, qPrintable(QStringLiteral("radical in:\n") + text));

    // Exit: "退出" runs the shutdown steps and closes the window.
    shown.clear();
    window.commands().action(QStringLiteral("TB_Exit"))->trigger();
    QTRY_VERIFY(!window.isVisible());
    assembly.closeWindow();
    SqlStatement after(db.connection(), QStringLiteral("after"),
                       QStringLiteral("SELECT count(*) AS n FROM patient WHERE id = :id AND name = :name"));
    after.bind(QStringLiteral("id"), id);
    after.bind(QStringLiteral("name"), patientName);
    QVERIFY(after.exec().ok());
    QVERIFY(after.next());
    QCOMPARE(after.integer(QStringLiteral("n")), 1);
}

QTEST_MAIN(tst_ExaminationEndToEnd)
#include "tst_ExaminationEndToEnd.moc"
