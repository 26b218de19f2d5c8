/*
 * Holds the parts state of the shown record and mediates between the panel, the part dialog and
 * the examination database. show loads the state from the form and from the stored JCResult row,
 * while read and readColumns write it back. confirm applies a dialog choice in numbered steps.
 * loadItems fills the item list of the combined request, and setItemTicked moves one item's
 * binding and then starts a single-shot timer whose applyItemTicks rewrites part text, count, fee
 * and hospital item ids from the ticked rows. Each service pointer is checked before use, and
 * database failures are logged rather than returned. changed covers the scalar state and
 * itemsChanged covers the list.
 */
#include "window/features/parts/ExamPartsRecord.h"

#include "app/Messages.h"
#include "app/RunLog.h"
#include "core/Utilities.h"
#include "records/CurrentExamination.h"
#include "records/RecordLifecycle.h"
#include "report/ExamPartText.h"
#include "report/PartCatalogue.h"
#include "window/features/parts/HospitalItemFields.h"

#include <algorithm>

namespace sd {

namespace {

const QString logTitle = QStringLiteral("检查部位");
const QString listTitle = QStringLiteral("取得关联组合申请单项目列表");

// Replaces column's value in columns, or appends it.
void setColumn(ColumnValues &columns, const QString &column, const QVariant &value)
{
    // Names match ignoring case, so an existing "JianChaPart" entry is overwritten rather than
    // duplicated. Only the first match changes.
    for (auto &entry : columns) {
        if (entry.first.compare(column, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    columns.append({column, value});
}

} // namespace

ExamPartsRecord::ExamPartsRecord(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // "Shortly after any tick change": several ticks in a row recompute once.
    m_listTimer.setSingleShot(true);
    m_listTimer.setInterval(100);
    // start() restarts a running timer, so ticks less than 100 ms apart push the single
    // applyItemTicks back to 100 ms after the last tick.
    connect(&m_listTimer, &QTimer::timeout, this, &ExamPartsRecord::applyItemTicks);
}

void ExamPartsRecord::join(RecordLifecycle &lifecycle)
{
    lifecycle.addPart(this, this);
    connect(&lifecycle, &RecordLifecycle::recordCreated, this, [this](qlonglong, RecordLifecycle::CreateVariant variant) {
        // The flag is true only after a Full creation. Opening a record clears it, and
        // offersLastCombination reads it.
        m_createdFull = variant == RecordLifecycle::CreateVariant::Full;
    });
    connect(&lifecycle, &RecordLifecycle::recordOpened, this, [this] { m_createdFull = false; });
}

void ExamPartsRecord::log(const QString &text)
{
    if (m_services.log)
        m_services.log->add(logTitle, text);
}

void ExamPartsRecord::markEdited()
{
    if (m_services.examination)
        m_services.examination->MarkEdited();
}

QString ExamPartsRecord::csid() const
{
    // This is empty when there is no examination, and an empty number skips every database write
    // keyed by it below.
    return m_services.examination ? m_services.examination->csid().trimmed() : QString();
}

void ExamPartsRecord::read(PatientRecord &form)
{
    form.jianchapart = m_partText;
    form.partnum = m_count;
    form.money = m_fee.toDouble();
}

void ExamPartsRecord::show(const PatientRecord &form)
{
    // The pending tick timer is stopped so the previous record's ticks are not applied to this
    // one.
    m_listTimer.stop();
    m_partText = form.jianchapart;
    m_count = form.partnum;
    m_fee = Money::fromValue(form.money);
    // The four values start from the defaults. A stored JCResult row replaces all four, while a
    // failed read is logged and the defaults stay.
    ExamDescriptors shown = m_defaults;
    if (m_services.items && !form.csid.trimmed().isEmpty()) {
        const Result<std::optional<JcResultValues>> stored = m_services.items->jcResult(form.csid);
        if (!stored) {
            log(form.csid + QStringLiteral(": ") + stored.error().logText());
        } else if (stored.value()) {
            const JcResultValues &values = *stored.value();
            shown.category = values.category;
            shown.method = values.method;
            shown.route = values.route;
            shown.itemName = values.itemName;
        }
    }
    // Only the four texts are assigned, so the pick lists already in m_descriptors survive.
    m_descriptors.category = shown.category;
    m_descriptors.method = shown.method;
    m_descriptors.route = shown.route;
    m_descriptors.itemName = shown.itemName;
    Q_EMIT changed();
    m_items.clear();
    m_itemsOf.clear();
    // A Show load never takes items or makes the parts follow the ticks.
    if (!form.hbsqdguid.trimmed().isEmpty())
        loadItems(form.hbsqdguid, ItemLoad::Show);
    else
        Q_EMIT itemsChanged();
}

void ExamPartsRecord::readColumns(ColumnValues &columns)
{
    // An emptied part text, count or fee empties the column too: the form's own write
    // passes over empty and zero values.
    setColumn(columns, QStringLiteral("jianchapart"), m_partText);
    setColumn(columns, QStringLiteral("partnum"), m_count);
    setColumn(columns, QStringLiteral("money"), m_fee.toDouble());
}

void ExamPartsRecord::setPartText(const QString &text)
{
    if (text == m_partText)
        return;
    m_partText = text;
    // The count always follows the text just typed.
    m_count = int(splitExamParts(text).size());
    markEdited();
    Q_EMIT changed();
}

void ExamPartsRecord::setDescriptors(const ExamDescriptors &descriptors)
{
    // No changed is emitted here, because the panel that calls this already shows these values.
    m_descriptors = descriptors;
    markEdited();
}

Status ExamPartsRecord::confirm(const PartChoice &choice, QWidget *parent)
{
    // Without an open examination nothing is written, and the RecordNotOpen error is returned.
    if (!m_services.examination || !m_services.examination->isOpen())
        return makeError(ErrorCode::RecordNotOpen, QStringLiteral("parts confirmed without a record"));
    const ExamPartSelection &selection = choice.selection;
    // Checked before anything else is written: a confirmation without parts sets the
    // count to 0 and leaves the last combination, the part text and the hospital fields
    // as they were.
    if (selection.tickedCount() == 0) {
        if (m_count != 0) {
            m_count = 0;
            markEdited();
            Q_EMIT changed();
        }
        Messages::information(QStringLiteral("没有选择检查部位!\r  请返回新选择检查部位!"), QStringLiteral("提示"), parent);
        return makeError(ErrorCode::Cancelled, QStringLiteral("no part ticked"));
    }
    // The number may be empty. Steps 4 and 8 then skip their database work.
    const QString number = csid();
    // 1. The last combination.
    if (m_services.catalogue) {
        if (Status saved = m_services.catalogue->saveLastCombination(selection.tickedZids(), selection.fee()); !saved)
            log(number + QStringLiteral(": 上次组合: ") + saved.error().logText());
    }
    // 2, 3. The part text and the hospital item ids.
    m_partText = selection.text();
    if (m_services.fields)
        m_services.fields->setItemIds(selection.hisItemIds());
    // 4. The combined request and the examination's own request for these items.
    if (m_services.fields && !m_easyHisPort) {
        QString combined = m_services.fields->combinedId().trimmed();
        if (combined.isEmpty()) {
            // When there is no combined id, a new GUID is made and stored in the form's fields.
            combined = NewGuidString();
            m_services.fields->setCombinedId(combined);
        }
        if (m_services.items && !number.isEmpty()) {
            // Items a hospital request of the combined request already holds are not
            // requested a second time.
            QStringList held;
            // If the read fails, held stays empty and every ticked part with an icode is
            // requested.
            if (const Result<QList<ExamItem>> present = m_services.items->items(combined); present) {
                for (const ExamItem &item : present.value())
                    if (item.studyId != number)
                        held.append(item.itemId);
            }
            QList<SelfRequestItem> own;
            for (const QString &name : selection.tickedParts()) {
                const ExamPart *part = selection.part(name);
                // Parts without an icode are skipped. For example, ticked A with icode X1 held by
                // another study, plus B with no icode, leaves own empty, and the call below still
                // runs with that empty list.
                if (part && !part->icode.trimmed().isEmpty() && !held.contains(part->icode.trimmed()))
                    own.append({part->icode.trimmed(), part->name, part->fee});
            }
            if (Status created = m_services.items->sp_CreateSelfSqd(own, number, combined, number); !created)
                log(number + QStringLiteral(": sp_CreateSelfSqd: ") + created.error().logText());
            // An AfterConfirm load neither takes items nor runs applyItemTicks, so the dialog's
            // part text is not replaced by the item names.
            loadItems(combined, ItemLoad::AfterConfirm);
        }
    }
    // 5, 6. Count, fee and the descriptors.
    m_count = selection.count();
    m_fee = selection.fee();
    m_descriptors = choice.descriptors;
    markEdited();
    Q_EMIT changed();
    // 7. The templates and the measurement template follow the parts.
    Q_EMIT templateTermsRequested();
    m_services.examination->confirmParts(m_partText);
    // 8. The result row, one per record.
    if (m_services.items && !number.isEmpty()) {
        JcResultValues values{number, m_descriptors.method, m_descriptors.itemName, m_descriptors.route,
                              m_descriptors.category, m_partText};
        if (Result<int> saved = m_services.items->saveJcResult(values); !saved)
            log(number + QStringLiteral(": sp_Add_JcResult: ") + saved.error().logText());
    }
    // This returns success even when a database step failed, since those failures were only
    // logged.
    return {};
}

void ExamPartsRecord::loadItems(const QString &hbsqdid, ItemLoad load)
{
    // The list is cleared and m_itemsOf set before the checks, so an empty id or a missing
    // repository shows an empty list.
    m_items.clear();
    m_itemsOf = hbsqdid.trimmed();
    if (!m_services.items || m_itemsOf.isEmpty()) {
        Q_EMIT itemsChanged();
        return;
    }
    const Result<QList<ExamItem>> loaded = m_services.items->items(m_itemsOf, m_services.sqlFolder);
    // A read failure is logged as an error and leaves the list empty.
    if (!loaded) {
        if (m_services.log)
            m_services.log->error(listTitle, loaded.error().logText());
        Q_EMIT itemsChanged();
        return;
    }
    if (loaded.value().isEmpty() && m_services.log)
        m_services.log->add(listTitle, QStringLiteral("项目为空★★★★★★ hbsqdid=") + m_itemsOf);
    const QString number = csid();
    bool taken = false;
    for (const ExamItem &item : loaded.value()) {
        // A row starts ticked only when its accnu equals this examination's number, and an empty
        // number ticks none.
        ExamItemRow row{item, !number.isEmpty() && item.accnu == number};
        // Items nobody examined yet go to this examination when the station takes them
        // on its own ("自动").
        if (load == ItemLoad::Apply && m_autoSelect && !m_easyHisPort && item.accnu.isEmpty() && !number.isEmpty()) {
            // The rebind expects an empty holder, and a true result means this examination now
            // holds the item.
            const Result<bool> bound = m_services.items->rebind(item.studyId, item.itemId, m_itemsOf, QString(), number);
            if (bound && bound.value()) {
                row.item.accnu = number;
                row.ticked = true;
                taken = true;
            }
        }
        m_items.append(row);
    }
    Q_EMIT itemsChanged();
    // The parts follow the items only when some item is this examination's: a request
    // without a taken item leaves the parts as they are.
    const bool anyTicked = std::any_of(m_items.cbegin(), m_items.cend(), [](const ExamItemRow &row) { return row.ticked; });
    // For example, in an Apply load with two items of which one is bound here, the parts become
    // that item's name, count 1 and its fee. With no ticked row, the parts stay as they were.
    if (load == ItemLoad::Apply && (taken || anyTicked))
        applyItemTicks();
}

bool ExamPartsRecord::setItemTicked(int row, bool ticked, QWidget *parent)
{
    // A row out of range is reported as unticked.
    if (row < 0 || row >= m_items.size())
        return false;
    ExamItemRow &entry = m_items[row];
    if (entry.ticked == ticked)
        return ticked;
    // No itemsChanged is emitted and the timer is not started here.
    if (m_easyHisPort) {
        // The simple HIS mode keeps items unbound and the parts as they are.
        entry.ticked = ticked;
        return ticked;
    }
    const QString number = csid();
    // Without a repository or a number the tick is refused, and the old state is returned.
    if (!m_services.items || number.isEmpty())
        return entry.ticked;
    ExamItem &item = entry.item;
    const Result<std::optional<QString>> binding = m_services.items->binding(item.studyId, item.itemId, m_itemsOf);
    if (!binding) {
        if (m_services.log)
            m_services.log->error(logTitle, binding.error().logText());
        Messages::warning(QStringLiteral("项目绑定读取失败:") + binding.error().userText(), QStringLiteral("提示"), parent);
        return entry.ticked;
    }
    // The item is gone from the database, so the list is reloaded with Show and the row reads as
    // unticked.
    if (!binding.value()) {
        log(QStringLiteral("项目已不存在: ") + item.itemId + QStringLiteral(" hbsqdid=") + m_itemsOf);
        loadItems(m_itemsOf, ItemLoad::Show);
        return false;
    }
    const QString holder = *binding.value();
    if (ticked) {
        if (!holder.isEmpty() && holder != number) {
            const Result<ExamItemsRepository::BoundExamination> other = m_services.items->boundExamination(holder);
            // If the other examination cannot be read, the question shows an empty name and room.
            const ExamItemsRepository::BoundExamination shown = other ? other.value() : ExamItemsRepository::BoundExamination{};
            Messages::Request question;
            question.text = QStringLiteral("当前项目已被另一病例记录使用\r\n\r\n【超声号】: ") + holder
                            + QStringLiteral("\r\n【姓名】:") + shown.name + QStringLiteral("\r\n【诊室】:") + shown.room
                            + QStringLiteral("\r\n\r\n你确定要更改为当前报告使用此项目吗？");
            question.title = QStringLiteral("更改项目到报告");
            question.buttons = Messages::Yes | Messages::No;
            question.defaultButton = Messages::No;
            question.icon = Messages::Icon::Question;
            question.yesText = QStringLiteral("Y-是，更改为当前报告使用 ");
            question.noText = QStringLiteral("N-否，不更改!");
            // Answering No leaves the binding and the row unchanged.
            if (Messages::show(question, parent) != Messages::Yes)
                return false;
        }
        // An item already bound here needs no write. An empty holder is taken without a question.
        if (holder != number) {
            const Result<bool> moved = m_services.items->rebind(item.studyId, item.itemId, m_itemsOf, holder, number);
            // The rebind names the expected old holder. A false result means the stored binding no
            // longer matches it.
            if (!moved || !moved.value()) {
                // The binding changed between the question and the write.
                if (!moved && m_services.log)
                    m_services.log->error(logTitle, moved.error().logText());
                Messages::warning(QStringLiteral("项目已被其它病例更改，请重新选择!"), QStringLiteral("提示"), parent);
                loadItems(m_itemsOf, ItemLoad::Show);
                return false;
            }
        }
        item.accnu = number;
        entry.ticked = true;
    } else {
        // Unticking frees only this examination's binding.
        if (holder == number) {
            const Result<bool> freed = m_services.items->rebind(item.studyId, item.itemId, m_itemsOf, number, QString());
            // A failed release is only logged, and the row reads unticked anyway.
            if (!freed && m_services.log)
                m_services.log->error(logTitle, freed.error().logText());
        }
        if (item.accnu == number)
            item.accnu.clear();
        entry.ticked = false;
    }
    Q_EMIT itemsChanged();
    // The parts follow only after the timer fires.
    m_listTimer.start();
    return entry.ticked;
}

void ExamPartsRecord::applyItemTicks()
{
    // The timer is stopped because this may be called directly, and a pending timeout would
    // otherwise run it a second time.
    m_listTimer.stop();
    // In easy HIS port mode the parts never follow the ticks.
    if (m_easyHisPort)
        return;
    QStringList names;
    QStringList ids;
    Money sum;
    for (const ExamItemRow &row : std::as_const(m_items)) {
        if (!row.ticked)
            continue;
        names.append(row.item.itemName);
        ids.append(row.item.itemId);
        sum += row.item.fee;
    }
    // For example, ticked items A (fee 50) and B (fee 30) give the text "A|B", count 2, fee 80 and
    // the ids of A and B joined by "|". With none ticked, the text is empty and the count is 0.
    m_partText = names.join(QLatin1Char('|'));
    m_count = int(names.size());
    m_fee = sum;
    if (m_services.fields)
        m_services.fields->setItemIds(ids.join(QLatin1Char('|')));
    markEdited();
    Q_EMIT changed();
}

} // namespace sd
