#include "AdminCommand.h"

#include "app/DbConnection.h"
#include "app/DbLink.h"
#include "app/Station.h"
#include "app/UserRepository.h"

namespace {

const char usage[] = "usage: sonodesk-admin set-password --station DIR --number N\n"
                     "       (the new password is read from standard input)\n";

// Gives a user a new password without the old one: the way back for a user whose
// password is forgotten, or empty from an older station (an empty password never logs in).
int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QString station;
    QString numberText;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--station") && hasValue) {
            station = arguments.at(++i);
        } else if (argument == QLatin1String("--number") && hasValue) {
            numberText = arguments.at(++i);
        } else {
            err << usage;
            return 2;
        }
    }
    bool isNumber = false;
    const int number = numberText.toInt(&isNumber);
    if (station.isEmpty() || !isNumber) {
        err << usage;
        return 2;
    }
    const QString password = readPassword(err);
    if (password.isEmpty())
        return 2;

    sd::Station context;
    sd::DbConnection connection;
    if (!openStationDatabase(station, context, connection, err))
        return 1;
    sd::UserRepository users(connection);
    const sd::Result<bool> exists = users.numberExists(number);
    if (!exists) {
        err << "sonodesk-admin: " << exists.error().logText() << '\n';
        return 1;
    }
    if (!exists.value()) {
        err << "sonodesk-admin: no user with number " << number << '\n';
        return 1;
    }
    if (const sd::Status changed = users.changePassword(QString::number(number), password); !changed) {
        err << "sonodesk-admin: " << changed.error().logText() << '\n';
        return 1;
    }
    // The run-time log of the station keeps who was given a new password, never the password.
    context.log().add(QStringLiteral("用户管理"), QStringLiteral("sonodesk-admin set-password: 工号 %1").arg(number));
    out << "password of user " << number << " set\n";
    return 0;
}

const bool registered = registerAdminCommand(
    {QStringLiteral("set-password"), QStringLiteral("--station DIR --number N"),
     QStringLiteral("gives a user a new password (from standard input) without the old one"), run});

} // namespace
