/*
 * Implements the "add-user" admin command: parses its options, reads the password from standard
 * input, opens the station database, refuses a database that has no schema, and adds the user
 * through UserRepository. Usage errors and an empty password exit with 2; database failures and a
 * taken number exit with 1; success exits with 0. readPassword, declared for every command, turns
 * off terminal echo around the single line it reads.
 */
#include "AdminCommand.h"

#include "app/DbConnection.h"
#include "app/DbLink.h"
#include "app/DbSchema.h"
#include "app/Station.h"
#include "app/UserRepository.h"

#include <QFile>

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

const char usage[] = "usage: sonodesk-admin add-user --station DIR --number N --name NAME [--manager]\n"
                     "       (the password is read from standard input)\n";

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QString station;
    QString numberText;
    QString name;
    bool manager = false;
    // Any unknown option, or an option without its value, prints the usage; an option given twice
    // keeps its last value.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--manager")) {
            manager = true;
        } else if (argument == QLatin1String("--station") && hasValue) {
            station = arguments.at(++i);
        } else if (argument == QLatin1String("--number") && hasValue) {
            numberText = arguments.at(++i);
        } else if (argument == QLatin1String("--name") && hasValue) {
            name = arguments.at(++i);
        } else {
            err << usage;
            return 2;
        }
    }
    bool isNumber = false;
    // toInt rejects text such as "12a" but accepts a sign, so "-3" passes this check.
    const int number = numberText.toInt(&isNumber);
    if (station.isEmpty() || !isNumber || name.trimmed().isEmpty()) {
        err << usage;
        return 2;
    }
    // The password is read before the database is opened, so a refused password costs no
    // connection.
    const QString password = readPassword(err);
    if (password.isEmpty())
        return 2;

    sd::Station context;
    sd::DbConnection connection;
    if (!openStationDatabase(station, context, connection, err))
        return 1;
    const sd::Result<int> version = sd::DbSchema::version(connection);
    // Schema version 0 means an empty database; a failed version query is refused the same way.
    if (!version || version.value() == 0) {
        err << "sonodesk-admin: the database has no schema; run sonodesk-admin init-db first\n";
        return 1;
    }
    sd::UserRepository users(connection);
    sd::UserRepository::NewUser user;
    user.number = number;
    user.name = name.trimmed();
    user.password = password;
    // A manager gets the manager role name and every right; any other user gets the physician role
    // name and no rights.
    user.roleName = manager ? QStringLiteral("管理员") : QStringLiteral("医师");
    user.allRights = manager;
    const sd::Result<bool> added = users.addUser(user);
    // A failed result is a database error; a successful false means the number was already taken.
    if (!added) {
        err << "sonodesk-admin: " << added.error().logText() << '\n';
        return 1;
    }
    if (!added.value()) {
        err << "sonodesk-admin: user number " << number << " exists already\n";
        return 1;
    }
    out << "user " << number << ' ' << user.name << (manager ? " added with every right\n" : " added without rights\n");
    return 0;
}

// Registration runs during static initialisation; the stored bool only forces that call.
const bool registered = registerAdminCommand(
    {QStringLiteral("add-user"), QStringLiteral("--station DIR --number N --name NAME [--manager]"),
     QStringLiteral("adds a user (password from standard input); --manager gives every right"), run});

} // namespace

QString readPassword(QTextStream &err)
{
    // Echo is touched only when standard input is a terminal; piped input is read as it is.
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    termios saved = {};
    if (terminal) {
        err << "password: " << Qt::flush;
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        // Only ECHO is cleared; canonical mode stays on, so the input still arrives a line at a
        // time.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    int c = 0;
    // Reads up to the newline or end of input, with no length limit.
    while ((c = std::getchar()) != EOF && c != '\n')
        line.push_back(static_cast<char>(c));
    // The saved settings are restored, and a newline is printed because the user's Enter was not
    // echoed.
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        err << '\n';
    }
    // A trailing carriage return is dropped, so "abc\r\n" gives "abc".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty())
        err << "sonodesk-admin: empty password refused\n";
    // The bytes are taken as UTF-8.
    return QString::fromStdString(line);
}
