#pragma once

#include "app/StartupSettingsTable.h"
#include "core/Result.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace sd {

class TSystemParams;

// The settings the main window reads once while it is created, in one typed record.
// Each member carries the default of its setting; read() replaces it with the stored
// value. The list of settings, with section, key and default, is SD_STARTUP_SETTINGS.
struct StartupSettings
{
#define SD_STARTUP_TYPE_Bool bool
#define SD_STARTUP_TYPE_Int int
#define SD_STARTUP_TYPE_Text QString
#define SD_STARTUP_MEMBER(type, member, section, key, fallback) SD_STARTUP_TYPE_##type member = fallback;
    SD_STARTUP_SETTINGS(SD_STARTUP_MEMBER)
#undef SD_STARTUP_MEMBER

    enum class Type { Bool, Int, Text };

    // One row of the table, for tests and diagnostics.
    struct Entry
    {
        Type type;
        const char *member;
        QString section;
        QString key;
        QVariant defaultValue;
    };
    static QList<Entry> entries();

    // Reads every setting. An integer setting whose text is not a number fails with
    // ConfigNotInteger naming the section and the key: the station shows it rather than
    // running on a silent default.
    static Result<StartupSettings> read(TSystemParams &settings);

    // The value of a member by name (tests).
    QVariant value(const char *member) const;
};

} // namespace sd
