/*
 * Lists input-context plugins by the name QT_IM_MODULE uses and puts the active module first.
 */
#include "platform/InputMethodCatalog.h"

#include <QDir>
#include <QLibraryInfo>

namespace sd::InputMethodCatalog {

namespace {

const QString pluginSuffix = QStringLiteral("platforminputcontextplugin");

} // namespace

QStringList fromPluginFolder(const QString &folder, const QString &active)
{
    QStringList names;
    // Only files whose names contain "platforminputcontextplugin" are listed, in name order.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*") + pluginSuffix + QStringLiteral("*")},
                                                     QDir::Files, QDir::Name);
    for (QString name : files) {
        // Cuts the name at the suffix and drops a leading "lib":
        // "libibusplatforminputcontextplugin.so" becomes "ibus". Empty and repeated names are
        // skipped.
        name = name.left(name.indexOf(pluginSuffix));
        if (name.startsWith(QStringLiteral("lib")))
            name.remove(0, 3);
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    names.sort();
    // The active name goes first only if a plugin with that name was found; otherwise the list
    // stays purely sorted.
    if (!active.isEmpty() && names.removeAll(active) > 0)
        names.prepend(active);
    return names;
}

QStringList installed()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforminputcontexts");
    return fromPluginFolder(folder, active());
}

QString active()
{
    return qEnvironmentVariable("QT_IM_MODULE").trimmed();
}

} // namespace sd::InputMethodCatalog
