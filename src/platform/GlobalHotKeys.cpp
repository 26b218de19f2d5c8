/*
 * Maps stored Windows key codes to Qt keys and chooses how hot keys are carried: X11 grabs on xcb,
 * otherwise application shortcuts.
 */
#include "platform/GlobalHotKeys.h"

#include "platform/ShortcutHotKeys.h"
#include "platform/XcbGlobalHotKeys.h"

#include <QGuiApplication>

namespace sd {

// Three contiguous ranges map by offset: 113 is F2, 66 is B, 50 is 2.
std::optional<Qt::Key> keyForWindowsCode(int code)
{
    if (code >= 112 && code <= 135)
        return Qt::Key(Qt::Key_F1 + (code - 112));
    if (code >= 65 && code <= 90)
        return Qt::Key(Qt::Key_A + (code - 65));
    if (code >= 48 && code <= 57)
        return Qt::Key(Qt::Key_0 + (code - 48));
    return std::nullopt;
}

std::unique_ptr<GlobalHotKeys> createGlobalHotKeys(QObject *window)
{
    // Falls back to shortcuts when the platform is not xcb or XcbGlobalHotKeys::create returns
    // null.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (std::unique_ptr<GlobalHotKeys> keys = XcbGlobalHotKeys::create())
            return keys;
    }
    return std::make_unique<ShortcutHotKeys>(window);
}

} // namespace sd
