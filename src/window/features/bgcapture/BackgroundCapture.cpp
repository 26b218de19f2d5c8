/*
 * Keeps the background capture entries: each is a repository record with a picture folder under
 * the image root. One entry can be current, and its folder is where capture() sends the
 * controller's pictures. When the controller files a picture for a pending capture, the entry's
 * stored image count is refreshed and pictureFiled is emitted. m_prompting blocks a second name
 * prompt and any capture while one is open, and m_pending blocks a new capture until the last one
 * is filed or fails. useImages copies chosen pictures into the folder of the shown examination.
 */
#include "window/features/bgcapture/BackgroundCapture.h"

#include "app/Messages.h"
#include "app/RunLog.h"
#include "capture/CaptureBackend.h"
#include "capture/CaptureController.h"
#include "core/StoredPath.h"

#include <QDir>
#include <QFileInfo>

namespace sd {

namespace {

// The caption of every warning box and the source name of every log line here.
const QString title = QStringLiteral("后台采集");

} // namespace

BackgroundCapture::BackgroundCapture(Context context, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_repository(*m_context.connection)
{
    // A context without a clock falls back to the current time, so create() always gets a
    // timestamp.
    if (!m_context.clock)
        m_context.clock = &QDateTime::currentDateTime;
    if (CaptureController *controller = m_context.controller) {
        connect(controller, &CaptureController::imageFiled, this, [this](const QString &fileName, int bufferIndex) {
            // Only a capture this object started is handled; a picture filed with a buffer index
            // of 0 or more is ignored here.
            if (!m_pending || bufferIndex >= 0)
                return;
            m_pending = false;
            const QString folder = QFileInfo(fileName).absolutePath();
            refreshCount();
            Q_EMIT pictureFiled(folder, fileName);
        });
        // Clearing the mark on failure lets the next capture() go ahead instead of being refused
        // as still running.
        connect(controller, &CaptureController::captureFailed, this, [this] { m_pending = false; });
    }
}

// The error's log text goes to the log, when there is one, and the plain text goes to the user.
void BackgroundCapture::warn(const QString &text, const Error &error)
{
    if (m_context.log)
        m_context.log->warning(title, error.logText());
    Messages::warning(text, title);
}

int BackgroundCapture::countPictures(const QString &folder)
{
    return int(PictureTransfer::folderPictures(folder).size());
}

// A blank or whitespace-only sub-path is refused, since joining it would give the root itself.
Result<QString> BackgroundCapture::folderOf(const BackgroundEntry &entry) const
{
    if (entry.subPath.trimmed().isEmpty())
        return makeError(ErrorCode::UnsafePath, QStringLiteral("background entry %1 has no folder").arg(entry.key));
    Result<QString> native = StoredPath::toNative(m_context.imageRoot, entry.subPath);
    if (!native)
        return native.error();
    // The stored path joins under the root; a link inside it may still lead out.
    return PictureTransfer::confine(native.value(), {m_context.imageRoot});
}

// Files may come from the image root or the cache folder; any other path is refused.
Result<QString> BackgroundCapture::confine(const QString &path) const
{
    return PictureTransfer::confine(path, {m_context.imageRoot, m_context.cacheFolder});
}

// Returns nothing when a prompt is already open, the name is cancelled or storing fails. Without
// askName the entry gets an empty name, and the prefix defaults to "cs".
std::optional<BackgroundEntry> BackgroundCapture::createEntry()
{
    if (m_prompting)
        return std::nullopt;
    std::optional<QString> name;
    {
        m_prompting = true;
        name = m_context.askName ? m_context.askName(QString()) : std::optional<QString>(QString());
        m_prompting = false;
    }
    if (!name)
        return std::nullopt;
    const QString prefix = m_context.prefix ? m_context.prefix() : QStringLiteral("cs");
    Result<BackgroundEntry> created = m_repository.create(prefix, name->trimmed(), m_context.room, m_context.clock());
    if (!created) {
        warn(QStringLiteral("新建后台病人失败!"), created.error());
        return std::nullopt;
    }
    Result<QString> folder = folderOf(created.value());
    // The record already exists here, so entriesChanged is still emitted, but the current entry
    // stays as it was.
    if (!folder || !QDir().mkpath(folder.value())) {
        warn(QStringLiteral("创建后台图像文件夹失败!"),
             folder ? makeError(ErrorCode::FileWriteFailed, folder.value()) : folder.error());
        Q_EMIT entriesChanged();
        return std::nullopt;
    }
    if (m_context.log)
        m_context.log->add(title, QStringLiteral("新建 %1 %2 %3").arg(created.value().key, created.value().name, folder.value()));
    m_current = created.value();
    m_currentFolder = folder.value();
    Q_EMIT entriesChanged();
    Q_EMIT currentChanged();
    return created.value();
}

bool BackgroundCapture::makeCurrent(const QString &key)
{
    // A failed lookup is logged and shown; a key that is simply absent is only shown.
    Result<std::optional<BackgroundEntry>> found = m_repository.find(key);
    if (!found) {
        warn(QStringLiteral("没有找到此病人,没有切换!"), found.error());
        return false;
    }
    if (!found.value()) {
        Messages::warning(QStringLiteral("没有找到此病人,没有切换!"), title);
        return false;
    }
    Result<QString> folder = folderOf(*found.value());
    if (!folder) {
        warn(QStringLiteral("图像路径出错"), folder.error());
        return false;
    }
    // currentChanged comes from refreshCount(); the result of mkpath is not checked.
    m_current = *found.value();
    m_currentFolder = folder.value();
    QDir().mkpath(m_currentFolder);
    refreshCount();
    Q_EMIT entriesChanged();
    return true;
}

void BackgroundCapture::clearCurrent()
{
    m_current.reset();
    m_currentFolder.clear();
    Q_EMIT currentChanged();
}

// The count always comes from the folder on disk. A failed database update is only logged, and
// both signals are still emitted.
void BackgroundCapture::refreshCount()
{
    if (!m_current)
        return;
    const int count = countPictures(m_currentFolder);
    m_current->imageCount = count;
    Result<int> stored = m_repository.setImageCount(m_current->key, count);
    if (!stored && m_context.log)
        m_context.log->warning(title, stored.error().logText());
    Q_EMIT currentChanged();
    Q_EMIT entriesChanged();
}

// Returns true only while the controller is busy with this capture. With no current folder, an
// entry is created first; for example, if the user cancels the name, nothing is captured and false
// is returned.
bool BackgroundCapture::capture()
{
    CaptureController *controller = m_context.controller;
    if (!controller || m_prompting)
        return false;
    if (m_pending || controller->isBusy()) {
        if (m_context.log)
            m_context.log->add(title, QStringLiteral("ignored: a capture is still running"));
        return false;
    }
    if (m_currentFolder.isEmpty() && !createEntry())
        return false;
    m_pending = true;
    controller->captureToDirectory(m_currentFolder);
    // Refused at once (debounce, no source): its message has been shown.
    if (!controller->isBusy())
        m_pending = false;
    return m_pending;
}

// A lookup error, an unknown key, an open prompt or a missing askName all return false without a
// message.
bool BackgroundCapture::rename(const QString &key)
{
    Result<std::optional<BackgroundEntry>> found = m_repository.find(key);
    if (!found || !found.value())
        return false;
    if (m_prompting)
        return false;
    m_prompting = true;
    const std::optional<QString> name = m_context.askName ? m_context.askName(found.value()->name) : std::nullopt;
    m_prompting = false;
    if (!name)
        return false;
    Result<int> changed = m_repository.setName(key, name->trimmed());
    if (!changed) {
        warn(QStringLiteral("修改病人姓名失败!"), changed.error());
        return false;
    }
    // The cached current entry is updated too, so views reading it show the new name without a
    // reload.
    if (m_current && m_current->key == key) {
        m_current->name = name->trimmed();
        Q_EMIT currentChanged();
    }
    Q_EMIT entriesChanged();
    // False when no row changed, even though entriesChanged was emitted.
    return changed.value() > 0;
}

bool BackgroundCapture::setUsed(const QString &key, bool used)
{
    Result<int> changed = m_repository.setUsed(key, used);
    if (!changed) {
        warn(QStringLiteral("修改状态失败!"), changed.error());
        return false;
    }
    if (m_current && m_current->key == key)
        m_current->used = used;
    Q_EMIT entriesChanged();
    return changed.value() > 0;
}

// Only the record is deleted; the picture folder stays on disk, as the log line says.
bool BackgroundCapture::remove(const QString &key)
{
    Result<int> removed = m_repository.remove(key);
    if (!removed) {
        warn(QStringLiteral("删除失败!"), removed.error());
        return false;
    }
    if (m_context.log)
        m_context.log->add(title, QStringLiteral("删除 %1 (folder kept)").arg(key));
    if (m_current && m_current->key == key)
        clearCurrent();
    Q_EMIT entriesChanged();
    return removed.value() > 0;
}

Result<QList<BackgroundEntry>> BackgroundCapture::list(const BackgroundEntryFilter &filter)
{
    return m_repository.list(filter);
}

Result<std::optional<BackgroundEntry>> BackgroundCapture::find(const QString &key)
{
    return m_repository.find(key);
}

// Every file is checked before anything is copied, so one path outside the allowed folders stops
// the whole copy. Copy failures that occur are only logged, and the outcome is returned to the
// caller.
Result<PictureTransfer::Outcome> BackgroundCapture::useImages(const QStringList &files)
{
    const QString examination = m_context.examinationFolder ? m_context.examinationFolder() : QString();
    if (examination.trimmed().isEmpty())
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("no examination is shown"));
    QStringList sources;
    for (const QString &file : files) {
        Result<QString> inside = confine(file);
        if (!inside)
            return inside.error();
        sources.append(inside.value());
    }
    PictureTransfer::Outcome outcome = PictureTransfer::copyIntoFolder(sources, examination, m_context.names);
    if (m_context.log) {
        m_context.log->add(title, QStringLiteral("%1 pictures copied into %2").arg(outcome.copied.size()).arg(examination));
        for (const QString &failure : std::as_const(outcome.failed))
            m_context.log->warning(title, failure);
    }
    return outcome;
}

} // namespace sd
