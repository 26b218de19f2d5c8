/*
 * RecordLifecycle creates, opens, locks, saves and deletes patient records, and keeps the shown
 * one in CurrentExamination: its id, number, lock, folders, save count and unsaved flag. The
 * on-screen record is never held here: it is read from and shown through the registered RecordPart
 * objects, in the order parts() gives. Rows are read and written through the repository, mostly
 * with owner() so that lock-aware updates can refuse. A shown creation or opening first runs
 * checkBeforeLeaving, which may ask, save or release the previous record's lock, before the new
 * row is inserted or loaded. Saving runs a chain of checks that can refuse before anything is
 * written, then one column update, then side writes whose failures are logged without undoing it.
 * Refusals go through refuse, which shows a box interactively and only logs during autosave.
 */
#include "records/RecordLifecycle.h"

#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/SqlDialect.h"
#include "core/LegacyDateFormat.h"
#include "core/StoredPath.h"
#include "core/Utilities.h"
#include "records/ExaminationNumbers.h"
#include "records/NumberClass.h"
#include "records/PatientColumns.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

namespace sd {

namespace {

// Shown by refuse when the user lacks the right to register, edit or delete; rightsTitle is the
// title of that box.
const QString rightsText = QStringLiteral("    您没有权限来执行此操作！");
const QString rightsTitle = QStringLiteral("权限管理");
// Name placeholder: ClearForm gives it to a blank record and SaveRecord to an empty name.
// forcedValidation rejects it, and SaveRecord emits serverCopyDue only for other names.
const QString unnamed = QStringLiteral("未命名");
// Message used whenever the lock check or a lock-aware repository write shows that the row is held
// by someone else.
const QString lockedText = QStringLiteral("当前病人已被其它用户打开，当前编辑内容不允许被保存!");
// How many random sub-paths drawFolders tries for one time value before it gives up with
// NameClash.
constexpr int maxSubPathDraws = 20;

// Joins the reason with the closing sentence. onCreate picks the creation ending, used by
// checkBeforeLeaving, or the save ending, used by SaveRecord.
QString forcedText(const QString &reason, bool onCreate)
{
    return reason + QStringLiteral(",此病例数据无法保存! \r\n点\"确定\"后,")
           + (onCreate ? QStringLiteral("修改病例内容后再新建病例,否则无法新建病例!") : QStringLiteral("修改病例内容后再保存!"));
}

// The forced validation of "ForceAutoSave": the first failing rule's message, or empty.
QString forcedValidation(const PatientRecord &form, bool onCreate)
{
    // The rules run in order: name empty, name equal to the placeholder, then form.number empty.
    // Each value is trimmed, so whitespace alone counts as empty. Note that the number checked is
    // form.number, not csid.
    if (form.name.trimmed().isEmpty())
        return forcedText(QStringLiteral("  因患者姓名没输入没有输入"), onCreate);
    if (form.name.trimmed() == unnamed)
        return forcedText(QStringLiteral("  因患者姓名=\"未命名\""), onCreate);
    if (form.number.trimmed().isEmpty())
        return forcedText(QStringLiteral("  因患者\"门/住号\"没有输入"), onCreate);
    return {};
}

} // namespace

// The repository is built from the main database and templates held in the stored context. The
// folder guard works on the same CurrentExamination that this object updates.
RecordLifecycle::RecordLifecycle(RecordContext context, CurrentExamination &examination, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_examination(examination)
    , m_repository(*m_context.main, m_context.templates)
    , m_guard(examination)
{
}

// Lock identity of the logged-in user, name plus number. It is passed to the repository's
// lock-aware calls (take, release, update, delete, hand-over) so they can tell this user's lock
// from another's.
LockOwner RecordLifecycle::owner() const
{
    return {m_context.user->name, m_context.user->number};
}

// Writes an informational entry only when a run log is set in the context.
void RecordLifecycle::log(const QString &title, const QString &text)
{
    if (m_context.log)
        m_context.log->add(title, text);
}

// Reports a refusal and returns it as an error carrying the given code and the same text. Callers
// can return it directly as a Status, or take .error() when they return a Result.
Status RecordLifecycle::refuse(SaveMode mode, const QString &text, const QString &title, ErrorCode code)
{
    if (mode == SaveMode::Autosave) {
        // The autosave runs from a timer while the user works: it never raises a modal box.
        if (m_context.log)
            m_context.log->warning(QStringLiteral("自动保存"), title + QStringLiteral(": ") + text);
    } else {
        Messages::warning(text, title);
    }
    return makeError(code, text);
}

// Blank record for a creation. It gets the placeholder name and fixed sex and age defaults, the
// logged-in user as jianchadoc, and m_lastReportingDoctor as baogaodoc.
PatientRecord RecordLifecycle::ClearForm() const
{
    PatientRecord form;
    form.name = unnamed;
    form.sex = QStringLiteral("女");
    form.age = QStringLiteral("0");
    form.ageunit = QStringLiteral("岁");
    form.jianchadoc = m_context.user->name;
    form.baogaodoc = m_lastReportingDoctor;
    form.shebeixinghao = m_context.settings.defaultDeviceModel;
    form.yinyangxing = m_context.positiveNegativeDefault;
    // The date comes from the context clock, the same source insertNew and SaveRecord use, so all
    // record times agree with it.
    form.baogaoriqi = m_context.clock();
    // The numberClassIndex setting indexes this list of five classes. An index outside 0..4 falls
    // back to the first; for example, index 7 or -1 gives NumberClass::outPatient().
    static const QStringList classes = {NumberClass::outPatient(), NumberClass::inPatient(), NumberClass::checkUp(),
                                        NumberClass::visitCard(), NumberClass::greenChannel()};
    const int index = m_context.settings.numberClassIndex;
    form.numberClass = classes.value(index >= 0 && index < classes.size() ? index : 0);
    if (m_context.settings.autoInsertClinicalHint)
        form.jianyi = QStringLiteral("结合临床");
    return form;
}

// Window caption: base followed by labelled name, csid, sex and age. jianchapart is appended only
// when withParts is true.
QString RecordLifecycle::caption(const QString &base, const PatientRecord &form, bool withParts)
{
    QString text = base + QStringLiteral("        【姓名】:") + form.name + QStringLiteral("  【检查号】:") + form.csid
                   + QStringLiteral("  【性别】:") + form.sex + QStringLiteral("  【年龄】:") + form.age;
    if (withParts)
        text += QStringLiteral("   【检查部位:】") + form.jianchapart;
    return text;
}

// Stored sub-path of a new record: a backslash, the prefix, a backslash, the time in the legacy
// year\month\day\hhnnss pattern, then the random number with no padding. The result is normalised
// by StoredPath. For example, seconds ending "30" followed by random 42 end the path in "3042".
QString RecordLifecycle::buildSubPath(const QString &prefix, const QDateTime &now, int random)
{
    return StoredPath::normalizeStored(QStringLiteral("\\") + prefix + QStringLiteral("\\")
                                       + LegacyDateFormat::format(now, QStringLiteral("yyyy\\mm\\dd\\hhnnss"))
                                       + QString::number(random));
}

// Turns a stored imagepath or RecordPath, possibly written under the server root, into the
// record's sub-path. ensureFolders treats an empty value as a path to rebuild, and
// deleteEmptyRecords as no folder to check. An error means the path could not be resolved.
Result<QString> RecordLifecycle::storedSubPath(const QString &imagepath, const QString &serverRoot)
{
    return StoredPath::recordSubPath(imagepath, serverRoot.trimmed());
}

// Maps a root plus a stored sub-path to a folder on this machine through the context's root map.
// It fails when the root cannot be resolved here.
Result<QString> RecordLifecycle::nativeFolder(const QString &root, const QString &stored) const
{
    return m_context.rootMap.folderUnder(root, stored);
}

// Tries up to maxSubPathDraws sub-paths for the same time and returns the first whose image folder
// does not exist yet. The video sub-path copies the image one, and it is mapped under the video
// root only when that root is set.
Result<RecordLifecycle::Folders> RecordLifecycle::drawFolders(const QDateTime &now)
{
    // Without an examination-number rule the prefix is empty, so the path starts with two
    // backslashes before normalisation.
    const QString prefix = m_context.numbers ? m_context.numbers->rule().prefix : QString();
    for (int attempt = 0; attempt < maxSubPathDraws; ++attempt) {
        Folders folders;
        // bounded(9999) draws 0..9998, so at most 9999 different paths exist within one second.
        folders.imageSubPath = buildSubPath(prefix, now, int(QRandomGenerator::global()->bounded(9999)));
        folders.videoSubPath = folders.imageSubPath;
        Result<QString> image = nativeFolder(m_context.roots.localImagePath, folders.imageSubPath);
        // A root that cannot be mapped fails at once rather than drawing again, since every draw
        // maps under the same root.
        if (!image)
            return image.error();
        folders.imageFolder = image.value();
        if (!m_context.roots.localVideoPath.trimmed().isEmpty()) {
            Result<QString> video = nativeFolder(m_context.roots.localVideoPath, folders.videoSubPath);
            if (!video)
                return video.error();
            folders.videoFolder = video.value();
        }
        // Two records of one second may draw the same number: a folder that exists
        // belongs to another record, so draw again.
        if (!QFileInfo::exists(folders.imageFolder))
            return folders;
    }
    // Reached only when all draws landed on existing folders.
    return makeError(ErrorCode::NameClash, QStringLiteral("no free image sub-path"));
}

// A new record's folders: refused with the user's message when the image root is not
// set or no folder can be drawn.
Result<RecordLifecycle::Folders> RecordLifecycle::newRecordFolders(const QDateTime &now)
{
    // The image root is checked first, so the user sees the storage-setting message rather than a
    // mapping error.
    if (m_context.roots.localImagePath.trimmed().isEmpty())
        return refuse(SaveMode::Interactive, QStringLiteral("存储路径设置为空，请重新设置\r新病例没有创建！")).error();
    // Creation stops here without a box: drawFolders copes with no numbers, but insertNumbered
    // later calls m_context.numbers directly.
    if (!m_context.numbers)
        return makeError(ErrorCode::InternalError, QStringLiteral("no examination numbers"));
    // Any draw failure, whether a mapping error or a name clash, reaches the user as the single
    // folder-creation message.
    Result<Folders> drawn = drawFolders(now);
    if (!drawn)
        return refuse(SaveMode::Interactive, QStringLiteral("创建病人文件夹失败，请检查存储路径设置，后重新建新病例!"),
                      QStringLiteral("提示"), ErrorCode::RecordFolderFailed)
            .error();
    log(QStringLiteral("mainform"), QStringLiteral("subPath:") + drawn.value().imageSubPath);
    log(QStringLiteral("mainform"), QStringLiteral("tmpAllImgPath:") + drawn.value().imageFolder);
    return drawn;
}

// Creates the image folder, the video folder when one was mapped, and an "out" folder when
// useOutImageDir is set. Each mkpath runs even after an earlier failure, because the call stands
// before "&& made". One failure turns the whole status into an error naming the image folder.
Status RecordLifecycle::makeFolders(const Folders &folders)
{
    QDir dir;
    bool made = dir.mkpath(folders.imageFolder);
    if (!folders.videoFolder.isEmpty())
        made = dir.mkpath(folders.videoFolder) && made;
    if (m_context.settings.useOutImageDir)
        made = dir.mkpath(QDir(folders.imageFolder).filePath(QStringLiteral("out"))) && made;
    if (!made)
        return makeError(ErrorCode::RecordFolderFailed, folders.imageFolder);
    return {};
}

// Decides whether the shown record may be left. With nothing open it passes. With ForceAutoSave it
// validates and saves without asking; otherwise it asks Yes/No/Cancel when there are unsaved
// edits. Each path that lets the user leave ends in releaseBeforeLeaving, and any error it returns
// stops the caller.
Status RecordLifecycle::checkBeforeLeaving()
{
    if (!m_examination.isOpen())
        return {};
    const PatientRecord form = readForm();
    if (m_context.settings.forceAutoSave) {
        // Validation applies only once the record has been saved at least once. insertNew resets
        // the count for a shown record, so a fresh record can be left before its first save.
        if (m_examination.saveCount() >= 1) {
            const QString text = forcedValidation(form, true);
            if (!text.isEmpty())
                return refuse(SaveMode::Interactive, text);
        }
        // Forced saving: the shown record is saved without asking.
        if (m_examination.unsaved()) {
            if (Status saved = SaveRecord(); !saved)
                return saved;
        }
        return releaseBeforeLeaving();
    }
    // No unsaved edits: no question is asked; only the lock is released.
    if (!m_examination.unsaved())
        return releaseBeforeLeaving();
    Messages::Request ask;
    ask.text = QStringLiteral("  当前病例操作尚未保存，请选择需要的操作:\r\n\r\n〖 是 〗  保存当前病人记录的修改!\r\n\r\n〖 否 〗  "
                              "不保存当前病人记录的修改!\r\n\r\n〖 取消 〗 不作任何操作，返回当前记录！\r\n");
    ask.title = QStringLiteral("病例保存");
    ask.buttons = Messages::Yes | Messages::No | Messages::Cancel;
    ask.defaultButton = Messages::Yes;
    ask.icon = Messages::Icon::Question;
    const Messages::Button answer = Messages::show(ask);
    if (answer == Messages::Yes) {
        // A refused save stops the creation: the shown record stays as it is, nothing lost.
        if (Status saved = SaveRecord(); !saved)
            return saved;
        return releaseBeforeLeaving();
    }
    // "No" needs a second box whose default is Cancel. Cancel there, or on the first box, falls
    // through to Cancelled and keeps the shown record.
    if (answer == Messages::No) {
        Messages::Request sure;
        sure.text = QStringLiteral("真的要不保存病例的修改吗?\r\n\r\n〖 确定 〗  不保存当前病人记录的修改!继续下一步操作!\r\n\r\n〖 取消 〗  "
                                   "不保存当前病人记录的修改!返回当前工作状态,不进行任何操作!");
        sure.title = QStringLiteral("提示");
        sure.buttons = Messages::Ok | Messages::Cancel;
        sure.defaultButton = Messages::Cancel;
        sure.icon = Messages::Icon::Question;
        if (Messages::show(sure) == Messages::Ok)
            return releaseBeforeLeaving();
    }
    // Cancelled is the status the callers pass back, so a creation or opening stops without a
    // message of its own.
    return makeError(ErrorCode::Cancelled, QStringLiteral("creation cancelled"));
}

// Releases the shown record's own lock. A failed release is logged and shown, and it stops the
// creation or opening because the caller returns this status.
Status RecordLifecycle::releaseBeforeLeaving()
{
    Status released = releaseShownLock();
    if (!released) {
        m_context.log->error(QStringLiteral("病例锁"), released.error().logText());
        Messages::warning(QStringLiteral("新病例没有创建！") + QStringLiteral("\r\n") + released.error().userText());
    }
    return released;
}

// Tries the number the window gave first, and falls back to the rule's CreateWithNumber only on a
// duplicate key. Any other insert error is returned as it is. The callback must store its own
// results (row number, id), because this returns only the number used.
Result<QString> RecordLifecycle::insertNumbered(const QString &givenNumber,
                                                const std::function<Status(const QString &csid)> &insert)
{
    if (!givenNumber.trimmed().isEmpty()) {
        const QString number = givenNumber.trimmed();
        const Status inserted = insert(number);
        if (inserted)
            return number;
        if (inserted.error().code != ErrorCode::DbDuplicateKey)
            return inserted.error();
        // Another station used the number shown in the window meanwhile: the record
        // still comes, with the next free number.
        log(QStringLiteral("mainform"), QStringLiteral("超声号 %1 已被使用，重新生成").arg(number));
    }
    // Reached with no given number, or after a duplicate. The insert callback and the context
    // clock go to the number rule, which picks the number.
    return m_context.numbers->CreateWithNumber(insert, m_context.clock);
}

// Shared insertion for CreateRecord. It draws and makes the folders, builds the row and inserts it
// numbered. With lock true the row carries this user's lock, and the new record becomes the shown
// examination with its folders.
Result<qlonglong> RecordLifecycle::insertNew(const QString &name, bool lock, PatientRecord &form,
                                             const QString &givenNumber)
{
    // One time value feeds the folder path, the row's baogaoriqi and the insert, so all three
    // agree.
    const QDateTime now = m_context.clock();
    Result<Folders> drawn = newRecordFolders(now);
    if (!drawn)
        return drawn.error();
    const Folders folders = drawn.value();
    log(QStringLiteral("mainform"), QStringLiteral("tmpAllRecPath:") + folders.videoFolder);
    // Folders are made before the insert, so the capture side finds them as soon as the row
    // exists.
    if (Status made = makeFolders(folders); !made) {
        // The record is still inserted: the folder can be made again when it is opened.
        m_context.log->error(QStringLiteral("mainform"), made.error().logText());
        Messages::warning(QStringLiteral("创建病人文件夹失败，请检查存储路径设置，后重新建新病例!"));
    }
    NewRecordRow row;
    row.name = name;
    row.roomName = m_context.roomName;
    row.imagepath = folders.imageSubPath;
    row.recordPath = folders.videoSubPath;
    row.baogaoriqi = now;
    row.jianchadoc = m_context.user->name;
    row.baogaodoc = form.baogaodoc;
    row.shebeixinghao = form.shebeixinghao;
    // Only a record that becomes the shown one is locked; capture-side rows are inserted unlocked.
    if (lock)
        row.lockedBy = owner();
    // Set by the callback on the attempt that succeeds; it stays 0 when every attempt fails.
    qlonglong id = 0;
    Result<QString> number = insertNumbered(givenNumber, [&](const QString &csid) -> Status {
        // row.csid is rewritten on each attempt, so after a duplicate the retry carries the rule's
        // new number.
        row.csid = csid;
        Result<qlonglong> inserted = m_repository.insertRecord(row, now);
        if (!inserted)
            return inserted.error();
        id = inserted.value();
        return {};
    });
    if (!number) {
        m_context.log->error(QStringLiteral("mainform"), number.error().logText());
        Messages::warning(QStringLiteral("新病例没有创建！") + QStringLiteral("\r\n") + number.error().userText());
        return number.error();
    }
    log(QStringLiteral("mainform"),
        QStringLiteral("Function:TBItem1Click(新病人新建记录初始华数据记录超声诊室)->var WorkRoomName=") + m_context.roomName
            + QStringLiteral("临时变量var opened_Sitename=") + m_examination.openedSiteName());
    // The caller's form receives the final number, the name and the insert time, because it is
    // shown or used for marks afterwards.
    form.csid = number.value();
    form.name = name;
    form.baogaoriqi = now;
    // Both capture-side and shown creations count.
    m_examination.countCreated();
    if (lock) {
        // Only a shown record starts a new save count: a record inserted for the capture
        // side leaves the shown record's count (and its forced-save check) alone.
        m_examination.resetSaveCount();
        m_examination.setPastEditTimeLimit(false);
        // The opened site name is left empty, so SaveRecord writes this station's room as
        // WorkRoomName.
        m_examination.show(id, number.value(), QString());
        m_examination.setFolders(folders.imageSubPath, folders.imageFolder, folders.videoSubPath, folders.videoFolder);
    }
    return id;
}

// Creation with no given number and no fill.
Result<qlonglong> RecordLifecycle::CreateRecord(CreateVariant variant)
{
    return CreateRecord(variant, CreateRequest{});
}

// Has two paths. CaptureOnly and KeepMarks insert an unlocked row for the capture side and leave
// the shown record alone. The others leave the shown record, insert a locked row, reset each part
// and show the new record. WriteReport then saves at once; the other variants set the capture
// mark.
Result<qlonglong> RecordLifecycle::CreateRecord(CreateVariant variant, const CreateRequest &request)
{
    // The registration right is checked before anything else, so a refused user never reaches the
    // leave question.
    if (!m_context.user->B_DengJi)
        return refuse(SaveMode::Interactive, rightsText, rightsTitle).error();

    if (variant == CreateVariant::CaptureOnly || variant == CreateVariant::KeepMarks) {
        // Inserted for the capture side without leaving the shown record.
        PatientRecord form = ClearForm();
        const QString name = variant == CreateVariant::CaptureOnly ? QStringLiteral("采") : QStringLiteral("不改变采写状态");
        Result<qlonglong> id = insertNew(name, false, form, request.number);
        if (!id)
            return id;
        // Only CaptureOnly moves the capture mark; KeepMarks leaves the room's marks where they
        // were.
        if (variant == CreateVariant::CaptureOnly && m_hooks.SetCaptureMark)
            m_hooks.SetCaptureMark(id.value(), form.csid);
        Q_EMIT recordCreated(id.value(), variant);
        return id;
    }

    // Must run before insertNew, which replaces the shown examination's id, folders and lock.
    if (Status left = checkBeforeLeaving(); !left)
        return left.error();
    if (m_hooks.checkConnection)
        m_hooks.checkConnection();
    m_examination.setNewSinceLastSave(true);
    // The interval is in milliseconds, and 0 turns autosave off; for example, autoSaveMinutes 5
    // gives 300000.
    Q_EMIT autosaveIntervalChanged(m_context.settings.autoSave ? m_context.settings.autoSaveMinutes * 60000 : 0);

    PatientRecord form = ClearForm();
    const QString name = variant == CreateVariant::WriteReport ? QStringLiteral("写") : unnamed;
    Result<qlonglong> id = insertNew(name, true, form, request.number);
    if (!id)
        return id;
    // Own lock with the user's name, matching the lock insertNew wrote into the row.
    m_examination.setLock(RecordLock::Own, m_context.user->name);
    Q_EMIT lockPaneChanged(QStringLiteral("当前病例被本机用户打开，允许修改!"), false);
    // A number the window showed is the record's number: it is shown whatever the
    // "超声号自动加1" setting says.
    const QString shownNumber = m_context.settings.showNumberOnCreate || !request.number.trimmed().isEmpty()
                                    ? form.csid
                                    : QStringLiteral("0");
    // A shown "0" is refused by SaveRecord's first check until a number is typed. The row already
    // holds the real csid from the insert.
    form.csid = shownNumber;
    // The fill sees the form after the number is set, so it can overwrite any field before
    // anything is shown.
    if (request.fill)
        request.fill(form);
    // Each part is reset in turn: form, empty texts, empty print images, empty format, and each
    // part's stored view with an empty StoredRecord under the new image folder.
    showForm(form);
    showReportTexts({});
    // Cleared so that the first save writes any print image rather than taking it as already on
    // disk.
    m_writtenImages = {};
    showPrintImages({});
    showReportFormat(QString());
    for (RecordPart *part : parts())
        part->showStored(StoredRecord{}, m_examination.imageFolder());
    Q_EMIT imagesReloadDue(m_examination.imageFolder());
    Q_EMIT numberShown(shownNumber);
    m_examination.setUnsaved(false);
    log(QStringLiteral("mainform"), QStringLiteral("新建病例"));

    bool unsavedFill = false;
    // WriteReport saves at once so the fresh values reach the row. A failure is only logged,
    // because the record itself was created.
    if (variant == CreateVariant::WriteReport) {
        if (Status saved = SaveRecord(); !saved) {
            m_context.log->warning(QStringLiteral("mainform"), saved.error().logText());
            // The window's values were not written: leaving the record offers the save.
            unsavedFill = request.fill != nullptr;
        }
    } else if (m_hooks.SetCaptureMark) {
        // Uses the examination's csid, set by insertNew when it showed the record.
        m_hooks.SetCaptureMark(id.value(), m_examination.csid());
    }
    if (m_hooks.SetWritingMark)
        m_hooks.SetWritingMark(id.value(), m_examination.csid());
    Q_EMIT recordCreated(id.value(), variant);
    // Values filled in by a registration window are edits of the new record: leaving it
    // offers the save (after the window has taken the new record's state).
    if ((request.fill && variant != CreateVariant::WriteReport) || unsavedFill)
        m_examination.MarkEdited();
    return id;
}

// Inserts a registered patient as a new row without touching the shown record: no leave check, no
// lock, no showing. Its image folder gets an "out" folder straight away. The row is stamped with
// this room before the optional capture mark is set.
Result<qlonglong> RecordLifecycle::InsertRegistered(const RegisteredPatient &patient, bool captureMark)
{
    if (!m_context.user->B_DengJi)
        return refuse(SaveMode::Interactive, rightsText, rightsTitle).error();
    const QDateTime now = m_context.clock();
    Result<Folders> drawn = newRecordFolders(now);
    if (!drawn)
        return drawn.error();
    const Folders folders = drawn.value();
    // The capture side files into this folder at once, so it is made with its "out".
    QDir dir;
    // A folder failure is shown, but the row is still inserted.
    if (!dir.mkpath(folders.imageFolder) || !dir.mkpath(QDir(folders.imageFolder).filePath(QStringLiteral("out")))) {
        m_context.log->error(QStringLiteral("mainform"), QStringLiteral("folder not made: ") + folders.imageFolder);
        Messages::warning(QStringLiteral("创建病人文件夹失败，请检查存储路径设置，后重新建新病例!"));
    }
    // A failure to make the video folder is ignored.
    if (!folders.videoFolder.isEmpty())
        (void)dir.mkpath(folders.videoFolder);
    qlonglong id = 0;
    Result<QString> number = insertNumbered(patient.number, [&](const QString &csid) -> Status {
        Result<qlonglong> inserted = m_repository.InsertPatient(
            csid, patient.name, patient.sex, patient.age, patient.ageUnit, folders.imageSubPath, m_context.roomName, now,
            m_context.user->name, m_lastReportingDoctor, m_context.settings.defaultDeviceModel);
        if (!inserted)
            return inserted.error();
        id = inserted.value();
        return {};
    });
    if (!number) {
        m_context.log->error(QStringLiteral("mainform"), number.error().logText());
        Messages::warning(QStringLiteral("新病例没有创建！") + QStringLiteral("\r\n") + number.error().userText());
        return number.error();
    }
    // The room's marks are found by LastEditRoom: the row becomes this room's before
    // the capture mark moves to it.
    Result<bool> stamped = m_repository.updateColumns(
        id, owner(), {{QStringLiteral("LastEditRoom"), m_context.roomName},
                      {QStringLiteral("LastEditDate"), SqlDialect::dateValue(now)}});
    // A failed room stamp is only logged; the capture mark is still set.
    if (!stamped)
        m_context.log->error(QStringLiteral("mainform"), stamped.error().logText());
    m_examination.countCreated();
    if (captureMark && m_hooks.SetCaptureMark)
        m_hooks.SetCaptureMark(id, number.value());
    log(QStringLiteral("mainform"), QStringLiteral("新建病例 ") + number.value()
                                        + (captureMark ? QStringLiteral(" (仅采集图像)") : QStringLiteral(" (仅增加记录)")));
    // Listeners see the same variants as for CreateRecord's capture-side path.
    Q_EMIT recordCreated(id, captureMark ? CreateVariant::CaptureOnly : CreateVariant::KeepMarks);
    return id;
}

// Applies fill to a copy read from the parts, shows it back and marks the record edited. It fails
// when nothing is open or no part holds the form.
Status RecordLifecycle::fillShownForm(const std::function<void(PatientRecord &form)> &fill)
{
    if (!m_examination.isOpen() || !hasForm())
        return makeError(ErrorCode::RecordNotOpen, QStringLiteral("no record shown"));
    PatientRecord form = readForm();
    fill(form);
    showForm(form);
    m_examination.MarkEdited();
    return {};
}

// Creates a full new record and copies the patient's identity fields from the record shown before.
// The old form is read before CreateRecord, because the creation resets every part.
Result<qlonglong> RecordLifecycle::CreateAgain()
{
    const PatientRecord old = readForm();
    Result<qlonglong> id = CreateRecord(CreateVariant::Full);
    // A refused or cancelled creation returns as it is, with the old record still shown.
    if (!id || !hasForm())
        return id;
    PatientRecord form = readForm();
    form.name = old.name;
    form.sex = old.sex;
    form.age = old.age;
    form.ageunit = old.ageunit;
    form.BingQu = old.BingQu;
    form.bednum = old.bednum;
    form.songjianpart = old.songjianpart;
    form.shenqingdoc = old.shenqingdoc;
    form.linchuanzhenduan = old.linchuanzhenduan;
    form.Ris_PatientId = old.Ris_PatientId;
    form.numberClass = old.numberClass;
    form.number = old.number;
    showForm(form);
    // The copied fields are edits of the new record, so leaving it offers the save.
    m_examination.MarkEdited();
    return id;
}

// Clears all four folder values, logs the stored path with the error, and returns the error
// unchanged so callers can return it directly. Only interactive mode shows a box.
Status RecordLifecycle::pathFault(SaveMode mode, const QString &stored, const Error &error)
{
    // The examination gets no folder, so nothing is written into a wrong one, and the
    // save leaves the stored columns as they are: the pictures keep their record.
    m_examination.setFolders({}, {}, {}, {});
    m_context.log->error(QStringLiteral("图像路径出错"), QStringLiteral("csid=%1 stored path \"%2\" kept: %3")
                                                        .arg(m_examination.csid(), stored, error.logText()));
    if (mode == SaveMode::Interactive)
        Messages::warning(QStringLiteral("图像路径出错"));
    return error;
}

// Resolves the stored image and video paths to local folders, rebuilding an empty image path. It
// records them in the examination and makes the folders. Only the image side can fail the call; an
// unresolved video path just leaves the video side empty.
Status RecordLifecycle::ensureFolders(qlonglong id, const QString &imagepath, const QString &recordPath, SaveMode mode)
{
    Result<QString> sub = storedSubPath(imagepath, m_context.roots.serverImagePath);
    if (!sub)
        return pathFault(mode, imagepath, sub.error());
    QString imageSub = sub.value();
    // Empty means the row had no usable image path. A new sub-path is drawn for the current time
    // and written back to imagepath.
    if (imageSub.isEmpty()) {
        log(QStringLiteral("路径检测"), QStringLiteral("检测到本地路径为空，系统将重建"));
        Result<Folders> drawn = drawFolders(m_context.clock());
        if (!drawn)
            return pathFault(mode, imagepath, drawn.error());
        imageSub = drawn.value().imageSubPath;
        Result<bool> stored = m_repository.updateColumns(id, owner(), {{QStringLiteral("imagepath"), imageSub}});
        // A failed write-back is only logged; the drawn folder is still used for this session.
        if (!stored)
            m_context.log->error(QStringLiteral("路径检测"), stored.error().logText());
    }
    // The local root may itself be a Windows root that is not mounted here right now.
    Result<QString> image = nativeFolder(m_context.roots.localImagePath, imageSub);
    if (!image)
        return pathFault(mode, imagepath.trimmed().isEmpty() ? imageSub : imagepath, image.error());
    // An unresolved video path leaves the video sub-path empty: the save keeps `RecordPath`.
    QString videoSub = imageSub;
    if (!recordPath.trimmed().isEmpty()) {
        Result<QString> resolved = storedSubPath(recordPath, m_context.roots.serverVideoPath);
        if (resolved) {
            videoSub = resolved.value();
        } else {
            videoSub.clear();
            m_context.log->error(QStringLiteral("图像路径出错"), QStringLiteral("csid=%1 stored video path \"%2\" kept: %3")
                                                                .arg(m_examination.csid(), recordPath, resolved.error().logText()));
        }
    }
    QString videoFolder;
    // No video sub-path, no local video root, or a mapping failure leaves videoFolder empty
    // without a message.
    if (!videoSub.isEmpty() && !m_context.roots.localVideoPath.trimmed().isEmpty()) {
        Result<QString> video = nativeFolder(m_context.roots.localVideoPath, videoSub);
        if (video)
            videoFolder = video.value();
    }
    log(QStringLiteral("打开病例时获取图像目录"), image.value() + QStringLiteral("|localpath=") + m_context.roots.localImagePath
                                                   + QStringLiteral("sub-Path=") + imageSub);
    m_examination.setFolders(imageSub, image.value(), videoSub, videoFolder);
    Folders folders{imageSub, image.value(), videoSub, videoFolder};
    // The folders are recorded before they are made, and a failure to make them does not fail the
    // call.
    if (Status made = makeFolders(folders); !made)
        m_context.log->error(QStringLiteral("路径检测"), made.error().logText());
    return {};
}

// Loads the row, leaves the shown record when it is a different one, and then shows this one. In
// order: examination state, number class, folders, lock, form, texts, print images, format, and
// each part. A load failure or a refused leave keeps the current record shown.
Status RecordLifecycle::OpenRecord(qlonglong id)
{
    Result<StoredRecord> loaded = m_repository.load(id);
    if (!loaded) {
        m_context.log->error(QStringLiteral("打开病例"), loaded.error().logText());
        return loaded.error();
    }
    const StoredRecord &stored = loaded.value();
    // Reopening the id already shown skips the leave question and keeps the lock as it is.
    if (m_examination.isOpen() && m_examination.id() != id) {
        // Leaving an edited record asks first, as a creation does; a cancel or a refused
        // save keeps the shown record as it is.
        if (Status left = checkBeforeLeaving(); !left)
            return left;
        (void)releaseShownLock();
    }
    log(QStringLiteral("mainform"), QStringLiteral("Function:open_patient_data(取得打开前数据记录中的站点标识)->var WorkRoomName=")
                                        + stored.workRoomName + QStringLiteral("临时变量->var opened_Sitename=")
                                        + stored.workRoomName);
    // The stored WorkRoomName becomes the opened site, which SaveRecord keeps when it differs from
    // this room.
    m_examination.show(id, stored.form.csid, stored.workRoomName);

    PatientRecord form = stored.form;
    // A stored patientsource decides the number class, and the class decides which of menzhennum,
    // zhuyuannum or tiJianNum becomes form.number.
    if (!form.patientsource.trimmed().isEmpty()) {
        form.numberClass = NumberClass::classForSource(form.patientsource);
        form.number = NumberClass::numberForClass(form.numberClass, stored.menzhennum, stored.zhuyuannum, stored.tiJianNum);
    } else {
        // Without a source, the configured default class is taken from a blank form.
        form.numberClass = ClearForm().numberClass;
    }
    (void)ensureFolders(id, stored.imagepath, stored.recordPath, SaveMode::Interactive);
    // A local copy is requested only when an image folder was resolved.
    if (!m_examination.imageFolder().isEmpty())
        Q_EMIT localCopyDue(id, m_examination.paths().imageSubPath, m_examination.imageFolder());

    // Lock first: the folder guard and the save read it.
    (void)LockRecord(id, true);
    (void)IsLockedByOther(id);
    // Only the lock holder stamps LastEditRoom and LastEditDate, so opening a record another
    // station holds leaves the row untouched.
    if (m_examination.lock() == RecordLock::Own) {
        Result<bool> touched = m_repository.updateColumns(
            id, owner(), {{QStringLiteral("LastEditRoom"), m_context.roomName},
                          {QStringLiteral("LastEditDate"), SqlDialect::dateValue(m_context.clock())}});
        if (!touched)
            m_context.log->error(QStringLiteral("打开病例"), touched.error().logText());
    }

    showForm(form);
    showReportTexts(stored.texts);
    // The save's examining-doctor check, applied on opening: another doctor's record
    // opens with the editing tabs off unless the user may edit others' reports.
    const TLoginQX &user = *m_context.user;
    const bool ownRecord = user.B_EditOtherReport || form.jianchadoc.trimmed() == user.name.trimmed();
    Q_EMIT editingAllowed(ownRecord);
    if (!ownRecord)
        Messages::warning(QStringLiteral("当前登录用户:") + user.name + QStringLiteral("与检查医生：") + form.jianchadoc
                          + QStringLiteral("不相符!无修改权限!"));
    // Whether the save will ask for the edit time limit (a finished report past it).
    m_examination.setPastEditTimeLimit(pastEditTimeLimit(stored));
    m_writtenImages = {};
    // Print images rpt1.jpg..rpt6.jpg are loaded from the image folder, and a missing file leaves
    // its slot null. Their cache keys go into m_writtenImages, so the next save skips pictures
    // that are already on disk.
    if (holdsAny(RecordPart::Images)) {
        PrintImages images;
        const QString folder = m_examination.imageFolder();
        // The folder test ends the loop at once when no image folder was resolved.
        for (int index = 0; index < 6 && !folder.isEmpty(); ++index) {
            const QString file = QDir(folder).filePath(QStringLiteral("rpt%1.jpg").arg(index + 1));
            if (QFileInfo::exists(file))
                images[index].load(file);
        }
        showPrintImages(images);
        for (int index = 0; index < 6; ++index)
            m_writtenImages[index] = images[index].cacheKey();
    }
    showReportFormat(stored.reportFormat);
    for (RecordPart *part : parts())
        part->showStored(stored, m_examination.imageFolder());
    Q_EMIT imagesReloadDue(m_examination.imageFolder());
    // An opened record is not new, so its saves skip SaveNumberRule.
    m_examination.setNewSinceLastSave(false);
    m_examination.setUnsaved(false);
    Q_EMIT recordOpened(id);
    return {};
}

// Asks the repository for the row's lock and updates the lock pane. A lock held by another user
// also marks the shown examination ByOther with the holder's name. A failed query is logged and
// counts as not locked, with the pane unchanged.
bool RecordLifecycle::IsLockedByOther(qlonglong id)
{
    Result<LockState> state = m_repository.lockState(id);
    if (!state) {
        m_context.log->error(QStringLiteral("病例锁"), state.error().logText());
        return false;
    }
    if (RecordRepository::heldByOther(state.value(), owner())) {
        if (m_examination.id() == id)
            m_examination.setLock(RecordLock::ByOther, state.value().holderName);
        Q_EMIT lockPaneChanged(QStringLiteral("当前病例被其它用户: ") + state.value().holderName
                                   + QStringLiteral(" 打开，本机无修改权限!"),
                               true);
        return true;
    }
    Q_EMIT lockPaneChanged(QStringLiteral("当前病例被本机用户打开，允许修改!"), false);
    return false;
}

// With take false, releases this user's lock and, on success for the shown record, sets None. With
// take true, the bool from takeLock tells whether this user now holds the row: true gives Own,
// false gives ByOther with no name.
Status RecordLifecycle::LockRecord(qlonglong id, bool take)
{
    if (!take) {
        Status released = m_repository.releaseLock(id, owner());
        if (released && m_examination.id() == id)
            m_examination.setLock(RecordLock::None);
        return released;
    }
    Result<bool> taken = m_repository.takeLock(id, owner());
    if (!taken) {
        m_context.log->error(QStringLiteral("病例锁"), taken.error().logText());
        return taken.error();
    }
    if (m_examination.id() == id)
        m_examination.setLock(taken.value() ? RecordLock::Own : RecordLock::ByOther,
                              taken.value() ? m_context.user->name : QString());
    return {};
}

// Releases only a lock this station holds on the shown record; otherwise it succeeds without a
// repository call.
Status RecordLifecycle::releaseShownLock()
{
    if (!m_examination.isOpen() || m_examination.lock() != RecordLock::Own)
        return {};
    return LockRecord(m_examination.id(), false);
}

// Moves the shown record's lock from the previous owner to the current user. When the hand-over
// succeeds, the local lock is set to None and jianchadoc becomes the new user's name. A query
// failure is only logged, and returned.
Status RecordLifecycle::handOverShown(const LockOwner &previous)
{
    if (!m_examination.isOpen())
        return {};
    const LockOwner now = owner();
    Result<bool> handed = m_repository.handOver(m_examination.id(), previous, now);
    if (!handed) {
        log(QStringLiteral("切换用户"), handed.error().logText());
        return handed.error();
    }
    if (!handed.value()) {
        // Another user holds the record: it stays theirs and read-only here.
        log(QStringLiteral("切换用户"), QStringLiteral("record %1 not handed over: locked by another user")
                                          .arg(m_examination.csid()));
        return {};
    }
    m_examination.setLock(RecordLock::None);
    if (hasForm()) {
        PatientRecord form = readForm();
        // Only a changed doctor marks the record edited; a hand-over between users of the same
        // name leaves the unsaved flag as it was.
        if (form.jianchadoc != now.name) {
            form.jianchadoc = now.name;
            showForm(form);
            m_examination.MarkEdited();
        }
    }
    return {};
}

// An empty mark when nothing is shown, otherwise the repository's mark for the shown id.
Result<ReportMark> RecordLifecycle::shownReportMark()
{
    if (!m_examination.isOpen())
        return ReportMark{};
    return m_repository.reportMark(m_examination.id());
}

// True only for a user with B_DisablReportAfterPrint and a row with reportState set, when the
// stored date is invalid or past the limit. Minutes are whole, by integer division. With a limit
// of 30, 1805 seconds gives 30 (not past), while 1860 seconds gives 31 (past).
bool RecordLifecycle::pastEditTimeLimit(const StoredRecord &stored) const
{
    if (!m_context.user->B_DisablReportAfterPrint || !stored.reportState)
        return false;
    // The limit counts from the stored examination date, not the (editable) picker.
    const QDateTime stamp = stored.form.baogaoriqi;
    return !stamp.isValid() || stamp.secsTo(m_context.clock()) / 60 > m_context.settings.reportEditTimeLimitMinutes;
}

// Past the limit, autosave refuses outright, since it may not ask. Interactive saving asks first,
// then needs B_CanUseSecondPwd and a successful AuthoriseEdit hook; a missing hook counts as a
// failed check.
Status RecordLifecycle::checkEditTimeLimit(SaveMode mode, const StoredRecord &stored)
{
    const TLoginQX &user = *m_context.user;
    if (!pastEditTimeLimit(stored))
        return {};
    const int limit = m_context.settings.reportEditTimeLimitMinutes;
    const QString question = QStringLiteral("系统检测到此病人报告发布后，再次尝试修改报告！\r\n不符合") + QString::number(limit)
                             + QStringLiteral("分钟后禁止修改报告的规则设定") + QStringLiteral("\r\n\r\n")
                             + QStringLiteral("是否继续？");
    if (mode == SaveMode::Autosave)
        return refuse(mode, question, QStringLiteral("管理员提示"));
    if (!Messages::question(question, QStringLiteral("管理员提示"), true))
        return makeError(ErrorCode::Cancelled, QStringLiteral("edit time limit"));
    if (!user.B_CanUseSecondPwd)
        return refuse(mode, QStringLiteral("你无权修改报告"));
    if (!m_hooks.AuthoriseEdit || !m_hooks.AuthoriseEdit())
        return refuse(mode, QStringLiteral("管理密码验证失败，系统放弃保存!"));
    return {};
}

// Saves the shown record in three phases. First, checks that refuse before any write; then one
// lock-aware column update; then side writes (texts, report images, part files, deletions,
// remembered lists) whose failures are logged or shown. Only a pass through the column update ends
// with setUnsaved(false) and recordSaved.
Status RecordLifecycle::SaveRecord(SaveMode mode)
{
    // With nothing open or no form part, the save succeeds without writing.
    if (!m_examination.isOpen() || !hasForm())
        return {};
    PatientRecord form = readForm();
    // 1. A number field that is empty or "0" (a new record with "超声号自动加1" off)
    // cannot be saved: said, not passed over in silence.
    const QString number = form.csid.trimmed();
    if (number.isEmpty() || number == QLatin1String("0"))
        return refuse(mode, QStringLiteral("超声号为空,此病例数据无法保存!\r\n请双击\"超 声 号:\"输入超声号后再保存!"));
    const qlonglong id = m_examination.id();
    const TLoginQX &user = *m_context.user;

    // 3. Right to edit reports.
    if (!user.B_EditReport)
        return refuse(mode, rightsText, rightsTitle);
    // The row is loaded fresh for its paths, its time-limit state and its stored hbsqdguid.
    Result<StoredRecord> stored = m_repository.load(id);
    if (!stored) {
        m_context.log->error(QStringLiteral("保存病例"), stored.error().logText());
        return refuse(mode, QStringLiteral("保存病例出错:") + stored.error().userText(), QStringLiteral("提示"),
                      stored.error().code);
    }
    // 2. The folders exist.
    (void)ensureFolders(id, stored.value().imagepath, stored.value().recordPath, mode);
    // 4. Edit time limit of finished reports.
    if (Status allowed = checkEditTimeLimit(mode, stored.value()); !allowed)
        return allowed;
    // 7. Examining doctor.
    if (!user.B_EditOtherReport && form.jianchadoc.trimmed() != user.name.trimmed()) {
        // Turns the editing tabs off before refusing, as OpenRecord does for another doctor's
        // record.
        Q_EMIT editingAllowed(false);
        return refuse(mode, QStringLiteral("当前登录用户:") + user.name + QStringLiteral("与检查医生：") + form.jianchadoc
                                + QStringLiteral("不相符!无修改权限!"));
    }
    Q_EMIT editingAllowed(true);
    // 8. Green channel. The request-form id is drawn once for a record: a form that does
    // not hold it (the save does not show the drawn one back) keeps the stored one.
    if (form.hbsqdguid.trimmed().isEmpty())
        form.hbsqdguid = stored.value().form.hbsqdguid;
    if (form.numberClass == NumberClass::greenChannel()) {
        if (form.hbsqdguid.trimmed().isEmpty())
            form.hbsqdguid = NewGuidString();
        if (form.PatientHISnum.trimmed().isEmpty())
            form.PatientHISnum = QStringLiteral("S") + number;
    }
    // 9. Lock.
    if (IsLockedByOther(id))
        return refuse(mode, lockedText, QStringLiteral("提示"), ErrorCode::RecordLockedByOther);
    // 10. Name and forced validation.
    if (form.name.trimmed().isEmpty())
        form.name = unnamed;
    // Counted before the validation: the first save brings the count to 1 and skips it, and from
    // the second save on the name and number are validated.
    m_examination.countSave();
    if (m_context.settings.forceAutoSave && m_examination.saveCount() >= 2) {
        const QString text = forcedValidation(form, false);
        if (!text.isEmpty())
            return refuse(mode, text);
    }
    // 11. Defaults.
    if (form.baogaodoc.trimmed().isEmpty())
        form.baogaodoc = form.jianchadoc;
    if (form.shebeixinghao.trimmed().isEmpty())
        form.shebeixinghao = m_context.settings.defaultDeviceModel;
    // A changed number must stay unique.
    if (number != m_examination.csid()) {
        Result<bool> used = m_repository.csidUsedElsewhere(number, id);
        if (!used) {
            m_context.log->error(QStringLiteral("保存病例"), used.error().logText());
            return refuse(mode, QStringLiteral("保存病例出错:") + used.error().userText(), QStringLiteral("提示"),
                          used.error().code);
        }
        if (used.value())
            return refuse(mode, QStringLiteral("超声号[") + number + QStringLiteral("]已被其它病例使用,不能保存!"),
                          QStringLiteral("提示"), ErrorCode::RecordNumberTaken);
    }
    // 17. Print images: boxes 1..n must all be filled (checked before anything is written).
    PrintImages images;
    for (RecordPart *part : parts())
        part->read(images);
    // filled counts the non-null boxes, and boxes 1..filled must then all be non-null, so pictures
    // must fill from the front. For example, boxes 1, 2 and 4 filled gives filled = 3, and the
    // empty box 3 is refused.
    int filled = 0;
    for (const QImage &image : images)
        filled += image.isNull() ? 0 : 1;
    for (int index = 0; index < filled; ++index) {
        if (images[index].isNull())
            return refuse(mode, QStringLiteral("报告图片[") + QString::number(index + 1)
                                    + QStringLiteral("]为空,请重新选择要打印的图片,尽量不要为空!"));
    }
    // 18. Report format file.
    const QString format = reportFormat().trimmed();
    const QString formatFile = QDir(m_context.stationFolder).filePath(QStringLiteral("reportformat/") + format);
    // The format must be non-empty, pass ExamFolderGuard::isPlainName, and exist as a file under
    // the station's reportformat folder.
    if (format.isEmpty() || !ExamFolderGuard::isPlainName(format) || !QFileInfo(formatFile).isFile())
        return refuse(mode, QStringLiteral("报告格式文件不存在,请确保报告格式正确!"));
    // The features' checks (measurements, parts ...), in step order.
    if (Status checked = checkParts(mode); !checked)
        return checked;
    // 13. Number rule of a new record.
    if (m_examination.newSinceLastSave() && m_context.numbers) {
        if (Status saved = m_context.numbers->SaveNumberRule(); !saved)
            m_context.log->error(QStringLiteral("超声号"), saved.error().logText());
    }

    // 14. Columns.
    ColumnValues columns;
    columns.append({QStringLiteral("csid"), number});
    // Table-driven text columns are written only when not blank, so a field blanked in the form
    // leaves its stored value as it was.
    for (const PatientTextColumn &entry : patientTextColumns) {
        const QString &value = form.*entry.member;
        if (!value.trimmed().isEmpty())
            columns.append({QString::fromLatin1(entry.column), value});
    }
    // dizhi and telnum are written even when empty. HuiZhenDoc writes a single space when blank.
    columns.append({QStringLiteral("dizhi"), form.dizhi});
    columns.append({QStringLiteral("telnum"), form.telnum});
    columns.append({QStringLiteral("HuiZhenDoc"), form.HuiZhenDoc.trimmed().isEmpty() ? QStringLiteral(" ") : form.HuiZhenDoc});
    // NumberClass decides patientsource and whether the three number columns are written at all.
    const NumberClass::Columns numberColumns = NumberClass::columnsFor(form.numberClass, form.number, form.patientsource);
    columns.append({QStringLiteral("patientsource"), numberColumns.patientsource});
    if (numberColumns.writeNumbers) {
        columns.append({QStringLiteral("menzhennum"), numberColumns.menzhennum});
        columns.append({QStringLiteral("zhuyuannum"), numberColumns.zhuyuannum});
        columns.append({QStringLiteral("tiJianNum"), numberColumns.tiJianNum});
    }
    if (form.Ris_PatientId.trimmed().isEmpty())
        form.Ris_PatientId = number;
    columns.append({QStringLiteral("Ris_PatientId"), form.Ris_PatientId});
    // Invalid dates and a partnum or money of zero or less are left out, keeping the stored
    // values.
    if (form.baogaoriqi.isValid())
        columns.append({QStringLiteral("baogaoriqi"), SqlDialect::dateValue(form.baogaoriqi)});
    if (form.yuejingmoqi.isValid())
        columns.append({QStringLiteral("yuejingmoqi"), SqlDialect::dateValue(QDateTime(form.yuejingmoqi, QTime(0, 0)))});
    if (form.partnum > 0)
        columns.append({QStringLiteral("partnum"), form.partnum});
    if (form.money > 0)
        columns.append({QStringLiteral("money"), form.money});
    CapturedImages captured;
    bool capturesHeld = false;
    for (RecordPart *part : parts()) {
        part->read(captured);
        capturesHeld = capturesHeld || (part->holds() & RecordPart::Captures);
    }
    // ExFiedInt1 is written only when some part holds captures, using the kept count those parts
    // report.
    if (capturesHeld)
        columns.append({QStringLiteral("ExFiedInt1"), captured.keptCount});
    // 15. Room: a record opened from another room stays that room's.
    const QString opened = m_examination.openedSiteName();
    // For example, a record opened with site "B" at room "A" keeps "B". A record created here has
    // an empty opened site and takes this room.
    const bool keepsRoom = !opened.isEmpty() && opened != m_context.roomName;
    columns.append({QStringLiteral("WorkRoomName"), keepsRoom ? opened : m_context.roomName});
    log(QStringLiteral("mainform"), QStringLiteral("Function:save_pationClick(") + (keepsRoom ? QStringLiteral("保留打开时的站点") : QStringLiteral("使用本机站点"))
                                        + QStringLiteral(")->var WorkRoomName=") + m_context.roomName
                                        + QStringLiteral("临时变量var opened_Sitename=") + opened);
    // 18. Format, paths and the rest.
    columns.append({QStringLiteral("rep_format"), format});
    // The paths as resolved here; a stored path this station could not resolve is never
    // replaced by an empty one.
    if (!m_examination.imageFolder().isEmpty() && !m_examination.paths().imageSubPath.isEmpty())
        columns.append({QStringLiteral("imagepath"), m_examination.paths().imageSubPath});
    if (!m_examination.paths().videoSubPath.isEmpty())
        columns.append({QStringLiteral("RecordPath"), m_examination.paths().videoSubPath});
    columns.append({QStringLiteral("BSuiFang"), SqlDialect::bit(form.BSuiFang)});
    if (!form.ZhunShengZhengNo.trimmed().isEmpty())
        columns.append({QStringLiteral("ZhunShengZhengNo"), form.ZhunShengZhengNo});
    // The extra memo is written even when empty: the form holds the stored text from the
    // opening, so an emptied memo must empty the column rather than bring the text back.
    columns.append({QStringLiteral("ExFiedNvarchar0"), form.ExFiedNvarchar0});
    // hbsqdguid and jianyi are written even when empty.
    columns.append({QStringLiteral("hbsqdguid"), form.hbsqdguid});
    columns.append({QStringLiteral("jianyi"), form.jianyi});
    // Parts add their own columns after the fixed ones.
    for (RecordPart *part : parts())
        part->readColumns(columns);
    // 22. Who saved, where and when.
    columns.append({QStringLiteral("DocGH"), user.number});
    columns.append({QStringLiteral("LastEditRoom"), m_context.roomName});
    columns.append({QStringLiteral("LastEditDate"), SqlDialect::dateValue(m_context.clock())});

    // All the columns go in one update made with this user's lock identity.
    Result<bool> written = m_repository.updateColumns(id, owner(), columns);
    if (!written) {
        m_context.log->error(QStringLiteral("保存病例"), written.error().logText());
        return refuse(mode, QStringLiteral("保存病例出错:") + written.error().userText());
    }
    if (!written.value()) {
        // Another station took the lock between the check and the write.
        m_examination.setLock(RecordLock::ByOther);
        return refuse(mode, lockedText, QStringLiteral("提示"), ErrorCode::RecordLockedByOther);
    }
    log(QStringLiteral("mainform"), QStringLiteral("<Start->_超声号：") + number + QStringLiteral("_姓名：") + form.name
                                        + QStringLiteral("_性别：") + form.sex + QStringLiteral("_年龄：") + form.age
                                        + form.ageunit + QStringLiteral("_检查医生：") + form.jianchadoc
                                        + QStringLiteral("_报告医生：") + form.baogaodoc + QStringLiteral("_检查部位：")
                                        + form.jianchapart);
    // The saved number becomes the examination's csid, so the next save's uniqueness check
    // compares against it.
    m_examination.setCsid(number);
    m_examination.setNewSinceLastSave(false);

    // 16. Report texts: a failure is shown and the save goes on.
    if (holdsAny(RecordPart::Texts)) {
        ReportTexts texts;
        for (RecordPart *part : parts())
            part->read(texts);
        Result<bool> textsWritten = m_repository.updateColumns(id, owner(),
                                                               {{QStringLiteral("rtf_suoJian"), texts.findingsRtf},
                                                                {QStringLiteral("rtf_jieLun"), texts.conclusionRtf},
                                                                {QStringLiteral("jinchasuojian"), texts.findingsPlain},
                                                                {QStringLiteral("jianchajielun"), texts.conclusionPlain}});
        if (!textsWritten || !textsWritten.value()) {
            if (!textsWritten)
                m_context.log->error(QStringLiteral("保存病例"), textsWritten.error().logText());
            if (mode == SaveMode::Interactive)
                Messages::warning(QStringLiteral("保存超声所见/结论出错"));
            else
                m_context.log->warning(QStringLiteral("自动保存"), QStringLiteral("保存超声所见/结论出错"));
        }
    }
    // 19. Report images.
    for (int index = 0; index < 6; ++index) {
        const QString name = QStringLiteral("rpt%1.jpg").arg(index + 1);
        Status done;
        if (images[index].isNull()) {
            done = m_guard.removeFile(name);
        } else if (images[index].cacheKey() == m_writtenImages[index]) {
            continue; // the picture in the file already: no encoding on every autosave
        } else {
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            images[index].save(&buffer, "JPG", 90);
            done = m_guard.writeFile(name, jpeg);
        }
        m_writtenImages[index] = done ? images[index].cacheKey() : 0;
        if (!done)
            m_context.log->error(QStringLiteral("保存报告图片"), done.error().logText());
    }
    // 12. The parts' own files (measurements).
    for (RecordPart *part : parts())
        part->writeFiles(m_guard);
    // 20. Images marked for deletion, strip, PACS, requesting doctor.
    if (holdsAny(RecordPart::Captures)) {
        CapturedImages captured;
        for (RecordPart *part : parts())
            part->read(captured);
        // Images marked for deletion are removed through the guard one by one; each failure is
        // logged and the others still go.
        for (const QString &file : captured.markedForDeletion) {
            if (Status removed = m_guard.removePath(file); !removed)
                m_context.log->error(QStringLiteral("删除图片"), removed.error().logText());
        }
    }
    Q_EMIT imagesReloadDue(m_examination.imageFolder());
    // The server copy is requested only for a named record; the placeholder name skips it.
    if (form.name != unnamed)
        Q_EMIT serverCopyDue(id, number);
    // Requesting part and doctor are remembered only as a pair, both trimmed and non-empty.
    if (!form.songjianpart.trimmed().isEmpty() && !form.shenqingdoc.trimmed().isEmpty()) {
        if (Status added = m_repository.rememberRequestingDoctor(form.songjianpart.trimmed(), form.shenqingdoc.trimmed()); !added)
            m_context.log->error(QStringLiteral("申请医生"), added.error().logText());
    }
    // 21. Clinical diagnosis list.
    if (m_context.settings.autoRememberClinicalDiagnosis && !form.linchuanzhenduan.trimmed().isEmpty()) {
        if (Status added = m_repository.rememberClinicalDiagnosis(form.linchuanzhenduan.trimmed()); !added)
            m_context.log->error(QStringLiteral("临床诊断"), added.error().logText());
    }
    m_examination.setUnsaved(false);
    Q_EMIT recordSaved(id);
    return {};
}

void RecordLifecycle::reloadImages()
{
    if (m_examination.isOpen())
        Q_EMIT imagesReloadDue(m_examination.imageFolder());
}

Status RecordLifecycle::nameEdited(const QString &name)
{
    // A record already known as ByOther is skipped without any query.
    if (!m_context.settings.autoSaveWhenNameEdited || !m_examination.isOpen() || m_examination.lock() == RecordLock::ByOther)
        return {};
    // The instant update writes one column of the record: it passes the save's rights,
    // examining-doctor, lock and time-limit checks. It asks nothing while the user
    // types: a refusal goes to the log, and the next save asks as usual.
    const TLoginQX &user = *m_context.user;
    const qlonglong id = m_examination.id();
    if (!user.B_EditReport)
        return refuse(SaveMode::Autosave, rightsText, rightsTitle);
    // The doctor check needs a form; without a form part it passes.
    if (!user.B_EditOtherReport && hasForm() && readForm().jianchadoc.trimmed() != user.name.trimmed())
        return refuse(SaveMode::Autosave, QStringLiteral("当前登录用户:") + user.name + QStringLiteral("与检查医生：")
                                              + readForm().jianchadoc + QStringLiteral("不相符!无修改权限!"));
    Result<StoredRecord> stored = m_repository.load(id);
    if (!stored) {
        m_context.log->error(QStringLiteral("姓名"), stored.error().logText());
        return stored.error();
    }
    // Autosave mode makes a record past its limit refuse without asking.
    if (Status allowed = checkEditTimeLimit(SaveMode::Autosave, stored.value()); !allowed)
        return allowed;
    Result<bool> written = m_repository.updateColumns(id, owner(), {{QStringLiteral("name"), name}});
    if (!written) {
        m_context.log->error(QStringLiteral("姓名"), written.error().logText());
        return written.error();
    }
    // False means the lock-aware write changed nothing, so the lock is recorded as lost.
    if (!written.value()) {
        m_examination.setLock(RecordLock::ByOther);
        return refuse(SaveMode::Autosave, lockedText, QStringLiteral("提示"), ErrorCode::RecordLockedByOther);
    }
    return {};
}

// Needs B_DelRecord. The repository delete is lock-aware and returns false when another user holds
// the row. Deleting the shown record clears the examination.
Status RecordLifecycle::DeleteRecord(qlonglong id)
{
    if (!m_context.user->B_DelRecord)
        return refuse(SaveMode::Interactive, rightsText, rightsTitle);
    Result<bool> deleted = m_repository.deleteRecord(id, owner());
    if (!deleted) {
        m_context.log->error(QStringLiteral("删除病例"), deleted.error().logText());
        return deleted.error();
    }
    if (!deleted.value())
        return refuse(SaveMode::Interactive, lockedText, QStringLiteral("提示"), ErrorCode::RecordLockedByOther);
    log(QStringLiteral("删除病例"), QStringLiteral("id=%1").arg(id));
    if (m_examination.id() == id) {
        m_examination.clear();
        m_examination.setUnsaved(false);
    }
    Q_EMIT recordDeleted(id);
    return {};
}

// Deletes the room's candidate rows unless a row has report text, is locked by another station,
// has an unresolvable path or has captured images. Each kept row is logged with its reason.
// deleteIfStillEmpty lets the repository check again at delete time; per-row failures are logged
// and the call still succeeds.
Status RecordLifecycle::deleteEmptyRecords(const QString &room)
{
    log(QStringLiteral("删除空病例"), QStringLiteral("删除空病例开始"));
    Result<QList<EmptyRecordCandidate>> candidates = m_repository.emptyRecordCandidates(room, owner());
    if (!candidates) {
        m_context.log->error(QStringLiteral("删除空病例"), candidates.error().logText());
        return candidates.error();
    }
    for (const EmptyRecordCandidate &candidate : candidates.value()) {
        QString keep;
        if (candidate.hasReportText)
            keep = QStringLiteral("has report text");
        else if (candidate.lockedByOther)
            keep = QStringLiteral("locked by another station");
        else {
            // A row goes only when its folder was checked and holds no captured image;
            // a folder that cannot be found here may hold them.
            Result<QString> sub = storedSubPath(candidate.imagepath, m_context.roots.serverImagePath);
            if (!sub) {
                keep = QStringLiteral("image path \"%1\" not resolved: %2").arg(candidate.imagepath, sub.error().logText());
            } else if (!sub.value().isEmpty()) {
                Result<QString> folder = nativeFolder(m_context.roots.localImagePath, sub.value());
                if (!folder)
                    keep = QStringLiteral("image folder of \"%1\" not resolved: %2").arg(candidate.imagepath, folder.error().logText());
                else if (CountFiles(folder.value(), QStringLiteral("c"), QStringLiteral("jpg")) > 0)
                    keep = QStringLiteral("has captured images");
            }
        }
        if (!keep.isEmpty()) {
            log(QStringLiteral("删除空病例"), QStringLiteral("kept %1: %2").arg(candidate.csid, keep));
            continue;
        }
        Result<bool> deleted = m_repository.deleteIfStillEmpty(candidate.id, owner());
        if (!deleted)
            m_context.log->error(QStringLiteral("删除空病例"), deleted.error().logText());
        else if (deleted.value())
            log(QStringLiteral("删除空病例"), QStringLiteral("deleted ") + candidate.csid);
    }
    log(QStringLiteral("mainform"), QStringLiteral("Function:DeleteEmptyBingLi(删除空病例)->*var WorkRoomName=") + room
                                        + QStringLiteral("临时变量var opened_Sitename=") + m_examination.openedSiteName());
    return {};
}

// Opens by id alone and reduces the status to a bool; the csid is ignored.
bool RecordLifecycle::openRecord(qlonglong id, const QString &csid)
{
    Q_UNUSED(csid)
    return OpenRecord(id).ok();
}

// Interactive save of the shown record. The status is dropped, since refusals have already been
// shown or logged.
void RecordLifecycle::saveShownRecord()
{
    if (m_examination.isOpen())
        (void)SaveRecord(SaveMode::Interactive);
}

// Null parts are ignored. An entry added with an owner is marked owned, and parts() drops it once
// that owner reads as null. Entries without an owner are always kept.
void RecordLifecycle::addPart(RecordPart *part, const QObject *owner)
{
    if (!part)
        return;
    m_parts.append({part, owner, owner != nullptr});
}

// Live parts in the order they were added, except that each part holding the form is moved to the
// front. With two form parts, the one added later comes first.
QList<RecordPart *> RecordLifecycle::parts() const
{
    QList<RecordPart *> live;
    for (const PartEntry &entry : m_parts) {
        if (entry.owned && !entry.owner)
            continue;
        // The form's part gives the whole form: it comes first.
        if (entry.part->holds() & RecordPart::Form)
            live.prepend(entry.part);
        else
            live.append(entry.part);
    }
    return live;
}

// what is a mask of RecordPart bits; the result is true when any live part shares a bit with it.
bool RecordLifecycle::holdsAny(int what) const
{
    for (RecordPart *part : parts())
        if (part->holds() & what)
            return true;
    return false;
}

bool RecordLifecycle::hasForm() const
{
    return holdsAny(RecordPart::Form);
}

// Each part writes its share into one record, form part first, so later parts may overwrite its
// fields.
PatientRecord RecordLifecycle::readForm() const
{
    PatientRecord form;
    for (RecordPart *part : parts())
        part->read(form);
    return form;
}

QString RecordLifecycle::reportFormat() const
{
    QString format;
    for (RecordPart *part : parts())
        part->readReportFormat(format);
    return format;
}

// Hands the same form to each live part, in parts() order.
void RecordLifecycle::showForm(const PatientRecord &form)
{
    for (RecordPart *part : parts())
        part->show(form);
}

void RecordLifecycle::showReportTexts(const ReportTexts &texts)
{
    for (RecordPart *part : parts())
        part->show(texts);
}

void RecordLifecycle::showPrintImages(const PrintImages &images)
{
    for (RecordPart *part : parts())
        part->show(images);
}

void RecordLifecycle::showReportFormat(const QString &stored)
{
    for (RecordPart *part : parts())
        part->showReportFormat(stored);
}

// Only parts with a positive saveCheckStep are checked, in ascending step order; stable_sort keeps
// the order of addition for equal steps. The first failing check is logged and stops the save. The
// autosave mode is passed on as a flag so a part can avoid asking.
Status RecordLifecycle::checkParts(SaveMode mode)
{
    QList<RecordPart *> checking;
    for (RecordPart *part : parts())
        if (part->saveCheckStep() > 0)
            checking.append(part);
    std::stable_sort(checking.begin(), checking.end(),
                     [](const RecordPart *a, const RecordPart *b) { return a->saveCheckStep() < b->saveCheckStep(); });
    for (RecordPart *part : checking) {
        const Status checked = part->checkSave(mode == SaveMode::Autosave);
        if (!checked) {
            m_context.log->warning(QStringLiteral("保存病例"), checked.error().logText());
            return checked;
        }
    }
    return {};
}

} // namespace sd
