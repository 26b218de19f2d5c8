// The window's commands by id: one rule per command over the state, several controls
// per command, rules of features that are gone, and the report controls of the print lock.
#include "window/CommandRegistry.h"
#include "window/ReportControls.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace sd;

class tst_CommandRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rulesFollowTheState_data()
    {
        QTest::addColumn<bool>("recordOpen");
        QTest::addColumn<bool>("saveOffered");
        QTest::addColumn<bool>("previewEnabled");
        QTest::addColumn<bool>("saveEnabled");
        QTest::newRow("no record") << false << false << false << false;
        QTest::newRow("record just created") << true << false << true << false;
        QTest::newRow("record edited") << true << true << true << true;
        // "获取管理权限" offers the save without a shown record.
        QTest::newRow("save offered, no record") << false << true << false << true;
    }
    void rulesFollowTheState()
    {
        QFETCH(bool, recordOpen);
        QFETCH(bool, saveOffered);
        QFETCH(bool, previewEnabled);
        QFETCH(bool, saveEnabled);
        CommandRegistry commands;
        QAction *preview = commands.declare(QStringLiteral("TB_PrintPreview"), QStringLiteral("打印预览"), Rules::recordOpen());
        QAction *save = commands.declare(QStringLiteral("TB_Save"), QStringLiteral("保存"), Rules::saveOffered());
        QAction *fileSave = commands.addControl(QStringLiteral("TB_Save"), QStringLiteral("N_FileSave"));
        commands.update([&](CommandState &state) {
            state.recordOpen = recordOpen;
            state.saveOffered = saveOffered;
        });
        QCOMPARE(preview->isEnabled(), previewEnabled);
        QCOMPARE(save->isEnabled(), saveEnabled);
        QCOMPARE(fileSave->isEnabled(), saveEnabled);
    }

    void secondControlRunsTheCommand()
    {
        CommandRegistry commands;
        commands.declare(QStringLiteral("TB_CapImage"), QStringLiteral("前台采集"));
        QAction *menuItem = commands.addControl(QStringLiteral("TB_CapImage"), QStringLiteral("N_CapImage"), QStringLiteral("采集图像"));
        int runs = 0;
        commands.onTriggered(QStringLiteral("TB_CapImage"), this, [&runs] { ++runs; });
        QCOMPARE(menuItem->objectName(), QStringLiteral("N_CapImage"));
        QCOMPARE(menuItem->text(), QStringLiteral("采集图像"));
        QCOMPARE(commands.action(QStringLiteral("N_CapImage")), menuItem);
        menuItem->trigger();
        commands.action(QStringLiteral("TB_CapImage"))->trigger();
        QCOMPARE(runs, 2);
        // Hidden by a setting: every control goes, and nothing runs.
        commands.setVisible(QStringLiteral("TB_CapImage"), false);
        QVERIFY(!menuItem->isVisible());
        commands.trigger(QStringLiteral("TB_CapImage"));
        QCOMPARE(runs, 2);
    }

    void featureTakesOverAnAbsentCommand()
    {
        CommandRegistry commands;
        QAction *shown = commands.declare(QStringLiteral("TB_Record"), QStringLiteral("视频录像"), Rules::never());
        commands.update([](CommandState &state) { state.recordOpen = true; });
        QVERIFY(!shown->isEnabled());
        // The feature declares the same id: the same control, its own rule.
        QAction *taken = commands.declare(QStringLiteral("TB_Record"), QStringLiteral("视频录像"), Rules::recordOpen());
        QCOMPARE(taken, shown);
        QVERIFY(shown->isEnabled());
    }

    void ruleOfAFeatureThatIsGone()
    {
        CommandRegistry commands;
        auto owner = std::make_unique<QObject>();
        bool folderKnown = true;
        QAction *capture = commands.declare(
            QStringLiteral("TB_CapImage"), QStringLiteral("前台采集"), [&folderKnown](const CommandState &) { return folderKnown; },
            owner.get());
        QVERIFY(capture->isEnabled());
        folderKnown = false;
        commands.refresh();
        QVERIFY(!capture->isEnabled());
        folderKnown = true;
        owner.reset();
        commands.refresh(); // the rule is not asked any more
        QVERIFY(!capture->isEnabled());
    }

    void placesFollowTheirRule()
    {
        CommandRegistry commands;
        QList<bool> applied;
        commands.declarePlace(QStringLiteral("Tab_TemplateTerms"), [&applied](bool enabled) { applied.append(enabled); },
                              Rules::recordEditable());
        QCOMPARE(applied, QList<bool>{false});
        commands.update([](CommandState &state) { state.recordOpen = true; });
        // Another doctor's record: the examining-doctor check closes the editing places.
        commands.update([](CommandState &state) { state.editingAllowed = false; });
        // A refresh with the same verdict leaves the place alone (a tab bar would move its
        // selection off a tab disabled again).
        commands.refresh();
        QCOMPARE(applied, (QList<bool>{false, true, false}));
    }

    void printLockClosesTheReportControls()
    {
        CommandRegistry commands;
        ReportControls controls(commands);
        QLineEdit name;
        QLineEdit findings; // not a report control
        auto *gone = new QLineEdit;
        controls.add(&name);
        controls.add(gone);
        delete gone;
        QSignalSpy changed(&commands, &CommandRegistry::stateChanged);
        controls.setLocked(true);
        QVERIFY(!name.isEnabled());
        QVERIFY(findings.isEnabled());
        QVERIFY(commands.state().reportLocked);
        QCOMPARE(changed.count(), 1);
        controls.setLocked(false);
        QVERIFY(name.isEnabled());
        QVERIFY(!commands.state().reportLocked);
    }

    void reportControlsJoinTheLockAsTheyCome()
    {
        CommandRegistry commands;
        ReportControls controls(commands);
        controls.setLocked(true);
        // A control of a feature built later takes the lock at once.
        QLineEdit later;
        controls.add(&later);
        QVERIFY(!later.isEnabled());
        // A control with a condition of its own is enabled only while both allow it.
        bool right = false;
        QComboBox picker;
        controls.add(&picker, [&right] { return right; });
        controls.setLocked(false);
        QVERIFY(later.isEnabled());
        QVERIFY(!picker.isEnabled());
        right = true;
        controls.refresh();
        QVERIFY(picker.isEnabled());
        controls.setLocked(true);
        QVERIFY(!picker.isEnabled());
        // Without a lock rule installed, the lock's occasions unlock.
        controls.ApplyPrintLock(QStringLiteral("CS1"));
        QVERIFY(picker.isEnabled());
        QString asked;
        controls.setLockRule([&](const QString &csid) {
            asked = csid;
            controls.setLocked(true);
        });
        controls.ApplyPrintLock(QStringLiteral("CS2"));
        QCOMPARE(asked, QStringLiteral("CS2"));
        QVERIFY(!later.isEnabled());
    }
};

QTEST_MAIN(tst_CommandRegistry)
#include "tst_CommandRegistry.moc"
