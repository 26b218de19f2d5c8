/*
 * Tests the three part windows over a PartCatalogue on a fresh SQLite database seeded with 肝脏, 胆囊
 * and 脾脏. Tjianchapartform is the selection dialog, TRepairButSortForm the order window and
 * TFixJianChaForm the maintenance grid. Fixture opens the database, builds the catalogue on its
 * connection and adds the parts, keeping their zids in the order they were added. names() reads
 * the catalogue back, so each test can compare what a window stored. The widgets are found by
 * object name and driven through check states, clicks and cell text. An edit guard that returns
 * false must stop each window from changing the catalogue.
 */
#include "app/TSystemParams.h"
#include "report/ExamPartKeys.h"
#include "report/PartCatalogue.h"
#include "support/DatabaseFixture.h"
#include "support/MessageRecorder.h"
#include "window/features/parts/TFixJianChaForm.h"
#include "window/features/parts/TRepairButSortForm.h"
#include "window/features/parts/Tjianchapartform.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;
using sd::test::MessageRecorder;

namespace {

// The leading spaces are part of the text that the refusals are compared against.
const QString refusedText = QStringLiteral("    您没有权限来执行此操作！");

// The part list 肝脏 (0.1), 胆囊 (0.2), 脾脏 (35.5) on a fresh SQLite database (the
// catalogue's statements are tested on both back ends in tst_PartCatalogue).
struct Fixture
{
    DatabaseFixture database;
    // Built only after the database opens, because it needs the open connection.
    std::unique_ptr<PartCatalogue> catalogue;
    // The zids in insertion order: index 0 is 肝脏, 1 is 胆囊 and 2 is 脾脏.
    QList<int> zids;

    // Returns false at the first failing step, so the tests' QVERIFY(open()) covers the whole
    // seeding.
    bool open()
    {
        if (!database.open(QStringLiteral("sqlite")))
            return false;
        catalogue = std::make_unique<PartCatalogue>(database.connection());
        int index = 0;
        for (const auto &[name, fee] : {std::pair{"肝脏", "0.1"}, std::pair{"胆囊", "0.2"}, std::pair{"脾脏", "35.5"}}) {
            ExamPart part;
            part.name = QString::fromUtf8(name);
            part.fee = *Money::parse(QString::fromLatin1(fee));
            // Display indexes 1, 2 and 3 give the catalogue order 肝脏, 胆囊, 脾脏, which the later
            // tests rely on.
            part.displayIndex = ++index;
            const Result<int> zid = catalogue->addPart(part);
            if (!zid)
                return false;
            zids.append(zid.value());
        }
        return true;
    }
    QStringList names() const
    {
        QStringList list;
        const QList<ExamPart> parts = catalogue->parts().value();
        for (const ExamPart &part : parts)
            list.append(part.name);
        return list;
    }
};

// Ticks or unticks the part's box as a click does.
void click(QListWidget *list, const QString &name, bool ticked)
{
    // QVERIFY inside this void helper only returns from the helper; the caller's next comparison
    // then fails.
    const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    found.first()->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

} // namespace

class tst_PartForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dialogShowsTicksInTickOrder();
    void dialogTicksLastCombination();
    void catalogueChangesNeedTheEditRight();
    void orderWindowStoresTheShownOrder();
    void maintenanceGridSavesChangedRows();
};

// Ticking 肝脏 then 胆囊 shows "肝脏|胆囊" and the exact fee; opened again on that text the
// same boxes are ticked and the text is the same.
void tst_PartForms::dialogShowsTicksInTickOrder()
{
    Fixture fixture;
    QVERIFY(fixture.open());
    MessageRecorder messages;
    TSystemParams settings;
    Tjianchapartform dialog(*fixture.catalogue, settings);
    // An empty text and false as the last argument: nothing is ticked and the last combination is
    // not applied.
    dialog.prepare(QString(), {}, false);
    auto *parts = dialog.findChild<QListWidget *>(QStringLiteral("bwlist"));
    auto *text = dialog.findChild<QLineEdit *>(QStringLiteral("bwedit"));
    auto *fee = dialog.findChild<QLineEdit *>(QStringLiteral("feeedit"));
    QVERIFY(parts && text && fee);
    QCOMPARE(parts->count(), 3);
    click(parts, QStringLiteral("胆囊"), true);
    click(parts, QStringLiteral("肝脏"), true);
    // The text follows the order of ticking, not the list order. Unticking and re-ticking 胆囊 moves
    // it to the end, giving "肝脏|胆囊".
    QCOMPARE(text->text(), QStringLiteral("胆囊|肝脏"));
    click(parts, QStringLiteral("胆囊"), false);
    click(parts, QStringLiteral("胆囊"), true);
    QCOMPARE(text->text(), QStringLiteral("肝脏|胆囊"));
    // 0.1 + 0.2 must show exactly "0.30", with no floating-point remainder.
    QCOMPARE(fee->text(), QStringLiteral("0.30"));
    // The descriptors start at the defaults of "/config/默认".
    QCOMPARE(dialog.choice().descriptors.method, QStringLiteral("彩色多谱勒"));

    // Reopening on the dialog's own text must tick the same boxes and rebuild the same text.
    dialog.prepare(dialog.choice().selection.text(), {}, false);
    QCOMPARE(text->text(), QStringLiteral("肝脏|胆囊"));
    QCOMPARE(parts->findItems(QStringLiteral("胆囊"), Qt::MatchExactly).first()->checkState(), Qt::Checked);
    QCOMPARE(parts->findItems(QStringLiteral("脾脏"), Qt::MatchExactly).first()->checkState(), Qt::Unchecked);
    QPushButton *reset = dialog.findChild<QPushButton *>(QStringLiteral("btn_reset"));
    QVERIFY(reset);
    // Reset clears both the text and the fee, which shows as "0.00".
    reset->click();
    QCOMPARE(text->text(), QString());
    QCOMPARE(fee->text(), QStringLiteral("0.00"));
}

// A record made by the combined new-record command starts with the last combination;
// the combination list does not offer that row.
void tst_PartForms::dialogTicksLastCombination()
{
    Fixture fixture;
    QVERIFY(fixture.open());
    // The last combination is saved as 脾脏 then 肝脏, yet the dialog below shows "肝脏|脾脏".
    QVERIFY(fixture.catalogue->saveLastCombination({fixture.zids.at(2), fixture.zids.at(0)}, Money()));
    // A named combination of 肝脏 and 胆囊. The combo box offers only this one, not the last
    // combination.
    QVERIFY(fixture.catalogue->addCombination({0, QStringLiteral("腹部常规"), {fixture.zids.at(0), fixture.zids.at(1)}, Money()}));
    MessageRecorder messages;
    TSystemParams settings;
    Tjianchapartform dialog(*fixture.catalogue, settings);
    // true as the last argument makes the dialog start with the saved last combination ticked.
    dialog.prepare(QString(), {}, true);
    QCOMPARE(dialog.selection().text(), QStringLiteral("肝脏|脾脏"));
    auto *combinations = dialog.findChild<QComboBox *>(QStringLiteral("zuhecombox"));
    QVERIFY(combinations);
    QCOMPARE(combinations->count(), 1);
    QCOMPARE(combinations->itemText(0), QStringLiteral("腹部常规"));
    // Emits the combo box's activated signal as a user's choice would; the selection becomes that
    // combination's parts.
    QVERIFY(QMetaObject::invokeMethod(combinations, "activated", Q_ARG(int, 0)));
    QCOMPARE(dialog.selection().text(), QStringLiteral("肝脏|胆囊"));
}

// Without the edit right no window changes the shared part list.
void tst_PartForms::catalogueChangesNeedTheEditRight()
{
    Fixture fixture;
    QVERIFY(fixture.open());
    TSystemParams settings;
    MessageRecorder messages;
    // Stands in for a missing right: it shows the refusal message and returns false.
    auto refuse = [] {
        Messages::information(refusedText, QStringLiteral("权限管理"));
        return false;
    };
    Tjianchapartform dialog(*fixture.catalogue, settings);
    dialog.setEditGuard(refuse);
    dialog.prepare(QString(), {}, false);
    dialog.findChild<QLineEdit *>(QStringLiteral("edt_PartName"))->setText(QStringLiteral("甲状腺"));
    dialog.findChild<QPushButton *>(QStringLiteral("btn_AddPart"))->click();

    TRepairButSortForm order(*fixture.catalogue);
    order.setEditGuard(refuse);
    order.reload();
    order.reverse();
    QVERIFY(!order.store());

    TFixJianChaForm maintenance(*fixture.catalogue);
    maintenance.setEditGuard(refuse);
    maintenance.reload();
    // Column 2 of the grid holds the fee, as the maintenance test below confirms.
    maintenance.grid()->item(0, 2)->setText(QStringLiteral("99"));
    QVERIFY(!maintenance.saveGrid());

    // Exactly one refusal per window, and the part names and the first fee stay unchanged.
    QCOMPARE(messages.texts, (QStringList{refusedText, refusedText, refusedText}));
    QCOMPARE(fixture.names(), (QStringList{QStringLiteral("肝脏"), QStringLiteral("胆囊"), QStringLiteral("脾脏")}));
    QCOMPARE(fixture.catalogue->parts().value().at(0).fee.toText(), QStringLiteral("0.10"));
}

void tst_PartForms::orderWindowStoresTheShownOrder()
{
    Fixture fixture;
    QVERIFY(fixture.open());
    MessageRecorder messages;
    TRepairButSortForm order(*fixture.catalogue);
    order.reload();
    // Before any change, the shown order matches the catalogue order.
    QCOMPARE(order.shownOrder(), fixture.names());
    order.reverse();
    // A drag of 肝脏 (now last) to the top.
    QListWidget *list = order.list();
    // After reverse() the order is 脾脏, 胆囊, 肝脏; moving row 2 to row 0 acts as a drag and gives 肝脏,
    // 脾脏, 胆囊.
    list->insertItem(0, list->takeItem(2));
    QCOMPARE(order.shownOrder(), (QStringList{QStringLiteral("肝脏"), QStringLiteral("脾脏"), QStringLiteral("胆囊")}));
    // store() writes the shown order, which the catalogue then returns.
    QVERIFY(order.store());
    QCOMPARE(fixture.names(), order.shownOrder());
}

// Cells edited in the grid are written by "保存"; a fee that is no number is refused
// before anything is written.
void tst_PartForms::maintenanceGridSavesChangedRows()
{
    Fixture fixture;
    QVERIFY(fixture.open());
    MessageRecorder messages;
    TFixJianChaForm maintenance(*fixture.catalogue);
    maintenance.reload();
    QTableWidget *grid = maintenance.grid();
    QCOMPARE(grid->rowCount(), 3);
    grid->item(0, 2)->setText(QStringLiteral("12.35"));
    grid->item(1, 3)->setText(QStringLiteral("A02"));
    grid->item(2, 2)->setText(QStringLiteral("三十"));
    // "三十" is not a number, so the whole save is refused with a message naming the part. Row 0's
    // valid fee edit is not written either.
    QVERIFY(!maintenance.saveGrid());
    QCOMPARE(messages.texts, QStringList{QStringLiteral("脾脏: 费用必须是数字!")});
    QCOMPARE(fixture.catalogue->parts().value().at(0).fee.toText(), QStringLiteral("0.10"));
    grid->item(2, 2)->setText(QStringLiteral("30"));
    // Once the fee is a number, all three edits are written. "30" reads back as "30.00" and column
    // 3 is stored as icode.
    QVERIFY(maintenance.saveGrid());
    const QList<ExamPart> parts = fixture.catalogue->parts().value();
    QCOMPARE(parts.at(0).fee.toText(), QStringLiteral("12.35"));
    QCOMPARE(parts.at(1).icode, QStringLiteral("A02"));
    QCOMPARE(parts.at(2).fee.toText(), QStringLiteral("30.00"));

    // One part from the edits.
    grid->selectRow(1);
    // Selecting a row fills edt_Part with that part's name; changePart renames it and keeps its
    // icode A02.
    QCOMPARE(maintenance.findChild<QLineEdit *>(QStringLiteral("edt_Part"))->text(), QStringLiteral("胆囊"));
    maintenance.findChild<QLineEdit *>(QStringLiteral("edt_Part"))->setText(QStringLiteral("胆囊及胆道"));
    QVERIFY(maintenance.changePart());
    QCOMPARE(fixture.names().at(1), QStringLiteral("胆囊及胆道"));
    QCOMPARE(fixture.catalogue->parts().value().at(1).icode, QStringLiteral("A02"));
}

QTEST_MAIN(tst_PartForms)
#include "tst_PartForms.moc"
