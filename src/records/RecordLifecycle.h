#pragma once

#include "app/TLoginQX.h"
#include "app/TSavePath.h"
#include "core/Result.h"
#include "core/RootMap.h"
#include "records/CurrentExamination.h"
#include "records/ExamFolderGuard.h"
#include "records/PatientRecord.h"
#include "records/RecordOpener.h"
#include "records/RecordPart.h"
#include "records/RecordRepository.h"
#include "records/RecordSettings.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>

namespace sd {

class DbConnection;
class ExaminationNumbers;
class RunLog;

// What the lifecycle works on. Nothing here is owned; all of it outlives the lifecycle.
struct RecordContext
{
    DbConnection *main = nullptr;
    DbConnection *templates = nullptr; // may be null (no template database)
    RunLog *log = nullptr;
    TLoginQX *user = nullptr;
    ExaminationNumbers *numbers = nullptr;
    QString roomName;
    QString stationFolder;             // reportformat/ lives here
    TSavePath roots;                   // local and server roots (Tdm::LoadServerPaths)
    RootMap rootMap;                   // Windows roots -> local mounts
    RecordSettings settings;
    QString positiveNegativeDefault;   // dictionary "阴阳性默认值"
    std::function<QDateTime()> clock = &QDateTime::currentDateTime;
};

// The services of other features the lifecycle calls (the record's data comes from its
// parts, RecordPart). An empty hook means the feature is not in the build: its step is
// skipped.
struct RecordHooks
{
    // The report-edit authorisation dialog; true when authorised.
    std::function<bool()> AuthoriseEdit;
    // Room marks (today's list): the room's capture / writing target becomes the record.
    std::function<void(qlonglong id, const QString &csid)> SetCaptureMark;
    std::function<void(qlonglong id, const QString &csid)> SetWritingMark;
    // The data module's connection check before a record is created.
    std::function<void()> checkConnection;
};

// The examination record's use cases: create (every variant), open, save, delete,
// autosave, the name's instant update, lock and release, and the clean-up at exit.
// Decides and reports: messages go through Messages (refusals of the autosave go to
// the log only). Widget-free; GUI thread.
class RecordLifecycle : public QObject, public RecordOpener
{
    Q_OBJECT

public:
    enum class CreateVariant {
        Full,          // "新病例(采集+写报告)": shown, both marks move to it
        WriteReport,   // "新病例 写报告": named "写", saved once, writing mark only
        CaptureOnly,   // "新病例 采集图像": inserted, not shown, capture mark only
        KeepMarks,     // "新病例（不改变采集+写报告状态）": inserted, not shown
    };
    enum class SaveMode { Interactive, Autosave };

    RecordLifecycle(RecordContext context, CurrentExamination &examination, QObject *parent = nullptr);

    RecordHooks &hooks() { return m_hooks; }
    // A feature's share of the record (not owned). owner, when given, is the object whose
    // end ends the part: a part whose owner is gone is skipped.
    void addPart(RecordPart *part, const QObject *owner = nullptr);
    // The record as the parts hold it now: the form, the chosen report format.
    PatientRecord readForm() const;
    bool hasForm() const;
    QString reportFormat() const;
    RecordContext &context() { return m_context; }
    CurrentExamination &examination() { return m_examination; }
    const ExamFolderGuard &folderGuard() const { return m_guard; }
    RecordRepository &repository() { return m_repository; }
    LockOwner owner() const;

    // What a registration window gives the record it creates.
    struct CreateRequest
    {
        // The number the window drew and showed (empty: one is drawn now). Another
        // station that used it meanwhile makes the record take the next free one.
        QString number;
        // Fills the new form before it is shown (the window's values); the values then
        // count as edits of the new record.
        std::function<void(PatientRecord &form)> fill;
    };
    // A row that "新病例" inserts without showing it ("仅采集图像", "仅增加记录...").
    struct RegisteredPatient
    {
        QString number; // drawn when the window was shown (empty: drawn now)
        QString name;
        QString sex;
        QString age;
        QString ageUnit;
    };

    // Returns the new record's id.
    Result<qlonglong> CreateRecord(CreateVariant variant = CreateVariant::Full);
    Result<qlonglong> CreateRecord(CreateVariant variant, const CreateRequest &request);
    // Inserts a record for patient with InsertPatient (folder and "out" made first, the
    // room's LastEditRoom/LastEditDate stamped) without leaving the shown one; with
    // captureMark the room's capture mark moves to it. Needs "B_DengJi".
    Result<qlonglong> InsertRegistered(const RegisteredPatient &patient, bool captureMark);
    // Puts values into the shown record's form (an edit of it). RecordNotOpen when no
    // record is shown.
    Status fillShownForm(const std::function<void(PatientRecord &form)> &fill);
    // "当前病人再次建新例".
    Result<qlonglong> CreateAgain();
    Status OpenRecord(qlonglong id);
    // RecordOpener: OpenRecord for the lists; the interactive save of a shown record.
    bool openRecord(qlonglong id, const QString &csid) override;
    void saveShownRecord() override;
    Status SaveRecord(SaveMode mode = SaveMode::Interactive);
    // Deletes the record id (the shown one when it is); needs "B_DelRecord".
    Status DeleteRecord(qlonglong id);
    // The autosave timer's tick.
    void autosave() { (void)SaveRecord(SaveMode::Autosave); }
    // The shown record's images changed on disk from elsewhere (a download): the strips
    // read them again.
    void reloadImages();
    // Leaving the name field.
    Status nameEdited(const QString &name);

    // The lock pane's verdict for id; true when another user holds it.
    bool IsLockedByOther(qlonglong id);
    // Takes (take) or releases this station's lock on id.
    Status LockRecord(qlonglong id, bool take);
    // The shutdown hooks.
    Status releaseShownLock();

    // Switching the user (the station's user is already the new one): the shown record
    // is given to the new user, its lock cleared, unless a user other than previous holds
    // it; the examining doctor of the form becomes the new name.
    Status handOverShown(const LockOwner &previous);
    // `reportstate` and `DocGH` of the shown record; nothing reported when none is shown.
    Result<ReportMark> shownReportMark();
    Status deleteEmptyRecords(const QString &room);

    // A cleared form for a new record (ClearForm).
    PatientRecord ClearForm() const;
    // "        【姓名】:" ... the window caption while a record is shown.
    static QString caption(const QString &base, const PatientRecord &form, bool withParts);
    // "\" + prefix + "\" + yyyy\mm\dd\hhnnss + random 0..9998.
    static QString buildSubPath(const QString &prefix, const QDateTime &now, int random);
    // The stored image sub-path of a record's imagepath (server root removed).
    static Result<QString> storedSubPath(const QString &imagepath, const QString &serverRoot);

    // The last reporting doctor chosen in this run (new records preset it).
    void rememberReportingDoctor(const QString &name) { m_lastReportingDoctor = name; }

Q_SIGNALS:
    void recordCreated(qlonglong id, sd::RecordLifecycle::CreateVariant variant);
    void recordOpened(qlonglong id);
    void recordSaved(qlonglong id);
    // The record's images changed on disk (created, opened, saved): strips reload them.
    void imagesReloadDue(const QString &imageFolder);
    // A named record was saved: the server copy and the PACS hand-over may go.
    void serverCopyDue(qlonglong id, const QString &csid);
    // A record is being opened and its local folders are in place, before its images
    // are read: a connected slot may fill the local image folder (imageSubPath, stored
    // form) from the server copy; it runs before the images are loaded.
    void localCopyDue(qlonglong id, const QString &imageSubPath, const QString &imageFolder);
    void recordDeleted(qlonglong id);
    // The lock pane text; lockedByOther shows it red, else green.
    void lockPaneChanged(const QString &text, bool lockedByOther);
    // The record-editing tabs are enabled or not (examining doctor check).
    void editingAllowed(bool allowed);
    // The autosave timer interval in ms; 0 stops it.
    void autosaveIntervalChanged(int milliseconds);
    // The number field shows text after a creation.
    void numberShown(const QString &text);

private:
    struct Folders
    {
        QString imageSubPath;
        QString imageFolder;
        QString videoSubPath;
        QString videoFolder;
    };

    Status refuse(SaveMode mode, const QString &text, const QString &title = QStringLiteral("提示"),
                  ErrorCode code = ErrorCode::RecordRefused);
    Status checkBeforeLeaving();
    // Releases the shown record's lock before another is created; a failure (the server
    // gone) is logged and shown, and stops the creation.
    Status releaseBeforeLeaving();
    Result<Folders> drawFolders(const QDateTime &now);
    Result<Folders> newRecordFolders(const QDateTime &now);
    Result<QString> nativeFolder(const QString &root, const QString &stored) const;
    Status makeFolders(const Folders &folders);
    Result<qlonglong> insertNew(const QString &name, bool lock, PatientRecord &form, const QString &givenNumber = {});
    // Runs insert with givenNumber, or (none given, or taken meanwhile) with numbers
    // drawn until one is free.
    Result<QString> insertNumbered(const QString &givenNumber, const std::function<Status(const QString &csid)> &insert);
    Status ensureFolders(qlonglong id, const QString &imagepath, const QString &recordPath, SaveMode mode);
    // A stored path that cannot be resolved: logged with the path, "图像路径出错" shown.
    Status pathFault(SaveMode mode, const QString &stored, const Error &error);
    bool pastEditTimeLimit(const StoredRecord &stored) const;
    Status checkEditTimeLimit(SaveMode mode, const StoredRecord &stored);
    void log(const QString &title, const QString &text);

    RecordContext m_context;
    CurrentExamination &m_examination;
    struct PartEntry
    {
        RecordPart *part = nullptr;
        QPointer<const QObject> owner;
        bool owned = false;
    };
    QList<PartEntry> m_parts;
    // The live parts, the form's first.
    QList<RecordPart *> parts() const;
    bool holdsAny(int what) const;
    // The parts' save checks in step order; the first refusal.
    Status checkParts(SaveMode mode);
    void showForm(const PatientRecord &form);
    void showReportTexts(const ReportTexts &texts);
    void showPrintImages(const PrintImages &images);
    void showReportFormat(const QString &stored);
    RecordRepository m_repository;
    ExamFolderGuard m_guard;
    RecordHooks m_hooks;
    // QImage::cacheKey of each print picture as it is in its rpt<N>.jpg (0: none known):
    // a save writes only pictures that changed since the opening or the last save.
    std::array<qint64, 6> m_writtenImages{};
    QString m_lastReportingDoctor;
};

} // namespace sd
