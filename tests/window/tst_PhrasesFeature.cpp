#include "app/Station.h"
#include "app/TSystemParams.h"
#include "records/CurrentExamination.h"
#include "report/CatalogueTab.h"
#include "report/PhraseDemoData.h"
#include "report/PhraseLibraryEditor.h"
#include "report/QuickSymbolPanel.h"
#include "report/ReportEditorMenu.h"
#include "report/ReportEditor.h"
#include "report/SymbolWindow.h"
#include "support/StationLogin.h"
#include "support/DatabaseFixture.h"
#include "support/FakeStationServices.h"
#include "support/MessageRecorder.h"
#include "support/NewStation.h"
#include "window/RightPanel.h"
#include "window/StationAssembly.h"
#include "window/features/records/RecordWiring.h"
#include "window/Tmainform.h"
#include "window/features/editors/ReportEditorCommands.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace sd;
using sd::test::answerLogin;
using sd::test::DatabaseFixture;

namespace {


} // namespace

// The demonstration station as a doctor meets it: the phrase and symbol tabs shown and
// filled from the shared catalogue, the quick panel's symbols and "更多", each going
// into the report editor it belongs to (the current editor for the tabs, the menu
// target for the quick panel and the symbol window).
class tst_PhrasesFeature : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Messages::setResponder(nullptr); }
    void demoStation_data() { DatabaseFixture::addBackendRows(); }
    void demoStation();
};

void tst_PhrasesFeature::demoStation()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, false);
    test::NewStation setup;
    setup.templates = true;
    const Result<QString> made = setup.make(db);
    QVERIFY2(made.ok(), qPrintable(made ? QString() : made.error().logText()));
    const QString folder = made.value();
    QVERIFY(PhraseDemoData::install(db.connection()).ok());
    QVERIFY(PhraseDemoData::writeFiles(folder).ok());
    {
        TSystemParams settings;
        QVERIFY(settings.LoadFromFile(folder + QStringLiteral("/config.xml")).ok());
        QVERIFY(PhraseDemoData::showTabs(settings).ok());
    }

    test::MessageRecorder messages{test::MessageRecorder::YesWhenOffered{}};
    test::FakeStationServices fakes;
    MainformServices services = fakes.services();
    Station station;
    StationAssembly assembly(station, services);
    answerLogin(this, QStringLiteral("m"));
    QVERIFY2(assembly.start(folder), qPrintable(messages.texts.join(QLatin1Char('\n'))));
    Tmainform &window = *assembly.window();
    QTRY_VERIFY_WITH_TIMEOUT(assembly.records().examination()->isOpen(), 10000);

    RightPanel &panel = *window.rightPanel();
    QVERIFY(panel.tabs->isTabVisible(RightPanel::CommonPhrases));
    QVERIFY(panel.tabs->isTabVisible(RightPanel::Symbols));
    auto *phrases = panel.page(RightPanel::CommonPhrases)->findChild<CatalogueTab *>();
    auto *symbols = panel.page(RightPanel::Symbols)->findChild<CatalogueTab *>();
    QVERIFY(phrases && symbols);
    QCOMPARE(phrases->classes().size(), 4);

    ReportEditorCommands *commands = assembly.find<ReportEditorCommands>();
    QVERIFY(commands);
    ReportEditor *findings = commands->currentEditor();
    QVERIFY(findings);
    QCOMPARE(findings->role(), ReportEditor::Role::Findings);
    findings->clear();

    // A phrase of "通用" goes into the current editor.
    panel.select(RightPanel::CommonPhrases);
    phrases->selectClass(QStringLiteral("通用"));
    QCOMPARE(phrases->grid()->rowCount(), 2);
    phrases->useEntry(1);
    QCOMPARE(findings->toPlainText(), QStringLiteral("请结合临床。"));

    // The demo symbol "cm2" with its superscript, at the caret.
    panel.select(RightPanel::Symbols);
    symbols->selectClass(QStringLiteral("单位"));
    symbols->selectEntry(0);
    symbols->use();
    QCOMPARE(findings->toPlainText(), QStringLiteral("请结合临床。cm2"));
    QTextCursor raised(findings->document());
    raised.setPosition(findings->toPlainText().size());
    QCOMPARE(raised.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);

    // The quick panel beside the report inserts into the menu target (r_t at start).
    QVERIFY(!window.quickPanel()->isHidden());
    auto *quick = window.quickPanel()->findChild<QuickSymbolPanel *>();
    QVERIFY(quick);
    QCOMPARE(commands->menuTarget(), 0);
    QTest::mouseClick(quick->labels().at(11), Qt::LeftButton);
    QVERIFY(findings->toPlainText().endsWith(QStringLiteral("mmHg")));

    // "更多" opens "插入特殊符号" over the station's symbol files.
    QTest::mouseClick(quick->moreButton(), Qt::LeftButton);
    TteshuForm *more = window.findChild<TteshuForm *>();
    QVERIFY(more);
    QVERIFY(more->isVisible());
    more->pages()->setCurrentIndex(5);
    QCOMPARE(more->grid()->item(0, 0)->text(), QStringLiteral("mmHg"));
    more->selectCell(0, 3);
    more->confirm();
    QVERIFY(findings->toPlainText().endsWith(QStringLiteral("mmHg次/分")));

    // "打开智能词库" of the editors' menu opens the library with its phrases counted.
    commands->menu()->action(ReportEditorMenu::Command::OpenPhraseLibrary)->trigger();
    auto *library = window.findChild<Teditcikuform *>();
    QVERIFY(library);
    QCOMPARE(library->countText(), QStringLiteral("当前词库中词条总数为:  %1").arg(PhraseDemoData::libraryPhrases().size()));
    library->close();

    assembly.closeWindow();
}

QTEST_MAIN(tst_PhrasesFeature)
#include "tst_PhrasesFeature.moc"
