#pragma once

#include "app/ReceivedImageRepository.h"

#include <QAbstractTableModel>
#include <QList>

namespace sd {

// The rows of `ReceivedImg` as a table, the columns as stored and named.
class ReceivedImagesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QList<ReceivedImage> &rows);
    const ReceivedImage *row(int index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ReceivedImage> m_rows;
};

} // namespace sd
