/*
 * Runs the "登记列表" window. search and selectById load registration rows from
 * RegistrationRepository. accept claims a chosen row by setting its state through a stored
 * procedure, creates a full record filled from that row, and gives the registration back when
 * creation fails. showScannedForm resolves a row's scanned request form under the configured
 * folder and opens it with the desktop opener. report logs and shows the failures of these steps.
 */
#include "window/features/registration/RegistrationListController.h"

#include "app/DbProcedures.h"
#include "app/Messages.h"
#include "app/RightsGuard.h"
#include "app/RunLog.h"
#include "app/SqlDialect.h"
#include "core/RootMap.h"
#include "platform/DesktopOpener.h"
#include "records/NumberClass.h"
#include "records/RecordLifecycle.h"

#include <QDir>
#include <QFileInfo>

namespace sd {

namespace {

// The registration state written when a row is taken for examination.
constexpr int examined = 2;
const QString title = QStringLiteral("登记列表");
const QString takenText = QStringLiteral("此登记病人已被其它工作站检查，不能再次建立病例!\r\n请重新查询登记列表。");

bool isViewableForm(const QString &file)
{
    static const QStringList suffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                         QStringLiteral("bmp"), QStringLiteral("gif"),  QStringLiteral("tif"),
                                         QStringLiteral("tiff"), QStringLiteral("pdf")};
    // Only the last suffix counts, in any case. "scan.PDF" passes, while "scan.tar.gz" is checked
    // as "gz".
    return suffixes.contains(QFileInfo(file).suffix().toLower());
}

} // namespace

RegistrationListController::RegistrationListController(RecordLifecycle &lifecycle, DbConnection &connection,
                                                       QString sqlFolder, QObject *parent)
    : QObject(parent)
    , m_lifecycle(lifecycle)
    , m_connection(connection)
    , m_repository(connection, std::move(sqlFolder))
{
}

// True for a good status. Otherwise the error is logged when a log exists and shown under what,
// then false is returned.
bool RegistrationListController::report(const Status &status, const QString &what)
{
    if (status)
        return true;
    if (RunLog *log = m_lifecycle.context().log)
        log->error(title, what + QStringLiteral(": ") + status.error().logText());
    Messages::warning(what + QStringLiteral("\r\n") + status.error().userText(), title);
    return false;
}

bool RegistrationListController::mayOpen() const
{
    return RightsGuard::require(*m_lifecycle.context().user, Right::DengJi);
}

QStringList RegistrationListController::departments(const QDate &day)
{
    // The "any" entry always comes first. When the query fails the list holds only that entry, and
    // the error is logged without a message.
    QStringList items{RegistrationFilter::any()};
    Result<QStringList> found = m_repository.departmentsOf(day);
    if (found)
        items += found.value();
    else if (RunLog *log = m_lifecycle.context().log)
        log->error(title, found.error().logText());
    return items;
}

bool RegistrationListController::search(const RegistrationFilter &filter)
{
    // Kept before the query, so a refresh from accept reruns this filter even if this search
    // failed.
    m_lastFilter = filter;
    Result<QList<RegistrationRow>> found = m_repository.search(filter);
    if (!report(found ? Status() : Status(found.error()), QStringLiteral("查询登记列表出错")))
        return false;
    m_rows = found.value();
    m_searched = true;
    Q_EMIT rowsChanged();
    return true;
}

bool RegistrationListController::selectById(qlonglong id)
{
    Result<QList<RegistrationRow>> found = m_repository.byId(id);
    if (!report(found ? Status() : Status(found.error()), QStringLiteral("查询登记列表出错")))
        return false;
    m_rows = found.value();
    // Rows loaded by id are not a search result, so accept does not rerun m_lastFilter after such
    // a load.
    m_searched = false;
    Q_EMIT rowsChanged();
    return true;
}

void RegistrationListController::fillForm(PatientRecord &form, const RegistrationRow &row)
{
    form.name = row.brxm;
    form.sex = row.sex;
    form.age = row.age;
    form.ageunit = row.ageUnit;
    // The requested examination item, kept as the record's examination text until the
    // examination parts take it as an item of their own.
    form.jianchapart = row.sqItem;
    form.HisItemId = row.sqItemCode;
    form.Ris_PatientId = row.patientId;
    form.BingQu = row.bingQu;
    form.bednum = row.bedHao;
    form.JZCardNo = row.idCardNo;
    form.songjianpart = row.sqKeshi;
    form.shenqingdoc = row.sqDoctor;
    form.linchuanzhenduan = row.lczd;
    form.telnum = row.phone;
    form.dizhi = row.address;
    form.shebalhao = row.ybkh;
    form.patientsource = row.patientFrom;
    // The save derives the source from the number class: the class follows the source,
    // so that the registration's source is what gets stored.
    if (const QString numberClass = NumberClass::classForSource(row.patientFrom); !numberClass.isEmpty())
        form.numberClass = numberClass;
    form.PatientHISnum = row.fullHisNo;
    form.fuzhuzhenduan = row.accnu;
}

Result<qlonglong> RegistrationListController::accept(int index)
{
    RecordContext &context = m_lifecycle.context();
    // Checked before anything is taken: without the right the registration and the
    // shown record stay as they are.
    if (!RightsGuard::require(*context.user, Right::DengJi))
        return makeError(ErrorCode::RecordRefused, QStringLiteral("登记列表: no B_DengJi"));
    if (index < 0 || index >= m_rows.size()) {
        Messages::information(QStringLiteral("请先选择一个登记病人!"), title);
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("登记列表: no row chosen"));
    }
    const RegistrationRow row = m_rows.at(index);
    // Claims the row before any record exists. A value of 0 means no row changed, which the code
    // treats as the registration already taken by another station.
    Result<int> taken = DbProcedures::sp_ChangeDengJiState(m_connection, row.accnu, examined);
    if (!taken) {
        report(taken.error(), QStringLiteral("更改登记状态出错，病例没有创建！"));
        return taken.error();
    }
    if (taken.value() == 0) {
        if (context.log)
            context.log->warning(title, QStringLiteral("registration %1 already examined").arg(row.accnu));
        Messages::warning(takenText, title);
        // The list is re-queried only when it came from a search, so the taken row drops out of
        // it.
        if (m_searched)
            (void)search(m_lastFilter);
        return makeError(ErrorCode::RecordRefused, QStringLiteral("登记列表: %1 taken by another station").arg(row.accnu));
    }
    RecordLifecycle::CreateRequest request;
    request.fill = [&row](PatientRecord &form) { fillForm(form, row); };
    Result<qlonglong> id = m_lifecycle.CreateRecord(RecordLifecycle::CreateVariant::Full, request);
    if (!id) {
        // Nothing was created: the registration goes back to the desk's list as it was.
        const int previous = row.jcState == examined ? 0 : row.jcState;
        Result<int> given = DbProcedures::sp_ChangeDengJiState(m_connection, row.accnu, previous);
        if (!given && context.log)
            context.log->error(title, QStringLiteral("registration %1 not given back: %2").arg(row.accnu, given.error().logText()));
        return id;
    }
    if (context.log)
        context.log->add(title, QStringLiteral("登记 %1 -> 病例 %2").arg(row.accnu, m_lifecycle.examination().csid()));
    // Marks whether the registration had a scanned form. A failure is only logged; the record
    // stays created and created is still emitted.
    Result<bool> scanned = m_lifecycle.repository().updateColumns(
        id.value(), m_lifecycle.owner(), {{QStringLiteral("SQDScaned"), SqlDialect::bit(row.sqdScanned)}});
    if (!scanned && context.log)
        context.log->error(title, scanned.error().logText());
    // The request-form window shows the scanned form once it is part of the station.
    if (context.log)
        context.log->add(title, QStringLiteral("申请单窗口未接入，不显示扫描申请单 (%1)").arg(row.accnu));
    Q_EMIT created(id.value());
    return id;
}

Result<QString> RegistrationListController::scannedFormFile(const RootMap &rootMap, const QString &root,
                                                          const QString &relativePath)
{
    // Both parts are trimmed and must be non-blank. Each missing part gives FileNotFound, which
    // showScannedForm shows as "not found".
    if (root.trimmed().isEmpty())
        return makeError(ErrorCode::FileNotFound, QStringLiteral("no request-form folder (vSqdPath)"));
    if (relativePath.trimmed().isEmpty())
        return makeError(ErrorCode::FileNotFound, QStringLiteral("no scanned form"));
    Result<QString> file = rootMap.folderUnder(root.trimmed(), relativePath.trimmed());
    if (!file)
        return file.error();
    // The folder itself, resolved like the file, is the base the file must lie under. When that
    // fails, the trimmed root is used as given.
    Result<QString> base = rootMap.folderUnder(root.trimmed(), QString());
    const QFileInfo info(file.value());
    if (!info.isFile())
        return makeError(ErrorCode::FileNotFound, QStringLiteral("scanned form not found: ") + file.value());
    // A link inside the folder must not lead out of it.
    const QString canonicalRoot = QFileInfo(base ? base.value() : root.trimmed()).canonicalFilePath();
    // canonicalFilePath resolves links and "..", and is empty for a missing path. An empty root
    // therefore fails the check below.
    const QString canonical = info.canonicalFilePath();
    // The trailing '/' stops a sibling folder from matching by prefix. For example, with root
    // "/forms", "/forms2/a.jpg" is refused.
    if (canonicalRoot.isEmpty() || !canonical.startsWith(canonicalRoot + QLatin1Char('/')))
        return makeError(ErrorCode::UnsafePath, QStringLiteral("scanned form outside its folder: ") + file.value());
    if (!isViewableForm(canonical))
        return makeError(ErrorCode::UnsafePath, QStringLiteral("scanned form is no image or PDF: ") + file.value());
    return canonical;
}

// Reads the form folder, then the row's stored relative path, then resolves and opens the file.
// Each failure is reported and returned as it happens.
Status RegistrationListController::showScannedForm(int index)
{
    if (index < 0 || index >= m_rows.size())
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("查看申请单: no row chosen"));
    const RegistrationRow &row = m_rows.at(index);
    Result<QString> root = m_repository.requestFormRoot();
    if (!root) {
        report(root.error(), QStringLiteral("读取申请单路径出错"));
        return root.error();
    }
    Result<QString> image = m_repository.scannedFormOf(row.accnu);
    if (!image) {
        report(image.error(), QStringLiteral("读取申请单出错"));
        return image.error();
    }
    Result<QString> file = scannedFormFile(m_lifecycle.context().rootMap, root.value(), image.value());
    if (!file) {
        if (RunLog *log = m_lifecycle.context().log)
            log->warning(QStringLiteral("查看申请单"), row.accnu + QStringLiteral(": ") + file.error().logText());
        // FileNotFound is shown as "not found". Every other error, such as an unsafe path, is
        // shown as "cannot open".
        Messages::information(file.error().code == ErrorCode::FileNotFound ? QStringLiteral("没有找到此病人扫描的申请单!")
                                                                       : QStringLiteral("此申请单文件不能打开!"),
                              QStringLiteral("查看申请单"));
        return file.error();
    }
    // With no desktop opener set, the error is returned without a message.
    if (!m_desktop)
        return makeError(ErrorCode::InternalError, QStringLiteral("查看申请单: no desktop"));
    Status opened = m_desktop->openFile(file.value());
    if (!opened)
        report(opened, QStringLiteral("打开申请单出错"));
    return opened;
}

} // namespace sd
