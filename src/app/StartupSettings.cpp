/*
 * Reads each StartUp declaration once into a map keyed by the declaration's address. The value()
 * overloads look up by that same address, so a feature must read with the very declaration object
 * that was registered. A lookup that misses gives the declared default.
 */
#include "app/StartupSettings.h"

#include "app/TSystemParams.h"

namespace sd {

Result<StartupSettings> StartupSettings::read(TSystemParams &settings, const SettingsRegistry &registry)
{
    StartupSettings result;
    for (const SettingDeclaration *declaration : registry.startUp()) {
        // A pattern declaration has no single key to read.
        if (declaration->isPattern())
            continue;
        const QString &section = declaration->section();
        const QString &key = declaration->key();
        QVariant value;
        switch (declaration->type()) {
        case SettingDeclaration::Type::Bool:
            value = settings.ReadBool(section, key, declaration->defaultValue().toBool());
            break;
        case SettingDeclaration::Type::Int: {
            const Result<int> number = settings.ReadInteger(section, key, declaration->defaultValue().toInt());
            // The first integer that does not parse ends the whole read; no partial settings are
            // returned.
            if (!number)
                return number.error();
            value = number.value();
            break;
        }
        case SettingDeclaration::Type::Text:
            value = settings.ReadString(section, key, declaration->defaultValue().toString());
            break;
        }
        result.m_values.insert(declaration, value);
    }
    return result;
}

QVariant StartupSettings::stored(const SettingDeclaration &setting) const
{
    const auto it = m_values.constFind(&setting);
    if (it != m_values.constEnd())
        return it.value();
    // A declaration outside the pass falls back to its default, with a warning logged.
    qWarning("start-up setting %s was not read with the window (group \"%s\" not declared)",
             qPrintable(setting.displayName()), qPrintable(setting.group().id()));
    return setting.defaultValue();
}

bool StartupSettings::value(const BoolSetting &setting) const
{
    return stored(setting).toBool();
}

int StartupSettings::value(const IntSetting &setting) const
{
    return stored(setting).toInt();
}

QString StartupSettings::value(const TextSetting &setting) const
{
    return stored(setting).toString();
}

} // namespace sd
