#pragma once

#include "core/Result.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace sd {

class DbConnection;

// One row of the dictionary `ExFieldItemLst` that describes a viewer of another system:
// its look-up statement (`ExFieldItemName`, a select that ends just before the value it
// looks for) and its address or program (`ExFieldItemValues`).
struct ViewerEntry
{
    QString statement;
    QString target;
};

// The viewers' database side: dictionary rows and their look-up statements. The
// statement is the dictionary's text with the looked-for value bound in the place it
// ended (":value"), never pasted in. GUI thread.
class ViewerRepository
{
public:
    explicit ViewerRepository(DbConnection &connection) : m_connection(connection) {}

    // The dictionary row of name; nullopt when there is none.
    Result<std::optional<ViewerEntry>> entry(const QString &name);
    // The first column of the first row that statement finds for value; nullopt when it
    // finds none. DictionaryStatementRefused for a text that is not one select
    // statement. With inspectionFolder the statement and its value are written to
    // inspectionFolder/inspectionFile first.
    Result<std::optional<QString>> lookUp(const QString &statement, const QString &value,
                                          const QString &inspectionFolder = {}, const QString &inspectionFile = {});

    // The statement run for a dictionary text (for the inspection file and tests).
    static Result<QString> boundStatement(const QString &statement);

private:
    DbConnection &m_connection;
};

namespace ViewerLinks {

// prefix + value as a web address: the value percent-encoded (it cannot change the
// address's host or path), and only http(s) addresses (a dictionary or setting text
// that names a local program or file is refused: ViewerAddressRefused).
Result<QUrl> address(const QString &prefix, const QString &value = {});

} // namespace ViewerLinks

} // namespace sd
