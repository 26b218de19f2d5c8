/*
 * Runs a whole station once per backend, with the 测量 tab shown or hidden by configuration, and
 * checks the measurement features through the main window's commands. A new station folder is made
 * first. Its config is edited and a 产科.rtf table written before StationAssembly starts, so the
 * station reads both at start-up. The later steps share one window and one measurement folder. The
 * picture saved for the neck vessels is saved again as 心脏.jpg, and the message count carries from
 * one step to the next.
 */
#include "app/Station.h"
#include "app/StationKeys.h"
#include "app/TSystemParams.h"
#include "records/CurrentExamination.h"
#include "report/MeasurementGridView.h"
#include "report/MeasurementKeys.h"
#include "report/MeasurementPage.h"
#include "report/ReportEditor.h"
#include "report/TCLGridEdit.h"
#include "report/TCeliangForm.h"
#include "report/rtf/RtfCodec.h"
#include "support/StationLogin.h"
#include "support/DatabaseFixture.h"
#include "support/FakeStationServices.h"
#include "support/MessageRecorder.h"
#include "support/NewStation.h"
#include "window/CommandRegistry.h"
#include "window/ReportControls.h"
#include "window/RightPanel.h"
#include "window/StationAssembly.h"
#include "window/Tmainform.h"
#include "window/features/editors/ReportEditorCommands.h"
#include "window/features/records/RecordWiring.h"
#include "window/features/measurements/TCLnormalForm.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QListWidget>
#include <QTextTable>
#include <QTimer>

using namespace sd;
using sd::test::answerLogin;
using sd::test::DatabaseFixture;

namespace {


// Returns the first visible child of type T, or nullptr. Closed forms are skipped, so a check
// after close sees nothing.
template <typename T>
T *shownWindow(Tmainform &window)
{
    for (T *found : window.findChildren<T *>()) {
        if (found->isVisible())
            return found;
    }
    return nullptr;
}

} // namespace

// The measurements in the whole station: the tab "测量" as configured, the print lock
// over the measurement controls (not the Word table), the library "超声测量" and the
// maintenance "测量表格维护" from their menu items, a table sent into the report editor,
// and the normal-values pictures.
class tst_MeasurementsFeature : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Messages::setResponder(nullptr); }
    void station_data();
    void station();
};

void tst_MeasurementsFeature::station_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("showTab");
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        QTest::addRow("%s/tab shown", b.constData()) << backend << true;
        QTest::addRow("%s/tab hidden", b.constData()) << backend << false;
    }
}

void tst_MeasurementsFeature::station()
{
    QFETCH(bool, showTab);
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, false);
    test::NewStation setup;
    const Result<QString> made = setup.make(db);
    QVERIFY2(made.ok(), qPrintable(made ? QString() : made.error().logText()));
    const QString folder = made.value();
    const QString measurements = folder + QStringLiteral("/测量");
    {
        // Settings and the table file are finished inside this scope, so the file is closed before
        // the station starts.
        TSystemParams settings;
        QVERIFY(settings.LoadFromFile(folder + QStringLiteral("/config.xml")).ok());
        QVERIFY(settings.write(measurementKeys().useTab, showTab).ok());
        QVERIFY(settings.write(stationKeys().toolbarMeasurement, true).ok()); // the tool-bar button "测量"
        QVERIFY(settings.Save().ok());
        QTextDocument table;
        QTextTable *cells = QTextCursor(&table).insertTable(1, 2);
        cells->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("股骨长"));
        cells->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("65mm"));
        QFile file(measurements + QStringLiteral("/产科.rtf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(RtfCodec::fromDocument(table).rtf);
    }

    // Answers Yes whenever Yes is offered. The login answer "m" is queued before start, which
    // waits for it.
    test::MessageRecorder messages{test::MessageRecorder::YesWhenOffered{}};
    test::FakeStationServices fakes;
    MainformServices services = fakes.services();
    Station station;
    StationAssembly assembly(station, services);
    answerLogin(this, QStringLiteral("m"));
    QVERIFY2(assembly.start(folder), qPrintable(messages.texts.join(QLatin1Char('\n'))));
    Tmainform &window = *assembly.window();
    // Waits up to 10 seconds for the first examination to open.
    QTRY_VERIFY_WITH_TIMEOUT(assembly.records().examination()->isOpen(), 10000);
    QCOMPARE(window.rightPanel()->tabs->isTabVisible(RightPanel::Measurement), showTab);

    // The print lock closes the grid, the memo, the items and the grid's bar; the Word
    // table stays as it is.
    const QStringList locked{QStringLiteral("Myce"), QStringLiteral("M_ClData"), QStringLiteral("clVE"),
                             QStringLiteral("cbx_clxm"), QStringLiteral("Btn_clOk"), QStringLiteral("CeLiangBar")};
    QWidget *word = window.findChild<QWidget *>(QStringLiteral("re_Celiang"));
    QVERIFY(word);
    // Locks and then unlocks. Each named control follows the lock both times, while re_Celiang
    // stays enabled.
    for (const bool lock : {true, false}) {
        window.reportControls().setLocked(lock);
        for (const QString &name : locked) {
            QWidget *control = window.findChild<QWidget *>(name);
            QVERIFY2(control, qPrintable(name));
            QVERIFY2(control->isEnabled() == !lock, qPrintable(name));
        }
        QVERIFY(word->isEnabled());
    }

    // "测量" and "测量表格" open the table library; "发送" writes into the current editor.
    CommandRegistry &commands = window.commands();
    QVERIFY(commands.isEnabled(QStringLiteral("TB_CeLiang")));
    commands.trigger(QStringLiteral("N_CeLiangGrid"));
    TCeliangForm *library = shownWindow<TCeliangForm>(window);
    QVERIFY(library);
    library->close();
    commands.trigger(QStringLiteral("TB_CeLiang"));
    // TB_CeLiang shows the same library window that N_CeLiangGrid opened and that was then closed.
    // It lists one table, the 产科.rtf written above.
    QCOMPARE(shownWindow<TCeliangForm>(window), library);
    QCOMPARE(library->tables()->count(), 1);
    QVERIFY(library->showTable(QStringLiteral(" 产科.rtf")).ok());
    ReportEditor *findings = assembly.find<ReportEditorCommands>()->currentEditor();
    QVERIFY(findings);
    findings->setPlainText(QStringLiteral("胎儿:"));
    // The cursor goes to the end so the table lands after "胎儿:". One block on is then inside the
    // sent table, and sending counts as an edit.
    findings->moveCursor(QTextCursor::End);
    library->send();
    QTextCursor inEditor(findings->document());
    inEditor.movePosition(QTextCursor::NextBlock);
    QTextTable *sent = inEditor.currentTable();
    QVERIFY(sent);
    QCOMPARE(sent->columns(), 2);
    QVERIFY(findings->toPlainText().startsWith(QStringLiteral("胎儿:")));
    QVERIFY(findings->toPlainText().contains(QStringLiteral("股骨长")));
    QVERIFY(assembly.records().examination()->unsaved());
    library->close();

    // "测量表格维护" lists the station's grid templates.
    commands.trigger(QStringLiteral("N_CLGridEdit"));
    TCLGridEdit *maintenance = shownWindow<TCLGridEdit>(window);
    QVERIFY(maintenance);
    // At least two templates, 心脏.tab among them, and a loaded template opens in design mode.
    QVERIFY(maintenance->templates()->count() >= 2);
    QVERIFY(maintenance->loadTemplate(QStringLiteral(" 心脏.tab")).ok());
    QVERIFY(maintenance->grid()->gridModel()->designMode());
    maintenance->close();

    // Normal values: the neck vessels' picture is missing until it is there.
    messages.texts.clear();
    // With no picture there, the command reports once, with text ending in 不存在或不是图片. Once the 40 x
    // 30 picture is saved, the same command shows it.
    commands.trigger(QStringLiteral("N_JingBuXueGuan"));
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY(messages.texts.first().endsWith(QStringLiteral("不存在或不是图片")));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    QVERIFY(picture.save(measurements + QStringLiteral("/颈部血管.jpg")));
    commands.trigger(QStringLiteral("N_JingBuXueGuan"));
    TCLnormalForm *normal = shownWindow<TCLnormalForm>(window);
    QVERIFY(normal);
    QCOMPARE(normal->picturePath(), measurements + QStringLiteral("/颈部血管.jpg"));
    normal->close();

    // "使用表格" of a grid template opens its companion picture, and only when it has one.
    auto *page = window.findChild<MeasurementPage *>();
    QVERIFY(page);
    page->reloadGridTemplates();
    // 产科.tab has no 产科.jpg, so no picture form opens; the one opened above was closed. Once 心脏.jpg
    // exists, choosing 心脏.tab opens it, and no further message is added.
    QVERIFY(page->useGridTemplate(QStringLiteral(" 产科.tab")).ok());
    QVERIFY(!shownWindow<TCLnormalForm>(window));
    QVERIFY(picture.save(measurements + QStringLiteral("/心脏.jpg")));
    QVERIFY(page->useGridTemplate(QStringLiteral(" 心脏.tab")).ok());
    QVERIFY(shownWindow<TCLnormalForm>(window));
    QCOMPARE(shownWindow<TCLnormalForm>(window)->picturePath(), measurements + QStringLiteral("/心脏.jpg"));
    QVERIFY(messages.texts.size() == 1);

    assembly.closeWindow();
}

QTEST_MAIN(tst_MeasurementsFeature)
#include "tst_MeasurementsFeature.moc"
