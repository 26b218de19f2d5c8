/*
 * Implements "init-db": creates or completes the schema of either a single database named by
 * --link, or a station's main database plus its template database when that one is separate. With
 * --demo it also adds demo rows and measurement items to each schema it creates, then the demo
 * templates and phrases. Exactly one of --station and --link is required, and every step stops at
 * the first failure with exit code 1.
 */
#include "AdminCommand.h"

#include "app/DbConnection.h"
#include "app/DbLink.h"
#include "app/DbSchema.h"
#include "app/Station.h"
#include "report/MeasurementDemoData.h"
#include "report/PhraseDemoData.h"
#include "report/TemplateDemoData.h"

#include <QFileInfo>

namespace {

// Adds the demonstration templates, phrases and symbols to the template database of
// linkFile.
int addDemoTemplates(const QString &linkFile, QTextStream &out, QTextStream &err)
{
    // Opens its own connection to the link's database; templates go in before phrases and symbols,
    // and a failure in either stops the command.
    const sd::Result<sd::DbLink> link = sd::DbLinkFile::read(linkFile);
    if (!link) {
        err << "sonodesk-admin: " << link.error().logText() << '\n';
        return 1;
    }
    sd::DbConnection connection;
    if (const sd::Status opened = connection.open(link.value()); !opened) {
        err << "sonodesk-admin: " << opened.error().logText() << '\n';
        return 1;
    }
    const sd::Result<int> added = sd::TemplateDemoData::install(connection);
    if (!added) {
        err << "sonodesk-admin: " << added.error().logText() << '\n';
        return 1;
    }
    out << "demo templates added: " << added.value() << '\n';
    const sd::Result<int> phrases = sd::PhraseDemoData::install(connection);
    if (!phrases) {
        err << "sonodesk-admin: " << phrases.error().logText() << '\n';
        return 1;
    }
    out << "demo phrases and symbols added: " << phrases.value() << '\n';
    return 0;
}

// Creates (or completes) the schema of one database; prints what was made.
int initDatabase(const QString &linkFile, bool demo, const QString &demoFolder, QTextStream &out, QTextStream &err)
{
    const sd::Result<sd::DbLink> link = sd::DbLinkFile::read(linkFile);
    if (!link) {
        err << "sonodesk-admin: " << link.error().logText() << '\n';
        return 1;
    }
    // A password kept in the link file only draws a warning; the command goes on.
    if (link.value().hasLegacyPassword)
        err << "sonodesk-admin: warning: " << linkFile
            << " carries a Password entry; keep passwords in libpq's password file or PGPASSWORD\n";
    sd::DbConnection connection;
    // Create::Yes lets the connection create the database when it does not exist yet.
    if (const sd::Status opened = connection.open(link.value(), sd::DbConnection::Create::Yes); !opened) {
        err << "sonodesk-admin: " << opened.error().logText() << '\n';
        return 1;
    }
    const sd::Result<sd::DbSchema::Report> report = sd::DbSchema::create(connection, demo, demoFolder);
    if (!report) {
        err << "sonodesk-admin: " << report.error().logText() << '\n';
        return 1;
    }
    // An empty created list means the schema was already complete, which the last line reports as
    // "(unchanged)".
    for (const QString &object : report.value().created)
        out << "created " << object << '\n';
    for (const QString &warning : report.value().warnings)
        err << "sonodesk-admin: warning: " << warning << '\n';
    // Measurement items are added right after the schema's demo rows, for this database only.
    if (demo) {
        out << "demo rows added: " << report.value().demoRowsAdded << '\n';
        const sd::Result<int> items = sd::MeasurementDemoData::install(connection);
        if (!items) {
            err << "sonodesk-admin: " << items.error().logText() << '\n';
            return 1;
        }
        out << "demo measurement items added: " << items.value() << '\n';
    }
    out << link.value().describe() << ": schema version " << report.value().versionAfter
        << (report.value().created.isEmpty() ? " (unchanged)\n" : "\n");
    return 0;
}

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QString station;
    QString linkFile;
    bool demo = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--demo")) {
            demo = true;
        } else if (argument == QLatin1String("--station") && i + 1 < arguments.size()) {
            station = arguments.at(++i);
        } else if (argument == QLatin1String("--link") && i + 1 < arguments.size()) {
            linkFile = arguments.at(++i);
        } else {
            err << "usage: sonodesk-admin init-db (--station DIR | --link FILE) [--demo]\n";
            return 2;
        }
    }
    // The equality check refuses both options given as well as neither.
    if (station.isEmpty() == linkFile.isEmpty()) {
        err << "usage: sonodesk-admin init-db (--station DIR | --link FILE) [--demo]\n";
        return 2;
    }
    if (!linkFile.isEmpty()) {
        const QString path = QFileInfo(linkFile).absoluteFilePath();
        // With --link, the demo folder is the directory of the link file.
        const int code = initDatabase(path, demo, QFileInfo(path).absolutePath(), out, err);
        // Reads as (code == 0 && demo) ? addDemoTemplates(...) : code, so templates are added only
        // after a successful schema step.
        return code == 0 && demo ? addDemoTemplates(path, out, err) : code;
    }
    sd::Station context;
    const QString folder = sd::Station::resolveFolder(station);
    if (const sd::Status opened = context.open(folder); !opened) {
        err << "sonodesk-admin: " << opened.error().logText() << '\n';
        return 1;
    }
    const QString mainLink = context.mainLinkFile();
    int code = initDatabase(mainLink, demo, folder, out, err);
    if (code != 0)
        return code;
    // The template tables live in the main schema too; a separate template database
    // named by model.udl gets the same schema.
    const QString templateLink = context.templateLinkFile();
    // The template link is looked at only if its file exists; comparing describe() keeps one
    // database from being initialised twice, and a link that cannot be read skips this step
    // without a message.
    if (QFileInfo::exists(templateLink)) {
        const sd::Result<sd::DbLink> mainTarget = sd::DbLinkFile::read(mainLink);
        const sd::Result<sd::DbLink> templateTarget = sd::DbLinkFile::read(templateLink);
        if (templateTarget && mainTarget && templateTarget.value().describe() != mainTarget.value().describe())
            code = initDatabase(templateLink, false, folder, out, err);
    }
    if (code == 0 && demo)
        code = addDemoTemplates(QFileInfo::exists(templateLink) ? templateLink : mainLink, out, err);
    return code;
}

// Registers "init-db" at static initialisation with its usage and summary lines.
const bool registered = registerAdminCommand(
    {QStringLiteral("init-db"), QStringLiteral("(--station DIR | --link FILE) [--demo]"),
     QStringLiteral("creates or completes the database schema (idempotent); --demo adds the demo dictionary rows and templates"), run});

} // namespace
