#pragma once

#include "core/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace sd {

class DbConnection;

// One row of a shared catalogue in the template database: a phrase of `citiao`
// (cid, cvalue, c_Class) or a symbol of `tsfh` (fid, tname, cvalue as RTF, t_Class).
struct CatalogueEntry
{
    int id = 0;
    QString value;     // the phrase's text, or the symbol's RTF
    QString name;      // the symbol as plain text (symbols only)
    QString className; // as stored
};

// The phrase table `citiao` or the symbol table `tsfh`, shared by every station of the
// department through the template database; all values are bound. Classes compare
// without surrounding blanks (stored classes may carry trailing blanks from fixed-width
// columns), and the class list is ordered by the trimmed class in code-point order on
// every back end. The connection is observed, not owned.
class PhraseCatalogue
{
public:
    enum class Kind { Phrases, Symbols };

    PhraseCatalogue(DbConnection &connection, Kind kind);

    Kind kind() const { return m_kind; }

    // The distinct non-empty classes, trimmed, in code-point order.
    Result<QStringList> classes();
    // The entries whose class equals className (both sides trimmed), oldest first.
    Result<QList<CatalogueEntry>> entries(const QString &className);
    // Adds entry (its id is ignored).
    Status add(const CatalogueEntry &entry);
    // Writes entry's texts and class to the row entry.id; false when no such row is left
    // (another station deleted it).
    Result<bool> update(const CatalogueEntry &entry);
    // False when the row was already gone.
    Result<bool> remove(int id);

private:
    Status checkOpen() const;

    DbConnection &m_connection;
    Kind m_kind;
};

} // namespace sd
