/*
 * Keeps the day's log twice, under one mutex: as a size-bounded list in memory and as an appended
 * UTF-8 file. open loads the existing day file through parseLine and then replays entries added
 * before it; add stamps the local time, keeps the entry and writes it when a file is open. The
 * helpers named Locked expect the caller to hold m_mutex. Once the file passes twice the limit it
 * is replaced with the kept entries.
 */
#include "app/RunLog.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QTextStream>

namespace sd {

namespace {

// Counts UTF-16 code units of the four fields, not file bytes; brackets, separators, doubled '>'
// and line ends are left out.
qint64 entrySize(const RunLog::Entry &entry)
{
    return entry.time.size() + entry.severity.size() + entry.title.size() + entry.description.size();
}

} // namespace

RunLog::~RunLog()
{
    close();
}

QString RunLog::dayFileName(const QDate &day)
{
    return QStringLiteral("VUDE") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".LOG");
}

QString RunLog::formatLine(const Entry &entry)
{
    QString title = entry.title;
    // Doubling each '>' lets parseLine find the single '>' that ends the title; the description is
    // not escaped because everything after that '>' is taken as is.
    title.replace(QLatin1Char('>'), QLatin1String(">>"));
    QString description = entry.description;
    // One entry is one line: line breaks inside a description would split it.
    description.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return QLatin1Char('[') + entry.time + QLatin1Char(']') + entry.severity + QLatin1Char('>') + title
           + QLatin1Char('>') + description + QLatin1String("\r\n");
}

std::optional<RunLog::Entry> RunLog::parseLine(const QString &rawLine)
{
    QString line = rawLine;
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    if (!line.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = line.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    Entry entry;
    // Example: "[12:00]Warning>a>>b>x" gives time "12:00", severity "Warning", title "a>b" and
    // description "x".
    entry.time = line.mid(1, close - 1);
    const qsizetype severityEnd = line.indexOf(QLatin1Char('>'), close + 1);
    if (severityEnd < 0)
        return std::nullopt;
    entry.severity = line.mid(close + 1, severityEnd - close - 1);
    // The title ends at the first ">" that is not doubled.
    qsizetype i = severityEnd + 1;
    QString title;
    while (i < line.size()) {
        if (line.at(i) == QLatin1Char('>')) {
            if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('>')) {
                title += QLatin1Char('>');
                i += 2;
                continue;
            }
            break;
        }
        title += line.at(i);
        ++i;
    }
    // Running off the end without a single '>' means there is no title separator, so the line is
    // rejected.
    if (i >= line.size())
        return std::nullopt;
    entry.title = title;
    entry.description = line.mid(i + 1);
    return entry;
}

bool RunLog::open(const QString &folder, const QDate &day)
{
    QMutexLocker locker(&m_mutex);
    if (m_file.isOpen())
        m_file.close();
    if (!QDir().mkpath(folder))
        return false;
    // Entries added before a successful open are set aside; they end up after the day file's own
    // entries in memory and are written to the file.
    const QList<Entry> pending = m_entries;
    m_entries.clear();
    m_keptSize = 0;
    m_file.setFileName(QDir(folder).filePath(dayFileName(day)));
    if (m_file.open(QIODevice::ReadOnly)) {
        QTextStream in(&m_file);
        in.setEncoding(QStringConverter::Utf8);
        while (!in.atEnd()) {
            if (const std::optional<Entry> entry = parseLine(in.readLine()))
                keepLocked(*entry);
        }
        m_file.close();
    }
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    for (const Entry &entry : pending) {
        keepLocked(entry);
        writeLocked(entry);
    }
    return true;
}

void RunLog::close()
{
    QMutexLocker locker(&m_mutex);
    if (m_file.isOpen())
        m_file.close();
}

void RunLog::add(const QString &title, const QString &description, const QString &severity)
{
    Entry entry{QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), severity, title,
                description};
    QMutexLocker locker(&m_mutex);
    keepLocked(entry);
    if (m_file.isOpen())
        writeLocked(entry);
}

QString RunLog::fileName() const
{
    QMutexLocker locker(&m_mutex);
    return m_file.fileName();
}

QList<RunLog::Entry> RunLog::entries() const
{
    QMutexLocker locker(&m_mutex);
    return m_entries;
}

void RunLog::keepLocked(const Entry &entry)
{
    m_entries.append(entry);
    m_keptSize += entrySize(entry);
    // The newest entry always stays, even if it alone exceeds sizeLimit; the oldest go first until
    // the total fits.
    while (m_keptSize > sizeLimit && m_entries.size() > 1) {
        m_keptSize -= entrySize(m_entries.first());
        m_entries.removeFirst();
    }
}

void RunLog::writeLocked(const Entry &entry)
{
    m_file.write(formatLine(entry).toUtf8());
    m_file.flush();
    // Letting the file grow to twice sizeLimit bytes before cutting it back avoids a rewrite on
    // every write.
    if (m_file.size() > 2 * sizeLimit)
        rewriteLocked();
}

void RunLog::rewriteLocked()
{
    const QString name = m_file.fileName();
    m_file.close();
    // QSaveFile replaces the log only on commit, so a failed rewrite leaves the old file; the file
    // is reopened for append either way.
    QSaveFile out(name);
    if (out.open(QIODevice::WriteOnly)) {
        for (const Entry &kept : std::as_const(m_entries))
            out.write(formatLine(kept).toUtf8());
        out.commit();
    }
    m_file.setFileName(name);
    m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

} // namespace sd
