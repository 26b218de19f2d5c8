/*
 * Tests the picture boxes that feed the report's six print slots. Each box reads and writes a
 * shared PrintImageSlots and shows a scaled copy of its slot's picture. A box accepts drops from
 * another box, from image files or from raw image data, and clears its slot from a popup menu.
 * Boxes builds the six boxes over one slot set and puts a red JPEG into slot 1, so each test
 * starts with one filled slot and five empty ones. drops_data lists the drop kind, source slot,
 * target slot and expected outcome; drops builds matching QMimeData and hands it straight to
 * dropData without a real drag.
 */
#include "capture/PrintImageBox.h"
#include "capture/PrintImageSlots.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <array>
#include <memory>

using namespace sd;

namespace {

// Solid 320x240 picture of one colour; names later expects the slot to keep this size unscaled.
QImage picture(Qt::GlobalColor colour)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The six boxes over one set of slots; slot 1 holds a red picture from a file.
struct Boxes
{
    // Members are destroyed in reverse order, so parent (and with it the six boxes) goes before
    // the slotState the boxes point at, and the temporary folder holding the red file goes last.
    QTemporaryDir dir;
    PrintImageSlots slotState;
    QWidget parent;
    // Filled in the constructor; the boxes are children of parent and are deleted by it, not
    // through this array.
    std::array<PrintImageBox *, 6> boxes{};
    QString redFile;

    Boxes()
    {
        for (int slot = 1; slot <= 6; ++slot) {
            boxes[slot - 1] = new PrintImageBox(&slotState, slot, &parent);
            boxes[slot - 1]->resize(160, 120);
        }
        redFile = dir.filePath(QStringLiteral("c20240305093000123.jpg"));
        // Saved as lossy JPEG, so later colour checks use thresholds rather than exact red.
        picture(Qt::red).save(redFile, "JPG", 90);
        slotState.setFile(1, redFile);
    }
    // Slots are numbered 1 to 6, the array from 0.
    PrintImageBox *box(int slot) const { return boxes[slot - 1]; }
};

enum class Drop { FromSlot, ImageFile, TextFile, ImageData };

} // namespace

// Registers Drop with the meta-type system so that QTest::addColumn and QFETCH accept it.
Q_DECLARE_METATYPE(Drop)

class tst_PrintImageBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names();
    void drops_data();
    void drops();
    void clearEmptiesTheSlot();
};

void tst_PrintImageBox::names()
{
    Boxes boxes;
    QCOMPARE(boxes.box(1)->objectName(), QStringLiteral("img_rpt1"));
    QCOMPARE(boxes.box(6)->objectName(), QStringLiteral("img_rpt6"));
    QCOMPARE(boxes.box(3)->text(), QStringLiteral("图片[ 3 ]"));
    QCOMPARE(boxes.box(3)->accessibleName(), QStringLiteral("图片[ 3 ]"));
    QCOMPARE(boxes.box(3)->toolTip(), QStringLiteral("  请拖放图片到图片盒内，图片1-6将被打印到报告中！"));
    // A filled box shows its picture, scaled into the box, the slot keeps it whole.
    QVERIFY(!boxes.box(1)->pixmap().isNull());
    // A 320x240 picture scaled into a 160x120 box is at most 160 wide.
    QVERIFY(boxes.box(1)->pixmap().width() <= 160);
    QCOMPARE(boxes.slotState.image(1).size(), QSize(320, 240));
}

void tst_PrintImageBox::drops_data()
{
    QTest::addColumn<Drop>("drop");
    QTest::addColumn<int>("from");   // source slot for Drop::FromSlot
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("sourceEmptied");

    QTest::newRow("slot 1 to slot 3 moves the picture") << Drop::FromSlot << 1 << 3 << true << true;
    // Slot 1 dropped on box 1 is refused, and no signal is expected.
    QTest::newRow("onto its own box changes nothing") << Drop::FromSlot << 1 << 1 << false << false;
    // Slot 2 is empty in the fixture, so there is nothing to move.
    QTest::newRow("from an empty box changes nothing") << Drop::FromSlot << 2 << 3 << false << false;
    QTest::newRow("image file from the desktop or the strip") << Drop::ImageFile << 0 << 4 << true << false;
    // The name ends in .jpg but the content is text, so the refusal has to come from the content.
    QTest::newRow("a file that is no image is refused") << Drop::TextFile << 0 << 4 << false << false;
    QTest::newRow("image data") << Drop::ImageData << 0 << 5 << true << false;
}

void tst_PrintImageBox::drops()
{
    QFETCH(Drop, drop);
    QFETCH(int, from);
    QFETCH(int, target);
    QFETCH(bool, taken);
    QFETCH(bool, sourceEmptied);
    Boxes boxes;
    QSignalSpy dropped(boxes.box(target), &PrintImageBox::pictureDropped);
    // Kept to prove that a refused drop leaves the target slot as it was.
    const QImage before = boxes.slotState.image(target);

    QMimeData data;
    QString file;
    switch (drop) {
    case Drop::FromSlot:
        // A slot move carries only the source slot number, as decimal text under the box's own
        // MIME type.
        data.setData(PrintImageBox::slotMimeType(), QByteArray::number(from));
        break;
    case Drop::ImageFile:
        file = boxes.dir.filePath(QStringLiteral("desktop picture.png"));
        QVERIFY(picture(Qt::blue).save(file, "PNG"));
        data.setUrls({QUrl::fromLocalFile(file)});
        break;
    case Drop::TextFile: {
        file = boxes.dir.filePath(QStringLiteral("notes.jpg"));
        QFile text(file);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        data.setUrls({QUrl::fromLocalFile(file)});
        break;
    }
    case Drop::ImageData:
        data.setImageData(picture(Qt::green));
        break;
    }

    // dropData takes the mime data directly, so no drag-and-drop event loop is needed.
    QCOMPARE(boxes.box(target)->dropData(&data), taken);
    QCOMPARE(dropped.isEmpty(), !taken);
    if (!taken) {
        QCOMPARE(boxes.slotState.image(target), before);
        QVERIFY(boxes.slotState.isFilled(1));
        return;
    }
    QVERIFY(boxes.slotState.isFilled(target));
    QVERIFY(!boxes.box(target)->pixmap().isNull());
    const QList<QVariant> arguments = dropped.first();
    QCOMPARE(arguments.at(0).toInt(), target);
    // The second signal argument is the source slot, or 0 when the picture came from outside the
    // boxes.
    QCOMPARE(arguments.at(1).toInt(), drop == Drop::FromSlot ? from : 0);
    if (drop == Drop::FromSlot) {
        QCOMPARE(boxes.slotState.source(target), boxes.redFile);
        QCOMPARE(arguments.at(2).toString(), boxes.redFile);
        const QRgb moved = boxes.slotState.image(target).pixel(10, 10);
        QVERIFY(qRed(moved) > 200 && qGreen(moved) < 60 && qBlue(moved) < 60);
    }
    if (drop == Drop::ImageFile)
        QCOMPARE(boxes.slotState.source(target), file);
    // For drops from outside there is no source slot, so slot 1 is checked to be still filled. For
    // a slot move it is the source slot, which is expected empty only when the row says so.
    QCOMPARE(!boxes.slotState.isFilled(from == 0 ? 1 : from), sourceEmptied);
    if (sourceEmptied) {
        QVERIFY(boxes.box(from)->pixmap().isNull());
        // An emptied box goes back to its placeholder text with its own slot number.
        QCOMPARE(boxes.box(from)->text(), QStringLiteral("图片[ %1 ]").arg(from));
    }
}

void tst_PrintImageBox::clearEmptiesTheSlot()
{
    Boxes boxes;
    QSignalSpy cleared(boxes.box(1), &PrintImageBox::cleared);
    QCOMPARE(boxes.box(1)->menu()->objectName(), QStringLiteral("Pop_PrintImg"));
    QAction *clear = boxes.box(1)->menu()->findChild<QAction *>(QStringLiteral("N_ClearPrtImg"));
    QVERIFY(clear);
    QCOMPARE(clear->text(), QStringLiteral("清除"));
    // Triggering the action runs the same path as choosing it from the popup.
    clear->trigger();
    QVERIFY(!boxes.slotState.isFilled(1));
    QVERIFY(boxes.slotState.source(1).isEmpty());
    QVERIFY(boxes.box(1)->pixmap().isNull());
    QVERIFY(!cleared.isEmpty());
    // An empty box has nothing to clear: no edit is reported.
    cleared.clear();
    // Slot 1 is empty now, so this second clear must not emit cleared.
    clear->trigger();
    QVERIFY(cleared.isEmpty());
}

QTEST_MAIN(tst_PrintImageBox)
#include "tst_PrintImageBox.moc"
