#pragma once

#include <QString>
#include <QStringList>

namespace sd {

// The input methods a station can offer. On Linux the input method is not chosen per
// text control: the desktop session runs one input-method framework (ibus, fcitx5 ...)
// and Qt reaches it through a platform input-context plugin picked once at start
// (QT_IM_MODULE). What is "installed" is therefore the set of input-context plugins Qt
// can load here; the one in use is listed first.
namespace InputMethodCatalog {

// The plugins of Qt's "platforminputcontexts" folder, named as QT_IM_MODULE names them
// ("libibusplatforminputcontextplugin.so" is "ibus"); active() first when it is among
// them. Sorted otherwise.
QStringList installed();
// The same for a given plugin folder and active name (tests).
QStringList fromPluginFolder(const QString &folder, const QString &active);
// The input-context module of this process: QT_IM_MODULE, else "" (Qt's default).
QString active();

} // namespace InputMethodCatalog

} // namespace sd
