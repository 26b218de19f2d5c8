/*
 * Shows a copy of the received-image rows as a flat table of nine columns, in the order of
 * columnNames. data and headerData both read position by position from that order, so a column
 * added to one must be added to the other. setRows replaces all rows with a model reset.
 */
#include "window/features/receivedimages/ReceivedImagesModel.h"

namespace sd {

namespace {

const char *const columnNames[] = {"ID", "PatientID", "name", "sex", "ExamDateTime", "ImgPath", "Readed", "StudyUID",
                                   "WorkRoomName"};
constexpr int columnTotal = int(std::size(columnNames));

} // namespace

void ReceivedImagesModel::setRows(const QList<ReceivedImage> &rows)
{
    // A reset rather than row inserts: views drop their selection and current index, which the tab
    // restores by ID afterwards.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

const ReceivedImage *ReceivedImagesModel::row(int index) const
{
    // nullptr for any index outside the rows, including the -1 row of an invalid QModelIndex.
    return index >= 0 && index < m_rows.size() ? &m_rows[index] : nullptr;
}

int ReceivedImagesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReceivedImagesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnTotal;
}

QVariant ReceivedImagesModel::data(const QModelIndex &index, int role) const
{
    const ReceivedImage *image = row(index.row());
    // Only display text is given; every other role is empty.
    if (!image || role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0: return image->id;
    case 1: return image->patientId;
    case 2: return image->name;
    case 3: return image->sex;
    case 4: return image->examDateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case 5: return image->imgPath;
    // The read flag shows as 1 or 0 rather than true or false.
    case 6: return image->readed ? 1 : 0;
    case 7: return image->studyUid;
    case 8: return image->workRoomName;
    default: return {};
    }
}

QVariant ReceivedImagesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, other roles and sections outside the nine columns fall back to the base
    // class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnTotal)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromLatin1(columnNames[section]);
}

} // namespace sd
