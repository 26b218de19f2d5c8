#include "records/TodayListModel.h"

#include "app/SqlDialect.h"

namespace sd {

namespace {

struct ColumnLook
{
    const char *field;
    const char *label; // empty: the field name
    int widthChars;
    Qt::Alignment alignment;
};

const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment centre = Qt::AlignCenter;

// clang-format off
const ColumnLook looks[] = {
    {"csid", "超声号", 13, left},
    {"tijiannum", "体检号", 13, left},
    {"name", "姓名", 12, left},
    {"jianchapart", "部位", 0, left},
    {"sex", "性别", 2, left},
    {"age", "年龄", 2, left},
    {"重复检查", "", 4, left},
    {"打印次数", "", 3, centre},
    {"baogaoriqi", "检查日期", 6, left},
    {"workRoomName", "站点", 8, left},
};
// clang-format on

const ColumnLook *lookOf(const QString &field)
{
    for (const ColumnLook &look : looks) {
        if (field.compare(QString::fromUtf8(look.field), Qt::CaseInsensitive) == 0)
            return &look;
    }
    return nullptr;
}

} // namespace

TodayListModel::TodayListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int TodayListModel::columnOf(const QString &name) const
{
    for (int i = 0; i < m_rows.columns.size(); ++i) {
        if (m_rows.columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TodayListModel::setRows(TodayListRows rows, const QString &nameColumnEntry, int partWidth)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_partWidth = partWidth;
    m_captureColumn = columnOf(QStringLiteral("capReportstatus"));
    m_writingColumn = columnOf(QStringLiteral("WeriteReportStatus"));
    m_printedColumn = columnOf(QStringLiteral("打印次数"));
    m_csidColumn = columnOf(QStringLiteral("csid"));
    m_idColumn = columnOf(QStringLiteral("id"));
    bool ok = false;
    const int entry = nameColumnEntry.trimmed().toInt(&ok);
    m_nameColumn = ok && entry >= 0 && entry < m_rows.columns.size() ? entry : columnOf(QStringLiteral("name"));
    endResetModel();
}

void TodayListModel::clear()
{
    setRows({}, {}, m_partWidth);
}

int TodayListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.rows.size());
}

int TodayListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.columns.size());
}

bool TodayListModel::flag(int row, int column) const
{
    if (column < 0 || row < 0 || row >= m_rows.rows.size())
        return false;
    const QVariant value = m_rows.rows.at(row).value(column);
    return !value.isNull() && value.toString().trimmed() != QLatin1String("0") && !value.toString().trimmed().isEmpty();
}

QString TodayListModel::text(int row, int column) const
{
    if (row < 0 || row >= m_rows.rows.size() || column < 0 || column >= m_rows.columns.size())
        return {};
    const QVariant value = m_rows.rows.at(row).at(column);
    if (value.metaType().id() == QMetaType::QDateTime)
        return SqlDialect::dateText(value.toDateTime());
    return value.toString().trimmed();
}

QString TodayListModel::csid(int row) const
{
    return text(row, m_csidColumn);
}

qlonglong TodayListModel::id(int row) const
{
    bool ok = false;
    const qlonglong value = text(row, m_idColumn).toLongLong(&ok);
    return ok ? value : -1;
}

QVariant TodayListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return text(row, index.column());
    case Qt::TextAlignmentRole: {
        const ColumnLook *look = lookOf(m_rows.columns.value(index.column()));
        return int((look ? look->alignment : left).toInt());
    }
    case CaptureMarkRole:
        return flag(row, m_captureColumn);
    case WritingMarkRole:
        return flag(row, m_writingColumn);
    case PrintedRole:
        return flag(row, m_printedColumn);
    case CsidRole:
        return csid(row);
    case IdRole:
        return id(row);
    default:
        return {};
    }
}

QVariant TodayListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString field = m_rows.columns.value(section);
    const ColumnLook *look = lookOf(field);
    return look && *look->label ? QString::fromUtf8(look->label) : field;
}

bool TodayListModel::isHiddenColumn(int column) const
{
    return column == m_captureColumn || column == m_writingColumn;
}

int TodayListModel::widthChars(int column) const
{
    const ColumnLook *look = lookOf(m_rows.columns.value(column));
    return look ? look->widthChars : 0;
}

int TodayListModel::widthPixels(int column) const
{
    return m_rows.columns.value(column).compare(QLatin1String("jianchapart"), Qt::CaseInsensitive) == 0 ? m_partWidth : 0;
}

QString TodayListModel::countText() const
{
    return QStringLiteral("共检索到 %1 例").arg(m_rows.rows.size());
}

} // namespace sd
