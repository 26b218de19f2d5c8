/*
 * Keeps the listed rows of received images and the last query that produced them, reading through
 * a ReceivedImageRepository over the context's connection. showToday and search record which query
 * is current and always announce their result. refresh reruns that query and announces only when
 * the rows differ, and remove deletes and then refreshes. take is the single place where a listing
 * is stored and rowsChanged emitted.
 */
#include "window/features/receivedimages/ReceivedImagesList.h"

namespace sd {

namespace {

// Rows count as the same when, position by position, ID, exam time, image path, name and patient
// ID match; a change only in another field, such as the read flag, counts as no change.
bool sameRows(const QList<ReceivedImage> &a, const QList<ReceivedImage> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].examDateTime != b[i].examDateTime || a[i].imgPath != b[i].imgPath
            || a[i].name != b[i].name || a[i].patientId != b[i].patientId)
            return false;
    }
    return true;
}

} // namespace

// m_context is declared and initialised before m_repository, so the connection is read from the
// moved-in context and must not be null.
ReceivedImagesList::ReceivedImagesList(Context context, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_repository(*m_context.connection)
{
}

QString ReceivedImagesList::countCaption(int count)
{
    return QStringLiteral("共检索到 ") + QString::number(count) + QStringLiteral(" 例");
}

Status ReceivedImagesList::showToday()
{
    m_searching = false;
    return take(m_repository.today(m_context.room, m_context.today()), true);
}

Status ReceivedImagesList::search(const QDate &first, const QDate &last)
{
    m_searching = true;
    m_first = first;
    m_last = last;
    return take(m_repository.between(m_context.room, first, last, m_context.inspectionFolder), true);
}

Status ReceivedImagesList::refresh()
{
    // The poll does not rewrite the inspection file: it holds the user's search.
    if (m_searching)
        return take(m_repository.between(m_context.room, m_first, m_last));
    return take(m_repository.today(m_context.room, m_context.today()));
}

Status ReceivedImagesList::remove(qlonglong id)
{
    const Status removed = m_repository.remove(id);
    // The refresh runs even when the delete failed, so a row another station removed still
    // disappears; the delete's error takes precedence over the refresh's.
    const Status refreshed = refresh();
    if (!removed)
        return removed;
    return refreshed;
}

Status ReceivedImagesList::take(Result<QList<ReceivedImage>> listed, bool always)
{
    if (!listed)
        return listed.error();
    // Example: a poll that returns the same three rows returns success without emitting, so the
    // view keeps its selection.
    if (!always && sameRows(listed.value(), m_rows))
        return {};
    m_rows = std::move(listed.value());
    Q_EMIT rowsChanged();
    return {};
}

} // namespace sd
