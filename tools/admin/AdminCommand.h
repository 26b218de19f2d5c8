#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

namespace sd {
class DbConnection;
class Station;
}

// sonodesk-admin's sub-commands. Each lives in its own file and registers itself:
//   static const bool registered = registerAdminCommand({"init-station", "DIR", "...", run});
struct AdminCommand
{
    QString name;
    QString usage;
    QString summary;
    // Gets the arguments after the command name; returns the process exit code.
    std::function<int(const QStringList &arguments, QTextStream &out, QTextStream &err)> run;
};

bool registerAdminCommand(AdminCommand command);

// One line from standard input, without echo when it is a terminal. Passwords are never
// taken from the command line, where other users could read them. An empty line is
// refused (said on err): the result is then empty.
QString readPassword(QTextStream &err);

// Opens the station folder (DIR, or the default) into context and connection on the
// database its main link file names. False after saying why on err.
bool openStationDatabase(const QString &station, sd::Station &context, sd::DbConnection &connection, QTextStream &err);
