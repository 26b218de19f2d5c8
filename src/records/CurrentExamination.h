#pragma once

#include "app/TSavePath.h"

#include <QObject>
#include <QString>

namespace sd {

// Who holds the edit lock of the shown record, as this station last learned it.
enum class RecordLock {
    None,      // no record, or the lock was released
    Own,       // this station's user holds it
    ByOther,   // another user holds it: the record is read-only here
};

// The state of the one examination record the station shows: id and number, storage
// paths (TSavePath: roots, the record's sub-paths and native folders), the room the
// record was opened from, the unsaved mark, counters and the lock. The record lifecycle
// writes it; the rest of the station reads it (capture asks imageFolder(), the folder
// guard asks isOpen() and lock()). GUI thread.
class CurrentExamination : public QObject
{
    Q_OBJECT

public:
    explicit CurrentExamination(QObject *parent = nullptr) : QObject(parent) {}

    bool isOpen() const { return m_id > 0; }
    qlonglong id() const { return m_id; }
    QString csid() const { return m_csid; }
    // The native image folder of the record; empty while none is open.
    QString imageFolder() const { return isOpen() ? m_paths.imageFolder : QString(); }
    QString videoFolder() const { return isOpen() ? m_paths.videoFolder : QString(); }
    const TSavePath &paths() const { return m_paths; }
    TSavePath &paths() { return m_paths; }
    // The room of an opened record (its WorkRoomName); empty for one created here.
    QString openedSiteName() const { return m_openedSiteName; }
    bool unsaved() const { return m_unsaved; }
    RecordLock lock() const { return m_lock; }
    QString lockHolder() const { return m_lockHolder; }
    // Records created since start-up; -1 until the first.
    int createdCount() const { return m_createdCount; }
    // Saves of the shown record since it was created (records inserted without being
    // shown do not reset it).
    int saveCount() const { return m_saveCount; }
    // The next save also saves the examination-number rule.
    bool newSinceLastSave() const { return m_newSinceLastSave; }
    // True until the first record is created.
    bool noRecordYet() const { return m_noRecordYet; }
    // The shown record is a finished report past the edit time limit for this user:
    // its save asks first (set when it is opened).
    bool pastEditTimeLimit() const { return m_pastEditTimeLimit; }
    void setPastEditTimeLimit(bool past) { m_pastEditTimeLimit = past; }

    // "MarkEdited": any edit of the form, the date, the editors or the parts.
    void MarkEdited();
    // The user confirmed the examined parts of the shown record (the parts dialog):
    // partText is the record's new part text ("肝脏,心脏"). Announced to the features
    // that follow the parts through partsConfirmed.
    void confirmParts(const QString &partText) { Q_EMIT partsConfirmed(partText); }

    // Writers, used by the record lifecycle.
    void show(qlonglong id, const QString &csid, const QString &openedSiteName);
    void setCsid(const QString &csid);
    void clear();
    void setUnsaved(bool unsaved);
    void setLock(RecordLock lock, const QString &holder = {});
    void countCreated();
    void countSave() { ++m_saveCount; }
    void resetSaveCount() { m_saveCount = 0; }
    void setNewSinceLastSave(bool value) { m_newSinceLastSave = value; }
    void setFolders(const QString &imageSubPath, const QString &imageFolder, const QString &videoSubPath,
                    const QString &videoFolder);

Q_SIGNALS:
    // Another record is shown (or none).
    void recordChanged(qlonglong id);
    void unsavedChanged(bool unsaved);
    void lockChanged(sd::RecordLock lock, const QString &holder);
    void foldersChanged(const QString &imageFolder);
    // The shown examination is in place: once after a record is shown, opened or cleared
    // and its folders are known (creation shows first and sets the folders after; opening
    // the other way round), and once after its folders change. Emitted from the event
    // loop after the writers that changed it have run.
    void shownChanged();
    // The examined parts were confirmed (confirmParts), not when a record is shown.
    void partsConfirmed(const QString &partText);

private:
    void scheduleShownChanged();
    bool m_shownChangePending = false;
    qlonglong m_id = 0;
    QString m_csid;
    TSavePath m_paths;
    QString m_openedSiteName;
    bool m_unsaved = false;
    RecordLock m_lock = RecordLock::None;
    QString m_lockHolder;
    int m_createdCount = -1;
    int m_saveCount = 0;
    bool m_newSinceLastSave = false;
    bool m_noRecordYet = true;
    bool m_pastEditTimeLimit = false;
};

} // namespace sd
