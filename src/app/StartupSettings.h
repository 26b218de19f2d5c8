#pragma once

#include "app/SettingDeclarations.h"
#include "core/Result.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace sd {

class TSystemParams;

// The settings the main window reads once while it is created: every declaration the
// build's groups mark StartUp, read in one pass. A feature takes its values with its own
// declarations (startup.value(captureKeys().capacity)).
class StartupSettings
{
public:
    // Reads every StartUp declaration of registry. An integer setting whose text is not a
    // number fails with ConfigNotInteger naming the section and the key: the station
    // shows it rather than running on a silent default. Ranges are the owners' business:
    // a number is taken as stored.
    static Result<StartupSettings> read(TSystemParams &settings, const SettingsRegistry &registry);

    // The value read; a declaration outside the pass (its group was not declared) gives
    // its default, with a warning in the log.
    bool value(const BoolSetting &setting) const;
    int value(const IntSetting &setting) const;
    QString value(const TextSetting &setting) const;
    bool contains(const SettingDeclaration &setting) const { return m_values.contains(&setting); }

private:
    QVariant stored(const SettingDeclaration &setting) const;

    QHash<const SettingDeclaration *, QVariant> m_values;
};

} // namespace sd
