/*
 * Connects the request-forms panel to the request-form repository, the paper-form store, a scanner
 * and an optional document camera, and declares the commands that act on them. Loads keep the
 * forms and items in m_forms and m_items, and the panel shows them. The panel's row indices point
 * into these lists, so a list and its panel view are always replaced together. Binding claims a
 * form or item for a csid by passing the holder last read together with the new one, then fills
 * the shown record. A scan runs in the background: scanPaperForm saves the csid in m_scanCsid and
 * scanFinished files the page under it.
 */
#include "window/features/requestforms/RequestFormsWiring.h"

#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "platform/DesktopOpener.h"
#include "records/CurrentExamination.h"
#include "records/ExaminationNumbers.h"
#include "records/RecordLifecycle.h"
#include "window/CommandRegistry.h"
#include "window/ReportControls.h"
#include "window/Tmainform.h"
#include "window/features/his/WebServiceWiring.h"
#include "window/features/parts/ExamPartsRecord.h"
#include "window/features/records/RecordWiring.h"
#include "window/features/requestforms/PaperFormKeys.h"
#include "window/features/requestforms/RequestFormFill.h"
#include "window/features/requestforms/RequestFormsPanel.h"

#include <QDir>
#include <QInputDialog>
#include <QProgressDialog>

namespace sd {

namespace {

// Titles used for the dialogs and log entries of the panel, the scanner and the camera.
const QString panelTitle = QStringLiteral("申请单");
const QString scanTitle = QStringLiteral("扫描申请单");
const QString cameraTitle = QStringLiteral("高拍仪");

} // namespace

// The repository reads its SQL from the "sql" subfolder of the station folder. The store gets the
// lifecycle's root map, or an empty RootMap when there is no lifecycle. The scanner is always
// created, but the camera only when a hub is given, which is why takeCameraPicture checks
// m_camera. declareCommands runs last because it hands actions to m_panel.
RequestFormsWiring::RequestFormsWiring(Services services, Settings settings, RequestFormsPanel *panel, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_settings(std::move(settings))
    , m_panel(panel)
{
    DbConnection &connection = m_services.dm->mainconnect();
    m_repository = std::make_unique<RequestFormRepository>(
        connection, QDir(m_services.station->folder()).filePath(QStringLiteral("sql")));
    m_store = std::make_unique<PaperFormStore>(connection,
                                               m_services.lifecycle ? m_services.lifecycle->context().rootMap : RootMap());
    m_scanner = new SaneScanner(this);
    connect(m_scanner, &SaneScanner::finished, this, &RequestFormsWiring::scanFinished);
    // Progress reaches a dialog only while scanPaperForm has one open.
    connect(m_scanner, &SaneScanner::progress, this, [this](int percent) {
        if (m_progress)
            m_progress->setValue(percent);
    });
    if (m_services.hub) {
        m_camera = new DocumentCamera(*m_services.hub, this);
        m_camera->setTimeout(m_settings.cameraTimeoutMs);
    }
    if (m_panel) {
        // The row is checked against m_forms because the panel and the list are separate. A chosen
        // form loads its items and its whole fee detail by studyId.
        connect(m_panel, &RequestFormsPanel::formChosen, this, [this](int row) {
            if (row < 0 || row >= m_forms.size())
                return;
            loadItems(m_forms.at(row).studyId);
            loadFees(m_forms.at(row).studyId);
        });
        // The typed text serves as both the patient id and the form gid. applyToRecord is false,
        // so the record on screen is left alone.
        connect(m_panel, &RequestFormsPanel::lookupRequested, this, [this](const QString &id) {
            // Looking a patient up does not change the shown record.
            loadPatient(id);
            listForms(id, id, false);
        });
        // A chosen item narrows the fee detail to its item id and invoice within its form.
        connect(m_panel, &RequestFormsPanel::itemChosen, this, [this](int row) {
            if (row < 0 || row >= m_items.size())
                return;
            const RequestItem &item = m_items.at(row);
            loadFees(item.studyId, item.itemId, item.invoice);
        });
    }
    declareCommands();
}

RequestFormsWiring::~RequestFormsWiring()
{
    // The scanner's worker ends before the objects it reports to.
    m_scanner->stop();
}

RunLog &RequestFormsWiring::log() const
{
    return m_services.station->log();
}

QWidget *RequestFormsWiring::dialogParent() const
{
    return m_services.window;
}

// The user text and the technical detail appear on two lines, separated by CRLF, in a single
// warning.
void RequestFormsWiring::report(const Error &error, const QString &title)
{
    Messages::warning(error.userText() + QStringLiteral("\r\n") + error.detail, title, dialogParent());
}

// Returns the date in ISO form, YYYY-MM-DD.
QString RequestFormsWiring::today() const
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// The enable rules capture a QPointer to this object, so a rule checked after the wiring is
// destroyed returns false instead of using a dead object. The bind commands also need an open
// record, because they claim the row for the shown csid.
void RequestFormsWiring::declareCommands()
{
    CommandRegistry &commands = m_services.window->commands();
    CurrentExamination *examination = m_services.examination;
    QPointer<RequestFormsWiring> self(this);
    const EnableRule formRow = [self](const CommandState &) { return self && self->formChosen(); };
    const EnableRule itemRow = [self](const CommandState &) { return self && self->itemChosen(); };
    const EnableRule formRowAndRecord = [self, examination](const CommandState &) {
        return self && self->formChosen() && examination->isOpen();
    };
    const EnableRule itemRowAndRecord = [self, examination](const CommandState &) {
        return self && self->itemChosen() && examination->isOpen();
    };
    const EnableRule recordOpen = [examination](const CommandState &) { return examination->isOpen(); };

    // One row per context-menu command. run is the member to call, or nullptr when triggering is
    // connected separately. forForms picks which list's menu gets the action.
    struct Entry
    {
        const char *id;
        const char *caption;
        EnableRule rule;
        void (RequestFormsWiring::*run)();
        bool forForms;
    };
    // N57 and N56 have no member to run, because they share billing with a flag and are connected
    // after the loop.
    const QList<Entry> entries = {
        {"N_CreateNewPatUseCurrentSQD", "创建新报告(为当前选中申请单)", formRow, &RequestFormsWiring::createForForm, true},
        {"N49", "绑定当前报告(到当前选中的申请单)", formRowAndRecord, &RequestFormsWiring::bindForm, true},
        {"N55", "取消绑定报告(取消此申请单与此报告关联)", formRow, &RequestFormsWiring::unbindForm, true},
        {"MI_CaSQD", "取消当前申请单", formRow, &RequestFormsWiring::cancelForm, true},
        {"N54", "查看此申请单对应报告", formRow, &RequestFormsWiring::openFormExamination, true},
        {"N57", "报告计费", formRow, nullptr, true},
        {"N56", "报告计费确认", formRow, nullptr, true},
        {"MenuItem1", "创建新报告(为当前选中项目)", itemRow, &RequestFormsWiring::createForItem, false},
        {"MenuItem2", "绑定当前报告(到当前选中的项目)", itemRowAndRecord, &RequestFormsWiring::bindItem, false},
        {"MenuItem3", "取消绑定报告(取消此项目与此报告关联)", itemRow, &RequestFormsWiring::unbindItem, false},
        {"MI_CaItems", "取消当前项目", itemRow, &RequestFormsWiring::cancelItem, false},
        {"MenuItem7", "查看此项目对应报告", itemRow, &RequestFormsWiring::openItemExamination, false},
    };
    QList<QAction *> formActions;
    QList<QAction *> itemActions;
    for (const Entry &entry : entries) {
        const QString id = QString::fromLatin1(entry.id);
        QAction *action = commands.declare(id, QString::fromUtf8(entry.caption), entry.rule, this);
        if (entry.run) {
            auto run = entry.run;
            // The pointer to member is copied into the lambda, so the entries table may go out of
            // scope.
            commands.onTriggered(id, this, [this, run] { (this->*run)(); });
        }
        (entry.forForms ? formActions : itemActions).append(action);
    }
    // N57 requests billing without the record's accnu; N56 confirms it with the accnu.
    commands.onTriggered(QStringLiteral("N57"), this, [this] { billing(false); });
    commands.onTriggered(QStringLiteral("N56"), this, [this] { billing(true); });
    if (m_panel) {
        m_panel->setFormActions(formActions);
        m_panel->setItemActions(itemActions);
        // Any selection change re-checks every command's enable rule, so formRow and itemRow
        // follow the panel.
        connect(m_panel, &RequestFormsPanel::selectionChanged, this, [this] { m_services.window->commands().refresh(); });
    }

    // Paper forms: the hot keys run the first and the fourth by id.
    commands.declare(QStringLiteral("TB_ScanPaperSQD"), QStringLiteral("扫描纸质申请单"), recordOpen, this);
    commands.onTriggered(QStringLiteral("TB_ScanPaperSQD"), this, [this] { scanPaperForm(); });
    commands.declare(QStringLiteral("TB_ConfigScan"), QStringLiteral("设置扫描仪来源"), Rules::always(), this);
    commands.onTriggered(QStringLiteral("TB_ConfigScan"), this, [this] { chooseScanner(); });
    QAction *dialogToggle =
        commands.declare(QStringLiteral("TB_CanDidplayScanDialog"), QStringLiteral("显示或关闭扫描时对话框"), Rules::always(), this);
    // The toggle is checkable, and toggleScannerDialog keeps its check mark in step with
    // m_scannerDialog.
    dialogToggle->setCheckable(true);
    commands.onTriggered(QStringLiteral("TB_CanDidplayScanDialog"), this, [this] { toggleScannerDialog(); });
    commands.declare(QStringLiteral("TB_GPY_Cap"), QStringLiteral("高拍仪拍图"), recordOpen, this);
    commands.onTriggered(QStringLiteral("TB_GPY_Cap"), this, [this] { takeCameraPicture(); });
    commands.declare(QStringLiteral("TB_ViewSQD"), QStringLiteral("查看扫描申请单"), recordOpen, this);
    commands.onTriggered(QStringLiteral("TB_ViewSQD"), this, [this] { viewScannedForm(); });
    // Gives the new actions the enabled state their rules give right now.
    commands.refresh();
}

// --- the panel's lists ---------------------------------------------------------------

void RequestFormsWiring::loadPatient(const QString &id)
{
    // Without a panel there is nowhere to show the patient, so nothing is loaded.
    if (!m_panel)
        return;
    // There are three outcomes. An error resets the list to its defaults, then logs and reports.
    // No patient also shows the defaults. A found patient shows its key values.
    const Result<std::optional<InterfacePatient>> patient = m_repository->patient(id);
    if (!patient) {
        m_panel->showPatient({});
        log().error(panelTitle, patient.error().logText());
        report(patient.error(), panelTitle);
        return;
    }
    m_panel->showPatient(patient.value() ? patient.value()->keyValues() : QList<QPair<QString, QString>>());
}

void RequestFormsWiring::loadForms(const QString &patientId, const QString &formId)
{
    listForms(patientId, formId, true);
}

// The trimmed ids are stored so reloadForms can repeat the same query. On failure m_forms becomes
// empty and is shown before the report, so panel rows never point at stale forms. Items and fees
// are always cleared because no form is chosen yet. The loaded forms are applied to the record
// only on success.
void RequestFormsWiring::listForms(const QString &patientId, const QString &formId, bool applyToRecord)
{
    m_patientId = patientId.trimmed();
    m_formGid = formId.trimmed();
    const Result<QList<RequestForm>> forms = m_repository->forms(m_patientId, m_formGid);
    m_forms = forms ? forms.value() : QList<RequestForm>();
    m_items.clear();
    if (m_panel) {
        m_panel->showForms(m_forms);
        m_panel->showItems(m_items);
        m_panel->clearFees();
    }
    m_services.window->commands().refresh();
    if (!forms) {
        log().error(panelTitle, forms.error().logText());
        report(forms.error(), panelTitle);
        return;
    }
    if (applyToRecord)
        applyLoadedForms(m_formGid);
}

// The PACS patient id takes the first form's patient, and the form of the HIS's id the
// HIS patient id: only values that differ change the shown record.
void RequestFormsWiring::applyLoadedForms(const QString &formId)
{
    // Applies only to an open record, and only when at least one form was found.
    if (m_forms.isEmpty() || !m_services.lifecycle || !m_services.examination->isOpen())
        return;
    const PatientRecord shown = m_services.lifecycle->readForm();
    // The PACS id always comes from the first form. If several rows match formId, the last one
    // sets hisId and stays selected. For example, formId "G2" on row 1 gives row 1's studyId and
    // selects row 1. An empty formId keeps the HIS number already shown.
    const QString pacsId = m_forms.first().patientId;
    QString hisId = shown.PatientHISnum;
    for (int row = 0; row < m_forms.size(); ++row) {
        if (!formId.isEmpty() && m_forms.at(row).gid == formId) {
            hisId = m_forms.at(row).studyId;
            if (m_panel)
                m_panel->selectForm(row);
        }
    }
    // The shown form is rewritten only when a non-empty PACS id or the HIS id actually differs
    // from the record.
    if ((pacsId.isEmpty() || pacsId == shown.Ris_PatientId) && hisId == shown.PatientHISnum)
        return;
    // An empty pacsId keeps the record's Ris_PatientId, but PatientHISnum is always written.
    const Status filled = m_services.lifecycle->fillShownForm([pacsId, hisId](PatientRecord &form) {
        if (!pacsId.isEmpty())
            form.Ris_PatientId = pacsId;
        form.PatientHISnum = hisId;
    });
    if (!filled)
        log().warning(panelTitle, filled.error().logText());
}

// On error the list is replaced by an empty one, so item rows still match m_items. Commands are
// refreshed because the item-row rules depend on this list.
void RequestFormsWiring::loadItems(const QString &formId, const QString &itemId)
{
    const Result<QList<RequestItem>> items = m_repository->items(formId, itemId);
    m_items = items ? items.value() : QList<RequestItem>();
    if (m_panel)
        m_panel->showItems(m_items);
    m_services.window->commands().refresh();
    if (!items) {
        log().error(panelTitle, items.error().logText());
        report(items.error(), panelTitle);
    }
}

// On error the fee list is cleared, so it does not show another row's fees. No command depends on
// fees, so there is no refresh.
void RequestFormsWiring::loadFees(const QString &formId, const QString &itemId, const QString &invoice)
{
    const Result<FeeDetail> fees = m_repository->feeDetail(formId, itemId, invoice);
    if (!fees) {
        if (m_panel)
            m_panel->clearFees();
        log().error(panelTitle, fees.error().logText());
        report(fees.error(), panelTitle);
        return;
    }
    if (m_panel)
        m_panel->showFees(fees.value());
}

// The chosen form is remembered by studyId, not by row, because a reload can reorder or drop rows.
// The query is repeated without applying to the record. A matching row is then selected again, and
// its items and fees are loaded.
void RequestFormsWiring::reloadForms()
{
    const int row = m_panel ? m_panel->currentForm() : -1;
    const QString studyId = row >= 0 && row < m_forms.size() ? m_forms.at(row).studyId : QString();
    listForms(m_patientId, m_formGid, false);
    for (int i = 0; i < m_forms.size(); ++i) {
        if (m_forms.at(i).studyId == studyId && m_panel) {
            m_panel->selectForm(i);
            loadItems(studyId);
            loadFees(studyId);
        }
    }
}

// The enable rules call these on every refresh, so they always read the panel's current selection.
bool RequestFormsWiring::formChosen() const
{
    return chosenForm() != nullptr;
}

bool RequestFormsWiring::itemChosen() const
{
    return chosenItem() != nullptr;
}

// Returns a pointer into m_forms, which becomes invalid once the list is replaced. Callers copy
// the fields they need before anything reloads.
const RequestForm *RequestFormsWiring::chosenForm() const
{
    const int row = m_panel ? m_panel->currentForm() : -1;
    return row >= 0 && row < m_forms.size() ? &m_forms.at(row) : nullptr;
}

const RequestItem *RequestFormsWiring::chosenItem() const
{
    const int row = m_panel ? m_panel->currentItem() : -1;
    return row >= 0 && row < m_items.size() ? &m_items.at(row) : nullptr;
}

// --- binding --------------------------------------------------------------------------

bool RequestFormsWiring::claim(const QString &studyId, const QString &itemId, const QString &toCsid)
{
    // A non-empty itemId means an item is claimed; otherwise the whole form is claimed.
    const bool item = !itemId.isEmpty();
    const QString what = item ? QStringLiteral("项目") : QStringLiteral("申请单");
    // The current holder is read first. An empty optional means the row no longer exists.
    const Result<std::optional<QString>> seen = item ? m_repository->itemBinding(studyId, itemId)
                                                     : m_repository->formBinding(studyId);
    if (!seen) {
        log().error(panelTitle, seen.error().logText());
        report(seen.error(), panelTitle);
        return false;
    }
    if (!seen.value()) {
        Messages::warning(QStringLiteral("此%1已不存在(可能已被HIS删除)!").arg(what), panelTitle, dialogParent());
        return false;
    }
    const QString holder = *seen.value();
    // The user is asked only when another csid already holds the row. Claiming a free row, or one
    // this csid already holds, goes ahead without asking. For example, holder "A1" and toCsid "A2"
    // ask first.
    if (!holder.isEmpty() && holder != toCsid
        && !Messages::question(QStringLiteral("此%1已绑定到超声号为%2的报告,\r\n确定要改为绑定到超声号%3吗?")
                                   .arg(what, holder, toCsid),
                               panelTitle, true, dialogParent()))
        return false;
    // The holder read above is passed with the new csid. The outcome shows whether the row
    // vanished or another station bound it in between.
    const Result<BindOutcome> bound = item ? m_repository->bindItem(studyId, itemId, holder, toCsid)
                                           : m_repository->bindForm(studyId, holder, toCsid);
    if (!bound) {
        log().error(panelTitle, bound.error().logText());
        report(bound.error(), panelTitle);
        return false;
    }
    if (bound.value().kind == BindOutcome::Missing) {
        Messages::warning(QStringLiteral("此%1已不存在(可能已被HIS删除)!").arg(what), panelTitle, dialogParent());
        return false;
    }
    if (bound.value().kind == BindOutcome::HeldByOther) {
        log().warning(panelTitle, QStringLiteral("%1 %2 %3: taken by %4 meanwhile").arg(what, studyId, itemId, bound.value().holder));
        Messages::warning(QStringLiteral("此%1刚被其它工作站绑定到超声号为%2的报告,没有绑定!").arg(what, bound.value().holder),
                          panelTitle, dialogParent());
        return false;
    }
    log().add(panelTitle, QStringLiteral("%1 %2 %3 -> %4").arg(what, studyId, itemId, toCsid));
    return true;
}

bool RequestFormsWiring::fillRecord(PatientRecord &form, const QString &studyId, const RequestItem *item)
{
    // The lifecycle's clock, when it has one, sets the time that applyPatient uses. Otherwise the
    // current time is used.
    const QDateTime now = m_services.lifecycle && m_services.lifecycle->context().clock
                              ? m_services.lifecycle->context().clock()
                              : QDateTime::currentDateTime();
    // The form is read again by studyId instead of using the listed row. A missing or failed form
    // returns false and leaves the record untouched.
    const Result<std::optional<RequestForm>> requestForm = m_repository->form(studyId);
    if (!requestForm || !requestForm.value()) {
        if (!requestForm)
            log().error(panelTitle, requestForm.error().logText());
        return false;
    }
    const RequestForm &chosen = *requestForm.value();
    // The patient is looked up by the form's patient id, or by its gid when that id is empty. A
    // failed lookup is logged, but the form and the item are still applied.
    const QString patientKey = chosen.patientId.isEmpty() ? chosen.gid : chosen.patientId;
    const Result<std::optional<InterfacePatient>> patient = m_repository->patient(patientKey);
    if (patient && patient.value())
        RequestFormFill::applyPatient(*patient.value(), now, form);
    else if (!patient)
        log().error(panelTitle, patient.error().logText());
    // Patient, form and item are applied in this order, so a later one wins on any field they
    // share.
    RequestFormFill::applyForm(chosen, form);
    if (item)
        RequestFormFill::applyItem(*item, form);
    return true;
}

Status RequestFormsWiring::fillFromForm(const QString &studyId, const RequestItem *item)
{
    if (!m_services.lifecycle)
        return makeError(ErrorCode::RecordNotOpen, QStringLiteral("no record lifecycle"));
    // The item is copied so the fill lambda does not keep a pointer into m_items. The status
    // returned is fillShownForm's; fillRecord's own result is dropped.
    std::optional<RequestItem> copy = item ? std::optional<RequestItem>(*item) : std::nullopt;
    return m_services.lifecycle->fillShownForm([this, studyId, copy](PatientRecord &form) {
        fillRecord(form, studyId, copy ? &*copy : nullptr);
    });
}

// Steps in order: take a number, claim the form, claim the item, create the record. A failed step
// undoes the earlier claims, and the binding moves if the record ends up with a different number.
void RequestFormsWiring::createFor(const QString &studyId, const RequestItem *item)
{
    RecordLifecycle *lifecycle = m_services.lifecycle;
    if (!lifecycle || !lifecycle->context().numbers)
        return;
    const std::optional<RequestItem> chosenItem = item ? std::optional<RequestItem>(*item) : std::nullopt;
    // The form is claimed with the number before the record exists: of two stations that
    // create a record for the same form, the second is told and creates nothing.
    const QDateTime now = lifecycle->context().clock ? lifecycle->context().clock() : QDateTime::currentDateTime();
    // If no number can be taken, nothing has been claimed yet, so reporting is enough.
    const Result<QString> number = lifecycle->context().numbers->NextExaminationNumber(now);
    if (!number) {
        report(number.error(), panelTitle);
        return;
    }
    // The previous form holder is kept so a rollback can restore it. A failed or empty read counts
    // as no holder.
    const Result<std::optional<QString>> seenForm = m_repository->formBinding(studyId);
    const QString formBefore = seenForm && seenForm.value() ? *seenForm.value() : QString();
    if (!claim(studyId, QString(), number.value()))
        return;
    QString itemBefore;
    if (chosenItem) {
        const Result<std::optional<QString>> seenItem = m_repository->itemBinding(studyId, chosenItem->itemId);
        itemBefore = seenItem && seenItem.value() ? *seenItem.value() : QString();
        // If the item cannot be claimed, the form goes back from the new number to its previous
        // holder.
        if (!claim(studyId, chosenItem->itemId, number.value())) {
            (void)m_repository->bindForm(studyId, number.value(), formBefore);
            return;
        }
    }
    RecordLifecycle::CreateRequest request;
    request.number = number.value();
    // The item is captured by value in the fill, independent of the panel list.
    request.fill = [this, studyId, chosenItem](PatientRecord &form) {
        fillRecord(form, studyId, chosenItem ? &*chosenItem : nullptr);
    };
    const Result<qlonglong> created = lifecycle->CreateRecord(RecordLifecycle::CreateVariant::Full, request);
    if (!created) {
        // The claim goes back to what it was.
        (void)m_repository->bindForm(studyId, number.value(), formBefore);
        if (chosenItem)
            (void)m_repository->bindItem(studyId, chosenItem->itemId, number.value(), itemBefore);
        log().error(panelTitle, created.error().logText());
        // Reloading after a failure shows the restored bindings.
        reloadForms();
        return;
    }
    if (m_services.records)
        m_services.records->onCreated();
    // Another station may have used the number meanwhile: the record took the next one.
    const QString csid = m_services.examination->csid();
    // For example, a form claimed for "X5" on a record that took "X6" is rebound with
    // bindForm(studyId, "X5", "X6").
    if (!csid.isEmpty() && csid != number.value()) {
        (void)m_repository->bindForm(studyId, number.value(), csid);
        if (chosenItem)
            (void)m_repository->bindItem(studyId, chosenItem->itemId, number.value(), csid);
    }
    log().add(panelTitle, QStringLiteral("为申请单 %1 创建新报告 %2").arg(studyId, csid));
    reloadForms();
}

void RequestFormsWiring::createForForm()
{
    if (const RequestForm *form = chosenForm())
        createFor(form->studyId, nullptr);
}

// The item's own studyId is used, so creating for an item also claims its form.
void RequestFormsWiring::createForItem()
{
    if (const RequestItem *item = chosenItem())
        createFor(item->studyId, item);
}

void RequestFormsWiring::bindForm()
{
    // studyId is copied because reloadForms replaces m_forms. A failed fill is only logged, and
    // the binding stays.
    const RequestForm *form = chosenForm();
    if (!form || !m_services.examination->isOpen())
        return;
    const QString studyId = form->studyId;
    if (!claim(studyId, QString(), m_services.examination->csid()))
        return;
    if (const Status filled = fillFromForm(studyId, nullptr); !filled)
        log().warning(panelTitle, filled.error().logText());
    reloadForms();
}

void RequestFormsWiring::bindItem()
{
    const RequestItem *chosen = chosenItem();
    if (!chosen || !m_services.examination->isOpen())
        return;
    // The item is copied before claiming. Afterwards only its form's items are reloaded, not the
    // forms list.
    const RequestItem item = *chosen;
    if (!claim(item.studyId, item.itemId, m_services.examination->csid()))
        return;
    if (const Status filled = fillFromForm(item.studyId, &item); !filled)
        log().warning(panelTitle, filled.error().logText());
    loadItems(item.studyId);
}

void RequestFormsWiring::unbindForm()
{
    const RequestForm *form = chosenForm();
    if (!form)
        return;
    const QString studyId = form->studyId;
    // The holder is the accnu of the listed row. Unbinding passes it as the expected holder, with
    // an empty new one. No question is asked when it is the record on screen.
    const QString holder = form->accnu;
    const QString shown = m_services.examination->isOpen() ? m_services.examination->csid() : QString();
    if (holder.isEmpty()) {
        Messages::information(QStringLiteral("此申请单没有绑定报告。"), panelTitle, dialogParent());
        return;
    }
    if (holder != shown
        && !Messages::question(QStringLiteral("此申请单绑定的是超声号为%1的报告,确定取消绑定吗?").arg(holder), panelTitle, true,
                               dialogParent()))
        return;
    const Result<BindOutcome> unbound = m_repository->bindForm(studyId, holder, QString());
    if (!unbound) {
        report(unbound.error(), panelTitle);
        return;
    }
    // After a successful unbind from the shown record, its PatientHISnum is cleared as well.
    if (unbound.value().kind == BindOutcome::HeldByOther)
        Messages::warning(QStringLiteral("此申请单刚被其它工作站绑定到超声号为%1的报告,没有取消!").arg(unbound.value().holder),
                          panelTitle, dialogParent());
    else if (holder == shown && m_services.lifecycle)
        (void)m_services.lifecycle->fillShownForm([](PatientRecord &record) { record.PatientHISnum.clear(); });
    reloadForms();
}

void RequestFormsWiring::unbindItem()
{
    const RequestItem *chosen = chosenItem();
    if (!chosen)
        return;
    const RequestItem item = *chosen;
    // Works like unbindForm at item level. A successful unbind from the shown record clears its
    // HisItemId.
    const QString shown = m_services.examination->isOpen() ? m_services.examination->csid() : QString();
    if (item.accnu.isEmpty()) {
        Messages::information(QStringLiteral("此项目没有绑定报告。"), panelTitle, dialogParent());
        return;
    }
    if (item.accnu != shown
        && !Messages::question(QStringLiteral("此项目绑定的是超声号为%1的报告,确定取消绑定吗?").arg(item.accnu), panelTitle, true,
                               dialogParent()))
        return;
    const Result<BindOutcome> unbound = m_repository->bindItem(item.studyId, item.itemId, item.accnu, QString());
    if (!unbound) {
        report(unbound.error(), panelTitle);
        return;
    }
    if (unbound.value().kind == BindOutcome::HeldByOther)
        Messages::warning(QStringLiteral("此项目刚被其它工作站绑定到超声号为%1的报告,没有取消!").arg(unbound.value().holder),
                          panelTitle, dialogParent());
    else if (item.accnu == shown && m_services.lifecycle)
        (void)m_services.lifecycle->fillShownForm([](PatientRecord &record) { record.HisItemId.clear(); });
    loadItems(item.studyId);
}

// Maps the csid to a record id. DbNotFound gets its own message; other errors are reported. Once
// the record opens, ReportControls applies the print lock for that csid.
void RequestFormsWiring::openExamination(const QString &csid)
{
    if (csid.isEmpty()) {
        Messages::information(QStringLiteral("没有绑定报告。"), panelTitle, dialogParent());
        return;
    }
    if (!m_services.lifecycle)
        return;
    const Result<qlonglong> id = m_services.lifecycle->repository().idForCsid(csid);
    if (!id) {
        if (id.error().code == ErrorCode::DbNotFound)
            Messages::warning(QStringLiteral("超声号为%1的报告不存在!").arg(csid), panelTitle, dialogParent());
        else
            report(id.error(), panelTitle);
        return;
    }
    if (m_services.lifecycle->openRecord(id.value(), csid))
        m_services.window->reportControls().ApplyPrintLock(csid);
}

void RequestFormsWiring::openFormExamination()
{
    if (const RequestForm *form = chosenForm())
        openExamination(form->accnu);
}

void RequestFormsWiring::openItemExamination()
{
    if (const RequestItem *item = chosenItem())
        openExamination(item->accnu);
}

// Needs the web service. After confirmation the form's studyId and accnu are sent.
void RequestFormsWiring::cancelForm()
{
    const RequestForm *form = chosenForm();
    if (!form || !m_services.web)
        return;
    // Cancelling at the HIS cannot be taken back here.
    if (!Messages::question(QStringLiteral("确定要取消申请单%1(%2)吗?").arg(form->studyId, form->examName), panelTitle, true,
                            dialogParent()))
        return;
    m_services.web->cancelRequestForm(form->studyId, form->accnu);
}

void RequestFormsWiring::cancelItem()
{
    const RequestItem *item = chosenItem();
    if (!item || !m_services.web)
        return;
    if (!Messages::question(QStringLiteral("确定要取消项目%1(%2)吗?").arg(item->itemId, item->itemName), panelTitle, true,
                            dialogParent()))
        return;
    // The out-patient side knows an item by its invoice number.
    const QString code = m_services.web->sourceCode() == QLatin1String("M") ? item->invoice : item->itemId;
    m_services.web->cancelRequestItem(item->studyId, code, item->doctor);
}

void RequestFormsWiring::billing(bool confirmation)
{
    // Without confirmation an empty accnu is sent; confirmation sends the form's accnu.
    const RequestForm *form = chosenForm();
    if (!form || !m_services.web)
        return;
    m_services.web->confirmReportBilling(form->studyId, confirmation ? form->accnu : QString());
}

// --- a HIS fill and an opened record --------------------------------------------------

void RequestFormsWiring::hisFilled(const HisPatientData &data)
{
    // With the scan hint on, the question about the previous scan comes before anything is loaded.
    if (m_settings.hintScan)
        askFormScanned();
    // patientGuid is both the patient key and the form gid, with an empty patient id. loadForms
    // applies the matching form to the record.
    if (!data.patientGuid.trimmed().isEmpty())
        loadPatient(data.patientGuid);
    loadForms(QString(), data.patientGuid);
    // Exam parts for the request group are loaded and applied when both a parts record and a group
    // id exist.
    if (m_services.parts && !data.requestGroupId.trimmed().isEmpty())
        m_services.parts->loadItems(data.requestGroupId, ExamPartsRecord::ItemLoad::Apply);
    // If no items are listed, items are loaded using the HIS patient id as the form id.
    if (m_items.isEmpty() && !data.hisPatientId.trimmed().isEmpty())
        loadItems(data.hisPatientId);
}

void RequestFormsWiring::recordOpened()
{
    // Forms are listed by the record's PACS patient id, with no gid. The form whose studyId equals
    // the record's PatientHISnum is then selected, and its items and fees are loaded.
    if (!m_services.lifecycle || !m_services.examination->isOpen())
        return;
    const PatientRecord record = m_services.lifecycle->readForm();
    loadPatient(record.Ris_PatientId);
    loadForms(record.Ris_PatientId, QString());
    for (int row = 0; row < m_forms.size(); ++row) {
        if (!record.PatientHISnum.isEmpty() && m_forms.at(row).studyId == record.PatientHISnum && m_panel) {
            m_panel->selectForm(row);
            loadItems(record.PatientHISnum);
            loadFees(record.PatientHISnum);
        }
    }
}

void RequestFormsWiring::askFormScanned()
{
    // Asks only when the store does not already show this csid as scanned. Store errors are logged
    // without a dialog.
    if (!m_services.examination->isOpen())
        return;
    const Result<bool> scanned = m_store->isScanned(m_services.examination->csid());
    if (!scanned) {
        log().error(scanTitle, scanned.error().logText());
        return;
    }
    if (scanned.value())
        return;
    answerFormScanned(Messages::question(QStringLiteral("申请单是否扫描完成？"), QStringLiteral("申请单扫描"), false,
                                         dialogParent()));
}

Status RequestFormsWiring::checkSave(bool autosave)
{
    // Always returns success: this check only prompts and never blocks a save. Autosaves, a
    // disabled hint and a closed record skip it.
    if (autosave || !m_settings.hintScan || !m_services.lifecycle || !m_services.examination->isOpen())
        return {};
    const QString csid = m_services.examination->csid();
    const Result<bool> scanned = m_store->isScanned(csid);
    if (!scanned) {
        log().error(scanTitle, scanned.error().logText());
        return {};
    }
    if (scanned.value())
        return {};
    const PatientRecord form = m_services.lifecycle->readForm();
    const QString text = QStringLiteral("系统检测到超声号：{%1}  姓名：{%2} 性别：{%3}的记录没有扫描申请请单！\r\n\r\n要补扫申请单吗？")
                             .arg(csid, form.name, form.sex);
    // If the user wants to rescan, a second question asks whether the scan is done. Declining
    // marks the record as not scanned.
    if (Messages::question(text, QStringLiteral("补扫申请单"), false, dialogParent()))
        answerFormScanned(Messages::question(QStringLiteral("申请单是否扫描完成？"), QStringLiteral("申请单扫描"), false,
                                             dialogParent()));
    else
        answerFormScanned(false);
    return {};
}

void RequestFormsWiring::answerFormScanned(bool scanned)
{
    const QString csid = m_services.examination->csid();
    // Without a csid nothing is recorded.
    if (csid.isEmpty())
        return;
    if (!scanned) {
        if (const Status marked = m_store->markNotScanned(csid); !marked)
            log().error(scanTitle, marked.error().logText());
        return;
    }
    // Copies the local form file into the store for today's date. The kind of outcome decides what
    // is logged, and only NoFolder returns before the file is opened.
    const Result<CopiedForm> copied = m_store->copyScanned(csid, m_settings.localFormFile, QDate::currentDate());
    if (!copied) {
        log().error(scanTitle, csid + QStringLiteral(": ") + copied.error().logText());
        Messages::warning(QStringLiteral("上传申请单失败,请重新上传"), scanTitle, dialogParent());
        return;
    }
    switch (copied.value().kind) {
    case CopiedForm::NoFolder:
        log().warning(scanTitle, csid + QStringLiteral(": vSqdPath gives no folder"));
        return;
    case CopiedForm::Failed:
        log().error(scanTitle, csid + QStringLiteral(": ") + copied.value().detail);
        Messages::warning(QStringLiteral("上传申请单失败,请重新上传"), scanTitle, dialogParent());
        break;
    case CopiedForm::NoSource:
        log().warning(scanTitle, csid + QStringLiteral(": no file ") + m_settings.localFormFile);
        break;
    case CopiedForm::Copied:
        log().add(scanTitle, csid + QStringLiteral(": ") + copied.value().target);
        break;
    }
    // The form as it is now, when there is one (a missing file is not opened).
    if (QFileInfo(copied.value().target).isFile())
        open(copied.value().target);
}

// --- paper forms ----------------------------------------------------------------------

void RequestFormsWiring::open(const QString &path)
{
    // Without a desktop opener the file is not opened, and nothing is said.
    if (!m_services.desktop)
        return;
    // Without a program for JPEG files the user is told where the form is.
    if (const Status opened = m_services.desktop->openFile(path); !opened) {
        log().error(panelTitle, opened.error().logText());
        Messages::warning(QStringLiteral("没有可以打开申请单图像的程序,申请单文件: ") + path, panelTitle, dialogParent());
    }
}

Status RequestFormsWiring::filePicture(const QImage &page, const QString &csid)
{
    // The new file's path comes from the dictionary's requestFormPath and today's date. The page
    // is written as JPEG, recorded against csid, opened, and then announced. Each failure is
    // logged, shown and returned as the status.
    const Result<PaperFormFile> file = m_store->newFile(m_services.dm->dictionary().requestFormPath, QDate::currentDate());
    if (!file) {
        log().error(scanTitle, file.error().logText());
        Messages::warning(QStringLiteral("创建扫描仪存储目录失败：") + file.error().detail, scanTitle, dialogParent());
        return file.error();
    }
    if (Status written = PaperFormStore::writeJpeg(page, file.value().localPath); !written) {
        log().error(scanTitle, written.error().logText());
        report(written.error(), scanTitle);
        return written;
    }
    if (Status recorded = m_store->record(file.value(), csid); !recorded) {
        log().error(scanTitle, csid + QStringLiteral(": ") + recorded.error().logText());
        report(recorded.error(), scanTitle);
        return recorded;
    }
    log().add(scanTitle, csid + QStringLiteral(": ") + file.value().localPath);
    open(file.value().localPath);
    Q_EMIT paperFormFiled(csid, file.value().localPath);
    return {};
}

void RequestFormsWiring::chooseScanner()
{
    const Result<QList<ScannerDevice>> devices = SaneScanner::devices();
    if (!devices) {
        log().error(scanTitle, devices.error().logText());
        report(devices.error(), QStringLiteral("设置扫描仪来源"));
        return;
    }
    if (devices.value().isEmpty()) {
        Messages::warning(QStringLiteral("没有找到扫描仪!"), QStringLiteral("设置扫描仪来源"), dialogParent());
        return;
    }
    // The saved device is preselected, or row 0 when none matches. The device's name is saved, not
    // its label.
    const QString current = m_services.station->settings().read(paperFormKeys().scannerDevice);
    QStringList labels;
    int currentRow = 0;
    for (const ScannerDevice &device : devices.value()) {
        if (device.name == current)
            currentRow = int(labels.size());
        labels.append(device.label());
    }
    bool chosen = false;
    const QString label = QInputDialog::getItem(dialogParent(), QStringLiteral("设置扫描仪来源"), QStringLiteral("扫描仪:"),
                                                labels, currentRow, false, &chosen);
    if (!chosen)
        return;
    const QString name = devices.value().at(int(labels.indexOf(label))).name;
    m_services.station->settings().write(paperFormKeys().scannerDevice, name);
    // The setting is saved at once. A failed save is only logged.
    if (const Status saved = m_services.station->settings().Save(); !saved)
        log().error(scanTitle, saved.error().logText());
    log().add(scanTitle, QStringLiteral("扫描仪来源: ") + name);
}

void RequestFormsWiring::toggleScannerDialog()
{
    // Flips the flag that scanPaperForm reads to decide whether to ask for a mode and resolution.
    m_scannerDialog = !m_scannerDialog;
    if (QAction *toggle = m_services.window->commands().action(QStringLiteral("TB_CanDidplayScanDialog")))
        toggle->setChecked(m_scannerDialog);
    Messages::information(m_scannerDialog ? QStringLiteral("扫描时显示扫描仪对话框功能已开启")
                                          : QStringLiteral("扫描时显示扫描仪对话框功能已关闭"),
                          scanTitle, dialogParent());
}

void RequestFormsWiring::scanPaperForm()
{
    if (!m_services.examination->isOpen())
        return;
    // Only one scan runs at a time.
    if (m_scanner->busy()) {
        Messages::information(QStringLiteral("正在扫描,请稍候"), scanTitle, dialogParent());
        return;
    }
    // The device is the saved source. If none is saved, it is the only scanner found. With several
    // scanners the user chooses, and the setting is read again. A cancelled choice leaves it empty
    // and ends in "no scanner".
    QString device = m_services.station->settings().read(paperFormKeys().scannerDevice).trimmed();
    if (device.isEmpty()) {
        // Without a chosen source the only scanner there is taken.
        const Result<QList<ScannerDevice>> devices = SaneScanner::devices();
        if (devices && devices.value().size() == 1) {
            device = devices.value().first().name;
        } else if (devices && devices.value().size() > 1) {
            chooseScanner();
            device = m_services.station->settings().read(paperFormKeys().scannerDevice).trimmed();
        }
        if (device.isEmpty()) {
            if (!devices)
                log().error(scanTitle, devices.error().logText());
            Messages::warning(QStringLiteral("没有找到扫描仪!"), scanTitle, dialogParent());
            Q_EMIT paperFormFailed(QStringLiteral("没有找到扫描仪!"));
            return;
        }
    }
    // Without the dialog a form is scanned at the forms' resolution in the device's mode.
    ScanOptions options;
    options.resolution = ScanOptions::formResolution;
    // Each prompt preselects the first entry. Cancelling either one ends before anything is
    // scanned. If the choices cannot be read, the prompts are skipped.
    if (m_scannerDialog) {
        // The scanner's dialog: its modes and resolutions.
        const Result<SaneScanner::Choices> choices = SaneScanner::choices(device);
        if (choices && !choices.value().modes.isEmpty()) {
            bool chosen = false;
            options.mode = QInputDialog::getItem(dialogParent(), scanTitle, QStringLiteral("扫描模式:"), choices.value().modes, 0,
                                                 false, &chosen);
            if (!chosen)
                return;
        }
        if (choices && !choices.value().resolutions.isEmpty()) {
            QStringList values;
            for (int dpi : choices.value().resolutions)
                values.append(QString::number(dpi));
            bool chosen = false;
            options.resolution =
                QInputDialog::getItem(dialogParent(), scanTitle, QStringLiteral("分辨率(dpi):"), values, 0, false, &chosen).toInt();
            if (!chosen)
                return;
        }
    }
    // The csid is saved before the scan starts because the shown record may change while it runs.
    // scanFinished files the page under this csid.
    m_scanCsid = m_services.examination->csid();
    // If the scan does not start, no progress dialog is opened.
    if (!m_scanner->scan(device, options))
        return;
    log().add(scanTitle, QStringLiteral("%1: 扫描 %2").arg(m_scanCsid, device));
    // The dialog is window-modal and shows at once. It does not close or reset itself, so it stays
    // until scanFinished. Its Cancel button cancels the scanner.
    m_progress = new QProgressDialog(QStringLiteral("正在扫描申请单..."), QStringLiteral("取消"), 0, 100, dialogParent());
    m_progress->setObjectName(QStringLiteral("ScanProgress"));
    m_progress->setWindowTitle(scanTitle);
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(0);
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    connect(m_progress, &QProgressDialog::canceled, m_scanner, &SaneScanner::cancel);
    m_progress->show();
}

void RequestFormsWiring::scanFinished(const Result<QImage> &page)
{
    if (m_progress) {
        m_progress->hide();
        m_progress->deleteLater();
    }
    const QString csid = m_scanCsid;
    m_scanCsid.clear();
    // A cancelled scan is only logged; other errors are also reported. Both emit paperFormFailed.
    if (!page) {
        if (page.error().code == ErrorCode::Cancelled) {
            log().add(scanTitle, csid + QStringLiteral(": 扫描已取消"));
            Q_EMIT paperFormFailed(page.error().logText());
            return;
        }
        log().error(scanTitle, csid + QStringLiteral(": ") + page.error().logText());
        report(page.error(), scanTitle);
        Q_EMIT paperFormFailed(page.error().logText());
        return;
    }
    if (!filePicture(page.value(), csid))
        Q_EMIT paperFormFailed(QStringLiteral("not filed"));
}

void RequestFormsWiring::takeCameraPicture()
{
    if (!m_services.examination->isOpen())
        return;
    const QString csid = m_services.examination->csid();
    // A camera needs a configured program title and a hub; without either the capture fails at
    // once.
    if (m_settings.cameraTitle.trimmed().isEmpty() || !m_camera) {
        Messages::warning(QStringLiteral("没有配置高拍仪程序,或高拍仪程序没有启动"), cameraTitle, dialogParent());
        Q_EMIT paperFormFailed(QStringLiteral("没有配置高拍仪程序,或高拍仪程序没有启动"));
        return;
    }
    // The target file is made first so the camera writes straight to it. The callback captures
    // copies of the target and csid, plus a guarded self, so a destroyed wiring is left alone.
    const Result<PaperFormFile> file = m_store->newFile(m_services.dm->dictionary().requestFormPath, QDate::currentDate());
    if (!file) {
        log().error(cameraTitle, file.error().logText());
        Messages::warning(QStringLiteral("创建扫描仪存储目录失败：") + file.error().detail, cameraTitle, dialogParent());
        Q_EMIT paperFormFailed(file.error().logText());
        return;
    }
    const PaperFormFile target = file.value();
    QPointer<RequestFormsWiring> self(this);
    m_camera->capture(m_settings.cameraTitle, target.localPath, [self, target, csid](const CameraOutcome &outcome) {
        if (!self)
            return;
        // NotRunning logs and shows two warnings, while NotConfigured logs nothing. Every failure
        // emits paperFormFailed.
        switch (outcome.kind) {
        case CameraOutcome::NotConfigured:
            Messages::warning(QStringLiteral("没有配置高拍仪程序,或高拍仪程序没有启动"), cameraTitle, self->dialogParent());
            Q_EMIT self->paperFormFailed(outcome.detail);
            return;
        case CameraOutcome::NotRunning:
            self->log().error(cameraTitle, outcome.detail);
            Messages::warning(QStringLiteral("高拍仪程序没启动"), cameraTitle, self->dialogParent());
            Messages::warning(QStringLiteral("高拍仪取图失败!"), cameraTitle, self->dialogParent());
            Q_EMIT self->paperFormFailed(outcome.detail);
            return;
        case CameraOutcome::Failed:
            self->log().error(cameraTitle, outcome.detail);
            Messages::warning(QStringLiteral("高拍仪取图失败!"), cameraTitle, self->dialogParent());
            Q_EMIT self->paperFormFailed(outcome.detail);
            return;
        case CameraOutcome::Taken:
            break;
        }
        // A taken picture is recorded against csid, then opened and announced.
        if (Status recorded = self->m_store->record(target, csid); !recorded) {
            self->log().error(cameraTitle, csid + QStringLiteral(": ") + recorded.error().logText());
            self->report(recorded.error(), cameraTitle);
            Q_EMIT self->paperFormFailed(recorded.error().logText());
            return;
        }
        self->log().add(cameraTitle, csid + QStringLiteral(": ") + target.localPath);
        self->open(target.localPath);
        Q_EMIT self->paperFormFiled(csid, target.localPath);
    });
}

void RequestFormsWiring::viewScannedForm()
{
    if (!m_services.examination->isOpen())
        return;
    const QString csid = m_services.examination->csid();
    // A store error and a missing form show the same message; only the error is logged.
    const Result<std::optional<QString>> form = m_store->scannedForm(csid);
    if (!form) {
        // An unsafe, missing or broken file is not opened.
        log().error(panelTitle, csid + QStringLiteral(": ") + form.error().logText());
        Messages::information(QStringLiteral("申请单不存在!"), QStringLiteral("查看扫描申请单"), dialogParent());
        return;
    }
    if (!form.value()) {
        Messages::information(QStringLiteral("申请单不存在!"), QStringLiteral("查看扫描申请单"), dialogParent());
        return;
    }
    open(*form.value());
}

} // namespace sd
