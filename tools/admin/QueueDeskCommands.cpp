// The triage desk from the command line: queue rooms bound to workstation sites and
// waiting patients, for a department without its own queue server and for trying the
// work list out.
#include "AdminCommand.h"

#include "app/DbConnection.h"
#include "app/DbSchema.h"
#include "app/Station.h"
#include "flow/QueueDesk.h"

#include <QHash>

namespace {

const char roomUsage[] = "usage: sonodesk-admin add-queue-room --station DIR --room NAME [--queue NAME]\n";
const char entryUsage[] =
    "usage: sonodesk-admin add-queue-entry --station DIR --name NAME [--number N] [--sex S] [--age A] [--part TEXT]\n"
    "       [--items A|B] [--outpatient NO] [--inpatient NO] [--queue NAME] [--priority NAME] [--room NAME]\n"
    "       [--appointment]\n";

// Options with a value, and the flags; false on an unknown option or a missing value.
bool parse(const QStringList &arguments, const QStringList &valued, const QStringList &flags, QHash<QString, QString> &values)
{
    // Example: ["--station", "s", "--appointment"] with "--appointment" as a flag gives
    // {"--station": "s", "--appointment": "1"}. A valued option as the last argument, a bare word
    // or an unknown option returns false. A repeated option keeps its last value, because insert
    // overwrites.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (flags.contains(argument)) {
            values.insert(argument, QStringLiteral("1"));
        } else if (valued.contains(argument) && i + 1 < arguments.size()) {
            values.insert(argument, arguments.at(++i));
        } else {
            return false;
        }
    }
    return true;
}

bool openWithSchema(const QString &station, sd::Station &context, sd::DbConnection &connection, QTextStream &err)
{
    // openStationDatabase writes its own error to err, so this only returns false.
    if (!openStationDatabase(station, context, connection, err))
        return false;
    const sd::Result<int> version = sd::DbSchema::version(connection);
    // A failed version query is reported the same way as version 0, with the init-db hint and
    // without the query's own error.
    if (!version || version.value() == 0) {
        err << "sonodesk-admin: the database has no schema; run sonodesk-admin init-db first\n";
        return false;
    }
    return true;
}

int runRoom(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QHash<QString, QString> values;
    // Only --room is required, and it must be non-blank after trimming; an absent --station
    // reaches openWithSchema as an empty string.
    if (!parse(arguments, {QStringLiteral("--station"), QStringLiteral("--room"), QStringLiteral("--queue")}, {}, values)
        || values.value(QStringLiteral("--room")).trimmed().isEmpty()) {
        err << roomUsage;
        return 2;
    }
    sd::Station context;
    sd::DbConnection connection;
    if (!openWithSchema(values.value(QStringLiteral("--station")), context, connection, err))
        return 1;
    // Without --queue, the room goes into a fixed default queue name.
    const QString queue = values.value(QStringLiteral("--queue"), QStringLiteral("超声队列"));
    const sd::Result<int> room = sd::QueueDesk::addRoom(connection, values.value(QStringLiteral("--room")), queue);
    if (!room) {
        err << "sonodesk-admin: " << room.error().logText() << '\n';
        return 1;
    }
    // The room name is passed to addRoom as given, but is printed trimmed; the number printed is
    // the value that addRoom returned.
    out << "queue room " << room.value() << ' ' << values.value(QStringLiteral("--room")).trimmed() << " of queue " << queue
        << " bound to the site of the same name\n";
    return 0;
}

int runEntry(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QHash<QString, QString> values;
    const QStringList valued = {QStringLiteral("--station"), QStringLiteral("--name"), QStringLiteral("--number"),
                                QStringLiteral("--sex"), QStringLiteral("--age"), QStringLiteral("--part"),
                                QStringLiteral("--items"), QStringLiteral("--outpatient"), QStringLiteral("--inpatient"),
                                QStringLiteral("--queue"), QStringLiteral("--priority"), QStringLiteral("--room")};
    // Only --name is required, and it must not be blank.
    if (!parse(arguments, valued, {QStringLiteral("--appointment")}, values)
        || values.value(QStringLiteral("--name")).trimmed().isEmpty()) {
        err << entryUsage;
        return 2;
    }
    sd::Station context;
    sd::DbConnection connection;
    if (!openWithSchema(values.value(QStringLiteral("--station")), context, connection, err))
        return 1;
    sd::QueueDesk::Entry entry;
    entry.name = values.value(QStringLiteral("--name"));
    // Absent options give empty strings, so an entry without --number leaves the number for
    // addEntry to choose.
    entry.number = values.value(QStringLiteral("--number"));
    entry.sex = values.value(QStringLiteral("--sex"));
    entry.age = values.value(QStringLiteral("--age"));
    entry.checkPart = values.value(QStringLiteral("--part"));
    entry.items = values.value(QStringLiteral("--items"));
    entry.outpatientNumber = values.value(QStringLiteral("--outpatient"));
    entry.inpatientNumber = values.value(QStringLiteral("--inpatient"));
    // queueName and priority keep the defaults that Entry starts with when the option is absent,
    // instead of being overwritten with an empty string.
    entry.queueName = values.value(QStringLiteral("--queue"), entry.queueName);
    entry.priority = values.value(QStringLiteral("--priority"), entry.priority);
    entry.roomName = values.value(QStringLiteral("--room"));
    // A flag's stored "1" is not read; only its presence counts.
    entry.appointment = values.contains(QStringLiteral("--appointment"));
    const sd::Result<sd::QueueDesk::Added> added = sd::QueueDesk::addEntry(connection, entry);
    if (!added) {
        err << "sonodesk-admin: " << added.error().logText() << '\n';
        return 1;
    }
    // zdlid and number come from the add result, so the printed number is the one actually used
    // rather than the --number text.
    out << "queue entry " << added.value().zdlid << " number " << added.value().number << ' ' << entry.name.trimmed()
        << " waiting in " << entry.queueName << '\n';
    return 0;
}

// Both registrations run during static initialisation, before main() looks the commands up.
const bool roomRegistered = registerAdminCommand(
    {QStringLiteral("add-queue-room"), QStringLiteral("--station DIR --room NAME [--queue NAME]"),
     QStringLiteral("adds a queue room bound to the workstation site of that name (queue, priorities and the public "
                    "room are made when missing)"),
     runRoom});
const bool entryRegistered = registerAdminCommand(
    {QStringLiteral("add-queue-entry"), QStringLiteral("--station DIR --name NAME [--number N] [--priority NAME] [--room NAME] ..."),
     QStringLiteral("adds a waiting patient to a queue, as the triage desk does (the number: the queue's next when not given)"),
     runEntry});

} // namespace
