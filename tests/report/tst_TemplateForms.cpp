/*
 * Drives the template windows over a fake repository and two report documents: the template window
 * and its choice pop-up, the tree panel, and the feature that places the panel on a sub-tab. init
 * rebuilds settings, inserter and window from an empty config before each test, and cleanup
 * destroys the window before the inserter it was given. The tests click choice words in the
 * template editor, pick alternatives by mouse or keyboard, write into the report, and check that
 * checkboxes stay in step between panel and window. They also check the impression-only caption
 * colour, the normal-parts list, and the panel's place on the general sub-tab.
 */
#include "app/TSystemParams.h"
#include "report/TSelectForm.h"
#include "report/TemplateFeature.h"
#include "report/TemplateInserter.h"
#include "report/TemplateSettings.h"
#include "report/TemplateTree.h"
#include "report/TemplateTreePanel.h"
#include "report/Tmodform.h"
#include "support/FakeTemplateRepository.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QWindow>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

using namespace sd;

class tst_TemplateForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pickAnAlternativeAndWrite();
    void popupTakesTheKeyboard_data();
    void popupTakesTheKeyboard();
    void minimisingKeepsTheTemplate_data();
    void minimisingKeepsTheTemplate();
    void panelShowsSortedTreeAndInsertsOnDoubleClick();
    void appendBoxesStayInStep();
    void impressionOnlyCaptionReadable_data();
    void impressionOnlyCaptionReadable();
    void normalPartsPanelListsTheRecordsParts();
    void featureSitsOnTheGeneralSubTab();

private:
    // Returns a screen point inside the character that starts at position, so a click there lands
    // within that character.
    QPoint pointOf(QTextEdit *editor, int position);

    TSystemParams m_params;
    // Rebuilt by init for every test because the inserter and window keep pointers to it.
    std::unique_ptr<TemplateSettings> m_settings;
    test::FakeTemplateRepository m_repository;
    std::unique_ptr<TemplateInserter> m_inserter;
    std::unique_ptr<Tmodform> m_window;
    // The report documents the inserter writes into; they live as long as the test object and are
    // cleared in init.
    QTextDocument m_findings;
    QTextDocument m_impression;
};

void tst_TemplateForms::init()
{
    // An empty config leaves "显示窗口" and append mode at their defaults, so tests that need the
    // window turn it on themselves.
    QVERIFY(m_params.LoadFromText(QStringLiteral("<config/>")).ok());
    m_settings = std::make_unique<TemplateSettings>(&m_params);
    // A fresh repository drops any templates added by the previous test.
    m_repository = test::FakeTemplateRepository();
    m_inserter = std::make_unique<TemplateInserter>(&m_repository, m_settings.get());
    m_inserter->setReportDocuments(&m_findings, &m_impression);
    m_window = std::make_unique<Tmodform>(m_inserter.get(), m_settings.get(), 620);
    m_findings.clear();
    m_impression.clear();
}

void tst_TemplateForms::cleanup()
{
    // The window is destroyed first because it was built with a pointer to the inserter.
    m_window.reset();
    m_inserter.reset();
}

QPoint tst_TemplateForms::pointOf(QTextEdit *editor, int position)
{
    QTextCursor cursor(editor->document());
    cursor.setPosition(position);
    // The two-pixel shift moves off the caret boundary into the character. For example, position 3
    // in "肝脏大小正常" is 小, inside the word 大小正常 that spans positions 2 to 5.
    return editor->cursorRect(cursor).center() + QPoint(2, 0);
}

void tst_TemplateForms::pickAnAlternativeAndWrite()
{
    QVERIFY(m_settings->setShowWindow(true).ok());
    // The bracket group is shown as its first alternative, so the editor holds 大小正常 where the
    // brackets were.
    m_inserter->showTexts(QStringLiteral("肝脏[大小正常|增大|缩小]，回声均匀"), QStringLiteral("肝脏未见异常"));
    QVERIFY(m_window->isVisible());
    QTextEdit *editor = m_window->findChild<QTextEdit *>(QStringLiteral("Rich_SJ"));
    QVERIFY(editor);
    QCOMPARE(editor->toPlainText(), QStringLiteral("肝脏大小正常，回声均匀"));

    // Position 3 falls inside 大小正常, so the click opens the pop-up for that group.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, pointOf(editor, 3));
    TSelectForm *select = m_window->selectForm();
    QVERIFY(select->isVisible());
    QVERIFY(select->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(select->windowType(), Qt::Popup); // a pop-up has the keyboard while open
    QCOMPARE(select->entries(), (QStringList{QStringLiteral("大小正常"), QStringLiteral("增大"), QStringLiteral("缩小")}));
    // The height grows with the entry count: three entries at itemHeight each, plus a fixed 50.
    QCOMPARE(select->height(), 3 * TSelectForm::itemHeight + 50);

    auto *list = select->findChild<QListWidget *>(QStringLiteral("ListBox1"));
    // Row 1 with Return picks 增大, replaces the shown word and closes the pop-up.
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!select->isVisible());
    QCOMPARE(editor->toPlainText(), QStringLiteral("肝脏增大，回声均匀"));

    // Writing copies both texts into the report documents, hides the window and stores its width
    // in the settings.
    m_window->findChild<QPushButton *>(QStringLiteral("BTN_Write"))->click();
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_findings.toPlainText(), QStringLiteral("肝脏增大，回声均匀"));
    QCOMPARE(m_impression.toPlainText(), QStringLiteral("肝脏未见异常"));
    QCOMPARE(m_settings->windowWidth(), m_window->width());
}

void tst_TemplateForms::popupTakesTheKeyboard_data()
{
    // Each row lists the keys sent to whichever window holds focus once the pop-up is open, and
    // the findings text expected afterwards.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("expected");
    // Return reached the template editor and replaced the choice word with a line break.
    QTest::newRow("line break: Return") << QList<int>{Qt::Key_Return} << QStringLiteral("肝脏大小正常，回声均匀");
    QTest::newRow("line break: Down, Return") << QList<int>{Qt::Key_Down, Qt::Key_Return}
                                              << QStringLiteral("肝脏增大，回声均匀");
    QTest::newRow("line break: Down, Down, Enter") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter}
                                                   << QStringLiteral("肝脏缩小，回声均匀");
    // Escape after Down keeps the alternative reached with Down instead of returning to 大小正常.
    QTest::newRow("Down, Esc") << QList<int>{Qt::Key_Down, Qt::Key_Escape} << QStringLiteral("肝脏增大，回声均匀");
}

void tst_TemplateForms::popupTakesTheKeyboard()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, expected);
    QVERIFY(m_settings->setShowWindow(true).ok());
    m_inserter->showTexts(QStringLiteral("肝脏[大小正常|增大|缩小]，回声均匀"), QStringLiteral("肝脏未见异常"));
    // The window is made active and waited on so the pop-up opens from an active window.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto *editor = m_window->findChild<QTextEdit *>(QStringLiteral("Rich_SJ"));
    editor->setFocus();
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, pointOf(editor, 3));
    TSelectForm *select = m_window->selectForm();
    QVERIFY(select->isVisible());
    // The window system leaves its focus on the window that had it: without a window
    // manager a newly shown window is not given the keyboard. Keys go where the window
    // system sends them, not to the list.
    m_window->activateWindow();
    QCoreApplication::processEvents();
    QWindow *focused = QGuiApplication::focusWindow();
    QVERIFY(focused);
    for (const int key : keys)
        QTest::keyClick(focused, Qt::Key(key));
    QVERIFY(!select->isVisible());
    QCOMPARE(editor->toPlainText(), expected);
    // A single block shows that no key put a line break into the editor.
    QCOMPARE(editor->document()->blockCount(), 1);
    // Closed, the pop-up gives the keyboard back to the editor.
    QTRY_COMPARE(QApplication::focusWidget(), editor);
}

void tst_TemplateForms::minimisingKeepsTheTemplate_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("kept");
    QTest::newRow("cleared: minimised") << QStringLiteral("minimise") << true;
    // Closing the window or pressing BTN_Return empties both editors, while minimising keeps them.
    QTest::newRow("closed") << QStringLiteral("close") << false;
    QTest::newRow("返回") << QStringLiteral("return") << false;
}

void tst_TemplateForms::minimisingKeepsTheTemplate()
{
    QFETCH(QString, how);
    QFETCH(bool, kept);
    QVERIFY(m_settings->setShowWindow(true).ok());
    m_inserter->showTexts(QStringLiteral("肝脏[大小正常|增大|缩小]，回声均匀"), QStringLiteral("肝脏未见异常"));
    QVERIFY(m_window->isVisible());
    // Waiting for exposure makes showMinimized act on a window that is already on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto *findings = m_window->findChild<QTextEdit *>(QStringLiteral("Rich_SJ"));
    auto *impression = m_window->findChild<QTextEdit *>(QStringLiteral("Rich_TS"));
    if (how == QStringLiteral("minimise"))
        m_window->showMinimized();
    else if (how == QStringLiteral("close"))
        m_window->close();
    else
        m_window->findChild<QPushButton *>(QStringLiteral("BTN_Return"))->click();
    QCOMPARE(findings->toPlainText(), kept ? QStringLiteral("肝脏大小正常，回声均匀") : QString());
    QCOMPARE(impression->toPlainText(), kept ? QStringLiteral("肝脏未见异常") : QString());
    if (!kept)
        return;
    // Restored, the choice words still work; closing then clears the window.
    m_window->showNormal();
    QTest::mouseClick(findings->viewport(), Qt::LeftButton, {}, pointOf(findings, 3));
    QCOMPARE(m_window->selectForm()->entries(),
             (QStringList{QStringLiteral("大小正常"), QStringLiteral("增大"), QStringLiteral("缩小")}));
    m_window->close();
    QVERIFY(findings->toPlainText().isEmpty());
}

void tst_TemplateForms::panelShowsSortedTreeAndInsertsOnDoubleClick()
{
    // add returns the new node's id; 0 as parent makes a top-level node, and the kidney id makes
    // 肾结石 its child.
    const int kidney = m_repository.add(0, QStringLiteral("肾"));
    m_repository.add(0, QStringLiteral("脾"));
    m_repository.add(0, QStringLiteral("肝"));
    m_repository.add(kidney, QStringLiteral("肾结石"), QStringLiteral("[左|右]肾结石"), QStringLiteral("[左|右]肾结石"));
    TemplateTree tree(&m_repository);
    TemplateTreePanel panel(&tree, m_inserter.get(), m_settings.get(), m_window.get());
    panel.LoadTemplateRoots();
    QTreeWidget *view = panel.findChild<QTreeWidget *>(QStringLiteral("TreeView_mod"));
    // The roots were added as 肾, 脾, 肝 but are listed with 肝 first and 肾 last, so the panel sorts
    // them rather than keeping insert order.
    QCOMPARE(view->topLevelItemCount(), 3);
    QCOMPARE(view->topLevelItem(0)->text(0), QStringLiteral("肝"));
    QCOMPARE(view->topLevelItem(2)->text(0), QStringLiteral("肾"));

    view->setCurrentItem(view->topLevelItem(2));
    QCOMPARE(view->topLevelItem(2)->childCount(), 1);
    QTreeWidgetItem *stone = view->topLevelItem(2)->child(0);
    // Emitting the signal directly avoids needing the child's on-screen geometry.
    Q_EMIT view->itemDoubleClicked(stone, 0);
    // "显示窗口" is off: written at once, the window does not stay.
    QVERIFY(!m_window->isVisible());
    // The first alternatives fill the group, so [左|右]肾结石 is written as 左肾结石.
    QCOMPARE(m_findings.toPlainText(), QStringLiteral("左肾结石"));
}

void tst_TemplateForms::appendBoxesStayInStep()
{
    TemplateTree tree(&m_repository);
    TemplateTreePanel panel(&tree, m_inserter.get(), m_settings.get(), m_window.get());
    auto *tabBox = panel.findChild<QCheckBox *>(QStringLiteral("CB_ModInsertAddToLast"));
    auto *windowBox = m_window->findChild<QCheckBox *>(QStringLiteral("CB_ModAppend"));
    // Each box drives the other and the append setting, checked in both directions.
    tabBox->setChecked(true);
    QVERIFY(windowBox->isChecked());
    QVERIFY(m_settings->appendMode());
    windowBox->setChecked(false);
    QVERIFY(!tabBox->isChecked());
    QVERIFY(!m_settings->appendMode());

    auto *impressionOnly = panel.findChild<QCheckBox *>(QStringLiteral("CB_OnlyZhenDuan"));
    // The impression-only flag is shared: setting it on the inserter ticks the panel box, and
    // unticking the box clears the flag.
    m_inserter->setImpressionOnly(true);
    QVERIFY(impressionOnly->isChecked());
    impressionOnly->setChecked(false);
    QVERIFY(!m_inserter->impressionOnly());
}

void tst_TemplateForms::impressionOnlyCaptionReadable_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("unreadable: off, white on the light theme") << false;
    QTest::newRow("on, red") << true;
}

void tst_TemplateForms::impressionOnlyCaptionReadable()
{
    QFETCH(bool, on);
    TemplateTree tree(&m_repository);
    TemplateTreePanel panel(&tree, m_inserter.get(), m_settings.get(), m_window.get());
    auto *box = panel.findChild<QCheckBox *>(QStringLiteral("CB_OnlyZhenDuan"));
    // Setting the opposite value first forces a real change, so the caption colour is always set
    // by the change path, even when on is false.
    m_inserter->setImpressionOnly(!on);
    m_inserter->setImpressionOnly(on);
    panel.show();
    // Polishing applies the style before the palette is read.
    box->ensurePolished();
    const QColor caption = box->palette().color(QPalette::WindowText);
    const QColor background = panel.palette().color(QPalette::Window);
    if (on) {
        QCOMPARE(caption.rgb(), QColor(255, 0, 0).rgb());
        return;
    }
    // Off, the caption is the theme's text colour: it stands out from the background.
    QCOMPARE(caption.rgb(), QApplication::palette(box).color(QPalette::WindowText).rgb());
    // Lightness runs from 0 to 1, so a gap above 0.4 keeps the caption readable on the panel
    // background.
    QVERIFY2(std::abs(caption.lightnessF() - background.lightnessF()) > 0.4,
             qPrintable(caption.name() + QStringLiteral(" on ") + background.name()));
}

void tst_TemplateForms::normalPartsPanelListsTheRecordsParts()
{
    const int liver = m_repository.add(0, QStringLiteral("肝脏正常"), QStringLiteral("肝脏[大小正常|增大]"), QStringLiteral("肝"));
    // The part name 肝脏 is mapped to the template id as a decimal string.
    m_repository.setDefault(QStringLiteral("肝脏"), QString::number(liver));
    TemplateTree tree(&m_repository);
    TemplateTreePanel panel(&tree, m_inserter.get(), m_settings.get(), m_window.get());
    // The part text is split on "|", giving the two entries 肝脏 and 胆囊 counted at 498.
    panel.setPartTextSource([] { return QStringLiteral("肝脏|胆囊"); });
    panel.show();
    panel.findChild<QPushButton *>(QStringLiteral("BTN_NormalParts"))->click();
    auto *parts = panel.findChild<QListWidget *>(QStringLiteral("CLB_NormalParts"));
    QCOMPARE(parts->count(), 2);
    QCOMPARE(parts->item(1)->checkState(), Qt::Checked);
    // OK opens the template window with the default template of each ticked part, each followed by
    // a newline, and leaves the report empty until written.
    panel.findChild<QPushButton *>(QStringLiteral("BTN_NormalOk"))->click();
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->findChild<QTextEdit *>(QStringLiteral("Rich_SJ"))->toPlainText(), QStringLiteral("肝脏大小正常\n"));
    QVERIFY(m_findings.isEmpty());
}

void tst_TemplateForms::featureSitsOnTheGeneralSubTab()
{
    m_repository.add(0, QStringLiteral("肝脏"));
    QWidget tab;
    TemplateFeature feature(&m_params, &tab, 620);
    auto *subTabs = tab.findChild<QTabWidget *>(QStringLiteral("PageControl_MoBan"));
    QVERIFY(subTabs);
    // The general sub-tab is first and holds the feature's panel.
    QCOMPARE(subTabs->tabText(0), QStringLiteral("通用"));
    QCOMPARE(subTabs->widget(0), feature.panel());
    // Without a template connection the tree stays empty.
    QCOMPARE(feature.panel()->treeView()->topLevelItemCount(), 0);
    // Attaching a repository reloads the tree, which then shows the one root added at 508.
    feature.setRepository(&m_repository);
    QCOMPARE(feature.panel()->treeView()->topLevelItemCount(), 1);
}

QTEST_MAIN(tst_TemplateForms)
#include "tst_TemplateForms.moc"
