#pragma once

#include "capture/BackgroundEntries.h"
#include "capture/MakeImageName.h"
#include "capture/PictureTransfer.h"
#include "core/Result.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace sd {

class CaptureController;
class DbConnection;
class RunLog;

// Background capture into entries (`tmpCap`): the current entry (`Thtpatientinfo`),
// new entries, captures into the current entry's folder, the list's changes, and
// moving an entry's pictures into the shown examination. No widgets: the tab and the
// capture button work through it.
//
// Every folder it lists, copies from or deletes in is confined to the local image root
// or the cache folder (a stored `tmppath` or a typed path that leaves them is refused).
// One capture runs at a time: presses while the name prompt is open or a capture runs
// are ignored (the capture controller's debounce also applies).
// Threads: GUI thread. The connection, controller and log outlive this object.
class BackgroundCapture : public QObject
{
    Q_OBJECT

public:
    struct Context
    {
        DbConnection *connection = nullptr;
        CaptureController *controller = nullptr;
        RunLog *log = nullptr;
        QString imageRoot;   // local image root
        QString cacheFolder; // station folder + "houtaiCap"
        QString room;        // this station's work room
        std::function<QString()> prefix;              // the examination number's prefix
        std::function<QDateTime()> clock;             // local time
        // The name of a new entry ("病人标注" / "请输入病人姓名"); nullopt: cancelled.
        std::function<std::optional<QString>(const QString &current)> askName;
        // The shown examination's image folder (empty: none open).
        std::function<QString()> examinationFolder;
        // Names of pictures copied into the examination.
        ImageNameSource names = ImageNameSource::system();
    };

    static QString promptTitle() { return QStringLiteral("病人标注          "); }
    static QString promptLabel() { return QStringLiteral("请输入病人姓名"); }

    explicit BackgroundCapture(Context context, QObject *parent = nullptr);

    const std::optional<BackgroundEntry> &current() const { return m_current; }
    // The current entry's folder (empty when there is none).
    QString currentFolder() const { return m_currentFolder; }
    const Context &context() const { return m_context; }

    // The folder of entry under the image root; UnsafePath when its stored path is
    // blank or leaves the root.
    Result<QString> folderOf(const BackgroundEntry &entry) const;
    // path when it lies in the image root or the cache folder.
    Result<QString> confine(const QString &path) const;

    // "新建": asks for the name, creates the entry and its folder and makes it
    // current. nullopt when the prompt was cancelled; the error has been shown.
    std::optional<BackgroundEntry> createEntry();
    // "切换为当前后台状态": makes key current and stores its folder's picture count.
    // False (after "没有找到此病人,没有切换!") when there is no such entry.
    bool makeCurrent(const QString &key);
    // Forgets the current entry (its row stays).
    void clearCurrent();

    // The capture button in background mode: into the current entry, asking for a new
    // entry first when there is none. Returns false when nothing was started.
    bool capture();
    bool isCapturing() const { return m_pending; }

    // "修改病人姓名", "设为停用"/"设为启用", "删除" (the row only; folder and files stay).
    bool rename(const QString &key);
    bool setUsed(const QString &key, bool used);
    bool remove(const QString &key);

    Result<QList<BackgroundEntry>> list(const BackgroundEntryFilter &filter);
    Result<std::optional<BackgroundEntry>> find(const QString &key);

    // "使用当前图像" / "使用所有图像" / "载入所选图片": copies files into the shown
    // examination under new capture names, never over a file there. Refused (nothing
    // copied) while no examination is shown or for a file outside the image root and
    // the cache.
    Result<PictureTransfer::Outcome> useImages(const QStringList &files);

    // The pictures in folder ("c*.jpg" of the capture, any ".jpg").
    static int countPictures(const QString &folder);

Q_SIGNALS:
    // The current entry changed or its count did (labels, list, thumbnails).
    void currentChanged();
    // A picture was filed into folder (the thumbnails of that folder are due).
    void pictureFiled(const QString &folder, const QString &fileName);
    // Rows changed (the list is due).
    void entriesChanged();

private:
    void warn(const QString &text, const Error &error);
    void refreshCount();

    Context m_context;
    BackgroundEntryRepository m_repository;
    std::optional<BackgroundEntry> m_current;
    QString m_currentFolder;
    bool m_prompting = false;
    bool m_pending = false;
};

} // namespace sd
