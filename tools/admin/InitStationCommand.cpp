#include "AdminCommand.h"

#include "app/Station.h"

namespace {

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    if (arguments.size() != 1) {
        err << "usage: sonodesk-admin init-station DIR\n";
        return 2;
    }
    const QString folder = sd::Station::resolveFolder(arguments.first());
    QStringList created;
    const sd::Status status = sd::Station::initFolder(folder, &created);
    if (!status) {
        err << "sonodesk-admin: " << status.error().logText() << '\n';
        return 1;
    }
    for (const QString &file : std::as_const(created))
        out << "created " << file << '\n';
    out << "station folder " << folder << (created.isEmpty() ? " is complete\n" : " ready\n");
    return 0;
}

const bool registered = registerAdminCommand(
    {QStringLiteral("init-station"), QStringLiteral("DIR"),
     QStringLiteral("creates a station folder with the default contents; existing files are kept"), run});

} // namespace
