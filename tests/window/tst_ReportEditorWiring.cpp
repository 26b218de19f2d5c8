/*
 * Checks how ReportEditorWiring places the findings and impression editors, moves them between the
 * capture page and the report page, saves and shows their text through the record lifecycle, and
 * takes template insertions. Database tests build an EditorStation whose open() connects to the
 * fixture's database, writes the station files, loads the number rule, and builds a
 * RecordLifecycle before joining the wiring to it. A record is then created, typed into, and saved
 * with SaveRecord, and the patient row is read back with column(). Template tests feed a
 * FakeTemplateRepository into a TemplateFeature and call joinTemplates before inserting.
 */
#include "app/DbConnection.h"
#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/SqlStatement.h"
#include "app/TSystemParams.h"
#include "window/CapturePage.h"
#include "window/features/editors/ReportEditorWiring.h"
#include "records/CurrentExamination.h"
#include "records/ExaminationNumbers.h"
#include "records/RecordLifecycle.h"
#include "capture/PrintImageBox.h"
#include "report/ReportEditor.h"
#include "report/TemplateFeature.h"
#include "report/TemplateInserter.h"
#include "report/TemplateTreePanel.h"
#include "support/RecordHookPart.h"
#include "support/DatabaseFixture.h"
#include "support/RecordStationFiles.h"
#include "support/FakeTemplateRepository.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// A station on a fresh database: settings, user, room, the record lifecycle, and the
// capture page "新病人" with the page "填写报告" beside it, holding the wired editors.
struct EditorStation
{
    // Members are built in declaration order and destroyed in reverse, so lifecycle comes after
    // the connection, log, user and numbers it points to, and editors is destroyed before the
    // pages and action it was built on.
    QTemporaryDir folder;
    TSystemParams settings;
    RunLog log;
    TLoginQX user;
    DbConnection connection;
    std::unique_ptr<ExaminationNumbers> numbers;
    CurrentExamination examination;
    std::unique_ptr<RecordLifecycle> lifecycle;
    test::RecordHookPart part;
    // Stands in for the patient form: the part's readForm and showForm lambdas read and write this
    // value, so tests set fields here before a save.
    PatientRecord form;
    QTabWidget pages;
    // Both pages are owned by the pages tab widget once added; these pointers only reach into it.
    CapturePage *capturePage = nullptr;
    QWidget *reportPage = nullptr;
    QAction switchAction{QStringLiteral("报告页面")};
    std::unique_ptr<ReportEditorWiring> editors;

    // Returns the first failing Status, so a test's QVERIFY2 prints why the station could not be
    // built.
    Status open(const DbLink &link)
    {
        if (Status opened = connection.open(link); !opened)
            return opened;
        // Written before ExaminationNumbers is made, because its number rule is loaded right after
        // from the settings and the connection.
        if (Status written = test::writeRecordStationFiles(folder.path(), settings); !written)
            return written;
        numbers = std::make_unique<ExaminationNumbers>(settings, connection);
        if (Status rule = numbers->LoadNumberRule(); !rule)
            return rule;
        user.name = QStringLiteral("张医生");
        user.number = QStringLiteral("7");
        // Both rights are set on the user the record context points to.
        user.B_DengJi = true;
        user.B_EditReport = true;
        RecordContext context;
        context.main = &connection;
        context.log = &log;
        context.user = &user;
        context.numbers = numbers.get();
        context.roomName = QStringLiteral("超声一室");
        context.stationFolder = folder.path();
        context.roots.localImagePath = folder.filePath(QStringLiteral("images"));
        context.roots.localVideoPath = folder.filePath(QStringLiteral("videos"));
        // The context is moved in, and examination is shared with the wiring below, which reads
        // its unsaved mark.
        lifecycle = std::make_unique<RecordLifecycle>(std::move(context), examination);
        lifecycle->addPart(&part);
        // The lambdas capture this, so the station must stay where it is for as long as lifecycle
        // lives.
        part.readForm = [this] { return form; };
        part.showForm = [this](const PatientRecord &shown) { form = shown; };
        part.reportFormat = [] { return QStringLiteral("a4.fr3"); };

        capturePage = new CapturePage;
        pages.addTab(capturePage, QStringLiteral("新病人"));
        reportPage = new QWidget;
        reportPage->setObjectName(QStringLiteral("ts_WriteReport"));
        pages.addTab(reportPage, QStringLiteral("填写报告"));
        // The action is passed as the report-page switch, so triggering it moves the editors.
        editors = std::make_unique<ReportEditorWiring>(*capturePage, reportPage, &switchAction);
        editors->joinRecord(*lifecycle, examination);
        // Shown so that setFocus in typeInto can give the editors keyboard focus before keys are
        // sent.
        pages.show();
        return {};
    }
};

// Reads one column of the patient row by id. A failed query or a missing row yields "<no row>"
// rather than an empty string, so a QCOMPARE failure shows that the row itself was not found.
QString column(DbConnection &db, qlonglong id, const QString &name)
{
    SqlStatement select(db, QStringLiteral("column"), QStringLiteral("SELECT * FROM patient WHERE id = :id"));
    select.bind(QStringLiteral("id"), id);
    if (!select.exec() || !select.next())
        return QStringLiteral("<no row>");
    return select.value(name).toString();
}

// Focus is set first so that the simulated key presses go through the editor's normal input path,
// which is the path that marks the record edited.
void typeInto(ReportEditor *editor, const QString &text)
{
    editor->setFocus();
    QTest::keyClicks(editor, text);
}

} // namespace

// Qt Test suite for the editor wiring, with each database case repeated for every backend row that
// DatabaseFixture adds.
class tst_ReportEditorWiring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // "病例保存" (the shown record keeps its unsaved mark after a save) is answered "是".
        Messages::setResponder([](const Messages::Request &request) {
            // Buttons is a flag set: any prompt that offers Yes is answered Yes, and any other
            // prompt is answered Ok.
            return request.buttons & Messages::Yes ? Messages::Yes : Messages::Ok;
        });
    }
    // Clears the responder so that an answer set for one test is not left in place for later
    // tests.
    void cleanup() { Messages::setResponder(nullptr); }

    void editorsOnBottomPagesAndReportPage();
    void typedTextSavedAndShownAgain_data() { DatabaseFixture::addBackendRows(); }
    void typedTextSavedAndShownAgain();
    void deleteEnterDropsTrailingBlankLinesOnSave_data();
    void deleteEnterDropsTrailingBlankLinesOnSave();
    void rtfBytesEscapesWideCharacters();
    void writeShowsFindingsAndNormalPartsListTheRecord_data() { DatabaseFixture::addBackendRows(); }
    void writeShowsFindingsAndNormalPartsListTheRecord();
    void templateInsertionLandsInFindings_data();
    void templateInsertionLandsInFindings();
};

// Needs no database: it only checks where the editors sit and how the switch action reparents
// them.
void tst_ReportEditorWiring::editorsOnBottomPagesAndReportPage()
{
    QTabWidget pages;
    auto *capturePage = new CapturePage;
    pages.addTab(capturePage, QStringLiteral("新病人"));
    auto *reportPage = new QWidget;
    pages.addTab(reportPage, QStringLiteral("填写报告"));
    QAction action(QStringLiteral("报告页面"));
    ReportEditorWiring wiring(*capturePage, reportPage, &action);
    // Both editors are looked up by object name as children of the capture page, which shows the
    // wiring put them there.
    auto *findings = capturePage->findChild<ReportEditor *>(QStringLiteral("r_t"));
    auto *impression = capturePage->findChild<ReportEditor *>(QStringLiteral("r_bgts"));
    QVERIFY(findings && impression);
    QCOMPARE(findings->accessibleName(), QStringLiteral("超声表现"));
    QCOMPARE(impression->accessibleName(), QStringLiteral("超声提示"));
    QCOMPARE(findings->parentWidget()->objectName(), QStringLiteral("ts_SuoJian"));
    QCOMPARE(impression->parentWidget()->objectName(), QStringLiteral("ts_TiShi"));

    // "报告页面" moves both to "填写报告" and back; the caption follows.
    action.trigger();
    // reportLayout() reports the state that the action toggles, and the caption and the current
    // tab follow it.
    QVERIFY(wiring.reportLayout());
    QCOMPARE(findings->parentWidget()->objectName(), QStringLiteral("ReportFindingsHost"));
    QCOMPARE(impression->parentWidget()->objectName(), QStringLiteral("ReportImpressionHost"));
    QCOMPARE(action.text(), QStringLiteral("显示视频"));
    QCOMPARE(pages.currentWidget(), reportPage);
    // The print-image boxes come along, so that pictures can be dropped while writing.
    for (PrintImageBox *box : capturePage->printImages)
        QCOMPARE(box->parentWidget()->objectName(), QStringLiteral("ReportPrintImagesHost"));
    // A second trigger undoes the first: the editors and the print-image boxes return to the
    // capture page, and the caption goes back.
    action.trigger();
    QCOMPARE(findings->parentWidget()->objectName(), QStringLiteral("ts_SuoJian"));
    for (PrintImageBox *box : capturePage->printImages)
        QCOMPARE(box->parentWidget(), capturePage);
    QCOMPARE(action.text(), QStringLiteral("报告页面"));
    QCOMPARE(pages.currentWidget(), capturePage);
}

// Runs once per backend row: type, save, check the plain and RTF columns, then clear, reopen and
// fall back to plain text.
void tst_ReportEditorWiring::typedTextSavedAndShownAgain()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    EditorStation station;
    const Status opened = station.open(fixture.link());
    QVERIFY2(opened.ok(), opened.ok() ? "" : qPrintable(opened.error().logText()));
    Result<qlonglong> id = station.lifecycle->CreateRecord();
    QVERIFY2(id.ok(), id.ok() ? "" : qPrintable(id.error().logText()));
    QVERIFY(!station.examination.unsaved());
    station.form.name = QStringLiteral("王五");

    ReportEditor *findings = station.editors->findings();
    ReportEditor *impression = station.editors->impression();
    typeInto(findings, QStringLiteral("liver normal"));
    QVERIFY(station.examination.unsaved()); // a keystroke marks the record edited
    // insertAtCaret is checked together with the typed text: the plain text must hold both, joined
    // with no break between them.
    findings->insertAtCaret(QStringLiteral("，肝脏大小正常"));
    typeInto(impression, QStringLiteral("no finding"));
    const QString findingsPlain = findings->plainText();
    QVERIFY(findingsPlain.contains(QStringLiteral("liver normal，肝脏大小正常")));
    const QString impressionPlain = impression->plainText();

    const Status saved = station.lifecycle->SaveRecord();
    QVERIFY2(saved.ok(), saved.ok() ? "" : qPrintable(saved.error().logText()));
    DbConnection &db = fixture.connection();
    // Plain text is read before the save and compared with the stored columns, so any change made
    // on the way to the database fails here.
    QCOMPARE(column(db, id.value(), QStringLiteral("jinchasuojian")), findingsPlain);
    QCOMPARE(column(db, id.value(), QStringLiteral("jianchajielun")), impressionPlain);
    const QString findingsRtf = column(db, id.value(), QStringLiteral("rtf_suoJian"));
    const QString impressionRtf = column(db, id.value(), QStringLiteral("rtf_jieLun"));
    QVERIFY2(findingsRtf.startsWith(QStringLiteral("{\\rtf")), qPrintable(findingsRtf.left(40)));
    QVERIFY(impressionRtf.startsWith(QStringLiteral("{\\rtf")));
    QVERIFY(!findingsRtf.contains(QStringLiteral("肝"))); // escaped in the RTF column

    // A new record clears both editors; reopening the first shows the stored texts.
    Result<qlonglong> second = station.lifecycle->CreateRecord();
    QVERIFY(second.ok());
    QVERIFY(findings->plainText().isEmpty());
    QVERIFY(impression->plainText().isEmpty());
    // Opening the saved id must refill both editors from its row.
    QVERIFY(station.lifecycle->OpenRecord(id.value()).ok());
    QCOMPARE(findings->plainText(), findingsPlain);
    QCOMPARE(impression->plainText(), impressionPlain);
    // Showing stored texts is no edit.
    QVERIFY(!station.examination.unsaved());
    // A round trip of readTexts into showTexts must leave the unsaved mark clear, like a load
    // does.
    station.editors->showTexts(station.editors->readTexts());
    QVERIFY(!station.examination.unsaved());

    // A row that holds only the plain text (older records) shows that text.
    SqlStatement update(db, QStringLiteral("plain only"),
                        QStringLiteral("UPDATE patient SET rtf_suoJian = :rtf WHERE id = :id"));
    // The empty string empties rtf_suoJian but leaves the plain column as it was.
    update.bind(QStringLiteral("rtf"), QString());
    update.bind(QStringLiteral("id"), id.value());
    QVERIFY(update.exec());
    // The second record is opened in between so that opening the first again has to read the
    // changed row.
    QVERIFY(station.lifecycle->OpenRecord(second.value()).ok());
    QVERIFY(station.lifecycle->OpenRecord(id.value()).ok());
    QCOMPARE(findings->plainText(), findingsPlain);
}

void tst_ReportEditorWiring::rtfBytesEscapesWideCharacters()
{
    // Text that is already plain ASCII RTF passes through byte for byte.
    QCOMPARE(ReportEditorWiring::rtfBytes(QStringLiteral("{\\rtf1 a}")), QByteArray("{\\rtf1 a}"));
    // 肝 is U+809D: above 0x7FFF, so RTF writes it as a negative number.
    QCOMPARE(ReportEditorWiring::rtfBytes(QStringLiteral("x肝é")), QByteArray("x\\u-32611?\\u233?"));
}

// Adds one row per backend and case, with the backend name in front of the row name. The stored
// values use CRLF between lines.
void tst_ReportEditorWiring::deleteEnterDropsTrailingBlankLinesOnSave_data()
{
    QTest::addColumn<bool>("deleteEnter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        // "DeleteEnter" on did nothing: the blank lines were stored.
        QTest::addRow("%s/ignored: on, blank lines dropped", b.constData())
            << true << QStringLiteral("A\n\n  \n") << QStringLiteral("A");
        // A text that is only blanks keeps its spaces: only trailing blank lines after text are
        // dropped.
        QTest::addRow("%s/on, a single blank line kept", b.constData()) << true << QStringLiteral("  ") << QStringLiteral("  ");
        QTest::addRow("%s/on, inner blank line kept", b.constData())
            << true << QStringLiteral("A\n\nB\n") << QStringLiteral("A\r\n\r\nB");
        QTest::addRow("%s/off, blank lines stored", b.constData())
            << false << QStringLiteral("A\n\n  ") << QStringLiteral("A\r\n\r\n  ");
    }
}

void tst_ReportEditorWiring::deleteEnterDropsTrailingBlankLinesOnSave()
{
    QFETCH(bool, deleteEnter);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    EditorStation station;
    const Status opened = station.open(fixture.link());
    QVERIFY2(opened.ok(), opened.ok() ? "" : qPrintable(opened.error().logText()));
    // Set before the record is created, so the option is in force for the whole typing and save.
    station.editors->setDropTrailingBlankLines(deleteEnter);
    Result<qlonglong> id = station.lifecycle->CreateRecord();
    QVERIFY2(id.ok(), id.ok() ? "" : qPrintable(id.error().logText()));
    station.form.name = QStringLiteral("王五");

    // Typed as the user types: Return for each line break.
    for (ReportEditor *editor : {station.editors->findings(), station.editors->impression()}) {
        editor->setFocus();
        // Each \n in the row is sent as a Return key press and every other character as a typed
        // key, so the editor builds its own paragraphs.
        for (const QChar c : typed) {
            if (c == QLatin1Char('\n'))
                QTest::keyClick(editor, Qt::Key_Return);
            else
                QTest::keyClicks(editor, QString(c));
        }
    }
    const Status saved = station.lifecycle->SaveRecord();
    QVERIFY2(saved.ok(), saved.ok() ? "" : qPrintable(saved.error().logText()));
    DbConnection &db = fixture.connection();
    QCOMPARE(column(db, id.value(), QStringLiteral("jinchasuojian")), stored);
    // The same text went into both editors, so both columns must match the same expected value.
    QCOMPARE(column(db, id.value(), QStringLiteral("jianchajielun")), stored);
    // The stored RTF holds as many paragraphs as the plain text has lines.
    const QString rtf = column(db, id.value(), QStringLiteral("rtf_suoJian"));
    // (paragraph ends only: "\\pard" resets the paragraph's format)
    QCOMPARE(rtf.count(QRegularExpression(QStringLiteral("\\\\par(?![a-z])"))), stored.count(QStringLiteral("\r\n")) + 1);
    // Dropping the lines is part of the save: the record is not marked edited by it.
    QVERIFY(!station.examination.unsaved());
}

// Checks two links made by joinTemplates: insertion switches the lower pages to findings, and the
// normal-parts button lists the record's parts.
void tst_ReportEditorWiring::writeShowsFindingsAndNormalPartsListTheRecord()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    EditorStation station;
    const Status opened = station.open(fixture.link());
    QVERIFY2(opened.ok(), opened.ok() ? "" : qPrintable(opened.error().logText()));
    Result<qlonglong> id = station.lifecycle->CreateRecord();
    QVERIFY2(id.ok(), id.ok() ? "" : qPrintable(id.error().logText()));
    // Two comma-separated parts; the list below must show them in this same order.
    station.form.jianchapart = QStringLiteral("肝脏,胆囊");

    QWidget templateTab;
    test::FakeTemplateRepository repository;
    // add takes a parent id, with 0 for the top level, and returns the new id; the template goes
    // under this folder.
    const int folderZid = repository.add(0, QStringLiteral("腹部"));
    const int zid = repository.add(folderZid, QStringLiteral("肝脏"), QStringLiteral("肝脏形态正常"), QStringLiteral("未见异常"));
    TemplateFeature templates(&station.settings, &templateTab, 620);
    templates.setRepository(&repository);
    station.editors->joinTemplates(templates);

    // After "写入报告" the lower page control shows "所见" (it showed "提示").
    QTabWidget *bottom = station.capturePage->bottomPages;
    // The impression tab is selected first so that the switch to ts_SuoJian can be seen.
    bottom->setCurrentWidget(bottom->findChild<QWidget *>(QStringLiteral("ts_TiShi")));
    QVERIFY(templates.inserter()->insertTemplate(zid));
    QCOMPARE(station.editors->findings()->plainText(), QStringLiteral("肝脏形态正常"));
    QCOMPARE(bottom->currentWidget()->objectName(), QStringLiteral("ts_SuoJian"));

    // "正常部位" lists the record's parts, all checked (the list was always empty).
    templates.panel()->findChild<QPushButton *>(QStringLiteral("BTN_NormalParts"))->click();
    auto *parts = templates.panel()->findChild<QListWidget *>(QStringLiteral("CLB_NormalParts"));
    QVERIFY(parts);
    QStringList listed;
    // Each listed item must also be checked, not only present.
    for (int row = 0; row < parts->count(); ++row) {
        listed.append(parts->item(row)->text());
        QCOMPARE(parts->item(row)->checkState(), Qt::Checked);
    }
    QCOMPARE(listed, (QStringList{QStringLiteral("肝脏"), QStringLiteral("胆囊")}));
}

void tst_ReportEditorWiring::templateInsertionLandsInFindings_data()
{
    QTest::addColumn<QString>("findingsText");
    QTest::addColumn<QString>("impressionText");
    QTest::newRow("rtf with raw CJK") << QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 SimSun;}}\\f0 肝脏形态正常\\par}")
                                      << QStringLiteral("{\\rtf1\\ansi 未见异常\\par}");
    QTest::newRow("rtf with escapes") << QStringLiteral("{\\rtf1\\ansi\\uc1 \\u32925?\\u33039?\\u24418?\\u24577?\\u27491?\\u24120?\\par}")
                                      << QStringLiteral("{\\rtf1\\ansi\\uc1 \\u26410?\\u35265?\\u24322?\\u24120?}");
    QTest::newRow("plain") << QStringLiteral("肝脏形态正常") << QStringLiteral("未见异常");
}

void tst_ReportEditorWiring::templateInsertionLandsInFindings()
{
    QFETCH(QString, findingsText);
    QFETCH(QString, impressionText);
    QTemporaryDir folder;
    TSystemParams settings;
    // A minimal config file is written because settings must load without error before
    // TemplateFeature is given them.
    const QString config = folder.filePath(QStringLiteral("config.xml"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config/>\n");
    file.close();
    QVERIFY(settings.LoadFromFile(config).ok());

    QTabWidget pages;
    auto *capturePage = new CapturePage;
    pages.addTab(capturePage, QStringLiteral("新病人"));
    QWidget templateTab;
    // No report page or action is passed, since this test never switches layout.
    ReportEditorWiring wiring(*capturePage, nullptr, nullptr);
    test::FakeTemplateRepository repository;
    const int folderZid = repository.add(0, QStringLiteral("腹部"));
    const int zid = repository.add(folderZid, QStringLiteral("肝脏"), findingsText, impressionText);
    {
        TemplateFeature templates(&settings, &templateTab, 620);
        templates.setRepository(&repository);
        wiring.joinTemplates(templates);
        // The editor starts with text, so the check that follows is that the template text is
        // present.
        wiring.findings()->setPlainText(QStringLiteral("旧"));
        QVERIFY(templates.inserter()->insertTemplate(zid));
    }
    QVERIFY2(wiring.findings()->plainText().contains(QStringLiteral("肝脏形态正常")),
             qPrintable(wiring.findings()->plainText()));
    // No RTF control words may leak into the visible text.
    QVERIFY(!wiring.findings()->plainText().contains(QStringLiteral("rtf")));
    QVERIFY2(wiring.impression()->plainText().contains(QStringLiteral("未见异常")),
             qPrintable(wiring.impression()->plainText()));
}

// Generates main for the suite; the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(tst_ReportEditorWiring)
#include "tst_ReportEditorWiring.moc"
