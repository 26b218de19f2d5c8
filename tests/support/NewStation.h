#pragma once

#include "app/DbSchema.h"
#include "app/Station.h"
#include "app/StationKeys.h"
#include "app/TSystemParams.h"
#include "app/UserRepository.h"
#include "report/TemplateDemoData.h"
#include "support/DatabaseFixture.h"

#include <QList>
#include <QString>

namespace sd::test {

// A new station as the administrator makes one for the whole-station tests: the shipped
// folder, its link file(s) pointing at the fixture's database, the schema with the
// demonstration rows (server paths among them), optionally the demonstration templates,
// and the users. Returns the station folder.
struct NewStation
{
    struct User
    {
        int number;
        QString name;
        QString password;
        bool manager;
    };
    QList<User> users{{1, QStringLiteral("管理员"), QStringLiteral("m"), true}};
    bool templates = false; // model.udl to the same database and the demonstration templates
    // The file-transfer link: off ("B_ClosrFireTran") unless a test gives the port of its
    // own stand-in for the companion, so no whole-station test reaches a companion on the
    // default port or starts one.
    quint16 fileTransferPort = 0;

    Result<QString> make(DatabaseFixture &db) const
    {
        const QString folder = db.folder() + QStringLiteral("/station");
        if (Status made = Station::initFolder(folder); !made)
            return made.error();
        if (Status linked = db.writeLinkFile(folder + QStringLiteral("/sonodesk.udl")); !linked)
            return linked.error();
        {
            TSystemParams settings;
            const QString config = folder + QStringLiteral("/config.xml");
            if (Status loaded = settings.LoadFromFile(config); !loaded)
                return loaded.error();
            const FileTransferKeys &keys = fileTransferKeys();
            Status written = settings.write(keys.closeFileTransfer, fileTransferPort == 0);
            if (written && fileTransferPort != 0)
                written = settings.write(keys.imageServerPort, int(fileTransferPort));
            if (written)
                written = settings.SaveToFile(config);
            if (!written)
                return written.error();
        }
        if (templates) {
            if (Status linked = db.writeLinkFile(folder + QStringLiteral("/model.udl")); !linked)
                return linked.error();
        }
        if (const Result<DbSchema::Report> schema = DbSchema::create(db.connection(), true, folder); !schema)
            return schema.error();
        if (templates) {
            if (const Result<int> installed = TemplateDemoData::install(db.connection()); !installed)
                return installed.error();
        }
        UserRepository repository(db.connection());
        for (const User &user : users) {
            const Result<bool> added = repository.addUser({user.number, user.name, user.password, QString(), user.manager});
            if (!added)
                return added.error();
            if (!added.value())
                return makeError(ErrorCode::DbDuplicateKey, QStringLiteral("user %1 not added").arg(user.number));
        }
        return folder;
    }
};

} // namespace sd::test
