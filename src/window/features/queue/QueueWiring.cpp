/*
 * Turns work list entries into station records and image folders, as the handler behind the queue
 * window's requests. arrive() saves the shown record, makes a dated image folder, asks the
 * numbering service for a number and, through sp_HjTo_Patient, creates the examination, then opens
 * it and switches the main page. loadEntry() copies an accepted entry into the open record and,
 * when the entry has its own image folder, moves the record onto it. entryFolder() finds or makes
 * an entry's folder; captureIntoEntry() and viewEntryImages() build on it. Each step that needs
 * another feature's service checks the pointer first and warns or skips when it is null.
 */
#include "window/features/queue/QueueWiring.h"

#include "app/DbProcedures.h"
#include "app/Messages.h"
#include "app/QueueNumberKind.h"
#include "app/Station.h"
#include "app/StationKeys.h"
#include "capture/CaptureBackend.h"
#include "capture/CaptureController.h"
#include "flow/QueueController.h"
#include "flow/QueueRepository.h"
#include "platform/DesktopOpener.h"
#include "records/ExaminationNumbers.h"
#include "records/RecordLifecycle.h"
#include "window/CapturePage.h"
#include "window/ReportControls.h"
#include "window/RequestFormPanel.h"
#include "window/Tmainform.h"
#include "window/features/capture/CaptureWiring.h"
#include "window/features/records/RecordWiring.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTabWidget>

namespace sd {

namespace {
// Category under which every log line from this file is written.
const QString title = QStringLiteral("工作列表");

// Warning for a refused arrival: an empty room means the entry left the queue, otherwise it names
// the room that called it.
QString heldMessage(const QString &room)
{
    return room.isEmpty() ? QStringLiteral("当前记录已不在排队中，请刷新后重新选择!")
                          : QStringLiteral("当前记录已被诊室:") + room + QStringLiteral("呼叫!");
}
} // namespace

// Parented to the main window, so it is deleted with it; m_window is a QPointer, so arrive() sees
// a window that is already gone as null.
QueueWiring::QueueWiring(Station &station, Tmainform &window, QueueController &controller, QueueRepository &repository,
                         Services services)
    : QObject(&window), m_station(station), m_window(&window), m_controller(controller), m_repository(repository), m_services(services)
{
}

// The random part passed to buildSubPath is in 0..9998, since bounded(9999) excludes 9999.
QString QueueWiring::newSubPath(const QString &prefix)
{
    return RecordLifecycle::buildSubPath(prefix, QDateTime::currentDateTime(), int(QRandomGenerator::global()->bounded(9999)));
}

bool QueueWiring::arrive(TQueueFrom::Arrival kind, int zdlid, bool fromAcceptedList)
{
    RecordLifecycle *lifecycle = m_services.lifecycle;
    ExaminationNumbers *numbers = m_services.records ? m_services.records->numbers() : nullptr;
    if (!lifecycle || !numbers || !m_window) {
        Messages::warning(QStringLiteral("本工作站没有病例功能，无法由排队病人创建病例"));
        return false;
    }
    if (zdlid <= 0) {
        Messages::warning(QStringLiteral("请重新选择病人记录"));
        return false;
    }
    // Except for "采集+报告", the shown record is saved first.
    if (kind != TQueueFrom::Arrival::CaptureAndReport && lifecycle->examination().isOpen()) {
        // A failed save stops the arrival before any folder or database row exists.
        if (Status saved = lifecycle->SaveRecord(); !saved)
            return false;
    }
    RecordContext &context = lifecycle->context();
    // The folder is made before the database call so it exists once the new record points at it;
    // every later failure removes it again.
    const QString subPath = newSubPath(numbers->rule().prefix);
    Result<QString> folder = context.rootMap.resolve(context.roots.localImagePath, subPath);
    if (!folder || !QDir().mkpath(folder.value())) {
        m_station.log().error(title, QStringLiteral("图像目录无法建立: ") + subPath);
        Messages::warning(QStringLiteral("图像路径出错"));
        return false;
    }
    // Stations set to use an out directory also get an "out" subfolder inside the new image
    // folder.
    if (m_station.settings().read(stationKeys().useOutImageDir))
        QDir(folder.value()).mkpath(QStringLiteral("out"));

    // Filled inside the callback by reference and read only after csid succeeded.
    DbProcedures::HjToPatientOutcome outcome;
    // CreateWithNumber hands the callback a number; an error Status returned from sp_HjTo_Patient
    // becomes csid's error.
    Result<QString> csid = numbers->CreateWithNumber([&](const QString &number) -> Status {
        DbProcedures::HjToPatientRequest request;
        request.uZdlid = zdlid;
        request.uaccnu = number;
        request.doctor = m_station.user().name;
        request.baogaodoc = lifecycle->readForm().baogaodoc;
        request.WorkRoomName = context.roomName;
        request.rep_format = lifecycle->reportFormat();
        request.imagepath = subPath;
        request.roomId = m_controller.room().roomid;
        // True for calls from the waiting lists and false for entries picked from the accepted
        // list.
        request.arrival = !fromAcceptedList;
        Result<DbProcedures::HjToPatientOutcome> made = DbProcedures::sp_HjTo_Patient(*context.main, request);
        if (!made)
            return made.error();
        outcome = made.value();
        return {};
    });
    if (!csid) {
        QDir(folder.value()).removeRecursively();
        m_station.log().error(title, csid.error().logText());
        Messages::critical(csid.error().userText() + QLatin1Char('\n') + csid.error().detail);
        return false;
    }
    // The procedure can succeed yet refuse the entry; the list is refreshed so the user sees its
    // current state.
    if (outcome.refused) {
        QDir(folder.value()).removeRecursively();
        Messages::warning(heldMessage(outcome.holderRoom));
        m_controller.refresh();
        return false;
    }
    m_station.log().add(title, QStringLiteral("排队病人 %1 建立病例 %2").arg(zdlid).arg(csid.value()));
    // CaptureAndReport sets both marks, CaptureOnly only the capture mark, ReportOnly only the
    // writing mark; each hook is optional.
    const bool capture = kind != TQueueFrom::Arrival::ReportOnly;
    const bool writing = kind != TQueueFrom::Arrival::CaptureOnly;
    if (capture && lifecycle->hooks().SetCaptureMark)
        lifecycle->hooks().SetCaptureMark(outcome.patientId, csid.value());
    if (writing && lifecycle->hooks().SetWritingMark)
        lifecycle->hooks().SetWritingMark(outcome.patientId, csid.value());
    // The list is refreshed even when opening fails, since the entry's queue state has already
    // changed.
    if (!lifecycle->openRecord(outcome.patientId, csid.value())) {
        m_controller.refresh();
        return false;
    }
    // The print lock applies to capture-only records and to any record made from the accepted
    // list.
    if (kind == TQueueFrom::Arrival::CaptureOnly || fromAcceptedList)
        m_window->reportControls().ApplyPrintLock(csid.value());
    // ReportOnly opens the report page; the two other kinds open the capture page.
    m_window->mainPages()->setCurrentWidget(kind == TQueueFrom::Arrival::ReportOnly ? m_window->reportPage()
                                                                                    : static_cast<QWidget *>(m_window->capturePage()));
    m_controller.refresh();
    // Emitted last, after the record is shown and the list refreshed.
    Q_EMIT recordMade();
    return true;
}

bool QueueWiring::loadEntry(int zdlid)
{
    RecordLifecycle *lifecycle = m_services.lifecycle;
    // Entry values go into the shown form, so a record must already be open.
    if (!lifecycle || !lifecycle->examination().isOpen()) {
        Messages::warning(QStringLiteral("请先新建或打开病例!"));
        return false;
    }
    Result<QVariantMap> values = m_repository.entryValues(zdlid);
    if (!values || values.value().isEmpty()) {
        Messages::warning(QStringLiteral("请重新选择记录!"));
        return false;
    }
    const QVariantMap &entry = values.value();
    // Columns are looked up lowercased and trimmed, e.g. "ZhuYuanHao" reads key "zhuyuanhao"; a
    // missing column gives an empty string.
    auto value = [&entry](const char *column) { return entry.value(QString::fromLatin1(column).toLower()).toString().trimmed(); };
    // The outpatient, inpatient and archive numbers together decide number class, source and which
    // number the form shows.
    const QueueNumberKind kind = QueueNumberKind::decide(value("menzhenhao"), value("ZhuYuanHao"), value("DangAnHao"));
    Status filled = lifecycle->fillShownForm([&](PatientRecord &form) {
        // Only these fields are cleared first; dizhi, idCard and HisItemId are not, so they keep
        // their old values when the entry's column is empty.
        for (QString *field : {&form.name, &form.sex, &form.age, &form.ageunit, &form.songjianpart, &form.shenqingdoc,
                               &form.patientsource, &form.bednum, &form.number, &form.jianchapart, &form.telnum,
                               &form.linchuanzhenduan, &form.shebalhao})
            field->clear();
        const QList<QPair<const char *, QString *>> copies = {
            {"PatientName", &form.name},         {"sex", &form.sex},
            {"age", &form.age},                  {"ageunit", &form.ageunit},
            {"LinChuang_Keshi", &form.songjianpart}, {"linchuang_Doctor", &form.shenqingdoc},
            {"Bed_Hao", &form.bednum},           {"CheckPart", &form.jianchapart},
            {"LinChuang_ZhengDuan", &form.linchuanzhenduan}, {"LianXiFangShi", &form.telnum},
            {"address", &form.dizhi},            {"idcardNo", &form.idCard},
            {"ybkh", &form.shebalhao},           {"itemCodes", &form.HisItemId}};
        // Empty columns are skipped, so a cleared field stays empty instead of taking a blank
        // value.
        for (const auto &[column, field] : copies) {
            const QString text = value(column);
            if (!text.isEmpty())
                *field = text;
        }
        if (!kind.numberClass.isEmpty())
            form.numberClass = kind.numberClass;
        if (!kind.source.isEmpty())
            form.patientsource = kind.source;
        // Either the form keeps its own Ris_PatientId as number, or takes the decided number when
        // there is one.
        if (kind.numberIsRecordPatientId)
            form.number = form.Ris_PatientId;
        else if (!kind.number.isEmpty())
            form.number = kind.number;
    });
    if (!filled)
        return false;
    // Forms load when either GUID is known; items need the study GUID and the patient panel needs
    // the patient GUID.
    if (RequestFormPanel *panel = m_services.requestForms) {
        const QString patient = value("patientGuid");
        const QString study = value("studyGuid");
        if (!patient.isEmpty() || !study.isEmpty()) {
            panel->loadForms(patient, study);
            if (!study.isEmpty())
                panel->loadItems(study);
        }
        if (!patient.isEmpty())
            panel->loadPatient(patient);
    }
    const QString subImagePath = value("subImagePath");
    if (subImagePath.isEmpty()) {
        // No folder of its own: the record keeps its folder (an empty path would cut the
        // record off from its pictures).
        m_station.log().add(title, QStringLiteral("排队病人 %1 没有图像目录，病例保留自己的图像目录").arg(zdlid));
        return true;
    }
    // The record takes the entry's image folder: saved with the loaded values, bound,
    // then opened again so that its folder and pictures are the entry's.
    if (Status saved = lifecycle->SaveRecord(); !saved)
        return false;
    // Read after the save so the reopen below uses the record's stored id and csid.
    const qlonglong id = lifecycle->examination().id();
    const QString csid = lifecycle->examination().csid();
    // Points the saved record at the entry's folder; a failure leaves the record saved with the
    // entry's values but on its own folder.
    if (Status bound = m_repository.bindRecordImages(csid, subImagePath); !bound) {
        Messages::critical(bound.error().userText() + QLatin1Char('\n') + bound.error().detail);
        return false;
    }
    // Reopening picks up the new folder and the pictures in it.
    return lifecycle->openRecord(id, csid);
}

QString QueueWiring::entryFolder(int zdlid)
{
    RecordLifecycle *lifecycle = m_services.lifecycle;
    ExaminationNumbers *numbers = m_services.records ? m_services.records->numbers() : nullptr;
    // A failed lookup counts as no stored path.
    Result<QString> stored = m_repository.entryImagePath(zdlid);
    QString subPath = stored.valueOr({});
    if (subPath.isEmpty() && numbers) {
        // "yyyy\mm\dd\hhnnss" + "hhmmss" + a random number.
        const QDateTime now = QDateTime::currentDateTime();
        // Random part 0 is passed and chop(1) drops the built path's last character; the time and
        // a number in 0..9998 are appended after it.
        subPath = RecordLifecycle::buildSubPath(numbers->rule().prefix, now, 0);
        subPath.chop(1);
        subPath += now.toString(QStringLiteral("HHmmss")) + QString::number(QRandomGenerator::global()->bounded(9999));
        // Doubled backslashes are collapsed to one.
        subPath.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        // If the new path cannot be stored it is dropped, so the warning below shows and no
        // unrecorded folder is made.
        if (!m_repository.setEntryImagePath(zdlid, subPath).ok())
            subPath.clear();
    }
    if (subPath.isEmpty() || !lifecycle) {
        Messages::warning(QStringLiteral("图像路径出错"));
        return {};
    }
    // The relative path is resolved under the local image root, then created with any missing
    // parents.
    Result<QString> folder = lifecycle->context().rootMap.resolve(lifecycle->context().roots.localImagePath, subPath);
    if (!folder || !QDir().mkpath(folder.value())) {
        m_station.log().error(title, QStringLiteral("图像目录无法建立: ") + subPath);
        Messages::warning(QStringLiteral("图像路径出错"));
        return {};
    }
    return folder.value();
}

void QueueWiring::captureIntoEntry(int zdlid)
{
    // Both the capture feature and its controller must exist.
    if (!m_services.capture || !m_services.capture->controller()) {
        Messages::warning(QStringLiteral("本工作站没有采集功能"));
        return;
    }
    const QString folder = entryFolder(zdlid);
    // entryFolder has already warned when it returns empty.
    if (!folder.isEmpty())
        m_services.capture->controller()->captureToDirectory(folder);
}

void QueueWiring::viewEntryImages(int zdlid)
{
    const QString folder = entryFolder(zdlid);
    if (folder.isEmpty())
        return;
    // Without a desktop opener the folder path is only shown in a message box.
    if (!m_services.desktop) {
        Messages::information(folder);
        return;
    }
    if (Status opened = m_services.desktop->openFile(folder); !opened)
        Messages::warning(opened.error().userText() + QLatin1Char('\n') + opened.error().detail);
}

} // namespace sd
