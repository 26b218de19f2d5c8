/*
 * Registers hot keys as application-wide QShortcuts on a window and maps each shortcut's
 * activation back to its id.
 */
#include "platform/ShortcutHotKeys.h"

#include <QShortcut>

namespace sd {

ShortcutHotKeys::ShortcutHotKeys(QObject *window)
    : m_window(window)
{
}

ShortcutHotKeys::~ShortcutHotKeys()
{
    clear();
}

Status ShortcutHotKeys::add(int id, int windowsKeyCode)
{
    const std::optional<Qt::Key> key = keyForWindowsCode(windowsKeyCode);
    if (!key)
        return makeError(ErrorCode::HotKeyUnsupported, QStringLiteral("key code %1").arg(windowsKeyCode));
    if (!m_window)
        return makeError(ErrorCode::HotKeyRefused, QStringLiteral("no window for key code %1").arg(windowsKeyCode));
    // Adding an id again replaces its earlier shortcut; deleteLater leaves the actual deletion to
    // the event loop.
    if (QShortcut *old = m_shortcuts.take(id))
        old->deleteLater();
    // The shortcut is a child of the window, so it also goes when the window does, and its
    // QPointer then reads null.
    auto shortcut = new QShortcut(QKeySequence(QKeyCombination(*key)), m_window);
    shortcut->setContext(Qt::ApplicationShortcut);
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, this, [this, id] { Q_EMIT activated(id); });
    m_shortcuts.insert(id, shortcut);
    return {};
}

void ShortcutHotKeys::clear()
{
    for (const QPointer<QShortcut> &shortcut : std::as_const(m_shortcuts)) {
        // Shortcuts already destroyed along with the window are skipped.
        if (shortcut)
            shortcut->deleteLater();
    }
    m_shortcuts.clear();
}

} // namespace sd
