#include "app/StartupSettings.h"

#include "app/TSystemParams.h"

#include <cstring>

namespace sd {

namespace {

bool readInto(TSystemParams &settings, const char *section, const char *key, bool fallback, bool &out, Error &)
{
    out = settings.ReadBool(QString::fromUtf8(section), QString::fromUtf8(key), fallback);
    return true;
}

bool readInto(TSystemParams &settings, const char *section, const char *key, int fallback, int &out, Error &error)
{
    Result<int> value = settings.ReadInteger(QString::fromUtf8(section), QString::fromUtf8(key), fallback);
    if (!value) {
        error = value.error();
        return false;
    }
    out = value.value();
    return true;
}

bool readInto(TSystemParams &settings, const char *section, const char *key, const char *fallback, QString &out,
              Error &)
{
    out = settings.ReadString(QString::fromUtf8(section), QString::fromUtf8(key), QString::fromUtf8(fallback));
    return true;
}

QVariant defaultOf(bool value) { return value; }
QVariant defaultOf(int value) { return value; }
QVariant defaultOf(const char *value) { return QString::fromUtf8(value); }

} // namespace

QList<StartupSettings::Entry> StartupSettings::entries()
{
    QList<Entry> list;
#define SD_STARTUP_ENTRY(type, member, section, key, fallback)                                          \
    list.append(Entry{Type::type, #member, QString::fromUtf8(section), QString::fromUtf8(key), defaultOf(fallback)});
    SD_STARTUP_SETTINGS(SD_STARTUP_ENTRY)
#undef SD_STARTUP_ENTRY
    return list;
}

Result<StartupSettings> StartupSettings::read(TSystemParams &settings)
{
    StartupSettings result;
    Error error;
#define SD_STARTUP_READ(type, member, section, key, fallback)                                           \
    if (!readInto(settings, section, key, fallback, result.member, error))                              \
        return error;
    SD_STARTUP_SETTINGS(SD_STARTUP_READ)
#undef SD_STARTUP_READ
    return result;
}

QVariant StartupSettings::value(const char *member) const
{
#define SD_STARTUP_VALUE(type, name, section, key, fallback)                                            \
    if (std::strcmp(member, #name) == 0)                                                                \
        return QVariant::fromValue(name);
    SD_STARTUP_SETTINGS(SD_STARTUP_VALUE)
#undef SD_STARTUP_VALUE
    return {};
}

} // namespace sd
