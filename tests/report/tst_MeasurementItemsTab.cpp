/*
 * Tests the tab that lists a measurement group's items for value entry and lets authorised users
 * add items. A catalogue in a test database supplies groups and items. The tab presets each item's
 * first usual value, hands the values on through `confirmed` when the OK button is clicked, and
 * then empties them. The test injects an edit guard, a text prompt and a `Messages` responder in
 * place of real dialogs; `cleanup()` removes the responder after each test.
 */
#include "report/MeasurementItemsTab.h"

#include "app/Messages.h"
#include "support/DatabaseFixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

using Values = QList<QPair<QString, QString>>;

class tst_MeasurementItemsTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Resets the global message responder so one test's automatic answer does not carry into the
    // next.
    void cleanup() { Messages::setResponder(nullptr); }
    // Supplies the database backend rows, so the test runs once for each backend the fixture
    // offers.
    void groupFillsEditorAndConfirmEmptiesIt_data() { DatabaseFixture::addBackendRows(); }
    void groupFillsEditorAndConfirmEmptiesIt();
    void changesNeedTheRight_data() { DatabaseFixture::addBackendRows(); }
    void changesNeedTheRight();
};

// A group's items in order, each preset with its first usual value; "确定" hands the
// values on and empties them.
void tst_MeasurementItemsTab::groupFillsEditorAndConfirmEmptiesIt()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    MeasurementCatalogue catalogue(fixture.connection());
    // An item name holds its unit in braces, and its usual values are separated by semicolons; the
    // first, 45, becomes the preset.
    QVERIFY(catalogue.add(QStringLiteral("心脏"), QStringLiteral("左室内径{mm}"), QStringLiteral("45;50")).ok());
    QVERIFY(catalogue.add(QStringLiteral("心脏"), QStringLiteral("右室内径{mm}"), QString()).ok());
    MeasurementItemsTab tab;
    tab.setCatalogue(&catalogue);
    tab.reloadGroups();
    tab.groups()->setCurrentText(QStringLiteral("心脏"));
    // An item with no usual values starts with an empty value.
    QCOMPARE(tab.values(), (Values{{QStringLiteral("左室内径{mm}"), QStringLiteral("45")}, {QStringLiteral("右室内径{mm}"), QString()}}));
    QSignalSpy confirmed(&tab, &MeasurementItemsTab::confirmed);
    tab.okButton()->click();
    QCOMPARE(confirmed.count(), 1);
    // The unit is taken out of the braces and placed after the value, and the item with no value
    // is left out of the line.
    QCOMPARE(appendMeasurementLine(QString(), confirmed.at(0).at(0).value<Values>()), QStringLiteral("左室内径:45mm"));
    // After confirming, the values are emptied for the next entry.
    QCOMPARE(tab.values().at(0).second, QString());
    // Groups added by another station appear when the tab is shown again.
    QVERIFY(catalogue.add(QStringLiteral("肝脏"), QStringLiteral("斜径"), QString()).ok());
    tab.reloadGroups();
    QVERIFY(tab.groups()->findText(QStringLiteral("肝脏")) >= 0);
    // Reloading keeps the group that was selected.
    QCOMPARE(tab.groups()->currentText(), QStringLiteral("心脏"));
}

// Without the right nothing is asked and nothing changes; with it the item is added
// last, with its usual values.
void tst_MeasurementItemsTab::changesNeedTheRight()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    MeasurementCatalogue catalogue(fixture.connection());
    QVERIFY(catalogue.add(QStringLiteral("心脏"), QStringLiteral("左室内径{mm}"), QString()).ok());
    MeasurementItemsTab tab;
    tab.setCatalogue(&catalogue);
    bool allowed = false;
    // The guard is read on every attempt, so flipping `allowed` later changes the outcome without
    // setting it again.
    tab.setEditGuard([&allowed] { return allowed; });
    QStringList asked;
    tab.setPrompt([&asked](const QString &title, const QString &, bool) -> std::optional<QString> {
        asked.append(title.trimmed());
        // The prompt whose title names the candidate entries gets the usual values; every other
        // prompt gets the new item's name.
        return title.contains(QStringLiteral("词条")) ? QStringLiteral("20;22") : QStringLiteral("右室内径{mm}");
    });
    // Every confirmation question is answered Yes.
    Messages::setResponder([](const Messages::Request &) { return Messages::Yes; });
    tab.reloadGroups();
    tab.groups()->setCurrentText(QStringLiteral("心脏"));
    tab.addItem();
    // Without the right, addItem returns before any prompt.
    QVERIFY(asked.isEmpty());
    QCOMPARE(catalogue.items(QStringLiteral("心脏")).value().size(), 1);

    allowed = true;
    tab.addItem();
    // The titles are trimmed before they are recorded, so padding in the real titles does not
    // matter.
    QCOMPARE(asked, (QStringList{QStringLiteral("增加"), QStringLiteral("增加候选词条")}));
    const QList<MeasurementItem> items = catalogue.items(QStringLiteral("心脏")).value();
    QCOMPARE(items.last().name, QStringLiteral("右室内径{mm}"));
    // The new item comes after the one existing item, as order 2.
    QCOMPARE(items.last().order, 2);
    // The first of its usual values, 20, is preset in the tab.
    QCOMPARE(tab.values().last(), (QPair<QString, QString>{QStringLiteral("右室内径{mm}"), QStringLiteral("20")}));
}

QTEST_MAIN(tst_MeasurementItemsTab)
#include "tst_MeasurementItemsTab.moc"
