/*
 * Implements the measurement-grid template editor dialog. The "表格" tab shows the template file
 * list, a design-mode MeasurementGridView and the controls for size, font, alignment, borders,
 * fill and lock, which apply to the selected cells through formatSelection() and changeGrid().
 * changeGrid() puts the selection back after each model reset. The m_updating flag stops controls
 * that are being refreshed from the grid, or crop spin boxes that are being refreshed from the
 * crop view, from writing back. The "表格裁剪" tab renders the grid, keeps a crop frame in step with
 * four spin boxes, and cut() stores the frame in the settings and writes the cropped picture.
 */
#include "report/TCLGridEdit.h"

#include "app/Messages.h"
#include "app/WidgetNames.h"
#include "report/GridCropView.h"
#include "report/MeasurementGridView.h"
#include "report/MeasurementKeys.h"
#include "report/MeasurementTemplates.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace sd {

namespace {

const QString title = QStringLiteral("测量表格维护");

// The caption goes only into the accessible name; any visible label is added by the caller.
QSpinBox *spin(QWidget *parent, const QString &name, const QString &caption, int minimum, int maximum)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    box->setRange(minimum, maximum);
    return box;
}

// The box is created and added to layout in one step.
QCheckBox *check(QWidget *parent, QLayout *layout, const QString &name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    layout->addWidget(box);
    return box;
}

} // namespace

TCLGridEdit::TCLGridEdit(const QString &folder, TSystemParams &settings, QWidget *parent)
    : QDialog(parent)
    , m_folder(folder)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("TCLGridEdit"));
    setWindowTitle(title);
    auto *layout = new QHBoxLayout(this);
    auto *splitter = new QSplitter(this);
    layout->addWidget(splitter);

    m_list = new QListWidget(splitter);
    m_list->setObjectName(QStringLiteral("LB_GridFiles"));
    m_list->setAccessibleName(QStringLiteral("测量表格模板"));
    m_list->setToolTip(QStringLiteral("双击打开表格"));
    splitter->addWidget(m_list);

    m_tabs = new QTabWidget(splitter);
    m_tabs->setObjectName(QStringLiteral("PC_GridEdit"));
    splitter->addWidget(m_tabs);
    splitter->setStretchFactor(1, 1);

    // Tab "表格": the design tools above the grid.
    auto *gridPage = new QWidget;
    gridPage->setObjectName(QStringLiteral("ts_GridDesign"));
    auto *gridLayout = new QVBoxLayout(gridPage);
    auto *fileRow = new QHBoxLayout;
    auto *nameLabel = new QLabel(QStringLiteral("表格名称"), gridPage);
    m_name = new QLineEdit(gridPage);
    m_name->setObjectName(QStringLiteral("Ed_GridName"));
    m_name->setAccessibleName(QStringLiteral("表格名称"));
    nameLabel->setBuddy(m_name);
    fileRow->addWidget(nameLabel);
    fileRow->addWidget(m_name, 1);
    QPushButton *create = namedButton(gridPage, QStringLiteral("Btn_GridNew"), QStringLiteral("新建"), fileRow);
    QPushButton *save = namedButton(gridPage, QStringLiteral("Btn_GridSave"), QStringLiteral("保存"), fileRow);
    gridLayout->addLayout(fileRow);

    auto *sizeRow = new QHBoxLayout;
    // Row and column counts start at 1 and cannot exceed the grid's own limits.
    m_rows = spin(gridPage, QStringLiteral("SE_Rows"), QStringLiteral("行数"), 1, MeasurementGrid::maxRows);
    m_columns = spin(gridPage, QStringLiteral("SE_Columns"), QStringLiteral("列数"), 1, MeasurementGrid::maxColumns);
    m_rowHeight = spin(gridPage, QStringLiteral("SE_RowHeight"), QStringLiteral("行高"), 1, 500);
    m_columnWidth = spin(gridPage, QStringLiteral("SE_ColumnWidth"), QStringLiteral("列宽"), 1, 2000);
    for (const auto &[label, box] : {std::pair{QStringLiteral("行数"), m_rows}, std::pair{QStringLiteral("列数"), m_columns},
                                     std::pair{QStringLiteral("行高"), m_rowHeight},
                                     std::pair{QStringLiteral("列宽"), m_columnWidth}}) {
        sizeRow->addWidget(new QLabel(label, gridPage));
        sizeRow->addWidget(box);
    }
    QPushButton *merge = namedButton(gridPage, QStringLiteral("Btn_Merge"), QStringLiteral("合并单元格"), sizeRow);
    QPushButton *unmerge = namedButton(gridPage, QStringLiteral("Btn_Unmerge"), QStringLiteral("取消合并"), sizeRow);
    sizeRow->addStretch(1);
    gridLayout->addLayout(sizeRow);

    auto *formatRow = new QHBoxLayout;
    m_font = new QFontComboBox(gridPage);
    m_font->setObjectName(QStringLiteral("CB_GridFont"));
    m_font->setAccessibleName(QStringLiteral("字体"));
    formatRow->addWidget(m_font);
    // Size 0 is shown as "默认" and is stored in the cell as 0.
    m_fontSize = spin(gridPage, QStringLiteral("SE_FontSize"), QStringLiteral("字号"), 0, 72);
    m_fontSize->setSpecialValueText(QStringLiteral("默认"));
    formatRow->addWidget(m_fontSize);
    m_bold = check(gridPage, formatRow, QStringLiteral("Chk_Bold"), QStringLiteral("粗体"));
    m_italic = check(gridPage, formatRow, QStringLiteral("Chk_Italic"), QStringLiteral("斜体"));
    QPushButton *left = namedButton(gridPage, QStringLiteral("Btn_AlignLeft"), QStringLiteral("左对齐"), formatRow);
    QPushButton *centre = namedButton(gridPage, QStringLiteral("Btn_AlignCenter"), QStringLiteral("居中"), formatRow);
    QPushButton *right = namedButton(gridPage, QStringLiteral("Btn_AlignRight"), QStringLiteral("右对齐"), formatRow);
    QPushButton *borders = namedButton(gridPage, QStringLiteral("Btn_BorderAll"), QStringLiteral("边框"), formatRow);
    QPushButton *noBorders = namedButton(gridPage, QStringLiteral("Btn_BorderNone"), QStringLiteral("无边框"), formatRow);
    QPushButton *fill = namedButton(gridPage, QStringLiteral("Btn_Fill"), QStringLiteral("填充色"), formatRow);
    QPushButton *noFill = namedButton(gridPage, QStringLiteral("Btn_NoFill"), QStringLiteral("无填充"), formatRow);
    m_locked = check(gridPage, formatRow, QStringLiteral("Chk_Locked"), QStringLiteral("锁定(标签)"));
    m_locked->setToolTip(QStringLiteral("锁定的单元格是表格的标签,使用表格时不能修改"));
    formatRow->addStretch(1);
    gridLayout->addLayout(formatRow);

    m_grid = new MeasurementGridView(gridPage);
    m_grid->setObjectName(QStringLiteral("GridDesign"));
    m_grid->setAccessibleName(QStringLiteral("表格"));
    // The model is put into design mode before any grid is set.
    m_grid->gridModel()->setDesignMode(true);
    // ContiguousSelection keeps the selection to one rectangle, so selectedRange's bounding box
    // holds exactly the selected cells.
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    gridLayout->addWidget(m_grid, 1);
    m_tabs->addTab(gridPage, QStringLiteral("表格"));

    // Tab "表格裁剪".
    auto *cropPage = new QWidget;
    cropPage->setObjectName(QStringLiteral("ts_GridCut"));
    auto *cropLayout = new QVBoxLayout(cropPage);
    auto *cropRow = new QHBoxLayout;
    m_left = spin(cropPage, QStringLiteral("SE_CutLeft"), QStringLiteral("左"), 0, 100000);
    m_top = spin(cropPage, QStringLiteral("SE_CutTop"), QStringLiteral("上"), 0, 100000);
    m_width = spin(cropPage, QStringLiteral("SE_CutWidth"), QStringLiteral("宽度"), 1, 100000);
    m_height = spin(cropPage, QStringLiteral("SE_CutHeight"), QStringLiteral("高度"), 1, 100000);
    // The second edit carries the caption "左" as the stations have always shown it; it
    // holds the top.
    for (const auto &[label, box] : {std::pair{QStringLiteral("左"), m_left}, std::pair{QStringLiteral("左"), m_top},
                                     std::pair{QStringLiteral("宽度"), m_width},
                                     std::pair{QStringLiteral("高度"), m_height}}) {
        cropRow->addWidget(new QLabel(label, cropPage));
        cropRow->addWidget(box);
    }
    QPushButton *cut = namedButton(cropPage, QStringLiteral("Btn_Cut"), QStringLiteral("裁剪"), cropRow);
    m_cut = cut;
    cropRow->addStretch(1);
    cropLayout->addLayout(cropRow);
    auto *pictures = new QSplitter(Qt::Vertical, cropPage);
    auto *cropScroll = new QScrollArea(pictures);
    // The crop view has no parent here; setWidget gives ownership to the scroll area.
    m_crop = new GridCropView;
    cropScroll->setWidget(m_crop);
    // Because the widget is not resizable, the crop view keeps its picture's size and the area
    // scrolls.
    cropScroll->setWidgetResizable(false);
    pictures->addWidget(cropScroll);
    auto *cutScroll = new QScrollArea(pictures);
    auto *cutPicture = new QLabel;
    cutPicture->setObjectName(QStringLiteral("Img_CutResult"));
    cutPicture->setAccessibleName(QStringLiteral("裁剪结果"));
    cutScroll->setWidget(cutPicture);
    cutScroll->setWidgetResizable(true);
    pictures->addWidget(cutScroll);
    cropLayout->addWidget(pictures, 1);
    m_tabs->addTab(cropPage, QStringLiteral("表格裁剪"));

    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        report(loadTemplate(item->text()));
    });
    // A new grid takes the current row and column spin values.
    connect(create, &QPushButton::clicked, this, [this] { newTemplate(m_rows->value(), m_columns->value()); });
    connect(save, &QPushButton::clicked, this, [this] {
        const Status saved = saveTemplate(m_name->text());
        report(saved);
        if (saved)
            Messages::information(QStringLiteral("测量表格已保存"), title, this);
    });
    // editingFinished resizes only when typing is done. setValue in refreshCellControls does not
    // emit it, so no m_updating check is needed.
    connect(m_rows, &QSpinBox::editingFinished, this, [this] { resizeGrid(m_rows->value(), m_columns->value()); });
    connect(m_columns, &QSpinBox::editingFinished, this, [this] { resizeGrid(m_rows->value(), m_columns->value()); });
    // The height is applied to the row of every selected cell, and the width below to each
    // selected cell's column.
    connect(m_rowHeight, &QSpinBox::editingFinished, this, [this] { setSelectedRowHeight(m_rowHeight->value()); });
    connect(m_columnWidth, &QSpinBox::editingFinished, this, [this] { setSelectedColumnWidth(m_columnWidth->value()); });
    connect(merge, &QPushButton::clicked, this, [this] {
        // mergeSelection returns false for a selection that cannot be merged, and nothing changes
        // in that case.
        if (!mergeSelection())
            Messages::warning(QStringLiteral("请选择不与其它合并区域重叠的多个单元格"), title, this);
    });
    connect(unmerge, &QPushButton::clicked, this, &TCLGridEdit::unmergeSelection);
    connect(m_font, &QFontComboBox::currentFontChanged, this, [this](const QFont &font) {
        // Without this check, showing a cell's font in refreshCellControls would write that font
        // back onto the whole selection.
        if (!m_updating)
            formatSelection([family = font.family()](GridCell &cell) { cell.fontFamily = family; });
    });
    connect(m_fontSize, &QSpinBox::valueChanged, this, [this](int size) {
        if (!m_updating)
            formatSelection([size](GridCell &cell) { cell.fontSize = size; });
    });
    connect(m_bold, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating)
            formatSelection([on](GridCell &cell) { cell.bold = on; });
    });
    connect(m_italic, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating)
            formatSelection([on](GridCell &cell) { cell.italic = on; });
    });
    connect(m_locked, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating)
            formatSelection([on](GridCell &cell) { cell.locked = on; });
    });
    // Alignment buttons set only the horizontal part and always add vertical centring.
    for (const auto &[b, horizontal] : {std::pair{left, int(Qt::AlignLeft)}, std::pair{centre, int(Qt::AlignHCenter)},
                                        std::pair{right, int(Qt::AlignRight)}}) {
        connect(b, &QPushButton::clicked, this, [this, horizontal] {
            formatSelection([horizontal](GridCell &cell) { cell.alignment = horizontal | Qt::AlignVCenter; });
        });
    }
    connect(borders, &QPushButton::clicked, this, [this] { formatSelection([](GridCell &cell) { cell.borders = BorderAll; }); });
    connect(noBorders, &QPushButton::clicked, this, [this] { formatSelection([](GridCell &cell) { cell.borders = 0; }); });
    connect(fill, &QPushButton::clicked, this, [this] {
        const QList<QPoint> cells = selectedCells();
        // The colour dialog opens at the fill of the first selected cell, or at white when that
        // cell has no fill or nothing is chosen.
        const QColor fill = cells.isEmpty() ? QColor() : m_grid->gridModel()->grid().cell(cells.first().y(), cells.first().x()).fill;
        const QColor initial = fill.isValid() ? fill : QColor(Qt::white);
        // m_chooseColour, when set, is used in place of QColorDialog. An invalid result, as on
        // cancel, leaves the cells as they were.
        const QColor colour = m_chooseColour ? m_chooseColour(initial, this) : QColorDialog::getColor(initial, this);
        if (colour.isValid())
            formatSelection([colour](GridCell &cell) { cell.fill = colour; });
    });
    connect(noFill, &QPushButton::clicked, this, [this] { formatSelection([](GridCell &cell) { cell.fill = QColor(); }); });
    // The controls follow the current cell and every model reset.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { refreshCellControls(); });
    connect(m_grid->gridModel(), &MeasurementGridModel::layoutReplaced, this, [this] { refreshCellControls(); });

    // Index 1 is "表格裁剪". Each time it becomes current, the picture is rendered again from the
    // current grid.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            report(showCrop());
    });
    connect(m_crop, &GridCropView::frameChanged, this, [this](const QRect &frame) {
        // Without the flag, each setValue would send a partly updated frame back to the crop view.
        m_updating = true;
        m_left->setValue(frame.left());
        m_top->setValue(frame.top());
        m_width->setValue(frame.width());
        m_height->setValue(frame.height());
        m_updating = false;
    });
    for (QSpinBox *box : {m_left, m_top, m_width, m_height}) {
        connect(box, &QSpinBox::valueChanged, this, [this] {
            // The frame is rebuilt from all four spin boxes whenever one of them changes.
            if (!m_updating)
                m_crop->setFrame(QRect(m_left->value(), m_top->value(), m_width->value(), m_height->value()));
        });
    }
    connect(cut, &QPushButton::clicked, this, [this, cutPicture] {
        const Status done = this->cut();
        report(done);
        // The result picture is read back from its file in m_folder, and only after a successful
        // cut.
        if (done)
            cutPicture->setPixmap(QPixmap(QDir(m_folder).filePath(MeasurementTemplates::cutCroppedPicture)));
    });

    // The dialog opens on an unsaved 10 by 5 grid with every cell bordered.
    newTemplate(10, 5);
    reloadTemplates();
    resize(1100, 700);
    // Return in a cell or a name field must not press a button of the window.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
}

void TCLGridEdit::report(const Status &status)
{
    // Cancelled stays silent because the guard or the user has already decided; any other error
    // shows its user text and its detail on two lines.
    if (!status && status.error().code != ErrorCode::Cancelled)
        Messages::warning(status.error().userText() + QStringLiteral("\r\n") + status.error().detail, title, this);
}

void TCLGridEdit::reloadTemplates()
{
    m_list->clear();
    m_list->addItems(MeasurementTemplates::entries(m_folder, MeasurementTemplates::gridSuffix));
}

// Errors come back before anything changes. On success the grid is replaced, the name field shows
// the file name without its suffix, and the first tab is shown.
Status TCLGridEdit::loadTemplate(const QString &entry)
{
    const Result<QString> path = MeasurementTemplates::path(m_folder, entry);
    if (!path)
        return path.error();
    Result<MeasurementGrid> grid = MeasurementGrid::load(path.value());
    if (!grid)
        return grid.error();
    m_grid->gridModel()->setGrid(grid.value());
    // m_templateName keeps the trimmed entry with its suffix, which is the key the crop settings
    // use.
    m_templateName = entry.trimmed();
    m_name->setText(QFileInfo(m_templateName).completeBaseName());
    m_tabs->setCurrentIndex(0);
    return {};
}

void TCLGridEdit::newTemplate(int rows, int columns)
{
    MeasurementGrid grid(rows, columns);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            grid.cellAt(row, column)->borders = BorderAll;
    }
    m_grid->gridModel()->setGrid(grid);
    // With no template name, showCrop uses the default frame and cut refuses to run until the grid
    // is saved.
    m_templateName.clear();
    m_name->clear();
}

Status TCLGridEdit::saveTemplate(const QString &name)
{
    // The grid suffix is added to the typed name, and an empty result means no usable name was
    // typed.
    const QString file = MeasurementTemplates::withSuffix(name, MeasurementTemplates::gridSuffix);
    if (file.isEmpty())
        return makeError(ErrorCode::GridTemplateNameBad, QStringLiteral("表格名称为空,请输入表格名称!"));
    if (Status named = MeasurementTemplates::checkGridTemplateName(file); !named)
        return named;
    // The guard, when set, is asked after the name checks and before anything is written.
    if (m_guard && !m_guard())
        return makeError(ErrorCode::Cancelled, file); // the guard has said why
    if (Status saved = MeasurementTemplates::saveGridTemplate(m_folder, file, m_grid->gridModel()->grid()); !saved)
        return saved;
    // Once saved, the grid counts as the open template for cropping.
    m_templateName = file;
    reloadTemplates();
    return {};
}

Status TCLGridEdit::showCrop()
{
    const QImage picture = m_grid->gridModel()->grid().render();
    // The rendered picture is written before the view is updated, so a write failure leaves the
    // crop view unchanged.
    if (Status written = MeasurementTemplates::writeCutPicture(m_folder, picture); !written)
        return written;
    m_crop->setPicture(picture);
    // Unsaved grids start with a 20 by 20 frame at the origin. A saved template uses the frame
    // stored in the settings, and a failure to read it is returned.
    QRect frame(0, 0, 20, 20);
    if (!m_templateName.isEmpty()) {
        const Result<QRect> stored = readMeasurementCrop(m_settings, m_templateName, QStringLiteral("maintenance"));
        if (!stored)
            return stored.error();
        frame = stored.value();
    }
    m_crop->setFrame(frame);
    return {};
}

Status TCLGridEdit::cut()
{
    if (m_templateName.isEmpty())
        return makeError(ErrorCode::GridTemplateNameBad, QStringLiteral("请先打开或保存一个测量表格"));
    if (m_guard && !m_guard())
        return makeError(ErrorCode::Cancelled, m_templateName); // the guard has said why
    const QRect frame = m_crop->frame();
    // The frame is stored in the settings before the cut picture is written, so a failed picture
    // write still leaves the new frame saved.
    if (Status written = writeMeasurementCrop(m_settings, m_templateName, frame); !written)
        return written;
    return MeasurementTemplates::writeCutResult(m_folder, m_crop->picture(), frame);
}

QList<QPoint> TCLGridEdit::selectedCells() const
{
    QList<QPoint> cells;
    for (const QModelIndex &index : m_grid->selectionModel()->selectedIndexes())
        cells.append(QPoint(index.column(), index.row()));
    // With nothing selected, the current cell stands in. The list is empty only when there is no
    // current cell either.
    if (cells.isEmpty() && m_grid->currentIndex().isValid())
        cells.append(QPoint(m_grid->currentIndex().column(), m_grid->currentIndex().row()));
    return cells;
}

QRect TCLGridEdit::selectedRange() const
{
    QRect range;
    // Uniting one-cell rectangles gives the bounding box. Example: cells (1,2) and (3,4) give x 1
    // to 3 and y 2 to 4, a 3 by 3 range. No cells give a null QRect.
    for (const QPoint &cell : selectedCells())
        range = range.united(QRect(cell, QSize(1, 1)));
    return range;
}

void TCLGridEdit::changeGrid(const std::function<void(MeasurementGrid &)> &f)
{
    // A change resets the model: the chosen cells are chosen again afterwards.
    const QModelIndex current = m_grid->currentIndex();
    const QPoint currentCell(current.column(), current.row());
    const QItemSelection selection = m_grid->selectionModel()->selection();
    QList<QRect> ranges;
    for (const QItemSelectionRange &range : selection)
        ranges.append(QRect(QPoint(range.left(), range.top()), QPoint(range.right(), range.bottom())));
    m_grid->gridModel()->change(f);
    MeasurementGridModel *model = m_grid->gridModel();
    // Ranges and the current cell are clipped to the new size, so nothing falls outside a shrunken
    // grid.
    const QRect inside(0, 0, model->columnCount(), model->rowCount());
    QItemSelection again;
    for (const QRect &range : std::as_const(ranges)) {
        const QRect kept = range.intersected(inside);
        if (!kept.isEmpty())
            again.select(model->index(kept.top(), kept.left()), model->index(kept.bottom(), kept.right()));
    }
    if (current.isValid() && inside.contains(currentCell))
        m_grid->selectionModel()->setCurrentIndex(model->index(currentCell.y(), currentCell.x()), QItemSelectionModel::NoUpdate);
    m_grid->selectionModel()->select(again, QItemSelectionModel::ClearAndSelect);
}

void TCLGridEdit::formatSelection(const std::function<void(GridCell &)> &f)
{
    const QList<QPoint> cells = selectedCells();
    if (cells.isEmpty())
        return;
    // Cells that no longer exist return no pointer from cellAt and are skipped.
    changeGrid([&cells, &f](MeasurementGrid &grid) {
        for (const QPoint &point : cells) {
            if (GridCell *cell = grid.cellAt(point.y(), point.x()))
                f(*cell);
        }
    });
}

bool TCLGridEdit::mergeSelection()
{
    const QRect range = selectedRange();
    // The merge is tried on a copy, so a refused merge leaves the model untouched.
    MeasurementGrid merged = m_grid->gridModel()->grid();
    if (range.isNull() || !merged.merge(range))
        return false;
    changeGrid([&merged](MeasurementGrid &grid) { grid = merged; });
    return true;
}

void TCLGridEdit::unmergeSelection()
{
    const QList<QPoint> cells = selectedCells();
    changeGrid([&cells](MeasurementGrid &grid) {
        for (const QPoint &cell : cells)
            grid.unmerge(cell.y(), cell.x());
    });
}

void TCLGridEdit::resizeGrid(int rows, int columns)
{
    const MeasurementGrid &grid = m_grid->gridModel()->grid();
    // An unchanged size skips changeGrid and the model reset it causes.
    if (grid.rowCount() == rows && grid.columnCount() == columns)
        return;
    changeGrid([rows, columns](MeasurementGrid &g) { g.resize(rows, columns); });
}

void TCLGridEdit::setSelectedRowHeight(int pixels)
{
    const QList<QPoint> cells = selectedCells();
    changeGrid([&cells, pixels](MeasurementGrid &grid) {
        for (const QPoint &cell : cells)
            grid.setRowHeight(cell.y(), pixels);
    });
}

void TCLGridEdit::setSelectedColumnWidth(int pixels)
{
    const QList<QPoint> cells = selectedCells();
    changeGrid([&cells, pixels](MeasurementGrid &grid) {
        for (const QPoint &cell : cells)
            grid.setColumnWidth(cell.x(), pixels);
    });
}

void TCLGridEdit::refreshCellControls()
{
    const MeasurementGrid &grid = m_grid->gridModel()->grid();
    // Every control set below would otherwise emit its change signal and reformat the selection.
    m_updating = true;
    m_rows->setValue(grid.rowCount());
    m_columns->setValue(grid.columnCount());
    // Without a chosen cell the controls show the first one's.
    const QModelIndex current = m_grid->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const int column = current.isValid() ? current.column() : 0;
    // This also covers an empty grid, where the fallback cell (0, 0) does not exist.
    if (row < grid.rowCount() && column < grid.columnCount()) {
        const GridCell &cell = grid.cell(row, column);
        m_rowHeight->setValue(grid.rowHeight(row));
        m_columnWidth->setValue(grid.columnWidth(column));
        m_font->setCurrentFont(grid.fontOf(cell));
        m_fontSize->setValue(cell.fontSize);
        m_bold->setChecked(cell.bold);
        m_italic->setChecked(cell.italic);
        m_locked->setChecked(cell.locked);
    }
    m_updating = false;
}

} // namespace sd
