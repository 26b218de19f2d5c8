/*
 * Checks the worklist service form on a newly initialised station. It first checks that the form
 * shows the stored defaults. It then checks that saving either writes both the service's own
 * settings file and the station's config.xml, or, when the port or local AE title is refused,
 * writes neither and raises exactly one message. Each data row builds its own temporary station
 * folder, so no row sees another row's writes.
 */
#include "app/Station.h"
#include "app/StationKeys.h"
#include "app/TSystemParams.h"
#include "app/WorklistServiceSettings.h"
#include "support/MessageRecorder.h"
#include "window/features/worklist/TWorklistServiceForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

// "WorkList(SCP)登记模块配置" on a new station.
class tst_TWorklistServiceForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void save_data();
    void save();
};

// Each row pairs a port and a local AE title with whether saving must succeed. 1024 is accepted
// and 1000 is refused, and a backslash in the AE title is refused even with a valid port.
void tst_TWorklistServiceForm::save_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("localAe");
    QTest::addColumn<bool>("saved");
    QTest::newRow("another free port") << 11200 << QStringLiteral("SONOMWL") << true;
    QTest::newRow("lowest unprivileged port") << 1024 << QStringLiteral("AE") << true;
    QTest::newRow("port below 1024 refused") << 1000 << QStringLiteral("AE") << false;
    QTest::newRow("AE title with a backslash refused") << 11200 << QStringLiteral("A\\B") << false;
}

void tst_TWorklistServiceForm::save()
{
    QFETCH(int, port);
    QFETCH(QString, localAe);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    QVERIFY(Station::initFolder(dir.path()).ok());
    Station station;
    QVERIFY(station.open(dir.path()).ok());
    TWorklistServiceForm form(station);
    // A new station shows what init-station wrote and the settings' defaults.
    auto *portBox = form.findChild<QSpinBox *>(QStringLiteral("se_Port"));
    QCOMPARE(portBox->value(), WorklistServiceSettings::defaultPort);
    QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("ed_LocalAE"))->text(), QStringLiteral("AE"));
    QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("ed_UDL_Path"))->text(), QStringLiteral("sonodesk.udl"));
    QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("ed_WorkListScuAE"))->text(), QStringLiteral("ge"));
    QVERIFY(!form.findChild<QCheckBox *>(QStringLiteral("cb_StartWorkListMode"))->isChecked());

    // Only the port, local AE, SCU AE and start-mode box are changed. The UDL path keeps its shown
    // value, so the saved case can check that it is written back unchanged.
    portBox->setValue(port);
    form.findChild<QLineEdit *>(QStringLiteral("ed_LocalAE"))->setText(localAe);
    form.findChild<QLineEdit *>(QStringLiteral("ed_WorkListScuAE"))->setText(QStringLiteral("philips"));
    form.findChild<QCheckBox *>(QStringLiteral("cb_StartWorkListMode"))->setChecked(true);
    // The recorder is created just before SaveClick, so it counts only the messages that saving
    // raises.
    test::MessageRecorder messages;
    QCOMPARE(form.SaveClick(), saved);
    QCOMPARE(messages.texts.size(), saved ? 0 : 1);

    // Both stores are read back from disk rather than from the form, so the checks cover what was
    // actually written.
    const WorklistServiceSettings stored = WorklistServiceSettings::load(dir.path()).value();
    TSystemParams settings;
    QVERIFY(settings.LoadFromFile(dir.filePath(QStringLiteral("config.xml"))).ok());
    // The SCU AE and start-mode changes are valid in every row, yet they must also be absent here.
    // A refused field therefore blocks the whole save, not just its own value.
    if (!saved) {
        // Nothing is written: neither the service's file nor the station's settings.
        QCOMPARE(stored.port, WorklistServiceSettings::defaultPort);
        QCOMPARE(stored.localAe, QStringLiteral("AE"));
        QCOMPARE(settings.read(requestFormKeys().workListScuAe), QStringLiteral("ge"));
        QVERIFY(!settings.read(requestFormKeys().startWorkListMode));
        return;
    }
    QCOMPARE(stored.port, port);
    QCOMPARE(stored.localAe, localAe);
    QCOMPARE(stored.udlPath, QStringLiteral("sonodesk.udl"));
    QCOMPARE(settings.read(requestFormKeys().workListScuAe), QStringLiteral("philips"));
    QVERIFY(settings.read(requestFormKeys().startWorkListMode));
}

QTEST_MAIN(tst_TWorklistServiceForm)
#include "tst_TWorklistServiceForm.moc"
