/*
 * Checks that InputMethodCatalog::fromPluginFolder turns the files of a plugin folder into input
 * method names. Each row creates empty files with the given names in a temporary folder, so only
 * the names matter. Per the rows, a name is the part between the lib prefix and the
 * platforminputcontextplugin suffix, and the list is sorted. An active name moves to the front
 * only when its plugin is present. Unrelated files are skipped, and a .so.debug twin adds no
 * second entry.
 */
#include "platform/InputMethodCatalog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

class tst_InputMethodCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesFromPluginFiles_data();
    void namesFromPluginFiles();
};

void tst_InputMethodCatalog::namesFromPluginFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("active");
    QTest::addColumn<QStringList>("names");
    const QStringList debian{QStringLiteral("libcomposeplatforminputcontextplugin.so"),
                             QStringLiteral("libibusplatforminputcontextplugin.so"),
                             QStringLiteral("libfcitx5platforminputcontextplugin.so")};
    // An empty active name gives plain alphabetical order.
    QTest::newRow("sorted") << debian << QString()
                            << QStringList{QStringLiteral("compose"), QStringLiteral("fcitx5"), QStringLiteral("ibus")};
    QTest::newRow("active first") << debian << QStringLiteral("ibus")
                                  << QStringList{QStringLiteral("ibus"), QStringLiteral("compose"), QStringLiteral("fcitx5")};
    // An active method with no plugin file is not added.
    QTest::newRow("active not installed is not listed") << debian << QStringLiteral("uim")
                                                        << QStringList{QStringLiteral("compose"), QStringLiteral("fcitx5"),
                                                                       QStringLiteral("ibus")};
    // Neither a text file nor a plugin without the input-context suffix yields a name.
    QTest::newRow("other files ignored") << QStringList{QStringLiteral("readme.txt"), QStringLiteral("libqxcb.so")}
                                         << QString() << QStringList();
    QTest::newRow("debug build twice listed once")
        << QStringList{QStringLiteral("libibusplatforminputcontextplugin.so"),
                       QStringLiteral("libibusplatforminputcontextplugin.so.debug")}
        << QString() << QStringList{QStringLiteral("ibus")};
}

void tst_InputMethodCatalog::namesFromPluginFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QString, active);
    QFETCH(QStringList, names);
    QTemporaryDir folder;
    for (const QString &name : files) {
        QFile file(QDir(folder.path()).filePath(name));
        // Opening for writing creates the file empty; it is closed when file leaves scope.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(InputMethodCatalog::fromPluginFolder(folder.path(), active), names);
}

QTEST_GUILESS_MAIN(tst_InputMethodCatalog)
#include "tst_InputMethodCatalog.moc"
