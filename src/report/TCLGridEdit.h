#pragma once

#include "core/Result.h"
#include "report/MeasurementGrid.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QFontComboBox;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTabWidget;

namespace sd {

class GridCropView;
class MeasurementGridView;
class TSystemParams;

// "测量表格维护": the grid templates of the measurement folder made and changed in the
// design mode. The list shows the "*.tab" files; a double-click loads one into the grid
// of the tab "表格", where rows and columns get their count and pixel sizes, cells are
// merged, and the chosen cells get text, font, alignment, borders, fill and the lock of
// a label. "保存" writes the grid under the name of "表格名称". The tab "表格裁剪" shows
// the grid's picture ("tmpCut.bmp") with the template's crop frame (its section with the
// maintenance defaults 0, 0, 20, 20); "裁剪" stores the frame and shows the cut
// ("tmpCut.jpg").
//
// Templates are shared by the stations: saving and cropping ask the edit guard first
// (the edit right). GUI thread.
class TCLGridEdit : public QDialog
{
    Q_OBJECT

public:
    using EditGuard = std::function<bool()>;
    // Chooses a colour for the fill; an invalid colour cancels.
    using ColourChooser = std::function<QColor(const QColor &initial, QWidget *parent)>;

    TCLGridEdit(const QString &folder, TSystemParams &settings, QWidget *parent = nullptr);

    void setEditGuard(EditGuard guard) { m_guard = std::move(guard); }
    void setColourChooser(ColourChooser chooser) { m_chooseColour = std::move(chooser); }

    MeasurementGridView *grid() const { return m_grid; }
    GridCropView *cropView() const { return m_crop; }
    QListWidget *templates() const { return m_list; }
    QString templateName() const { return m_templateName; }

    void reloadTemplates();
    // Loads the template that entry names (" 心脏.tab") into the grid.
    Status loadTemplate(const QString &entry);
    // A new empty grid of rows x columns, no name.
    void newTemplate(int rows, int columns);
    // "保存": the grid written as name (".tab" added when missing). A name that is no
    // template name is refused with its reason; the guard may refuse too.
    Status saveTemplate(const QString &name);
    // "表格裁剪": the picture and the template's crop frame.
    Status showCrop();
    // "裁剪": the frame stored under the template's section, the cut shown.
    Status cut();

    // The design commands over the chosen cells (the current cell when none is chosen).
    void formatSelection(const std::function<void(GridCell &)> &f);
    bool mergeSelection();
    void unmergeSelection();
    void resizeGrid(int rows, int columns);
    void setSelectedRowHeight(int pixels);
    void setSelectedColumnWidth(int pixels);

private:
    void changeGrid(const std::function<void(MeasurementGrid &)> &f);
    QList<QPoint> selectedCells() const; // x column, y row
    QRect selectedRange() const;
    void refreshCellControls();
    void report(const Status &status);

    QString m_folder;
    TSystemParams &m_settings;
    QString m_templateName;
    EditGuard m_guard;
    ColourChooser m_chooseColour;
    bool m_updating = false;

    QListWidget *m_list = nullptr;
    QTabWidget *m_tabs = nullptr;
    MeasurementGridView *m_grid = nullptr;
    QLineEdit *m_name = nullptr;
    QSpinBox *m_rows = nullptr;
    QSpinBox *m_columns = nullptr;
    QSpinBox *m_rowHeight = nullptr;
    QSpinBox *m_columnWidth = nullptr;
    QFontComboBox *m_font = nullptr;
    QSpinBox *m_fontSize = nullptr;
    QCheckBox *m_bold = nullptr;
    QCheckBox *m_italic = nullptr;
    QCheckBox *m_locked = nullptr;
    GridCropView *m_crop = nullptr;
    QSpinBox *m_left = nullptr;
    QSpinBox *m_top = nullptr;
    QSpinBox *m_width = nullptr;
    QSpinBox *m_height = nullptr;
    QWidget *m_cut = nullptr;
};

} // namespace sd
