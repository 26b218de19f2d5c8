/*
 * Runs one QtConcurrent::mapped job per load() and relays its results through a QFutureWatcher
 * owned by the loader. m_remaining counts the results not yet delivered, and finished is emitted
 * when it reaches zero. clear() disconnects the watcher, so a replaced job never emits.
 */
#include "capture/ThumbnailLoader.h"

#include "capture/CaptureBuffer.h"

#include <QtConcurrent/QtConcurrentMap>

namespace sd {

ThumbnailLoader::ThumbnailLoader(QObject *parent)
    : QObject(parent)
{
}

ThumbnailLoader::~ThumbnailLoader()
{
    clear();
}

void ThumbnailLoader::clear()
{
    if (m_watcher) {
        // Decodes not started yet are dropped; running ones finish unseen.
        m_watcher->disconnect(this);
        m_watcher->cancel();
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }
    m_files.clear();
    m_remaining = 0;
}

void ThumbnailLoader::load(const QStringList &files)
{
    clear();
    m_files = files;
    m_remaining = int(files.size());
    if (files.isEmpty()) {
        // An empty list finishes synchronously, inside load().
        Q_EMIT finished();
        return;
    }
    auto *watcher = new QFutureWatcher<QImage>(this);
    m_watcher = watcher;
    connect(watcher, &QFutureWatcher<QImage>::resultReadyAt, this, [this, watcher](int index) {
        // Results that were already queued from a watcher since replaced are ignored.
        if (watcher != m_watcher)
            return;
        Q_EMIT thumbnailReady(index, watcher->resultAt(index));
        if (--m_remaining == 0)
            Q_EMIT finished();
    });
    // The job works on its own copy of the list. A file that fails to decode yields an empty
    // QImage at its index.
    watcher->setFuture(QtConcurrent::mapped(QStringList(files), [](const QString &file) {
        return CaptureBuffer::loadThumbnail(file).valueOr(QImage());
    }));
}

} // namespace sd
