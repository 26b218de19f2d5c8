/*
 * Tests the template inserter without a GUI. It reads templates from a fake repository, shows
 * findings and impression with each bracket group replaced by its first alternative, lets a click
 * pick a group, applies a chosen alternative and writes the result into two report documents. Its
 * show, close and written signals stand in for the window, so the tests watch them with
 * QSignalSpy. init seeds the report documents with "原所见" and "X" so each test can see whether they
 * were touched.
 */
#include "report/TemplateInserter.h"

#include "app/TSystemParams.h"
#include "report/ChoiceMarkup.h"
#include "report/TemplateSettings.h"
#include "support/FakeTemplateRepository.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

using namespace sd;

class tst_TemplateInserter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void choosingAnAlternativeReachesTheReport();
    void withoutShowWindowTheTemplateIsWrittenAtOnce();
    void insertionStartsANewGroupList();
    void nothingIsInsertedFor_data();
    void nothingIsInsertedFor();
    void impressionOnlyAppendLeavesFindings();
    void rtfTextGoesThroughTheReader();
    void normalParts_data();
    void normalParts();

private:
    TSystemParams m_params;
    std::unique_ptr<TemplateSettings> m_settings;
    // Non-owning alias of m_ownedRepository; init replaces both before every test.
    test::FakeTemplateRepository *m_repository = nullptr;
    std::unique_ptr<test::FakeTemplateRepository> m_ownedRepository;
    QTextDocument m_findings;
    QTextDocument m_impression;
};

void tst_TemplateInserter::init()
{
    QVERIFY(m_params.LoadFromText(QStringLiteral("<config/>")).ok());
    m_settings = std::make_unique<TemplateSettings>(&m_params);
    m_ownedRepository = std::make_unique<test::FakeTemplateRepository>();
    m_repository = m_ownedRepository.get();
    // Known starting texts show both whether a report document was left alone and where appended
    // text lands.
    m_findings.setPlainText(QStringLiteral("原所见"));
    m_impression.setPlainText(QStringLiteral("X"));
}

void tst_TemplateInserter::choosingAnAlternativeReachesTheReport()
{
    QVERIFY(m_settings->setShowWindow(true).ok());
    const int zid = m_repository->add(0, QStringLiteral("肝脏正常"), QStringLiteral("肝脏[大小正常|增大|缩小]，回声均匀"),
                                      QStringLiteral("肝脏未见异常"));
    TemplateInserter inserter(m_repository, m_settings.get());
    inserter.setReportDocuments(&m_findings, &m_impression);
    QSignalSpy shown(&inserter, &TemplateInserter::windowShowRequested);
    QSignalSpy closed(&inserter, &TemplateInserter::windowCloseRequested);

    // With the window on, the template goes into the window documents only; the report still reads
    // 原所见.
    QVERIFY(inserter.insertTemplate(zid));
    QCOMPARE(shown.count(), 1);
    QCOMPARE(closed.count(), 0); // "显示窗口" keeps the window open
    QCOMPARE(inserter.windowFindings()->toPlainText(), QStringLiteral("肝脏大小正常，回声均匀"));
    QCOMPARE(m_findings.toPlainText(), QStringLiteral("原所见"));

    // Position 3 lies inside 大小正常, and the returned cursor selects the whole choice word around
    // it.
    const QTextCursor run = inserter.clickChoice(inserter.windowFindings(), 3);
    QCOMPARE(run.selectedText(), QStringLiteral("大小正常"));
    QCOMPARE(inserter.alternatives(),
             (QStringList{QStringLiteral("大小正常"), QStringLiteral("增大"), QStringLiteral("缩小")}));
    inserter.applyAlternative(QStringLiteral("增大"));
    QCOMPARE(inserter.windowFindings()->toPlainText(), QStringLiteral("肝脏增大，回声均匀"));

    inserter.writeToReport();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(m_findings.toPlainText(), QStringLiteral("肝脏增大，回声均匀"));
    QCOMPARE(m_impression.toPlainText(), QStringLiteral("肝脏未见异常"));
    // The choice look stays in the template window.
    QTextCharFormat format;
    // In the report, 肝 is at 0, 脏 at 1 and 增 at 2, so position 2 is the written alternative; its
    // format must not be the choice format.
    QVERIFY(ChoiceMarkup::formatAt(&m_findings, 2, &format));
    QVERIFY(!ChoiceMarkup::isChoiceFormat(format));
}

void tst_TemplateInserter::withoutShowWindowTheTemplateIsWrittenAtOnce()
{
    const int zid = m_repository->add(0, QStringLiteral("胆囊"), QStringLiteral("胆囊[正常|增大]"), QStringLiteral("胆囊未见异常"));
    TemplateInserter inserter(m_repository, m_settings.get());
    inserter.setReportDocuments(&m_findings, &m_impression);
    QSignalSpy closed(&inserter, &TemplateInserter::windowCloseRequested);
    QSignalSpy written(&inserter, &TemplateInserter::reportWritten);
    QVERIFY(inserter.insertTemplate(zid));
    // Without the window setting, insertTemplate writes at once, requests a close and emits
    // reportWritten exactly once, using the first alternative 正常.
    QCOMPARE(closed.count(), 1);
    QCOMPARE(written.count(), 1);
    QCOMPARE(m_findings.toPlainText(), QStringLiteral("胆囊正常"));
    QCOMPARE(m_impression.toPlainText(), QStringLiteral("胆囊未见异常"));
}

void tst_TemplateInserter::insertionStartsANewGroupList()
{
    QVERIFY(m_settings->setShowWindow(true).ok());
    TemplateInserter inserter(m_repository, m_settings.get());
    inserter.showTexts(QStringLiteral("[左|右]肾[未见分离|分离]"), QStringLiteral("[左|右]肾结石"));
    // Only two groups are listed, although [左|右] occurs in both texts.
    QCOMPARE(inserter.choiceGroups(), (QStringList{QStringLiteral("[左|右]"), QStringLiteral("[未见分离|分离]")}));
    // Position 0 of the impression is inside [左|右], so the last choice becomes its shown word 左.
    inserter.clickChoice(inserter.windowImpression(), 0);
    QCOMPARE(inserter.lastChoice(), QStringLiteral("左"));

    // Showing new texts restarts the group list and clears the last choice and the alternatives.
    inserter.showTexts(QStringLiteral("[低|高]回声"), QString());
    QCOMPARE(inserter.choiceGroups(), QStringList{QStringLiteral("[低|高]")});
    QVERIFY(inserter.lastChoice().isEmpty());
    QVERIFY(inserter.alternatives().isEmpty());
}

void tst_TemplateInserter::nothingIsInsertedFor_data()
{
    QTest::addColumn<int>("zid");
    QTest::addColumn<bool>("failing");

    // The rows rely on the fake repository numbering the two nodes added in the test as 1 and 2: 1
    // is the folder 肝脏 with no texts, 99 does not exist, and 2 is a real template read while the
    // repository fails.
    QTest::newRow("folder node") << 1 << false;
    QTest::newRow("unknown zid") << 99 << false;
    QTest::newRow("lost connection") << 2 << true;
}

void tst_TemplateInserter::nothingIsInsertedFor()
{
    QFETCH(int, zid);
    QFETCH(bool, failing);

    m_repository->add(0, QStringLiteral("肝脏"));
    m_repository->add(1, QStringLiteral("脂肪肝"), QStringLiteral("f"), QStringLiteral("i"));
    m_repository->setFailing(failing);
    TemplateInserter inserter(m_repository, m_settings.get());
    inserter.setReportDocuments(&m_findings, &m_impression);
    QSignalSpy shown(&inserter, &TemplateInserter::windowShowRequested);
    QVERIFY(!inserter.insertTemplate(zid));
    QCOMPARE(shown.count(), 0);
    QCOMPARE(m_findings.toPlainText(), QStringLiteral("原所见"));
    QCOMPARE(m_impression.toPlainText(), QStringLiteral("X"));
}

void tst_TemplateInserter::impressionOnlyAppendLeavesFindings()
{
    // Append mode with impression-only: the impression 脾[大|明显增大] resolves to 脾大 and is added after
    // a blank line, giving "X\n\n脾大", while the findings stay as they were.
    QVERIFY(m_settings->setAppendMode(true).ok());
    const int zid = m_repository->add(0, QStringLiteral("脾大"), QStringLiteral("脾脏增大"), QStringLiteral("脾[大|明显增大]"));
    TemplateInserter inserter(m_repository, m_settings.get());
    inserter.setReportDocuments(&m_findings, &m_impression);
    QSignalSpy flag(&inserter, &TemplateInserter::impressionOnlyChanged);
    inserter.setImpressionOnly(true);
    QCOMPARE(flag.count(), 1);
    QVERIFY(inserter.insertTemplate(zid));
    QCOMPARE(m_impression.toPlainText(), QStringLiteral("X\n\n脾大"));
    QCOMPARE(m_findings.toPlainText(), QStringLiteral("原所见"));
}

void tst_TemplateInserter::rtfTextGoesThroughTheReader()
{
    QVERIFY(m_settings->setShowWindow(true).ok());
    TemplateInserter inserter(m_repository, m_settings.get());
    QStringList read;
    // The reader gets the raw RTF and fills the document; returning true reports that the read
    // succeeded.
    inserter.setRichTextReader([&read](const QString &rtf, QTextDocument *document) {
        read.append(rtf);
        document->setHtml(QStringLiteral("<b>肝[增大|缩小]</b>"));
        return true;
    });
    // Only the findings text is RTF and passes through the reader. The HTML it produces still has
    // its group resolved to 增大, and the plain impression resolves to "plain a".
    inserter.showTexts(QStringLiteral("{\\rtf1\\ansi 肝}"), QStringLiteral("plain [a|b]"));
    QCOMPARE(read, QStringList{QStringLiteral("{\\rtf1\\ansi 肝}")});
    QCOMPARE(inserter.windowFindings()->toPlainText(), QStringLiteral("肝增大"));
    QCOMPARE(inserter.windowImpression()->toPlainText(), QStringLiteral("plain a"));
}

void tst_TemplateInserter::normalParts_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("findings");

    // Parts are written in list order, each default template followed by a newline, with groups
    // showing their first alternative.
    QTest::newRow("two parts in list order") << QStringList{QStringLiteral("胆囊"), QStringLiteral("肝脏")} << true
                                             << QStringLiteral("胆囊正常\n肝脏大小正常\n");
    QTest::newRow("part without default contributes nothing")
        << QStringList{QStringLiteral("脾脏"), QStringLiteral("肝脏")} << true << QStringLiteral("肝脏大小正常\n");
    QTest::newRow("blank DefaultMod counts as none") << QStringList{QStringLiteral("胰腺")} << false << QString();
    QTest::newRow("no part has a default") << QStringList{QStringLiteral("脾脏"), QStringLiteral("乳腺")} << false
                                           << QString();
    QTest::newRow("default names a missing template") << QStringList{QStringLiteral("双肾")} << false << QString();
}

void tst_TemplateInserter::normalParts()
{
    QFETCH(QStringList, parts);
    QFETCH(bool, shown);
    QFETCH(QString, findings);

    // The defaults cover each case: an id as text, an id padded with spaces, -1, blanks, and 77,
    // for which no template exists.
    const int liver = m_repository->add(0, QStringLiteral("肝脏正常"), QStringLiteral("肝脏[大小正常|增大]"), QStringLiteral("肝"));
    const int gall = m_repository->add(0, QStringLiteral("胆囊正常"), QStringLiteral("胆囊正常"), QStringLiteral("胆"));
    m_repository->setDefault(QStringLiteral("肝脏"), QString::number(liver));
    m_repository->setDefault(QStringLiteral("胆囊"), QStringLiteral(" %1 ").arg(gall));
    m_repository->setDefault(QStringLiteral("脾脏"), QStringLiteral("-1"));
    m_repository->setDefault(QStringLiteral("胰腺"), QStringLiteral("  "));
    m_repository->setDefault(QStringLiteral("双肾"), QStringLiteral("77"));

    // The shortcut keeps the window open whatever "显示窗口" says.
    TemplateInserter inserter(m_repository, m_settings.get());
    inserter.setReportDocuments(&m_findings, &m_impression);
    QSignalSpy closed(&inserter, &TemplateInserter::windowCloseRequested);
    // insertNormalParts returns whether anything was shown, and it never requests a close.
    QCOMPARE(inserter.insertNormalParts(parts), shown);
    QCOMPARE(closed.count(), 0);
    QCOMPARE(m_findings.toPlainText(), QStringLiteral("原所见"));
    if (shown)
        QCOMPARE(inserter.windowFindings()->toPlainText(), findings);
}

QTEST_GUILESS_MAIN(tst_TemplateInserter)
#include "tst_TemplateInserter.moc"
