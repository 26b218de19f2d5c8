#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QStringList>

#include <QFutureWatcher>
#include <QPointer>

namespace sd {

// Decodes the thumbnails of a list of pictures on the thread pool at reduced JPEG
// scale (CaptureBuffer::loadThumbnail) and hands each to the GUI thread as it is ready,
// so that a folder of hundreds of pictures opens at once and fills in. A new load()
// or clear() drops what the previous one had not delivered yet; its remaining decodes
// are skipped. Threads: GUI thread (the decoding runs on QThreadPool::globalInstance()).
class ThumbnailLoader : public QObject
{
    Q_OBJECT

public:
    explicit ThumbnailLoader(QObject *parent = nullptr);
    ~ThumbnailLoader() override;
    ThumbnailLoader(const ThumbnailLoader &) = delete;
    ThumbnailLoader &operator=(const ThumbnailLoader &) = delete;

    // Starts decoding files; thumbnailReady(index, image) follows for each (an empty
    // image for a file that cannot be decoded), then finished().
    void load(const QStringList &files);
    void clear();
    bool isLoading() const { return m_remaining > 0; }
    const QStringList &files() const { return m_files; }

Q_SIGNALS:
    void thumbnailReady(int index, const QImage &thumbnail);
    void finished();

private:
    QStringList m_files;
    QPointer<QFutureWatcher<QImage>> m_watcher;
    int m_remaining = 0;
};

} // namespace sd
