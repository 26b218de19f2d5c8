/*
 * Connects report printing and two menu commands to the hospital web services. Printing reaches
 * this code through connectPrinting. previewShown sends results at once according to the settings.
 * printed reads the saved record immediately and sends after a delay. Completion callbacks come
 * from logged, which only logs, or shown, which also shows a message box. Both do nothing once
 * this object is gone and both emit callFinished. shownResult builds the outgoing ExamResult from
 * the saved record. Without a web-service client, the printing paths log once and skip, while the
 * user commands warn every time.
 */
#include "window/features/his/WebServiceWiring.h"

#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "integration/HisCodes.h"
#include "records/CurrentExamination.h"
#include "records/RecordLifecycle.h"
#include "window/CommandRegistry.h"
#include "window/MainMenus.h"
#include "window/Tmainform.h"
#include "window/features/printing/PrintWiring.h"

#include <QMenu>
#include <QTimer>

namespace sd {

namespace {

// Default heading of the log entries and message boxes; built once, on first use.
const QString &title()
{
    static const QString text = QStringLiteral("Web服务");
    return text;
}

// After the print job is submitted the notices wait this long.
constexpr int noticeDelayMs = 500;

} // namespace

// Adds two operation-menu commands enabled only while a record is open, and a debug-menu test
// declared with a default-constructed rule.
WebServiceWiring::WebServiceWiring(Station &station, Tdm &dm, Tmainform &window, CurrentExamination &examination,
                                   RecordLifecycle *lifecycle, HospitalWebServices *services, Settings settings,
                                   QObject *parent)
    : QObject(parent)
    , m_station(station)
    , m_dm(dm)
    , m_window(window)
    , m_examination(examination)
    , m_lifecycle(lifecycle)
    , m_services(services)
    , m_settings(std::move(settings))
{
    CommandRegistry &commands = window.commands();
    CurrentExamination *shownExamination = &examination;
    // Captures a pointer, so the rule follows the examination's state each time it is evaluated.
    const EnableRule shownRecord = [shownExamination](const CommandState &) { return shownExamination->isOpen(); };
    QMenu *operations = window.menus()->operationMenu;
    operations->addAction(commands.declare(QStringLiteral("N_UpToTiJian"), QStringLiteral("上传到体检系统"), shownRecord, this));
    commands.onTriggered(QStringLiteral("N_UpToTiJian"), this, [this] { uploadToTiJian(); });
    operations->addAction(commands.declare(QStringLiteral("N_HisQueRenSQD"), QStringLiteral("His申请单及费用确认并传入确认人"),
                                           shownRecord, this));
    commands.onTriggered(QStringLiteral("N_HisQueRenSQD"), this, [this] { confirmHisItems(); });
    window.menus()->debugMenu->addAction(
        commands.declare(QStringLiteral("N_TestEmrTree"), QStringLiteral("GetPatEMRTree_ByCaseID"), {}, this));
    commands.onTriggered(QStringLiteral("N_TestEmrTree"), this, [this] { testEmrTree(); });
}

// Until this is called, previewShown and printed are not reached from printing. printNoticesDue is
// what drives printed.
void WebServiceWiring::connectPrinting(PrintWiring &printing)
{
    connect(&printing, &PrintWiring::previewShown, this, &WebServiceWiring::previewShown);
    connect(&printing, &PrintWiring::printNoticesDue, this, &WebServiceWiring::printed);
}

// The warning is logged only on the first miss, whatever what is. For example, if the preview logs
// "预览回传: ..." first, a later print miss logs nothing.
bool WebServiceWiring::available(const QString &what)
{
    if (m_services)
        return true;
    // Result returns switched on without the web-service client: said once.
    if (!m_missingLogged) {
        m_missingLogged = true;
        m_station.log().warning(title(), what + QStringLiteral(": B_useWebUpload is off (no web-service client); the calls are skipped"));
    }
    return false;
}

// An empty logTitle falls back to title(). The QPointer makes a reply that arrives after this
// object is destroyed a no-op. callFinished carries the value on success or the log text on
// failure.
HospitalWebServices::Done WebServiceWiring::logged(const QString &operation, const QString &logTitle)
{
    QPointer<WebServiceWiring> self(this);
    const QString heading = logTitle.isEmpty() ? title() : logTitle;
    return [self, operation, heading](const Result<QString> &result) {
        if (!self)
            return;
        if (result)
            self->m_station.log().add(heading, operation + QStringLiteral(": ") + result.value());
        else
            self->m_station.log().error(heading, operation + QStringLiteral(": ") + result.error().logText());
        Q_EMIT self->callFinished(operation, result.ok(), result ? result.value() : result.error().logText());
    };
}

// Success logs and shows successText, or "操作成功,返回:" plus the value when that is empty. Failure
// logs and shows a critical box with the user text and its detail.
HospitalWebServices::Done WebServiceWiring::shown(const QString &operation, const QString &successText)
{
    QPointer<WebServiceWiring> self(this);
    return [self, operation, successText](const Result<QString> &result) {
        if (!self)
            return;
        if (result) {
            self->m_station.log().add(title(), operation + QStringLiteral(": ") + result.value());
            Messages::information(successText.isEmpty() ? QStringLiteral("操作成功,返回:") + result.value() : successText,
                                  QStringLiteral("提示"), &self->m_window);
        } else {
            self->m_station.log().error(title(), operation + QStringLiteral(": ") + result.error().logText());
            Messages::critical(operation + QStringLiteral(": ") + result.error().userText() + QStringLiteral("\r\n")
                                   + result.error().detail,
                               title(), &self->m_window);
        }
        Q_EMIT self->callFinished(operation, result.ok(), result ? result.value() : result.error().logText());
    };
}

// With no lifecycle an empty source is mapped; what HisCodes returns for it is its own rule.
QString WebServiceWiring::sourceCode() const
{
    return HisCodes::sourceCode(m_lifecycle ? m_lifecycle->readForm().patientsource : QString());
}

// Fails when there is no lifecycle or no open record. The form fields and plain texts come from
// the record loaded by examination id. csid, image paths and slots come from the current
// examination.
Result<ExamResult> WebServiceWiring::shownResult() const
{
    if (!m_lifecycle || !m_examination.isOpen())
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("no record shown"));
    // What was saved is what was printed: the preview saves before it shows.
    const Result<StoredRecord> stored = m_lifecycle->repository().load(m_examination.id());
    if (!stored)
        return stored.error();
    const StoredRecord &record = stored.value();
    ExamResult result;
    result.pacsPatientId = record.form.Ris_PatientId;
    result.hisPatientId = record.form.PatientHISnum;
    result.hisItemId = record.form.HisItemId;
    result.csid = m_examination.csid();
    result.reportDoctor = record.form.baogaodoc;
    result.examiningDoctor = record.form.jianchadoc;
    result.findings = record.texts.findingsPlain;
    result.impression = record.texts.conclusionPlain;
    // The directory joins the server image path from the save paths with the examination's image
    // sub-path.
    result.imageDirectory = ExamResult::serverImageDirectory(m_dm.savePath().serverImagePath, m_examination.paths().imageSubPath);
    // An injected slot function, when set, decides which print images are listed. Otherwise the
    // examination's image folder is scanned.
    result.imageList = ExamResult::reportImageList(m_filledSlots ? m_filledSlots()
                                                                 : ExamResult::filledSlots(m_examination.imageFolder()));
    result.device = record.form.shebeixinghao;
    // A clock in the lifecycle context, when set, fixes the time stamp; otherwise the current time
    // is used.
    result.now = m_lifecycle->context().clock ? m_lifecycle->context().clock() : QDateTime::currentDateTime();
    return result;
}

// Here the physical-examination notice is submitted before the HIS one, the reverse of
// previewShown. Callers must have checked m_services.
void WebServiceWiring::returnResult(const ExamResult &result, bool toHis, bool toTiJian)
{
    if (toTiJian)
        m_services->ReturnExamResultToTiJian(result, logged(QStringLiteral("ReturnExamResultToTiJian")));
    if (toHis)
        m_services->ReturnExamResult(result, logged(QStringLiteral("ReturnExamResult")));
}

// Needs the useHisPort switch; each target needs both its use flag and its on-preview flag. For
// example, useHisReturn with returnToHisOnPreview off, and both TiJian flags on, sends only to
// TiJian.
void WebServiceWiring::previewShown()
{
    if (!m_settings.useHisPort)
        return;
    const bool toHis = m_settings.useHisReturn && m_settings.returnToHisOnPreview;
    const bool toTiJian = m_settings.useTiJianReturn && m_settings.returnToTiJianOnPreview;
    // available is consulted only when something would be sent, so an idle preview does not spend
    // the one-time warning.
    if ((!toHis && !toTiJian) || !available(QStringLiteral("预览回传")))
        return;
    const Result<ExamResult> result = shownResult();
    if (!result) {
        m_station.log().error(title(), result.error().logText());
        return;
    }
    // At the preview the HIS notice goes before the physical-examination one.
    if (toHis)
        m_services->ReturnExamResult(result.value(), logged(QStringLiteral("ReturnExamResult")));
    if (toTiJian)
        m_services->ReturnExamResultToTiJian(result.value(), logged(QStringLiteral("ReturnExamResultToTiJian")));
}

// Unlike the preview, this ignores useHisPort; any one of the three flags is enough.
void WebServiceWiring::printed()
{
    const bool anything = m_settings.useTiJianReturn || m_settings.useHisReturn || m_settings.returnReportFinished;
    if (!anything || !available(QStringLiteral("打印回传")))
        return;
    // The record is read now: the preview closes once printed.
    const Result<ExamResult> result = shownResult();
    if (!result) {
        m_station.log().error(title(), result.error().logText());
        return;
    }
    // Source, department and staff are taken now and captured by value, so the delayed calls send
    // these values even if they change meanwhile.
    const QString source = sourceCode();
    const QString department = m_dm.dictionary().departmentCode;
    const QString staff = m_station.user().number;
    QPointer<WebServiceWiring> self(this);
    // The timer is tied to this object. The lambda still checks self, and checks m_services again,
    // since the QPointer to the client can become null during the delay.
    QTimer::singleShot(noticeDelayMs, this, [self, exam = result.value(), source, department, staff] {
        if (!self || !self->m_services)
            return;
        self->returnResult(exam, self->m_settings.useHisReturn, self->m_settings.useTiJianReturn);
        // The billing confirmation uses the HIS patient and item ids of the record read at print
        // time.
        if (self->m_settings.returnReportFinished)
            self->m_services->His_ReportFinsh_operator(source, exam.hisPatientId, exam.hisItemId, department, staff,
                                                        self->m_settings.databaseName,
                                                        self->logged(QStringLiteral("His_ReportFinsh_operator")));
    });
}

// Without a client this warns and stops; otherwise the reply goes through shown, so the user sees
// the outcome. The next two commands follow the same pattern.
void WebServiceWiring::cancelRequestForm(const QString &formId, const QString &formSubItem1)
{
    if (!m_services) {
        Messages::warning(makeError(ErrorCode::WebServiceMissing).userText(), title(), &m_window);
        return;
    }
    m_services->SQD_QueRenQuXiao(formId, sourceCode(), QStringLiteral("2"), m_dm.dictionary().departmentCode,
                                 m_station.user().number, formSubItem1, m_settings.databaseName,
                                 shown(QStringLiteral("SQD_QueRenQuXiao")));
}

void WebServiceWiring::cancelRequestItem(const QString &itemSubItem6, const QString &itemCode, const QString &itemSubItem5)
{
    if (!m_services) {
        Messages::warning(makeError(ErrorCode::WebServiceMissing).userText(), title(), &m_window);
        return;
    }
    m_services->SQD_SubItemOP(itemSubItem6, itemCode, sourceCode(), m_dm.dictionary().departmentCode,
                              m_station.user().number, itemSubItem5, m_settings.databaseName,
                              shown(QStringLiteral("SQD_SubItemOP")));
}

void WebServiceWiring::confirmReportBilling(const QString &formId, const QString &formSubItem1)
{
    if (!m_services) {
        Messages::warning(makeError(ErrorCode::WebServiceMissing).userText(), title(), &m_window);
        return;
    }
    m_services->His_ReportFinsh_operator(sourceCode(), formId, formSubItem1, m_dm.dictionary().departmentCode,
                                         m_station.user().number, m_settings.databaseName,
                                         shown(QStringLiteral("His_ReportFinsh_operator")));
}

// Checks run in order: the TiJian setting (information box), then the client (warning), then the
// record (warning with detail). Success shows the fixed text instead of the returned value.
void WebServiceWiring::uploadToTiJian()
{
    if (!m_settings.useTiJianReturn) {
        Messages::information(QStringLiteral("没有启用体检系统回传接口(B_useTiJian_ReturnPort),没有上传。"), QStringLiteral("提示"),
                              &m_window);
        return;
    }
    if (!m_services) {
        Messages::warning(makeError(ErrorCode::WebServiceMissing).userText(), title(), &m_window);
        return;
    }
    const Result<ExamResult> result = shownResult();
    if (!result) {
        Messages::warning(result.error().userText() + QStringLiteral("\r\n") + result.error().detail, title(), &m_window);
        return;
    }
    m_services->ReturnExamResultToTiJian(result.value(), shown(QStringLiteral("ReturnExamResultToTiJian"),
                                                               QStringLiteral("上传到体检系统成功")));
}

// A record that cannot be read is only logged under its own heading. The reply also goes through
// logged, so the user sees no box either way.
void WebServiceWiring::confirmHisItems()
{
    if (!m_services) {
        Messages::warning(makeError(ErrorCode::WebServiceMissing).userText(), title(), &m_window);
        return;
    }
    const Result<ExamResult> result = shownResult();
    if (!result) {
        m_station.log().error(QStringLiteral("HIS确认申请单"), result.error().logText());
        return;
    }
    m_services->His_QueRenAndQueFeiItemsAndsendReportFinsher(
        sourceCode(), result.value().pacsPatientId, result.value().hisPatientId, result.value().hisItemId,
        m_dm.dictionary().departmentCode, m_station.user().number, result.value().csid, m_settings.databaseName,
        logged(QStringLiteral("His_QueRenAndQueFeiItemsAndsendReportFinsher"), QStringLiteral("HIS确认申请单")));
}

void WebServiceWiring::testEmrTree()
{
    // The test speaks to the interface on this machine, whatever the site's service is.
    auto *local = new HospitalWebServices(HospitalWebServices::localInterfaceWsdl(), this);
    // The test's reply is reported like any user command.
    auto done = shown(QStringLiteral("GetPatEMRTree_ByCaseID"));
    // done runs first. deleteLater defers destruction to the event loop, so the client is not
    // deleted while its own callback is running.
    local->GetPatEMRTree_ByCaseID(QStringLiteral("1"), QStringLiteral("1"), [local, done](const Result<QString> &result) {
        done(result);
        local->deleteLater();
    });
}

} // namespace sd
