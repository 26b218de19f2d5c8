/*
 * Entry point of sonodesk-admin. Each command file registers an AdminCommand during static
 * initialisation into one table keyed by name. main() takes the first argument as the command
 * name, looks it up, and passes the remaining arguments with the stdout and stderr streams to its
 * run function, whose return value becomes the exit code.
 */
#include "AdminCommand.h"

#include <QCoreApplication>
#include <QMap>

namespace {

QMap<QString, AdminCommand> &commands()
{
    // A function-local static is built on first use, so it exists before the first registration
    // from another file's static initialiser, whatever order the files are initialised in.
    static QMap<QString, AdminCommand> table;
    return table;
}

void printUsage(QTextStream &stream)
{
    stream << "usage: sonodesk-admin COMMAND [ARGUMENTS]\n\ncommands:\n";
    // QMap iterates in key order, so commands are listed sorted by name.
    for (const AdminCommand &command : std::as_const(commands()))
        stream << "  " << command.name << ' ' << command.usage << "\n      " << command.summary << '\n';
}

} // namespace

bool registerAdminCommand(AdminCommand command)
{
    const QString name = command.name;
    // Registering a second command with the same name replaces the first.
    commands().insert(name, std::move(command));
    return true;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sonodesk-admin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SONODESK_VERSION));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help") || arguments.first() == QLatin1String("-h")) {
        // No arguments at all is a usage error, printed to stderr with exit 2; an explicit --help
        // prints to stdout with exit 0.
        printUsage(arguments.isEmpty() ? err : out);
        return arguments.isEmpty() ? 2 : 0;
    }
    if (arguments.first() == QLatin1String("--version")) {
        out << "sonodesk-admin " << SONODESK_VERSION << '\n';
        return 0;
    }
    const QString name = arguments.takeFirst();
    const auto it = commands().constFind(name);
    if (it == commands().constEnd()) {
        err << "sonodesk-admin: unknown command \"" << name << "\"\n";
        printUsage(err);
        return 2;
    }
    return it->run(arguments, out, err);
}
