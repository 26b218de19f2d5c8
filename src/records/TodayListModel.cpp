/*
 * Holds the today list's rows for a Qt table view and answers the grid's display, alignment, mark,
 * csid and id roles. setRows takes a fully read list. setKeyedRows takes every id up front, keeps
 * the rows read with them and leaves the others empty until row() asks; row() then reads that
 * row's whole page through the PageReader. Page states decide what gets read: an Unread page is
 * read on first access, while a Failed page is read again only by readAll(). locateColumns must
 * run after each reset so that the mark, csid, id and name column indexes match the new columns.
 */
#include "records/TodayListModel.h"

#include "app/SqlDialect.h"

namespace sd {

namespace {

// The look of a known field: widthChars of 0 means no width is given, and an empty label shows the
// field name itself.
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
    // Fields are matched without regard to case, and the first match wins; a field not in the
    // table gets null, so callers fall back to left alignment, zero width and the raw field name.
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
    // Returns the first column whose name matches without regard to case.
    for (int i = 0; i < m_rows.columns.size(); ++i) {
        if (m_rows.columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TodayListModel::locateColumns(const QString &nameColumnEntry)
{
    m_captureColumn = columnOf(QStringLiteral("capReportstatus"));
    m_writingColumn = columnOf(QStringLiteral("WeriteReportStatus"));
    m_printedColumn = columnOf(QStringLiteral("打印次数"));
    m_csidColumn = columnOf(QStringLiteral("csid"));
    m_idColumn = columnOf(QStringLiteral("id"));
    bool ok = false;
    // For example, an entry of " 3 " with ten columns gives column 3; "12", "-1" or "abc" falls
    // back to the column named name, which may itself be -1.
    const int entry = nameColumnEntry.trimmed().toInt(&ok);
    m_nameColumn = ok && entry >= 0 && entry < m_rows.columns.size() ? entry : columnOf(QStringLiteral("name"));
}

void TodayListModel::setRows(TodayListRows rows, const QString &nameColumnEntry, int partWidth)
{
    // A plain list has no reader or pages, so every row counts as read and row() never reads
    // anything.
    beginResetModel();
    m_rows = std::move(rows);
    m_ids.clear();
    m_reader = nullptr;
    m_pageRows = 0;
    m_pages.clear();
    m_readRows = int(m_rows.rows.size());
    m_partWidth = partWidth;
    locateColumns(nameColumnEntry);
    endResetModel();
}

void TodayListModel::setKeyedRows(TodayListKeyed keyed, PageReader reader, int pageRows, const QString &nameColumnEntry,
                                  int partWidth)
{
    // Without keys, without a reader or without a positive page size, the list is taken as a plain
    // one from the rows read with the keys.
    if (!keyed.keyed || !reader || pageRows <= 0) {
        setRows(std::move(keyed.first), nameColumnEntry, partWidth);
        return;
    }
    beginResetModel();
    m_ids = std::move(keyed.ids);
    m_reader = std::move(reader);
    m_pageRows = pageRows;
    m_rows.columns = std::move(keyed.first.columns);
    m_rows.rows = QList<QVariantList>(m_ids.size());
    // Pages are rounded up; for example, 25 ids with 10 rows to a page give 3 pages.
    m_pages = QList<PageState>((m_ids.size() + pageRows - 1) / pageRows, PageState::Unread);
    // The rows read with the keys fill the first pages; a partly filled page is read
    // again when a row of it is asked for.
    const qsizetype given = qMin(keyed.first.rows.size(), m_ids.size());
    for (qsizetype i = 0; i < given; ++i)
        m_rows.rows[i] = std::move(keyed.first.rows[i]);
    // For example, with 15 rows given and 10 rows to a page, only page 0 is Read, and page 1 is
    // read again when one of its rows is asked for; with all 25 given, the short last page is also
    // marked Read.
    for (qsizetype page = 0; page < m_pages.size() && (page + 1) * pageRows <= given; ++page)
        m_pages[page] = PageState::Read;
    if (given == m_ids.size() && !m_pages.isEmpty())
        m_pages.last() = PageState::Read;
    m_readRows = int(given);
    m_partWidth = partWidth;
    locateColumns(nameColumnEntry);
    endResetModel();
}

void TodayListModel::clear()
{
    // Keeps the current part width so that a cleared list lays out as before.
    setRows({}, {}, m_partWidth);
}

bool TodayListModel::readRun(int firstPage, int pages) const
{
    const qsizetype from = qsizetype(firstPage) * m_pageRows;
    // The run ends at the last id, so a run that reaches past the end is cut short.
    const qsizetype to = qMin(m_ids.size(), qsizetype(firstPage + pages) * m_pageRows);
    if (from >= to)
        return true;
    // A record listed more than once (a statement that joins) keeps its repeats apart.
    int skip = 0;
    // Counts the copies of the same id directly before the run; for example, with ids [7,7,7,9]
    // and the run starting at index 2, skip is 2, so the reader gives the third row of id 7.
    for (qsizetype i = from - 1; i >= 0 && m_ids.at(i) == m_ids.at(from); --i)
        ++skip;
    Result<TodayListRows> read = m_reader(m_ids.mid(from, to - from), skip);
    // A run that cannot be read stays empty rather than being asked for again at every
    // paint (the reader reports the failure); readAll() tries it again.
    const bool ok = read && read.value().rows.size() == to - from;
    for (int page = firstPage; page < firstPage + pages && page < m_pages.size(); ++page)
        m_pages[page] = ok ? PageState::Read : PageState::Failed;
    if (!ok)
        return false;
    // A page may come back with other columns only if the statement changed; its rows
    // are then kept in the columns the list shows.
    const bool sameColumns = read.value().columns.size() == m_rows.columns.size();
    for (qsizetype i = from; i < to; ++i) {
        QVariantList &target = m_rows.rows[i];
        const bool wasRead = !target.isEmpty();
        // With a different column count, each row becomes a row of nulls of the list's width, so
        // column indexes stay valid.
        target = sameColumns ? std::move(read.value().rows[i - from]) : QVariantList(m_rows.columns.size());
        // Counts a row only the first time it is filled, because an empty list marks a row never
        // read.
        if (!wasRead)
            ++m_readRows;
    }
    return true;
}

const QVariantList *TodayListModel::row(int row) const
{
    if (row < 0 || row >= m_rows.rows.size())
        return nullptr;
    if (m_reader) {
        const int page = row / m_pageRows;
        // Only an Unread page is read here, so a Failed page does not bring on a new read at every
        // paint.
        if (m_pages.at(page) == PageState::Unread)
            (void)readRun(page, 1);
    }
    return &m_rows.rows.at(row);
}

bool TodayListModel::readAll() const
{
    if (!m_reader)
        return true;
    // Runs of unread pages, a few pages to a statement.
    constexpr int pagesPerRead = 10;
    bool ok = true;
    int page = 0;
    while (page < m_pages.size()) {
        if (m_pages.at(page) == PageState::Read) {
            ++page;
            continue;
        }
        int pages = 1;
        // Groups up to ten consecutive pages that are not Read, whether Unread or Failed, into one
        // read.
        while (pages < pagesPerRead && page + pages < m_pages.size() && m_pages.at(page + pages) != PageState::Read)
            ++pages;
        // The read comes first, so a failure does not stop the remaining runs from being tried.
        ok = readRun(page, pages) && ok;
        page += pages;
    }
    return ok;
}

int TodayListModel::readRowCount() const
{
    return m_readRows;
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
    // A column index of -1 means the mark column is absent, which reads as false.
    if (column < 0)
        return false;
    const QVariantList *values = this->row(row);
    if (!values)
        return false;
    const QVariant value = values->value(column);
    if (value.isNull())
        return false;
    // An integer mark is set when it is non-zero; any other value is set when its trimmed text is
    // neither empty nor "0".
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong() != 0;
    default: {
        const QString text = value.toString().trimmed();
        return text != QLatin1String("0") && !text.isEmpty();
    }
    }
}

QVariant TodayListModel::value(int row, int column) const
{
    if (column < 0 || column >= m_rows.columns.size())
        return {};
    const QVariantList *values = this->row(row);
    return values ? values->value(column) : QVariant();
}

QString TodayListModel::text(int row, int column) const
{
    const QVariant value = this->value(row, column);
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        // Dates go through SqlDialect::dateText, and integers print without grouping or a decimal
        // point.
        return SqlDialect::dateText(value.toDateTime());
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    default:
        return value.toString().trimmed();
    }
}

QString TodayListModel::csid(int row) const
{
    return text(row, m_csidColumn);
}

qlonglong TodayListModel::id(int row) const
{
    // A keyed list knows every id without reading the row.
    if (!m_ids.isEmpty() && row >= 0 && row < m_ids.size())
        return m_ids.at(row);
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
        // An unknown column is aligned left and vertically centred.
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
    // A known field with an empty label, such as 重复检查, shows its own field name.
    return look && *look->label ? QString::fromUtf8(look->label) : field;
}

bool TodayListModel::isHiddenColumn(int column) const
{
    // The capture and writing mark columns are only painted as marks, never shown as columns.
    return column == m_captureColumn || column == m_writingColumn;
}

int TodayListModel::widthChars(int column) const
{
    const ColumnLook *look = lookOf(m_rows.columns.value(column));
    return look ? look->widthChars : 0;
}

int TodayListModel::widthPixels(int column) const
{
    // Only the 部位 column has a pixel width; every other column returns 0.
    return m_rows.columns.value(column).compare(QLatin1String("jianchapart"), Qt::CaseInsensitive) == 0 ? m_partWidth : 0;
}

QString TodayListModel::countText() const
{
    // Counts every listed row, including rows whose pages have not been read yet.
    return QStringLiteral("共检索到 %1 例").arg(m_rows.rows.size());
}

} // namespace sd
