#pragma once

#include "core/Result.h"
#include "records/RegistrationRepository.h"

#include <QObject>
#include <QStringList>

namespace sd {

class DbConnection;
class RecordLifecycle;
class TSystemParams;

// The logic of "快速列表": earlier examinations by date, name, sex, age and room, sorted
// by a column on request, and "获取信息", which copies the chosen examination's patient
// data into the shown record or into a new one ("先建新病例，再引用此病人相关信息").
// Reports through Messages. GUI thread; the lifecycle, the settings and the connection
// outlive it.
class QuickListController : public QObject
{
    Q_OBJECT

public:
    // The grid's columns: title and the value shown.
    struct Column
    {
        QString title;
        QString (*value)(const StoredRecord &record);
    };
    static const QList<Column> &columns();

    QuickListController(RecordLifecycle &lifecycle, TSystemParams &settings, DbConnection &connection,
                        QString sqlFolder, QObject *parent = nullptr);

    // The room picker: the rooms of "Room_filterString" and "所有".
    QStringList rooms() const;
    QString roomName() const;

    // "先建新病例，再引用此病人相关信息", saved to config.xml at once.
    bool newRecordFirst() const;
    void setNewRecordFirst(bool first);

    // "查询"; false when the statement failed (reported).
    bool search(const QuickListFilter &filter);
    bool hasResult() const { return m_hasResult; }
    const QList<StoredRecord> &rows() const { return m_rows; }
    // A click on column's title: ascending the first time, then the other way each time.
    void sortBy(int column);
    int sortColumn() const { return m_sortColumn; }
    bool sortDescending() const { return m_descending; }

    // "获取信息" on rows()[row].
    Status take(int row);

    // The patient data of an earlier examination copied into form.
    static void copyInto(PatientRecord &form, const StoredRecord &earlier);

Q_SIGNALS:
    void rowsChanged();
    // "获取信息" created a new record for the copied data (the check box was ticked).
    void created(qlonglong id);

private:
    RecordLifecycle &m_lifecycle;
    TSystemParams &m_settings;
    RegistrationRepository m_repository;
    QList<StoredRecord> m_rows;
    bool m_hasResult = false;
    int m_sortColumn = -1;
    bool m_descending = false;
};

} // namespace sd
