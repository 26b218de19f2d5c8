#pragma once

#include "output/ReportConfirmationRepository.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

namespace sd {

// One grid of the confirmation view over a result: its titles (which carry the sort
// arrow), the rows' colours by the state column (done: light yellow with navy text,
// else red with white text) and sorting by a column. GUI thread.
class ConfirmationGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // statusColumn holds doneText for a confirmed row ("确费状态": "完成" or "是").
    ConfirmationGridModel(QString statusColumn, QString doneText, QObject *parent = nullptr);

    static QColor doneBackground() { return QColor(244, 240, 151); }
    static QColor doneText() { return QColor(Qt::darkBlue); } // navy
    static QColor openBackground() { return QColor(255, 89, 89); }
    static QColor openText() { return QColor(Qt::white); }

    // New rows; the titles become the column names again.
    void setRows(ConfirmationRows rows);
    // No result (the commands then have no data set).
    void clear();
    const ConfirmationRows &rows() const { return m_rows; }
    bool hasResult() const { return m_hasResult; }
    // The value of column name (without case) in row; empty when either is missing.
    QString text(int row, const QString &name) const;
    // Sorts by column (stable; numbers as numbers) and shows the titles given.
    void sortBy(int column, bool ascending);
    void setTitles(const QStringList &titles);
    QStringList titles() const { return m_titles; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool isDone(int row) const;

    QString m_statusColumn;
    QString m_doneText;
    ConfirmationRows m_rows;
    QStringList m_titles;
    bool m_hasResult = false;
};

} // namespace sd
