/*
 * Writers of the shown examination's state. Each writer stores its values and emits its own change
 * signal. show, clear and setFolders also queue one shownChanged through scheduleShownChanged.
 * setUnsaved and setLock signal only on an actual change, while setCsid and the counters signal
 * nothing.
 */
#include "records/CurrentExamination.h"

namespace sd {

void CurrentExamination::MarkEdited()
{
    setUnsaved(true);
}

void CurrentExamination::show(qlonglong id, const QString &csid, const QString &openedSiteName)
{
    m_id = id;
    m_csid = csid;
    m_openedSiteName = openedSiteName;
    Q_EMIT recordChanged(id);
    scheduleShownChanged();
}

void CurrentExamination::setCsid(const QString &csid)
{
    m_csid = csid;
}

// The unsaved mark and the counters are left as they are. Only the four record fields of m_paths
// are emptied.
void CurrentExamination::clear()
{
    m_id = 0;
    m_csid.clear();
    m_openedSiteName.clear();
    m_paths.imageSubPath.clear();
    m_paths.imageFolder.clear();
    m_paths.videoSubPath.clear();
    m_paths.videoFolder.clear();
    setLock(RecordLock::None);
    Q_EMIT recordChanged(0);
    scheduleShownChanged();
}

void CurrentExamination::setUnsaved(bool unsaved)
{
    if (m_unsaved == unsaved)
        return;
    m_unsaved = unsaved;
    Q_EMIT unsavedChanged(unsaved);
}

void CurrentExamination::setLock(RecordLock lock, const QString &holder)
{
    if (m_lock == lock && m_lockHolder == holder)
        return;
    m_lock = lock;
    m_lockHolder = holder;
    Q_EMIT lockChanged(lock, holder);
}

void CurrentExamination::countCreated()
{
    // The count starts at -1, so the first creation makes it 0.
    ++m_createdCount;
    m_noRecordYet = false;
}

void CurrentExamination::setFolders(const QString &imageSubPath, const QString &imageFolder,
                                    const QString &videoSubPath, const QString &videoFolder)
{
    m_paths.imageSubPath = imageSubPath;
    m_paths.imageFolder = imageFolder;
    m_paths.videoSubPath = videoSubPath;
    m_paths.videoFolder = videoFolder;
    Q_EMIT foldersChanged(imageFolder);
    scheduleShownChanged();
}

void CurrentExamination::scheduleShownChanged()
{
    // Calls are coalesced: show followed by setFolders in one event-loop turn yields a single
    // shownChanged, emitted after both have run.
    if (m_shownChangePending)
        return;
    m_shownChangePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_shownChangePending = false;
            Q_EMIT shownChanged();
        },
        Qt::QueuedConnection);
}

} // namespace sd
