/*
 * Exercises the dialog that chooses, edits and restores report templates, using a temporary
 * station folder. DialogStation writes two templates and a config file, loads the settings from
 * it, and builds the dialog's Context from those settings, a run log and a desktop opener that
 * journals what it is asked to open. stored() reloads config.xml into a fresh settings object, so
 * each check sees what the dialog wrote to disk, not what it holds in memory. MessageRecorder
 * captures message boxes and can answer them Yes or No, which lets restoreAsksFirst cover both
 * answers.
 */
#include "app/RunLog.h"
#include "app/TSystemParams.h"
#include "output/Tfixreportform.h"

#include "support/FakePlatform.h"
#include "support/MessageRecorder.h"
#include "support/TestData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace sd;

namespace {

// Owns everything the dialog's Context points at, so it must outlive the dialog. Each test
// declares it before the dialog for that reason.
struct DialogStation
{
    QTemporaryDir dir;
    TSystemParams settings;
    RunLog log;
    test::FakeDesktopOpener desktop;

    // Writes the a4 and a5 templates and a config whose Print section only sets WordPrint to
    // False, then loads it. Returns false as soon as any step fails, so a test's QVERIFY stops
    // before building a dialog.
    bool open()
    {
        return test::writeFile(dir.filePath(QStringLiteral("reportformat/a4.fr3")), "<a4/>")
               && test::writeFile(dir.filePath(QStringLiteral("reportformat/a5.fr3")), "<a5/>")
               && test::writeFile(dir.filePath(QStringLiteral("config.xml")),
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n  <Print WordPrint=\"False\"/>\n</config>\n")
               && settings.LoadFromFile(dir.filePath(QStringLiteral("config.xml"))).ok();
    }
    // canEdit becomes canEditFormats, which decides whether the edit, set-default and restore
    // commands work.
    Tfixreportform::Context context(bool canEdit)
    {
        Tfixreportform::Context context;
        context.settings = &settings;
        context.log = &log;
        context.stationFolder = dir.path();
        context.canEditFormats = canEdit;
        context.desktop = &desktop;
        return context;
    }
    // Returns "<unreadable>" if the file cannot be loaded and "<absent>" if the key is missing. A
    // test can therefore tell an unwritten key from a failed write.
    QString stored(const QString &key) const
    {
        TSystemParams again;
        if (!again.LoadFromFile(dir.filePath(QStringLiteral("config.xml"))))
            return QStringLiteral("<unreadable>");
        return again.ReadString(QStringLiteral("/config/Print"), key, QStringLiteral("<absent>"));
    }
};

// Makes the entry with exactly this name current. It does nothing if no entry matches, and the
// later checks then fail.
void select(Tfixreportform &dialog, const QString &name)
{
    const QList<QListWidgetItem *> items = dialog.formatList->findItems(name, Qt::MatchExactly);
    if (!items.isEmpty())
        dialog.formatList->setCurrentItem(items.first());
}

} // namespace

class tst_Tfixreportform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void templateButtonsNeedTheRight_data();
    void templateButtonsNeedTheRight();
    void setDefaultStoresAndTells();
    void checkBoxWritesItsKey_data();
    void checkBoxWritesItsKey();
    void editOpensTheSelectedTemplate();
    void restoreAsksFirst();
};

void tst_Tfixreportform::templateButtonsNeedTheRight_data()
{
    QTest::addColumn<bool>("canEdit");
    QTest::newRow("with B_EditOtherReport") << true;
    QTest::newRow("without B_EditOtherReport") << false;
}

void tst_Tfixreportform::templateButtonsNeedTheRight()
{
    QFETCH(bool, canEdit);
    DialogStation station;
    QVERIFY(station.open());
    test::MessageRecorder messages;
    Tfixreportform dialog(station.context(canEdit));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("修改报告单格式"));
    QCOMPARE(dialog.defaultLabel->text(), QStringLiteral("默认的报告格式:a4.fr3"));
    // All three template buttons are enabled exactly when the right is given.
    for (QPushButton *button : {dialog.editButton, dialog.setDefaultButton, dialog.restoreButton})
        QCOMPARE(button->isEnabled(), canEdit);
    // The switches are everybody's.
    QVERIFY(dialog.wysiwygCheck->isEnabled());
    // Even called directly, the commands do nothing without the right.
    select(dialog, QStringLiteral("a5.fr3"));
    // With the right, a5.fr3 is stored and one open request is journaled. Without it,
    // DefaultRptFmt stays absent and nothing is opened.
    dialog.Btn_SetDefaultClick();
    dialog.Btn_EditReportClick();
    QCOMPARE(station.stored(QStringLiteral("DefaultRptFmt")),
             canEdit ? QStringLiteral("a5.fr3") : QStringLiteral("<absent>"));
    QCOMPARE(station.desktop.journal.isEmpty(), !canEdit);
}

void tst_Tfixreportform::setDefaultStoresAndTells()
{
    DialogStation station;
    QVERIFY(station.open());
    test::MessageRecorder messages;
    Tfixreportform dialog(station.context(true));
    // The spy is attached before the click, so the emission made during the click is caught.
    QSignalSpy chosen(&dialog, &Tfixreportform::defaultFormatChosen);
    select(dialog, QStringLiteral("a5.fr3"));
    dialog.setDefaultButton->click();
    QCOMPARE(station.stored(QStringLiteral("DefaultRptFmt")), QStringLiteral("a5.fr3"));
    // Exactly one message is shown, and it carries the chosen name.
    QCOMPARE(messages.texts, QStringList{QStringLiteral("设置:a5.fr3 为默认的报告格式成功!")});
    QCOMPARE(messages.requests.first().title, QStringLiteral("默认的报告格式"));
    QVERIFY(!chosen.isEmpty());
    // The last emission's first argument is the chosen file name.
    QCOMPARE(chosen.last().first().toString(), QStringLiteral("a5.fr3"));
    // The label follows the new default right away, with no reopening of the dialog.
    QCOMPARE(dialog.defaultLabel->text(), QStringLiteral("默认的报告格式:a5.fr3"));
}

void tst_Tfixreportform::checkBoxWritesItsKey_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("key");
    // The row tag is the box caption, box is its object name and key is the config attribute it
    // writes. Keys are matched as written, including the lower-case showprintdialog.
    QTest::newRow("启用 Word打印") << QStringLiteral("CheckBox_WordPrint") << QStringLiteral("WordPrint");
    QTest::newRow("Wysiwyg(所见即所得)") << QStringLiteral("CheckBox_Wysiwyg") << QStringLiteral("Wysiwyg");
    QTest::newRow("打印时显示打印对话框") << QStringLiteral("CheckBox_ShowPrintDialog") << QStringLiteral("showprintdialog");
}

void tst_Tfixreportform::checkBoxWritesItsKey()
{
    QFETCH(QString, box);
    QFETCH(QString, key);
    DialogStation station;
    QVERIFY(station.open());
    test::MessageRecorder messages;
    // No edit right is given, yet the switches must still write.
    Tfixreportform dialog(station.context(false));
    QSignalSpy wordPrint(&dialog, &Tfixreportform::wordPrintChanged);
    auto check = dialog.findChild<QCheckBox *>(box);
    QVERIFY(check);
    // Each click toggles the box and writes at once: from unchecked to True, then back to False.
    check->click();
    QCOMPARE(station.stored(key), QStringLiteral("True"));
    check->click();
    QCOMPARE(station.stored(key), QStringLiteral("False"));
    // Only the WordPrint box emits wordPrintChanged: true on the first click, false on the last.
    if (key == QLatin1String("WordPrint")) {
        QVERIFY(!wordPrint.isEmpty());
        QCOMPARE(wordPrint.first().first().toBool(), true);
        QCOMPARE(wordPrint.last().first().toBool(), false);
    } else {
        QVERIFY(wordPrint.isEmpty());
    }
    // Toggling a switch shows no message at all.
    QVERIFY(messages.texts.isEmpty());
}

void tst_Tfixreportform::editOpensTheSelectedTemplate()
{
    DialogStation station;
    QVERIFY(station.open());
    test::MessageRecorder messages;
    Tfixreportform dialog(station.context(true));
    select(dialog, QStringLiteral("a5.fr3"));
    dialog.editButton->click();
    // Exactly one request: "file " followed by the absolute path of the selected template in the
    // station's reportformat folder.
    QCOMPARE(station.desktop.journal,
             QStringList{QStringLiteral("file ") + QDir(station.dir.path()).filePath(QStringLiteral("reportformat/a5.fr3"))});
}

void tst_Tfixreportform::restoreAsksFirst()
{
    DialogStation station;
    QVERIFY(station.open());
    // Overwrites a4, so a restore can be detected by the file's content.
    QVERIFY(test::writeFile(station.dir.filePath(QStringLiteral("reportformat/a4.fr3")), "<edited/>"));
    {
        // The first dialog gets No. The scope destroys the recorder and the dialog before the file
        // is read.
        test::MessageRecorder refuse(Messages::No);
        Tfixreportform dialog(station.context(true));
        dialog.restoreButton->click();
        QVERIFY(!refuse.requests.isEmpty());
        QCOMPARE(refuse.requests.first().title, QStringLiteral("恢复默认的报告格式"));
    }
    QFile a4(station.dir.filePath(QStringLiteral("reportformat/a4.fr3")));
    QVERIFY(a4.open(QIODevice::ReadOnly));
    // Refusing left the edited content in place.
    QCOMPARE(a4.readAll(), QByteArray("<edited/>"));
    a4.close();
    {
        // The second dialog gets Yes to the same confirmation.
        test::MessageRecorder accept(Messages::Yes);
        Tfixreportform dialog(station.context(true));
        dialog.restoreButton->click();
    }
    QVERIFY(a4.open(QIODevice::ReadOnly));
    // The restored content is only checked to differ from the edit.
    QVERIFY(a4.readAll() != QByteArray("<edited/>"));
    // The edited copy waits in the backup folder.
    const QStringList backups =
        QDir(station.dir.filePath(QStringLiteral("reportformat-backup"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The backup subfolder's name is not predicted, so the first one found is used.
    QVERIFY(!backups.isEmpty());
    QFile kept(station.dir.filePath(QStringLiteral("reportformat-backup/") + backups.first() + QStringLiteral("/a4.fr3")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("<edited/>"));
}

QTEST_MAIN(tst_Tfixreportform)
#include "tst_Tfixreportform.moc"
