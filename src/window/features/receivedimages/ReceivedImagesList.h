#pragma once

#include "app/ReceivedImageRepository.h"
#include "core/Result.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace sd {

class DbConnection;

// What the tab "接收影像列表" lists: the room's received images of today ("当天") or of
// a range of days ("检索"), newest first. refresh() runs the last listing again (today
// follows the clock past midnight) and tells of a change only when the rows differ, so
// a poll does not disturb the user's selection. GUI thread.
class ReceivedImagesList : public QObject
{
    Q_OBJECT

public:
    struct Context
    {
        DbConnection *connection = nullptr;
        QString room;             // the station's room (`WorkRoomName`)
        QString inspectionFolder; // the station's "sql" folder
        std::function<QDate()> today = [] { return QDate::currentDate(); };
    };

    explicit ReceivedImagesList(Context context, QObject *parent = nullptr);

    // "当天".
    Status showToday();
    // "检索": first to last, both whole days (last up to 23:59:59); the statement and
    // its values go to sql/"RecbImgsql.txt".
    Status search(const QDate &first, const QDate &last);
    // The last listing again.
    Status refresh();
    // "删除": the row, then the listing again. A row another station deleted is gone
    // all the same: the listing is refreshed and DbNotFound returned.
    Status remove(qlonglong id);

    const QList<ReceivedImage> &rows() const { return m_rows; }
    bool searching() const { return m_searching; }
    // "共检索到 " + n + " 例".
    static QString countCaption(int count);

Q_SIGNALS:
    void rowsChanged();

private:
    // always: tell of the rows even when they did not change (a listing the user asked for).
    Status take(Result<QList<ReceivedImage>> listed, bool always = false);

    Context m_context;
    ReceivedImageRepository m_repository;
    QList<ReceivedImage> m_rows;
    bool m_searching = false;
    QDate m_first;
    QDate m_last;
};

} // namespace sd
