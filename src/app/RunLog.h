#pragma once

#include <QDate>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

namespace sd {

// The station's run-time log: (time, severity, title, description) entries, one line
// each in the day's file "VUDE" + "yyyy-MM-dd" + ".LOG" of the log folder:
//   "[" time "]" severity ">" title ">" description CR LF   (">" in a title doubled)
// Each entry is appended and flushed as it comes, so a crash keeps the day, and a
// restart on the same day appends to the same file. The entries of the day stay in
// memory for the viewer, limited to 10 MiB of entry text (oldest dropped first); when
// the file grows past that limit it is rewritten from the kept entries.
// Thread-safe: any thread may add entries.
class RunLog
{
public:
    struct Entry
    {
        QString time;
        QString severity;
        QString title;
        QString description;
    };

    static constexpr qint64 sizeLimit = 0xA00000;

    RunLog() = default;
    ~RunLog();
    RunLog(const RunLog &) = delete;
    RunLog &operator=(const RunLog &) = delete;

    // Opens (creating the folder) the file of day in folder and loads its entries.
    // Before open() succeeds, entries are kept in memory and written on open.
    bool open(const QString &folder, const QDate &day = QDate::currentDate());
    void close();

    void add(const QString &title, const QString &description,
             const QString &severity = QStringLiteral("Information"));
    void warning(const QString &title, const QString &description) { add(title, description, QStringLiteral("Warning")); }
    void error(const QString &title, const QString &description) { add(title, description, QStringLiteral("Error")); }

    QString fileName() const;
    QList<Entry> entries() const;

    static QString dayFileName(const QDate &day);
    static QString formatLine(const Entry &entry);
    // Parses a line written by formatLine (a doubled ">" in the title is undone).
    static std::optional<Entry> parseLine(const QString &line);

private:
    void keepLocked(const Entry &entry);
    void writeLocked(const Entry &entry);
    void rewriteLocked();

    mutable QMutex m_mutex;
    QFile m_file;
    QList<Entry> m_entries;
    qint64 m_keptSize = 0;
};

} // namespace sd
