/*
 * Backs the "快速列表" window. search loads earlier examinations from RegistrationRepository into
 * m_rows. sortBy reorders those rows by one of the fixed columns(). take copies a chosen row's
 * patient data, through copyInto, either into a newly created record or into the shown one. The
 * newRecordFirst setting chooses between the two. Which row sortBy and take see depends on the
 * last search.
 */
#include "window/features/registration/QuickListController.h"

#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/SqlDialect.h"
#include "app/StationKeys.h"
#include "app/TSystemParams.h"
#include "records/NumberClass.h"
#include "records/RecordLifecycle.h"
#include "window/features/registration/RegistrationKeys.h"

#include <QCollator>

#include <algorithm>

namespace sd {

namespace {

const QString title = QStringLiteral("快速列表");

} // namespace

const QList<QuickListController::Column> &QuickListController::columns()
{
    // Built once on first call. The lambdas capture nothing, so each converts to the plain
    // function pointer that Column::value holds. A column's index here is the index sortBy takes.
    static const QList<Column> list = {
        {QStringLiteral("超声号"), [](const StoredRecord &r) { return r.form.csid; }},
        {QStringLiteral("姓名"), [](const StoredRecord &r) { return r.form.name; }},
        {QStringLiteral("性别"), [](const StoredRecord &r) { return r.form.sex; }},
        {QStringLiteral("年龄"), [](const StoredRecord &r) { return r.form.age; }},
        {QStringLiteral("单位"), [](const StoredRecord &r) { return r.form.ageunit; }},
        {QStringLiteral("检查部位"), [](const StoredRecord &r) { return r.form.jianchapart; }},
        {QStringLiteral("病人来源"), [](const StoredRecord &r) { return r.form.patientsource; }},
        {QStringLiteral("门诊号"), [](const StoredRecord &r) { return r.menzhennum.trimmed(); }},
        {QStringLiteral("住院号"), [](const StoredRecord &r) { return r.zhuyuannum.trimmed(); }},
        {QStringLiteral("申请科室"), [](const StoredRecord &r) { return r.form.songjianpart; }},
        {QStringLiteral("检查医生"), [](const StoredRecord &r) { return r.form.jianchadoc; }},
        {QStringLiteral("检查日期"), [](const StoredRecord &r) { return SqlDialect::dateText(r.form.baogaoriqi); }},
        {QStringLiteral("诊室"), [](const StoredRecord &r) { return r.workRoomName; }},
    };
    return list;
}

QuickListController::QuickListController(RecordLifecycle &lifecycle, TSystemParams &settings, DbConnection &connection,
                                         QString sqlFolder, QObject *parent)
    : QObject(parent)
    , m_lifecycle(lifecycle)
    , m_settings(settings)
    , m_repository(connection, std::move(sqlFolder))
{
}

QStringList QuickListController::rooms() const
{
    QStringList rooms;
    // Entries are trimmed and deduplicated. For example, the setting " 1,2,,1" with own room "3"
    // gives 3, 1, 2 and then allRooms().
    for (const QString &room : m_settings.read(stationKeys().roomFilter).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!room.trimmed().isEmpty() && !rooms.contains(room.trimmed()))
            rooms.append(room.trimmed());
    }
    const QString own = roomName();
    // The own room goes first only when the filter lacks it; otherwise it keeps its place from the
    // setting.
    if (!own.isEmpty() && !rooms.contains(own))
        rooms.prepend(own);
    // The "all rooms" entry is always last.
    rooms.append(QuickListFilter::allRooms());
    return rooms;
}

QString QuickListController::roomName() const
{
    return m_lifecycle.context().roomName;
}

bool QuickListController::newRecordFirst() const
{
    return m_settings.read(registrationKeys().quickListNewFirst);
}

void QuickListController::setNewRecordFirst(bool first)
{
    // Saved to the file only when the write succeeded. A failure is logged but not shown, and the
    // in-memory value may already have changed.
    Status saved = m_settings.write(registrationKeys().quickListNewFirst, first);
    if (saved)
        saved = m_settings.Save();
    if (!saved && m_lifecycle.context().log)
        m_lifecycle.context().log->error(title, saved.error().logText());
}

bool QuickListController::search(const QuickListFilter &filter)
{
    Result<QList<StoredRecord>> found = m_repository.earlierRecords(filter);
    // On failure the previous rows and sort state stay as they were.
    if (!found) {
        if (RunLog *log = m_lifecycle.context().log)
            log->error(title, found.error().logText());
        Messages::warning(QStringLiteral("查询出错\r\n") + found.error().userText(), title);
        return false;
    }
    m_rows = found.value();
    m_hasResult = true;
    // The new rows come in query order, so no column counts as sorted and the next click on any
    // column sorts ascending.
    m_sortColumn = -1;
    m_descending = false;
    Q_EMIT rowsChanged();
    return true;
}

void QuickListController::sortBy(int column)
{
    if (column < 0 || column >= columns().size())
        return;
    // Clicking the same column flips the direction, and another column starts ascending. For
    // example, clicking column 1, then 1 again, then 3 gives ascending, descending, then
    // ascending.
    m_descending = column == m_sortColumn ? !m_descending : false;
    m_sortColumn = column;
    const auto value = columns().at(column).value;
    QCollator collator;
    // Numeric mode compares digit runs as numbers, so "9" sorts before "10". The stable sort keeps
    // the previous order among equal values.
    collator.setNumericMode(true);
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const StoredRecord &a, const StoredRecord &b) {
        const int order = collator.compare(value(a), value(b));
        return m_descending ? order > 0 : order < 0;
    });
    Q_EMIT rowsChanged();
}

// Copies the patient and request fields from an earlier record. Fields such as csid and the number
// are not copied directly; the number is derived from the patient source below.
void QuickListController::copyInto(PatientRecord &form, const StoredRecord &earlier)
{
    const PatientRecord &from = earlier.form;
    form.TanTouXingHao = from.TanTouXingHao;
    form.JZCardNo = from.JZCardNo;
    form.BingQu = from.BingQu;
    form.TiXing = from.TiXing;
    form.TanTouRate = from.TanTouRate;
    form.name = from.name;
    form.sex = from.sex;
    form.age = from.age;
    form.ageunit = from.ageunit;
    form.songjianpart = from.songjianpart;
    form.patientsource = from.patientsource;
    form.bednum = from.bednum;
    // Number class and number as opening a record shows them.
    if (!from.patientsource.trimmed().isEmpty()) {
        // When the source maps to no class, the form's class is left as it was, yet number is
        // still set from numberForClass with the empty class.
        const QString numberClass = NumberClass::classForSource(from.patientsource);
        if (!numberClass.isEmpty())
            form.numberClass = numberClass;
        form.number = NumberClass::numberForClass(numberClass, earlier.menzhennum, earlier.zhuyuannum, earlier.tiJianNum);
    }
    // The HIS number, HIS item id and RIS id are copied only when the earlier record has them.
    // Otherwise the form's current values stay.
    if (!earlier.patientHisNumberNull)
        form.PatientHISnum = from.PatientHISnum;
    if (!earlier.hisItemIdNull)
        form.HisItemId = from.HisItemId;
    if (!from.Ris_PatientId.trimmed().isEmpty())
        form.Ris_PatientId = from.Ris_PatientId;
    form.shenqingdoc = from.shenqingdoc;
    form.linchuanzhenduan = from.linchuanzhenduan;
    form.jianchadoc = from.jianchadoc;
    form.baogaodoc = from.baogaodoc;
    form.baogaoriqi = from.baogaoriqi;
    form.hunfou = from.hunfou;
    form.yunci = from.yunci;
    form.canci = from.canci;
    form.yuejingmoqi = from.yuejingmoqi;
    form.yunqiz = from.yunqiz;
    form.yunqit = from.yunqit;
    form.telnum = from.telnum;
    form.dizhi = from.dizhi;
    form.shebalhao = from.shebalhao;
    form.fuzhuzhenduan = from.fuzhuzhenduan;
    form.shebeixinghao = from.shebeixinghao;
    // Always set to this value, whatever the earlier record held.
    form.yinyangxing = QStringLiteral("阴性");
}

Status QuickListController::take(int row)
{
    if (!m_hasResult) {
        Messages::information(QStringLiteral("数据集关闭，无法获取数据"), title);
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("快速列表: no result"));
    }
    if (m_rows.isEmpty()) {
        Messages::information(QStringLiteral("没有找到相关数据!"), title);
        return makeError(ErrorCode::DbNotFound, QStringLiteral("快速列表: no rows"));
    }
    // An out-of-range row, including -1 for no selection, takes the first row. The row is copied,
    // so the fill below does not depend on m_rows.
    const StoredRecord earlier = m_rows.at(row >= 0 && row < m_rows.size() ? row : 0);
    // Read once, before the fill runs, from the current user.
    const bool mayEditOthers = m_lifecycle.context().user->B_EditOtherReport;
    auto fill = [&earlier, mayEditOthers](PatientRecord &form) {
        const QString examiningDoctor = form.jianchadoc;
        copyInto(form, earlier);
        // Another doctor's name as examining doctor would make the record unsaveable for
        // a user who may not edit others' reports: such a user stays its examining doctor.
        if (!mayEditOthers)
            form.jianchadoc = examiningDoctor;
    };
    // With the setting on, no open record is needed: a full record is created, filled, and
    // announced through created.
    if (newRecordFirst()) {
        RecordLifecycle::CreateRequest request;
        request.fill = fill;
        Result<qlonglong> id = m_lifecycle.CreateRecord(RecordLifecycle::CreateVariant::Full, request);
        if (!id)
            return id.error();
        Q_EMIT created(id.value());
        return {};
    }
    // Otherwise the data goes into the shown record, which must be open.
    if (!m_lifecycle.examination().isOpen()) {
        Messages::information(QStringLiteral("当前没有打开的病例，无法获取信息!\r\n请先新建病例或打开病例。"), title);
        return makeError(ErrorCode::RecordNotOpen, QStringLiteral("快速列表: no record shown"));
    }
    return m_lifecycle.fillShownForm(fill);
}

} // namespace sd
