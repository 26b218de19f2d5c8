#pragma once

#include "records/TodayListRepository.h"

#include <QAbstractTableModel>

namespace sd {

// The today list's rows for the grid, without widgets. Columns are the statement's, in
// its order; the known ones get the list's labels, widths and alignments. The room
// marks and the printed state of a row are offered as roles for the grid painting.
class TodayListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        CaptureMarkRole = Qt::UserRole + 1, // bool, a missing or null mark is false
        WritingMarkRole,                    // bool
        PrintedRole,                        // bool: 打印次数 neither null nor 0
        CsidRole,                           // QString
        IdRole,                             // qlonglong, -1 without an id column
    };

    explicit TodayListModel(QObject *parent = nullptr);

    // nameColumn: the dictionary's "当日列表姓名列所在序号" (0-based field index); an
    // empty or unusable entry falls back to the column "name". partWidth: pixels of the
    // 部位 column.
    void setRows(TodayListRows rows, const QString &nameColumnEntry, int partWidth);
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int nameColumn() const { return m_nameColumn; }
    // The mark columns are read by the painting only.
    bool isHiddenColumn(int column) const;
    // The column's display width in characters (0: none given) and, for 部位, pixels.
    int widthChars(int column) const;
    int widthPixels(int column) const;
    // The field of column name (without case), -1 when absent.
    int columnOf(const QString &name) const;

    QString csid(int row) const;
    qlonglong id(int row) const;
    QString text(int row, int column) const;
    // "共检索到 N 例"
    QString countText() const;
    const TodayListRows &rows() const { return m_rows; }

private:
    bool flag(int row, int column) const;

    TodayListRows m_rows;
    int m_nameColumn = -1;
    int m_partWidth = 100;
    int m_captureColumn = -1;
    int m_writingColumn = -1;
    int m_printedColumn = -1;
    int m_csidColumn = -1;
    int m_idColumn = -1;
};

} // namespace sd
