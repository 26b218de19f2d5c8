#pragma once

#include "report/MeasurementGrid.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <functional>

namespace sd {

// A measurement grid as a table model. Outside the design mode the locked (label) cells
// and the cells covered by a merge cannot be edited. Every text change made through the
// model counts in changeCount() and is announced by cellEdited. GUI thread.
class MeasurementGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit MeasurementGridModel(QObject *parent = nullptr);

    const MeasurementGrid &grid() const { return m_grid; }
    // Replaces the whole grid; the change count starts again from 0.
    void setGrid(const MeasurementGrid &grid);
    // Changes the grid's structure or format in the design mode (sizes, merges, cell
    // formats) as one change; f gets the grid to change.
    void change(const std::function<void(MeasurementGrid &)> &f);

    bool designMode() const { return m_design; }
    void setDesignMode(bool design);
    // Nothing can be edited (the print lock), the design mode neither.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    int changeCount() const { return m_changes; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void cellEdited(int row, int column);
    // The grid was replaced or restructured: views lay out sizes and merges again.
    void layoutReplaced();

private:
    MeasurementGrid m_grid;
    bool m_design = false;
    bool m_readOnly = false;
    int m_changes = 0;
};

// The grid `Myce`: a table view over its own MeasurementGridModel that shows the grid's
// pixel sizes, merges, fills and borders. Read-only (the print lock) stops editing.
class MeasurementGridView : public QTableView
{
    Q_OBJECT

public:
    explicit MeasurementGridView(QWidget *parent = nullptr);

    MeasurementGridModel *gridModel() const { return m_model; }
    // Read-only in the model too: no way of the view (keys, a forced edit) edits then.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_model->isReadOnly(); }

private:
    void applyLayout();

    MeasurementGridModel *m_model = nullptr;
    bool m_applying = false;
};

} // namespace sd
