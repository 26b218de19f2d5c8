/*
 * Opens a station's main database in three steps (station folder, link file, connection) and stops
 * at the first failure, with its message written to err.
 */
#include "AdminCommand.h"
#include "app/DbConnection.h"
#include "app/DbLink.h"
#include "app/Station.h"

bool openStationDatabase(const QString &station, sd::Station &context, sd::DbConnection &connection, QTextStream &err)
{
    // resolveFolder turns the DIR argument into the folder to open, which is the default one when
    // DIR is empty.
    if (const sd::Status opened = context.open(sd::Station::resolveFolder(station)); !opened) {
        err << "sonodesk-admin: " << opened.error().logText() << '\n';
        return false;
    }
    const sd::Result<sd::DbLink> link = sd::DbLinkFile::read(context.mainLinkFile());
    if (!link) {
        err << "sonodesk-admin: " << link.error().logText() << '\n';
        return false;
    }
    // The connection is opened without Create, unlike init-db, so the database must already exist.
    if (const sd::Status connected = connection.open(link.value()); !connected) {
        err << "sonodesk-admin: " << connected.error().logText() << '\n';
        return false;
    }
    return true;
}
