/*
 * Exercises the background capture against a fresh database, once for each back-end row. A Rig
 * builds a CaptureController on a synthetic source, with a clock that counts up and scripted name
 * draws. It then builds a BackgroundCapture whose context supplies a fixed clock, the "cs" prefix,
 * a scripted name prompt and an examination folder. The tests make entries through capture() or
 * createEntry() and check the tmpCap row's imgCont, the folders under the image root, the
 * BackgroundImagesTab grid and its use-all action, and CacheImagesWindow's load-and-delete. The
 * init slot records every Messages text and answers Ok, so each test can assert exactly which
 * messages appeared.
 */
#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/SqlStatement.h"
#include "capture/CaptureBuffer.h"
#include "capture/CaptureController.h"
#include "capture/JpegCodec.h"
#include "capture/SyntheticCaptureSource.h"
#include "support/DatabaseFixture.h"
#include "window/features/bgcapture/BackgroundCapture.h"
#include "window/features/bgcapture/BackgroundImagesTab.h"
#include "window/features/bgcapture/CacheImagesWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// The context uses this room as the entry's room, and the tab receives it in its room list, so
// entries made here show under the tab's selected room.
const QString room = QStringLiteral("超声一室");

// Creates the parent folders first, so a picture can be written into a folder that does not exist
// yet. The fill colour depends on shade, so pictures written with different shades get different
// bytes and an overwrite can be detected.
void writePicture(const QString &path, int shade)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(shade, 255 - shade, 128));
    const Result<QByteArray> data = JpegCodec::encode(image, 90);
    QFile file(path);
    // QVERIFY in a void helper only returns from the helper; the failure is still recorded and the
    // write is skipped.
    QVERIFY(data.ok() && file.open(QIODevice::WriteOnly));
    file.write(data.value());
}

// A file that cannot be opened gives an empty array, so a deleted file compares unequal to its
// earlier non-empty content.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns -1 when the query fails or when no row has the key, which keeps a missing entry apart
// from an entry with zero pictures.
int storedCount(DbConnection &db, const QString &key)
{
    SqlStatement s(db, QStringLiteral("count"), QStringLiteral("SELECT imgCont FROM tmpCap WHERE tmpAccnu = :k"));
    s.bindText(QStringLiteral("k"), key);
    return s.exec().ok() && s.next() ? s.integer(QStringLiteral("imgCont"), -1) : -1;
}

// The background capture on a fresh database, with a running test source, an image
// root and a cache folder in a scratch folder, a fixed clock and scripted names.
struct Rig
{
    DatabaseFixture database;
    QTemporaryDir dir;
    // A 320x240 synthetic source; the controller uses it as its backend once start() runs.
    SyntheticCaptureSource source{QSize(320, 240), 10};
    RunLog log;
    CaptureController controller{CaptureSettings(), nullptr, nullptr, &log};
    QDateTime now{QDate(2024, 3, 5), QTime(9, 7, 2)};
    QString examination;
    // Read at the time of each prompt, so answers can be set before or after start(); a prompt
    // past the end of the list gets an empty string.
    QStringList answers; // the name prompt's answers in order; "<cancel>" cancels
    // Counts every prompt, including cancelled ones and prompts past the end of answers.
    int asked = 0;
    // Shared by the controller's name source and the context's names, so every name draw from
    // either side takes the next number.
    int draws = 0;
    // Advanced by 1000 on each controller clock reading, so successive readings are one second
    // apart.
    qint64 clockMs = 0;
    // Declared last, so it is destroyed before the controller, log and source that its context
    // points to.
    std::unique_ptr<BackgroundCapture> capture;

    QString imageRoot() const { return dir.filePath(QStringLiteral("images")); }
    QString cacheFolder() const { return dir.filePath(QStringLiteral("houtaiCap")); }

    // All callbacks capture this and read the Rig's members when they are called. The Rig must
    // therefore outlive the capture, which the member order guarantees.
    void start()
    {
        controller.setBackend(&source);
        // Each call returns the next value: 1000, 2000, 3000 and so on.
        controller.setClock([this] { return clockMs += 1000; });
        controller.setNameSource({[] { return QTime(9, 7, 3); }, [this] { return draws++; }});
        BackgroundCapture::Context context;
        context.connection = &database.connection();
        context.controller = &controller;
        context.log = &log;
        context.imageRoot = imageRoot();
        context.cacheFolder = cacheFolder();
        context.room = room;
        context.prefix = [] { return QStringLiteral("cs"); };
        context.clock = [this] { return now; };
        // The prompt text is ignored; the answer comes from the scripted list, and "<cancel>" is
        // turned into nullopt.
        context.askName = [this](const QString &) -> std::optional<QString> {
            const QString answer = asked < answers.size() ? answers.at(asked) : QString();
            ++asked;
            if (answer == QLatin1String("<cancel>"))
                return std::nullopt;
            return answer;
        };
        // Reads rig.examination when called, so a test can clear it later to act as "no
        // examination open".
        context.examinationFolder = [this] { return examination; };
        // All in one second: the first names drawn are those of the examination's own
        // pictures in the test below.
        context.names = {[] { return QTime(10, 0, 0); }, [this] { return draws++; }};
        // The context is moved in, so every later change must go through the Rig members its
        // lambdas capture.
        capture = std::make_unique<BackgroundCapture>(std::move(context));
    }
};

} // namespace

class tst_BackgroundCapture : public QObject
{
    Q_OBJECT

private:
    // The texts of all messages raised during one test, in order.
    QStringList m_messages;

private Q_SLOTS:
    // Runs before each test (and each data row), so every test starts with an empty message list.
    void init()
    {
        m_messages.clear();
        Messages::setResponder([this](const Messages::Request &request) {
            m_messages.append(request.text);
            return Messages::Ok;
        });
    }
    // Removes the responder, so nothing calls into this object once the test has ended.
    void cleanup() { Messages::setResponder(nullptr); }

    // Adds one row per database back end, so the test below runs once against each.
    void firstCaptureAsksForTheEntry_data() { DatabaseFixture::addBackendRows(); }
    void firstCaptureAsksForTheEntry()
    {
        Rig rig;
        SD_OPEN_DATABASE(rig.database, true);
        rig.answers = {QStringLiteral("<cancel>"), QStringLiteral("张三")};
        rig.start();
        QVERIFY(rig.source.initialise().ok());

        // Cancelled: no entry, no picture.
        QVERIFY(!rig.capture->capture());
        // Cancelling still counts as a prompt, but it creates neither an entry nor the image root
        // folder.
        QCOMPARE(rig.asked, 1);
        QVERIFY(!rig.capture->current());
        QVERIFY(!QDir(rig.imageRoot()).exists());

        // Asked again; one press gives one picture, however often it comes while the
        // capture runs.
        QVERIFY(rig.capture->capture());
        // A second press while the first capture still runs is refused and does not prompt again,
        // so asked stays at 2.
        QVERIFY(!rig.capture->capture());
        QCOMPARE(rig.asked, 2);
        QVERIFY(rig.capture->current());
        const BackgroundEntry entry = *rig.capture->current();
        // The key is the prefix plus month, day, hour, minute and second of the fixed clock: "cs"
        // + 03 05 09 07 02 for 2024-03-05 09:07:02.
        QCOMPARE(entry.key, QStringLiteral("cs0305090702"));
        QCOMPARE(entry.subPath, QStringLiteral("\\2024\\03\\05\\cs0305090702"));
        QCOMPARE(entry.name, QStringLiteral("张三"));
        const QString folder = QDir(rig.imageRoot()).filePath(QStringLiteral("2024/03/05/cs0305090702"));
        QCOMPARE(rig.capture->currentFolder(), folder);
        // The row exists with imgCont 0 while the capture is still in progress, so the entry is
        // written before the picture lands.
        QCOMPARE(storedCount(rig.database.connection(), entry.key), 0);
        // QTRY_VERIFY spins the event loop until the asynchronous capture has finished.
        QTRY_VERIFY(!rig.capture->isCapturing());
        QCOMPARE(QDir(folder).entryList({QStringLiteral("c*.jpg")}, QDir::Files).size(), 1);
        QCOMPARE(storedCount(rig.database.connection(), entry.key), 1);
        QCOMPARE(rig.capture->current()->imageCount, 1);

        // The next press goes into the same entry without asking.
        QVERIFY(rig.capture->capture());
        QTRY_VERIFY(!rig.capture->isCapturing());
        QCOMPARE(rig.asked, 2);
        QCOMPARE(storedCount(rig.database.connection(), entry.key), 2);
        // The whole flow raises no message at all.
        QVERIFY(m_messages.isEmpty());
    }

    void usingAllPicturesAddsThemWithoutOverwriting_data() { DatabaseFixture::addBackendRows(); }
    void usingAllPicturesAddsThemWithoutOverwriting()
    {
        Rig rig;
        SD_OPEN_DATABASE(rig.database, true);
        rig.answers = {QStringLiteral("李四")};
        rig.start();
        QVERIFY(rig.capture->createEntry());
        // The names follow the "c09070NN" pattern, padded to two digits, for example i = 3 gives
        // "c090703.jpg" with shade 60.
        for (int i = 0; i < 12; ++i)
            writePicture(QDir(rig.capture->currentFolder()).filePath(QStringLiteral("c09070%1.jpg").arg(i, 2, 10, QLatin1Char('0'))), i * 20);
        // The examination already holds pictures under the first names drawn.
        rig.examination = QDir(rig.imageRoot()).filePath(QStringLiteral("cs/2024/03/05/1000001234"));
        // These two names equal the first names the context's draws produce (10:00:00 with draws 0
        // and 1), so the copy has to choose different names.
        writePicture(QDir(rig.examination).filePath(QStringLiteral("c1000000.jpg")), 1);
        writePicture(QDir(rig.examination).filePath(QStringLiteral("c1000001.jpg")), 2);
        const QByteArray before0 = contentOf(QDir(rig.examination).filePath(QStringLiteral("c1000000.jpg")));
        const QByteArray before1 = contentOf(QDir(rig.examination).filePath(QStringLiteral("c1000001.jpg")));

        // The tab is given only this room, so it shows the entry just created.
        BackgroundImagesTab tab(*rig.capture, {room});
        tab.prepare();
        QCOMPARE(tab.shownFolder(), rig.capture->currentFolder());
        QCOMPARE(tab.viewFiles().size(), 12);
        QSignalSpy used(&tab, &BackgroundImagesTab::imagesUsed);
        // One trigger emits imagesUsed once and raises no message when an examination folder is
        // available.
        tab.useAllImagesAction->trigger();
        QCOMPARE(used.count(), 1);
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QLatin1Char('\n'))));

        // The strip reads the examination again: its two pictures and the twelve.
        CaptureBuffer strip(40);
        strip.reload(rig.examination);
        // 14 is the examination's 2 original pictures plus the 12 copied ones; a non-null
        // thumbnail for each shows that every file is a readable picture.
        QCOMPARE(strip.count(), 14);
        for (int i = 0; i < strip.count(); ++i)
            QVERIFY2(!strip.at(i).thumbnail.isNull(), qPrintable(strip.at(i).fileName));
        // Unchanged bytes prove that the pictures already in the examination were not overwritten.
        QCOMPARE(contentOf(QDir(rig.examination).filePath(QStringLiteral("c1000000.jpg"))), before0);
        QCOMPARE(contentOf(QDir(rig.examination).filePath(QStringLiteral("c1000001.jpg"))), before1);
        // The entry keeps its pictures.
        QCOMPARE(PictureTransfer::folderPictures(rig.capture->currentFolder()).size(), 12);

        // Without an examination nothing is copied.
        rig.examination.clear();
        // With an empty examination folder the action emits nothing and raises exactly one
        // message.
        tab.useAllImagesAction->trigger();
        QCOMPARE(used.count(), 1);
        QCOMPARE(m_messages.size(), 1);
    }

    void storedPathOutsideTheRootIsRefused_data() { DatabaseFixture::addBackendRows(); }
    // The row is inserted directly with a stored path that climbs out of the image root through
    // "..". makeCurrent must refuse it without creating any folder outside.
    void storedPathOutsideTheRootIsRefused()
    {
        Rig rig;
        SD_OPEN_DATABASE(rig.database, true);
        rig.start();
        SqlStatement row(rig.database.connection(), QStringLiteral("row"),
                         QStringLiteral("INSERT INTO tmpCap (tmpAccnu, tname, tmppath, imgCont, WorkRoom, used, tdate) "
                                        "VALUES ('cs1', 'x', '\\\\..\\\\..\\\\outside', 0, :r, 1, '2024-03-05 09:00:00')"));
        row.bindText(QStringLiteral("r"), room);
        QVERIFY(row.exec().ok());
        QVERIFY(!rig.capture->makeCurrent(QStringLiteral("cs1")));
        QVERIFY(!rig.capture->current());
        // Exactly one message, "图像路径出错", and no current entry afterwards.
        QCOMPARE(m_messages, QStringList{QStringLiteral("图像路径出错")});
        QVERIFY(!QDir(rig.dir.filePath(QStringLiteral("outside"))).exists());
        // A missing entry is said so.
        m_messages.clear();
        // A key with no row fails with its own message, different from the path message.
        QVERIFY(!rig.capture->makeCurrent(QStringLiteral("nothing")));
        QCOMPARE(m_messages, QStringList{QStringLiteral("没有找到此病人,没有切换!")});
    }

    void gridPaintsAndSorts_data() { DatabaseFixture::addBackendRows(); }
    // Makes three entries one minute apart, so their keys differ (cs0305090802, cs0305090902,
    // cs0305091002), named 乙, 甲 and 丙. It then marks the middle one as not in use.
    void gridPaintsAndSorts()
    {
        Rig rig;
        SD_OPEN_DATABASE(rig.database, true);
        rig.answers = {QStringLiteral("乙"), QStringLiteral("甲"), QStringLiteral("丙")};
        rig.start();
        QStringList keys;
        for (int i = 0; i < 3; ++i) {
            rig.now = rig.now.addSecs(60);
            keys.append(rig.capture->createEntry()->key);
        }
        QVERIFY(rig.capture->setUsed(keys.at(1), false));
        // The combo lists the given rooms and ends with the "所有诊室" item; the first room is
        // preselected.
        BackgroundImagesTab tab(*rig.capture, {room, QStringLiteral("超声二室")});
        tab.prepare();
        QCOMPARE(tab.roomCombo->currentText(), room);
        QCOMPARE(tab.roomCombo->itemText(tab.roomCombo->count() - 1), QStringLiteral("所有诊室"));
        QCOMPARE(tab.grid->rowCount(), 2); // "启用"
        // Switching to all entries includes the one marked unused, giving 3 rows.
        tab.allRadio->setChecked(true);
        tab.refreshList();
        QCOMPARE(tab.grid->rowCount(), 3);
        // Every cell of a row has one colour: light blue for the stopped entry and yellow for the
        // entries in use.
        for (int row = 0; row < tab.grid->rowCount(); ++row) {
            const bool stopped = tab.grid->item(row, BackgroundImagesTab::KeyColumn)->text() == keys.at(1);
            for (int column = 0; column < BackgroundImagesTab::ColumnCount; ++column)
                QCOMPARE(tab.grid->item(row, column)->background().color(),
                         stopped ? QColor(228, 231, 252) : QColor(244, 240, 151));
        }

        // The same title three times: ascending, descending, ascending; one mark.
        auto names = [&tab] {
            QStringList out;
            for (int row = 0; row < tab.grid->rowCount(); ++row)
                out.append(tab.grid->item(row, BackgroundImagesTab::NameColumn)->text());
            return out;
        };
        auto title = [&tab](int column) { return tab.grid->horizontalHeaderItem(column)->text(); };
        QStringList sorted = {QStringLiteral("丙"), QStringLiteral("乙"), QStringLiteral("甲")};
        // The expected order comes from QString's own comparison, the same comparison the expected
        // names are checked against.
        std::sort(sorted.begin(), sorted.end());
        // The grid is sorted by key first, so sorting by name below shows that a new column starts
        // ascending and the old column's title loses its arrow.
        tab.sortByColumn(BackgroundImagesTab::KeyColumn);
        tab.sortByColumn(BackgroundImagesTab::NameColumn);
        QCOMPARE(title(BackgroundImagesTab::NameColumn), QStringLiteral("姓名↑"));
        QCOMPARE(title(BackgroundImagesTab::KeyColumn), QStringLiteral("编号"));
        QCOMPARE(names(), sorted);
        // Sorting the same column again reverses it and flips the arrow in its title.
        tab.sortByColumn(BackgroundImagesTab::NameColumn);
        QCOMPARE(title(BackgroundImagesTab::NameColumn), QStringLiteral("姓名↓"));
        std::reverse(sorted.begin(), sorted.end());
        QCOMPARE(names(), sorted);
        tab.sortByColumn(BackgroundImagesTab::NameColumn);
        QCOMPARE(title(BackgroundImagesTab::NameColumn), QStringLiteral("姓名↑"));
        std::reverse(sorted.begin(), sorted.end());
        QCOMPARE(names(), sorted);
        // A refresh keeps the order and the mark.
        tab.refreshList();
        QCOMPARE(names(), sorted);
        QCOMPARE(title(BackgroundImagesTab::NameColumn), QStringLiteral("姓名↑"));
    }

    void cacheWindowLoadsAndDeletesOnlyWhatWasCopied_data() { DatabaseFixture::addBackendRows(); }
    // The cache holds c1.jpg, c2.jpg, cbz3.jpg and the link c4.jpg. The counts below show that the
    // window lists three of them (c1, c2 and c4), while cbz3.jpg is neither listed nor touched.
    void cacheWindowLoadsAndDeletesOnlyWhatWasCopied()
    {
        Rig rig;
        SD_OPEN_DATABASE(rig.database, true);
        rig.start();
        const QDir cache(rig.cacheFolder());
        writePicture(cache.filePath(QStringLiteral("c1.jpg")), 10);
        writePicture(cache.filePath(QStringLiteral("c2.jpg")), 20);
        writePicture(cache.filePath(QStringLiteral("cbz3.jpg")), 30);
        // A link in the cache to a picture elsewhere: it is not copied, so it stays.
        writePicture(rig.dir.filePath(QStringLiteral("elsewhere/private.jpg")), 40);
        // QFile::link creates a symbolic link, so c4.jpg only points at a picture outside the
        // cache.
        QVERIFY(QFile::link(rig.dir.filePath(QStringLiteral("elsewhere/private.jpg")), cache.filePath(QStringLiteral("c4.jpg"))));
        rig.examination = QDir(rig.imageRoot()).filePath(QStringLiteral("cs/2024/03/05/1000001234"));

        CacheImagesWindow window(*rig.capture);
        window.reload();
        QCOMPARE(window.group->title(), QStringLiteral("缓冲区图片 共( 3 幅)"));
        QCOMPARE(window.pictures->item(0)->text(), QStringLiteral("第 1 幅"));
        window.setAllChecked(true);
        window.deleteAfterLoad->setChecked(true);
        QSignalSpy used(&window, &CacheImagesWindow::imagesUsed);
        // One imagesUsed signal, and the examination receives exactly the two real cache pictures.
        window.loadChecked();
        QCOMPARE(used.count(), 1);
        QCOMPARE(PictureTransfer::folderPictures(rig.examination).size(), 2);
        QVERIFY(QFileInfo::exists(rig.dir.filePath(QStringLiteral("elsewhere/private.jpg"))));
        QVERIFY(!QFileInfo::exists(cache.filePath(QStringLiteral("c1.jpg"))));
        QVERIFY(!QFileInfo::exists(cache.filePath(QStringLiteral("c2.jpg"))));
        // The link and its target both remain, since only copied pictures are deleted.
        QVERIFY(QFileInfo(cache.filePath(QStringLiteral("c4.jpg"))).isSymLink());
        QVERIFY(QFileInfo::exists(cache.filePath(QStringLiteral("cbz3.jpg"))));
        // The one message names the picture that was not loaded.
        QCOMPARE(m_messages.size(), 1); // the one picture not loaded is named
        QVERIFY(m_messages.first().contains(QStringLiteral("c4.jpg")));
        // The title now counts only the picture left in the list, c4.jpg.
        QCOMPARE(window.group->title(), QStringLiteral("缓冲区图片 共( 1 幅)"));
    }
};

QTEST_MAIN(tst_BackgroundCapture)
#include "tst_BackgroundCapture.moc"
