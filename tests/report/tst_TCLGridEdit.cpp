/*
 * Tests TCLGridEdit, the editor for measurement-grid templates stored as .tab files in a folder.
 * Saving checks the typed name, and only a valid name writes a file and appears in the template
 * list. The design tools' sizes, merges, formats and locks survive the file round trip, and
 * MeasurementGridModel then lets the user change only unlocked, unmerged cells. Each template
 * keeps its crop frame under its own section of the settings file, and GridCropView moves or
 * resizes that frame by mouse drags. An edit guard can block saving and cropping. Fixture gives
 * each case a fresh folder and settings file, and choose selects cells the way a drag would.
 */
#include "app/RightsGuard.h"
#include "app/TLoginQX.h"
#include "app/TSystemParams.h"
#include "report/GridCropView.h"
#include "report/MeasurementGridView.h"
#include "report/MeasurementKeys.h"
#include "report/MeasurementTemplates.h"
#include "report/TCLGridEdit.h"
#include "support/MessageRecorder.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

namespace {

// A measurement folder and a settings file of its own.
struct Fixture
{
    // Declared first because folder and configFile are built from root. Members are initialised in
    // declaration order, so moving it below them would use an unset directory.
    QTemporaryDir root;
    QString folder = root.filePath(QStringLiteral("测量"));
    QString configFile = root.filePath(QStringLiteral("config.xml"));
    TSystemParams settings;

    // Writes an empty config root so that LoadFromFile has a file to read. Its result is ignored
    // here.
    Fixture()
    {
        QDir().mkpath(folder);
        QFile config(configFile);
        if (config.open(QIODevice::WriteOnly))
            config.write("<?xml version=\"1.0\"?><config/>");
        config.close();
        (void)settings.LoadFromFile(configFile);
    }
    QString file(const QString &name) const { return QDir(folder).filePath(name); }
};

// Sets the current cell to the top-left without selecting it, then replaces the whole selection
// with the rectangle, as a drag from (top, left) would.
void choose(MeasurementGridView *view, int top, int left, int bottom, int right)
{
    QAbstractItemModel *model = view->model();
    view->selectionModel()->setCurrentIndex(model->index(top, left), QItemSelectionModel::NoUpdate);
    view->selectionModel()->select(QItemSelection(model->index(top, left), model->index(bottom, right)),
                                   QItemSelectionModel::ClearAndSelect);
}

} // namespace

class tst_TCLGridEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void templateNames_data();
    void templateNames();
    void designedTemplateSavedAndUsed();
    void cropFrameStoredPerTemplate();
    void cropViewDrags_data();
    void cropViewDrags();
    void changesNeedTheEditRight();
};

// "保存" writes only names that make a plain file of the folder and an element name for
// the template's crop section; the others are refused with their reason, nothing written.
void tst_TCLGridEdit::templateNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("file"); // empty: refused
    // Surrounding blanks are trimmed, and ".tab" is added only when it is missing.
    QTest::addRow("plain name gets the suffix") << QStringLiteral("心脏") << QStringLiteral("心脏.tab");
    QTest::addRow("suffix kept") << QStringLiteral(" 甲状腺.tab ") << QStringLiteral("甲状腺.tab");
    QTest::addRow("blank and brackets make no section") << QStringLiteral("心脏 (成人)") << QString();
    QTest::addRow("leading digit makes no section") << QStringLiteral("2号表") << QString();
    QTest::addRow("parent folder") << QStringLiteral("../心脏") << QString();
    QTest::addRow("path separator") << QStringLiteral("a/心脏") << QString();
    QTest::addRow("backslash") << QStringLiteral("a\\心脏") << QString();
    QTest::addRow("empty") << QStringLiteral("  ") << QString();
}

// A refused name gives GridTemplateNameBad and leaves no .tab file in the folder or in the root
// above it, which covers the "../" row.
void tst_TCLGridEdit::templateNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, file);
    Fixture f;
    test::MessageRecorder messages;
    TCLGridEdit edit(f.folder, f.settings);
    const Status saved = edit.saveTemplate(typed);
    QCOMPARE(saved.ok(), !file.isEmpty());
    if (file.isEmpty()) {
        QCOMPARE(saved.error().code, ErrorCode::GridTemplateNameBad);
        QVERIFY(QDir(f.folder).entryList(QDir::Files).isEmpty());
        QVERIFY(QDir(f.root.path()).entryList({QStringLiteral("*.tab")}, QDir::Files).isEmpty());
        return;
    }
    QVERIFY(QFile::exists(f.file(file)));
    QCOMPARE(edit.templateName(), file);
    QCOMPARE(edit.templates()->count(), 1);
    // The template list shows each file name after a leading space.
    QCOMPARE(edit.templates()->item(0)->text(), QLatin1Char(' ') + file);
}

// A template made with the design tools keeps sizes, merges, format and locks through its
// file, and the measurement page then lets the user fill only the unlocked cells.
void tst_TCLGridEdit::designedTemplateSavedAndUsed()
{
    Fixture f;
    test::MessageRecorder messages;
    TCLGridEdit edit(f.folder, f.settings);
    // The colour dialog is replaced by a chooser that always returns one colour, so Btn_Fill runs
    // without interaction.
    edit.setColourChooser([](const QColor &, QWidget *) { return QColor(200, 230, 255); });
    edit.newTemplate(2, 2);
    MeasurementGridView *view = edit.grid();
    MeasurementGridModel *model = view->gridModel();
    // Starts at 2 × 2 and grows to 3 × 3 before any text goes in.
    edit.resizeGrid(3, 3);
    QCOMPARE(model->grid().rowCount(), 3);
    QVERIFY(model->setData(model->index(0, 0), QStringLiteral("心脏测量")));
    QVERIFY(model->setData(model->index(1, 0), QStringLiteral("左室内径")));
    QVERIFY(model->setData(model->index(2, 0), QStringLiteral("右室内径")));

    // The heading across the first row: merged, centred, bold, filled and locked.
    choose(view, 0, 0, 0, 2);
    // Merging row 0, columns 0 to 2, is stored as QRect(0, 0, 3, 1): x is the column, width 3
    // columns, height 1 row.
    QVERIFY(edit.mergeSelection());
    QTest::mouseClick(edit.findChild<QPushButton *>(QStringLiteral("Btn_AlignCenter")), Qt::LeftButton);
    edit.findChild<QCheckBox *>(QStringLiteral("Chk_Bold"))->setChecked(true);
    QTest::mouseClick(edit.findChild<QPushButton *>(QStringLiteral("Btn_Fill")), Qt::LeftButton);
    edit.findChild<QCheckBox *>(QStringLiteral("Chk_Locked"))->setChecked(true);
    // An overlapping merge is refused.
    choose(view, 0, 1, 1, 1);
    // The new range shares cell (0, 1) with the merged heading.
    QVERIFY(!edit.mergeSelection());
    // The labels of the first column locked; borders on the value cells; widths.
    choose(view, 1, 0, 2, 0);
    edit.findChild<QCheckBox *>(QStringLiteral("Chk_Locked"))->setChecked(true);
    edit.setSelectedColumnWidth(140);
    choose(view, 1, 1, 2, 2);
    QTest::mouseClick(edit.findChild<QPushButton *>(QStringLiteral("Btn_BorderNone")), Qt::LeftButton);
    QTest::mouseClick(edit.findChild<QPushButton *>(QStringLiteral("Btn_BorderAll")), Qt::LeftButton);
    edit.setSelectedRowHeight(30);
    // The font size goes only to the selected value cells, so the label cell (1, 0) keeps 0.
    edit.findChild<QSpinBox *>(QStringLiteral("SE_FontSize"))->setValue(12);

    QVERIFY(edit.saveTemplate(QStringLiteral("心脏")).ok());
    const Result<MeasurementGrid> stored = MeasurementGrid::load(f.file(QStringLiteral("心脏.tab")));
    QVERIFY(stored.ok());
    const MeasurementGrid &grid = stored.value();
    // The loaded grid must equal the model as a whole, not only in the fields checked below.
    QVERIFY(grid == model->grid());
    QCOMPARE(grid.merges(), QList<QRect>{QRect(0, 0, 3, 1)});
    const GridCell &heading = grid.cell(0, 0);
    QCOMPARE(heading.text, QStringLiteral("心脏测量"));
    QCOMPARE(heading.alignment, int(Qt::AlignHCenter | Qt::AlignVCenter));
    QVERIFY(heading.bold);
    QCOMPARE(heading.fill, QColor(200, 230, 255));
    QVERIFY(heading.locked);
    QVERIFY(grid.cell(1, 0).locked && grid.cell(2, 0).locked);
    QVERIFY(!grid.cell(1, 1).locked);
    QCOMPARE(grid.cell(2, 2).borders, int(BorderAll));
    QCOMPARE(grid.cell(1, 1).fontSize, 12);
    QCOMPARE(grid.cell(1, 0).fontSize, 0);
    QCOMPARE(grid.columnWidth(0), 140);
    QCOMPARE(grid.rowHeight(1), 30);
    // Row 0 never had a height set, so it keeps the default.
    QCOMPARE(grid.rowHeight(0), MeasurementGrid::defaultRowHeight);

    // Outside the design mode the labels stay and the values are filled.
    MeasurementGridModel use;
    use.setGrid(grid);
    // A locked label and a cell covered by the merge both refuse edits, while the unlocked value
    // cell takes one.
    QVERIFY(!use.setData(use.index(1, 0), QStringLiteral("改标签")));
    QVERIFY(!use.setData(use.index(0, 1), QStringLiteral("被合并")));
    QVERIFY(use.setData(use.index(1, 1), QStringLiteral("45")));

    // Double-clicking the listed template loads it again.
    edit.newTemplate(1, 1);
    QCOMPARE(edit.templates()->count(), 1);
    // The item text with its leading space is accepted as the name, and the name field shows it
    // without the suffix.
    QVERIFY(edit.loadTemplate(edit.templates()->item(0)->text()).ok());
    QVERIFY(model->grid() == grid);
    QCOMPARE(edit.findChild<QLineEdit *>(QStringLiteral("Ed_GridName"))->text(), QStringLiteral("心脏"));
}

// The crop frame: the maintenance defaults 0, 0, 20, 20 for a template without its
// section, the grid's picture with its heading band as "tmpCut.bmp", "裁剪" storing the
// four values at once in the settings file and writing "tmpCut.jpg"; the record's save
// reads the stored values, and another template keeps the save's defaults.
void tst_TCLGridEdit::cropFrameStoredPerTemplate()
{
    Fixture f;
    test::MessageRecorder messages;
    TCLGridEdit edit(f.folder, f.settings);
    edit.newTemplate(4, 3);
    QVERIFY(edit.saveTemplate(QStringLiteral("心脏")).ok());
    QVERIFY(edit.showCrop().ok());
    QCOMPARE(edit.cropView()->frame(), QRect(0, 0, 20, 20));
    // The grid picture is three default-width columns wide and the heading band plus four
    // default-height rows high.
    const QImage whole(f.file(MeasurementTemplates::cutPicture));
    const QSize size(3 * MeasurementGrid::defaultColumnWidth,
                     MeasurementGrid::headerBand + 4 * MeasurementGrid::defaultRowHeight);
    QCOMPARE(whole.size(), size);
    QCOMPARE(edit.findChild<QSpinBox *>(QStringLiteral("SE_CutWidth"))->value(), 20);

    // The edits move the frame; the frame stays inside the picture.
    edit.findChild<QSpinBox *>(QStringLiteral("SE_CutTop"))->setValue(MeasurementGrid::headerBand);
    edit.findChild<QSpinBox *>(QStringLiteral("SE_CutWidth"))->setValue(160);
    // The height asked for is far too large, so it is cut to what fits below the top: the picture
    // height minus headerBand.
    edit.findChild<QSpinBox *>(QStringLiteral("SE_CutHeight"))->setValue(5000);
    const QRect frame(0, MeasurementGrid::headerBand, 160, size.height() - MeasurementGrid::headerBand);
    QCOMPARE(edit.cropView()->frame(), frame);
    QVERIFY(edit.cut().ok());
    QCOMPARE(QImage(f.file(MeasurementTemplates::cutCroppedPicture)).size(), frame.size());

    TSystemParams reread;
    QVERIFY(reread.LoadFromFile(f.configFile).ok());
    // The frame sits in the settings file under the template's own section.
    QCOMPARE(reread.ReadInteger(QStringLiteral("/config/心脏.tab"), QStringLiteral("width"), -1).value(), 160);
    QCOMPARE(readMeasurementCrop(reread, QStringLiteral("心脏.tab")).value(), frame);
    QCOMPARE(readMeasurementCrop(reread, QStringLiteral("产科.tab")).value(), QRect(0, 20, 700, 300));
    // Reading the same missing section in maintenance mode gives the default the editor starts
    // with.
    QCOMPARE(readMeasurementCrop(reread, QStringLiteral("产科.tab"), QStringLiteral("maintenance")).value(), QRect(0, 0, 20, 20));

    // Opening the template again shows its stored frame.
    edit.newTemplate(1, 1);
    QVERIFY(edit.loadTemplate(QStringLiteral(" 心脏.tab")).ok());
    QVERIFY(edit.showCrop().ok());
    QCOMPARE(edit.cropView()->frame(), frame);
}

// From a 10, 10, 50 × 40 frame: a move by (20, 10) gives (30, 20). Moving to (300, 300) stops
// where the frame touches the corner, at 200 − 50 = 150 and 100 − 40 = 60. Dragging the right edge
// at x = 60 by 30 gives width 80, and dragging it to −100 leaves width 1. Dragging the corner (60,
// 50) to (40, 30) gives 30 × 20.
void tst_TCLGridEdit::cropViewDrags_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("expected");
    // The frame starts at 10, 10, 50 x 40 over a 200 x 100 picture.
    QTest::addRow("inside moves") << QPoint(30, 30) << QPoint(50, 40) << QRect(30, 20, 50, 40);
    QTest::addRow("move stops at the picture's edge") << QPoint(30, 30) << QPoint(300, 300) << QRect(150, 60, 50, 40);
    QTest::addRow("right edge widens") << QPoint(60, 30) << QPoint(90, 35) << QRect(10, 10, 80, 40);
    QTest::addRow("bottom edge heightens") << QPoint(30, 50) << QPoint(35, 70) << QRect(10, 10, 50, 60);
    QTest::addRow("corner resizes both") << QPoint(60, 50) << QPoint(40, 30) << QRect(10, 10, 30, 20);
    QTest::addRow("never below one pixel") << QPoint(60, 30) << QPoint(-100, 30) << QRect(10, 10, 1, 40);
    QTest::addRow("outside does nothing") << QPoint(150, 80) << QPoint(190, 90) << QRect(10, 10, 50, 40);
}

void tst_TCLGridEdit::cropViewDrags()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, expected);
    GridCropView view;
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    view.setPicture(picture);
    view.setFrame(QRect(10, 10, 50, 40));
    // The view is the picture's size, so the points in the rows line up with the frame's
    // coordinates.
    view.resize(200, 100);
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    QTest::mouseMove(&view, to);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
    QCOMPARE(view.frame(), expected);
}

// Templates are shared: without the edit right "保存" and "裁剪" say so and change nothing.
void tst_TCLGridEdit::changesNeedTheEditRight()
{
    Fixture f;
    test::MessageRecorder messages;
    TLoginQX user;
    user.B_EnableEditMod = false;
    TCLGridEdit edit(f.folder, f.settings);
    edit.newTemplate(2, 2);
    // The template has to exist before cropping can be tried.
    QVERIFY(edit.saveTemplate(QStringLiteral("心脏")).ok()); // no guard yet: the setup
    // The guard captures user by reference, so changing B_EnableEditMod later takes effect without
    // installing the guard again.
    edit.setEditGuard([&user] { return RightsGuard::require(user, Right::EnableEditMod); });
    QVERIFY(edit.showCrop().ok());
    edit.cropView()->setFrame(QRect(5, 5, 30, 30));

    edit.findChild<QLineEdit *>(QStringLiteral("Ed_GridName"))->setText(QStringLiteral("产科"));
    QTest::mouseClick(edit.findChild<QPushButton *>(QStringLiteral("Btn_GridSave")), Qt::LeftButton);
    QTest::mouseClick(edit.findChild<QPushButton *>(QStringLiteral("Btn_Cut")), Qt::LeftButton);
    // Each refused click produces one permission message, and nothing else is asked.
    QCOMPARE(messages.requests.size(), 2);
    for (const Messages::Request &request : std::as_const(messages.requests)) {
        QCOMPARE(request.text, QStringLiteral("    您没有权限来执行此操作！"));
        QCOMPARE(request.title, QStringLiteral("权限管理"));
    }
    QVERIFY(!QFile::exists(f.file(QStringLiteral("产科.tab"))));
    QVERIFY(!QFile::exists(f.file(MeasurementTemplates::cutCroppedPicture)));
    TSystemParams reread;
    QVERIFY(reread.LoadFromFile(f.configFile).ok());
    // No left key was written for the template, so the fallback comes back.
    QCOMPARE(reread.ReadString(QStringLiteral("/config/心脏.tab"), QStringLiteral("left"), QStringLiteral("none")),
             QStringLiteral("none"));

    // With the right granted, the same guard now lets both actions through.
    user.B_EnableEditMod = true;
    QVERIFY(edit.cut().ok());
    QVERIFY(edit.saveTemplate(QStringLiteral("产科")).ok());
}

QTEST_MAIN(tst_TCLGridEdit)
#include "tst_TCLGridEdit.moc"
